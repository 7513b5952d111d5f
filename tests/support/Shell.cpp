/*
 * Works on the program's profile file and on the journal of the emulated machine, so tests can set
 * a starting state and later read what a run left behind.
 */
#include "tests/support/Shell.h"

#include "platform/user/desktop/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace shelltest
{
std::string ProfileFile()
{
    return platform::ProfilePath("Korvel", "Branding");
}

std::optional<std::string> ProfileText()
{
    std::ifstream in(ProfileFile(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void SetFirstBoot(std::optional<int> value)
{
    // Removing a file that does not exist is no error, so the write below starts from an empty
    // profile either way.
    std::filesystem::remove(ProfileFile());
    if (value)
    {
        ASSERT_TRUE(platform::WriteProfileInt(ProfileFile(), "Options", "FirstBoot", *value));
    }
}

std::optional<int> FirstBoot()
{
    // Comes back as the default when the file or the entry is missing, so no test may store this
    // number itself.
    constexpr int kMissing = -12345;
    const int value = platform::ReadProfileInt(ProfileFile(), "Options", "FirstBoot", kMissing);
    if (value == kMissing)
        return std::nullopt;
    return value;
}

int StatusQueries()
{
    const std::string journal = Machine("journal --json");
    const std::string needle = "\"request\": \"ReadBrandingStatus\"";
    int count = 0;
    for (auto at = journal.find(needle); at != std::string::npos; at = journal.find(needle, at + 1))
        ++count;
    return count;
}

} // namespace shelltest
