// platform/SURFACE.md lists every name the platform's public headers declare, one row each, under
// its header; this test reads the headers and the page and fails on every difference, both ways.
// A header in a wing's internal/ folder is not public: the program's targets cannot include it,
// and the page does not list it.
#include "HeaderScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every public header of the platform, by its path from the source root.
std::map<std::string, std::string> PublicHeaders(const fs::path& root)
{
    std::map<std::string, std::string> headers;
    const fs::path platform = root / "platform";
    for (auto it = fs::recursive_directory_iterator(platform);
         it != fs::recursive_directory_iterator(); ++it)
    {
        if (it->is_directory() && it->path().filename() == "internal")
        {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".h")
            headers[fs::relative(it->path(), root).generic_string()] = ReadFile(it->path());
    }
    return headers;
}

TEST(PlatformSurface, ThePageListsWhatThePublicHeadersDeclareAndNothingElse)
{
    const fs::path root = KVL_SOURCE_DIR;
    const auto headers = PublicHeaders(root);
    ASSERT_GT(headers.size(), 10u) << "no platform headers under " << root;
    const std::string page = ReadFile(root / "platform" / "SURFACE.md");
    ASSERT_FALSE(page.empty()) << "platform/SURFACE.md is missing";
    const auto problems = surface::Compare(surface::ScanHeaders(headers), surface::ReadPage(page),
                                           "platform/SURFACE.md");
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
}

// No internal/ header is reachable from a public one: the program includes the public headers
// alone, so a public header that included an internal one would not compile for it.
TEST(PlatformSurface, NoPublicHeaderIncludesAnInternalOne)
{
    for (const auto& [path, text] : PublicHeaders(KVL_SOURCE_DIR))
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("#include", 0) == 0 && line.find("/internal/") != std::string::npos)
                ADD_FAILURE() << path << " includes an internal header: " << line;
    }
}
} // namespace
