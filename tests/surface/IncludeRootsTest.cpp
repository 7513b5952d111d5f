// The build's rules on include roots (cmake/KvlIncludeRoots.cmake), on a small project of its
// own: a wing with a public and an internal header, a layer below the program (machine/) with a
// root of its own folder, and targets inside and outside the platform. The configuration passes
// when only the platform and its tests reach the internal root and the machine sees only what it
// links, and fails, naming the target, when a target outside could include an internal header or
// the machine could see the project's view (and so the program's app/).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace
{
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The test's own home (each build tree has one), so that two builds' suites never share it.
fs::path WorkFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::path(::testing::TempDir());
}

struct Configured
{
    int status;
    std::string output;
};

// A project with the wing platform/user/gdi (Gdi.h public, internal/Surface.h internal), a library
// of the platform that shows its internal root to what links it, the machine's library with the
// root of its folder, a library of the program's that shows the project's view, and
// app/CMakeLists.txt, tests/CMakeLists.txt and machine/CMakeLists.txt as given.
Configured Configure(const std::string& name, const std::string& app, const std::string& tests = "",
                     const std::string& machine = "")
{
    const fs::path root = WorkFolder() / ("include-roots-" + name);
    fs::remove_all(root);
    const fs::path source = root / "source";
    Write(source / "CMakeLists.txt",
          "cmake_minimum_required(VERSION 3.25)\nproject(Roots LANGUAGES C)\n"
          "include(" KVL_SOURCE_DIR "/cmake/KvlIncludeRoots.cmake)\n"
          "kvl_wing_roots(user_gdi ${PROJECT_SOURCE_DIR}/platform/user/gdi platform/user)\n"
          "add_subdirectory(platform)\nadd_subdirectory(app)\nadd_subdirectory(machine)\n"
          "add_subdirectory(tests)\n"
          "kvl_check_include_roots()\n");
    Write(source / "platform/user/gdi/Gdi.h", "int Gdi(void);\n");
    Write(source / "platform/user/gdi/internal/Surface.h", "int Surface(void);\n");
    Write(source / "platform/CMakeLists.txt",
          "add_library(gdi STATIC gdi.c)\n"
          "target_link_libraries(gdi PUBLIC kvlwing_user_gdi kvlwing_user_gdi_internal)\n"
          "add_library(gdi_public STATIC gdi.c)\n"
          "target_link_libraries(gdi_public PUBLIC kvlwing_user_gdi PRIVATE "
          "kvlwing_user_gdi_internal)\n");
    Write(source / "platform/gdi.c", "int Gdi(void) { return 0; }\n");
    Write(source / "app/CMakeLists.txt",
          "add_library(app STATIC app.c)\nadd_library(app_view STATIC app.c)\n"
          "target_include_directories(app_view PUBLIC ${KVL_SOURCE_VIEW})\n" +
              app);
    Write(source / "app/app.c", "int App(void) { return 0; }\n");
    Write(source / "machine/CMakeLists.txt",
          "kvl_include_root(machine ${CMAKE_CURRENT_SOURCE_DIR} \"\")\n"
          "add_library(machine STATIC machine.c)\n"
          "target_include_directories(machine PUBLIC ${machine_root})\n"
          "target_link_libraries(machine PUBLIC kvlwing_user_gdi)\n" +
              machine);
    Write(source / "machine/machine.c", "int Machine(void) { return 0; }\n");
    Write(source / "tests/CMakeLists.txt", "add_library(check STATIC check.c)\n" + tests);
    Write(source / "tests/check.c", "int Check(void) { return 0; }\n");
    const std::string command = std::string("'") + KVL_CMAKE_COMMAND + "' -S '" + source.string() +
                                "' -B '" + (root / "build").string() + "' 2>&1";
    Configured result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    // CMake wraps its messages: one space for each run of blanks.
    std::string flat;
    for (char ch : result.output)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            flat += ch;
        else if (flat.empty() || flat.back() != ' ')
            flat += ' ';
    result.output = flat;
    return result;
}

TEST(IncludeRoots, ThePublicRootHoldsThePublicHeadersAndTheInternalRootTheInternalFolder)
{
    const Configured c = Configure("clean", "target_link_libraries(app PRIVATE gdi_public)\n",
                                   "target_link_libraries(check PRIVATE kvlplatform_internal)\n");
    ASSERT_EQ(c.status, 0) << c.output;
    const fs::path roots = WorkFolder() / "include-roots-clean/build/include-roots";
    EXPECT_TRUE(fs::exists(roots / "user_gdi/platform/user/gdi/Gdi.h"));
    EXPECT_FALSE(fs::exists(roots / "user_gdi/platform/user/gdi/internal"));
    EXPECT_TRUE(fs::exists(roots / "user_gdi-internal/platform/user/gdi/internal/Surface.h"));
    EXPECT_FALSE(fs::exists(roots / "user_gdi-internal/platform/user/gdi/Gdi.h"));
    EXPECT_TRUE(fs::exists(roots / "machine/machine/machine.c"));
    EXPECT_TRUE(fs::exists(roots / "project/app/app.c"));
    EXPECT_FALSE(fs::exists(roots / "project/platform"));
}

TEST(IncludeRoots, ATargetOutsideThePlatformThatCouldIncludeAnInternalHeaderFailsTheConfiguration)
{
    struct Case
    {
        const char* what;
        const char* app;
        const char* message;
    } cases[] = {
        {"the internal root linked",
         "target_link_libraries(app PRIVATE kvlwing_user_gdi_internal)\n", "target app reaches"},
        {"through a platform library that shows it", "target_link_libraries(app PRIVATE gdi)\n",
         "target app reaches"},
        {"every test's internal roots", "target_link_libraries(app PRIVATE kvlplatform_internal)\n",
         "target app reaches"},
        {"the source tree on the include path",
         "target_include_directories(app PRIVATE ${PROJECT_SOURCE_DIR})\n", "target app puts"},
        {"a platform folder on the include path",
         "target_include_directories(app PRIVATE ${PROJECT_SOURCE_DIR}/platform/user/gdi)\n",
         "target app puts"},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        const Configured result = Configure("bad" + std::to_string(number++), c.app);
        EXPECT_NE(result.status, 0) << c.what << ":\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr(c.message)) << c.what;
    }
}

TEST(IncludeRoots, ALayerBelowTheProgramThatCouldSeeTheProjectsViewFailsTheConfiguration)
{
    struct Case
    {
        const char* what;
        const char* machine;
    } cases[] = {
        {"the view on its include path",
         "target_include_directories(machine PRIVATE ${KVL_SOURCE_VIEW})\n"},
        {"the view for the whole folder",
         "include_directories(${KVL_SOURCE_VIEW})\nadd_library(machine_more STATIC machine.c)\n"},
        {"through a library of the program's that shows it",
         "target_link_libraries(machine PRIVATE app_view)\n"},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        const Configured result = Configure("below" + std::to_string(number++), "", "", c.machine);
        EXPECT_NE(result.status, 0) << c.what << ":\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr("machine: target machine")) << c.what;
        EXPECT_THAT(result.output, HasSubstr("the project's view")) << c.what;
    }
}
} // namespace
