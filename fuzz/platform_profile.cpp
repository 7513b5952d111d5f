// Any text as the per-user profile file (INI form; a person may have edited it): reading an
// entry and setting one never read out of bounds, setting an entry makes it read back as set,
// and every other entry keeps its value. ReadProfileInt reads the same text from a file.
//
// Input: the file's text.
#include "platform/user/desktop/IniText.h"
#include "platform/user/desktop/Profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct Scratch
{
    Scratch()
    {
        folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                 "/fuzz-profile-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        path = folder + "/Branding.conf";
    }
    ~Scratch() { std::filesystem::remove_all(folder); }
    std::string folder, path;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    const std::string text(reinterpret_cast<const char*>(data), size);

    for (const bool ignoreCase : {true, false})
    {
        const auto before = platform::IniValue(text, "Options", "FirstBoot", ignoreCase);
        const auto other = platform::IniValue(text, "Options", "Other", ignoreCase);
        const auto elsewhere = platform::IniValue(text, "Desktop Entry", "FirstBoot", ignoreCase);
        const std::string after =
            platform::WithIniValue(text, "Options", "FirstBoot", "1", ignoreCase);
        if (platform::IniValue(after, "Options", "FirstBoot", ignoreCase) != "1")
            std::abort();
        if (platform::IniValue(after, "Options", "Other", ignoreCase) != other)
            std::abort();
        // A section of another name is not touched.
        if (platform::IniValue(after, "Desktop Entry", "FirstBoot", ignoreCase) != elsewhere)
            std::abort();
        // Setting the value it already has changes nothing.
        if (before == "1" &&
            platform::WithIniValue(after, "Options", "FirstBoot", "1", ignoreCase) != after)
            std::abort();
    }

    const int fd = open(scratch.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    close(fd);
    const int value = platform::ReadProfileInt(scratch.path, "Options", "FirstBoot", 99);
    const auto entry = platform::IniValue(text, "Options", "FirstBoot", true);
    if (!entry && value != 99)
        std::abort();
    return 0;
}
