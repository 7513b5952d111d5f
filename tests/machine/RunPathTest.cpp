// The programs of the build tree find their libraries only where they were built and where the
// system keeps its own: a library of the same name in the folder a program is started from is
// never loaded. The loader resolves each program from a folder holding a copy of every library
// it needs (as ldd does, without running the program), reporting each file it tries.
#include "tests/support/Programs.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The shared libraries that `program` loads, as the loader resolves them (ldd).
std::vector<fs::path> LoadedLibraries(const std::string& program)
{
    const kvltest::Result ldd = kvltest::Run("ldd " + kvltest::Quote(program));
    EXPECT_EQ(ldd.status, 0) << ldd.output;
    std::vector<fs::path> libraries;
    std::istringstream lines(ldd.output);
    std::string line;
    while (std::getline(lines, line))
    {
        const auto arrow = line.find("=> /");
        if (arrow == std::string::npos)
            continue;
        const std::string rest = line.substr(arrow + 3);
        libraries.emplace_back(rest.substr(0, rest.find(' ')));
    }
    return libraries;
}

TEST(BuildRunPaths, NoProgramLoadsALibraryFromTheWorkingFolder)
{
    const std::vector<std::string> programs = {
        KVL_MACHINE_TOOL,
#ifdef KVL_BRANDING_PROGRAM
        KVL_BRANDING_PROGRAM,
#endif
#ifdef KVL_HELP_PROGRAM
        KVL_HELP_PROGRAM,
#endif
    };
    std::string folder = ::testing::TempDir() + "/run-path-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const fs::path planted = folder;
    for (const std::string& program : programs)
    {
        SCOPED_TRACE(program);
        fs::remove_all(planted);
        fs::create_directories(planted);
        const std::vector<fs::path> libraries = LoadedLibraries(program);
        ASSERT_FALSE(libraries.empty());
        for (const fs::path& library : libraries)
            fs::copy_file(library, planted / library.filename());

        const kvltest::Result run = kvltest::Run("cd " + kvltest::Quote(planted.string()) +
                                                 " && LD_TRACE_LOADED_OBJECTS=1 LD_DEBUG=libs " +
                                                 kvltest::Quote(program) + " 2>&1");
        std::istringstream lines(run.output);
        std::string line;
        int tried = 0;
        std::vector<std::string> outside; // files looked for or found outside the known folders
        while (std::getline(lines, line))
        {
            for (const char* marker : {"trying file=", "=> "})
            {
                const auto at = line.find(marker);
                if (at == std::string::npos)
                    continue;
                std::string file = line.substr(at + std::string(marker).size());
                file = file.substr(0, file.find_first_of(" \t;"));
                ++tried;
                if (!file.starts_with("/") || file.starts_with(planted.string()))
                    outside.push_back(file);
                break;
            }
        }
        EXPECT_TRUE(outside.empty())
            << outside.size() << " libraries looked for in the working folder, first "
            << outside.front();
        EXPECT_GT(tried, 0) << "the loader reported nothing: " << run.output;
    }
    fs::remove_all(planted);
}
} // namespace
