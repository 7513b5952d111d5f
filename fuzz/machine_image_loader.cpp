// Any bytes as a machine image: the loader refuses or accepts without reading out of bounds, and
// what it accepts is written back byte for byte (the format has one form per state), through
// the parser and through the store that reads image files.
#include "machine/ImageFormat.h"
#include "machine/ImageStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// A scratch folder, removed when the fuzzer ends; tmpfs where there is one, because ext4 flushes a
// file that is truncated and written again.
struct Scratch
{
    Scratch()
    {
        folder =
            std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/fuzz-image-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
    }
    ~Scratch() { std::filesystem::remove_all(folder); }
    std::string folder;
};

const std::string& ImagePath()
{
    static const Scratch scratch;
    static const std::string path = scratch.folder + "/machine.img";
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    machine::MachineState state;
    std::string error;
    const bool parsed = machine::ParseImage(data, size, state, error);
    if (parsed)
    {
        const auto again = machine::SerializeImage(state);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data))
            std::abort();
    }
    else if (error.empty())
        std::abort();

    const int fd = open(ImagePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    close(fd);
    machine::ImageStore::Options options;
    options.sync = false;
    machine::ImageStore store(ImagePath(), options);
    machine::MachineState read;
    const auto outcome = store.Read(read, error);
    const bool readOk = outcome == machine::ImageStore::Outcome::Ok;
    if (size > 0 && readOk != parsed)
        std::abort();
    if (readOk && parsed && !(read == state))
        std::abort();
    return 0;
}
