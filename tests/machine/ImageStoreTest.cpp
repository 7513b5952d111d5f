#include "machine/ImageFormat.h"
#include "machine/ImageStore.h"
#include "tests/machine/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

using namespace machine;
using machinetest::ReadBytes;
using machinetest::TempFolder;
using machinetest::WriteBytes;

namespace
{
// Runs `body` in a child process and returns its exit status (or -signal).
template <typename F> int InChild(F body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

bool TempFilesLeft(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(ImageStore, FirstUseMakesPrivateFoldersAndAFactoryFreshImage)
{
    TempFolder tmp;
    const std::string path = tmp / "state/korvel/machine.img";
    auto options = machinetest::FastFactory();
    options.makeFolders = true; // as for the default place
    ImageStore store(path, options);
    MachineState state;
    std::string error;
    ASSERT_EQ(store.Read(state, error), ImageStore::Outcome::Ok) << error;
    EXPECT_EQ(state.brandingStatus, 0);
    EXPECT_TRUE(state.fallbackReadable);
    struct stat st
    {
    };
    ASSERT_EQ(stat((tmp / "state/korvel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    MachineState again;
    ASSERT_EQ(ImageStore(path, machinetest::FastFactory()).Read(again, error),
              ImageStore::Outcome::Ok);
    EXPECT_EQ(again, state) << "a second use made a new machine";
}

TEST(ImageStore, DamagedImageIsRefusedAndNeverOverwritten)
{
    TempFolder tmp;
    const std::string path = tmp / "machine.img";
    MachineState fresh;
    std::string error;
    ASSERT_EQ(ImageStore(path, machinetest::FastFactory())
                  .Update([](MachineState&) { return true; }, error),
              ImageStore::Outcome::Ok);
    const std::string good = ReadBytes(path);

    const std::pair<const char*, std::string> damaged[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"corrupt", std::string(good).replace(20, 3, "XYZ")},
        {"empty", std::string()},
    };
    for (const auto& [name, bytes] : damaged)
    {
        WriteBytes(path, bytes);
        ImageStore store(path, machinetest::FastFactory());
        MachineState state;
        error.clear();
        EXPECT_EQ(store.Read(state, error), ImageStore::Outcome::Unusable) << name;
        EXPECT_EQ(error.rfind("machine image " + path + ": ", 0), 0u) << name << ": " << error;
        EXPECT_EQ(store.Update(
                      [](MachineState& s)
                      {
                          s.machineType = 5;
                          return true;
                      },
                      error),
                  ImageStore::Outcome::Unusable)
            << name;
        EXPECT_EQ(store.Create(fresh, false, error), ImageStore::Outcome::WriteFailed) << name;
        EXPECT_EQ(ReadBytes(path), bytes) << name << ": the damaged image was changed";
    }
    ASSERT_TRUE(MakeFactoryState(machinetest::FastFactory().factory, fresh));
    EXPECT_EQ(ImageStore(path, machinetest::FastFactory()).Create(fresh, true, error),
              ImageStore::Outcome::Ok);
    MachineState state;
    EXPECT_EQ(ImageStore(path, machinetest::FastFactory()).Read(state, error),
              ImageStore::Outcome::Ok);
}

TEST(ImageStore, CrashBetweenWriteAndRenameLeavesThePreviousImageWhole)
{
    TempFolder tmp;
    const std::string path = tmp / "machine.img";
    std::string error;
    ImageStore store(path, machinetest::FastFactory());
    ASSERT_EQ(store.Update([](MachineState&) { return true; }, error), ImageStore::Outcome::Ok);
    const std::string before = ReadBytes(path);

    const int exit = InChild(
        [&]
        {
            machinetest::CrashBeforeTheNextRename();
            std::string e;
            store.Update(
                [](MachineState& s)
                {
                    s.machineType = 42;
                    return true;
                },
                e);
            return 0; // not reached: the hook ends the process
        });
    ASSERT_EQ(exit, machinetest::kCrashExitCode);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(TempFilesLeft(tmp.Path())) << "the crash came before the temporary file";

    MachineState state;
    ASSERT_EQ(store.Read(state, error), ImageStore::Outcome::Ok) << error;
    EXPECT_EQ(state.machineType, 1);
    ASSERT_EQ(store.Update(
                  [](MachineState& s)
                  {
                      s.machineType = 43;
                      return true;
                  },
                  error),
              ImageStore::Outcome::Ok);
    EXPECT_FALSE(TempFilesLeft(tmp.Path())) << "the next write left the dead writer's file";
}

TEST(ImageStore, TwoProcessesWritingAtOnceLoseNeitherWrite)
{
    TempFolder tmp;
    const std::string path = tmp / "machine.img";
    std::string error;
    ASSERT_EQ(ImageStore(path, machinetest::FastFactory())
                  .Update([](MachineState&) { return true; }, error),
              ImageStore::Outcome::Ok);

    constexpr int kWrites = 25;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    auto writer = [&](char mark)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            char c;
            close(go[1]);
            if (read(go[0], &c, 1) < 0) // both start when the pipe closes
                _exit(2);
            ImageStore own(path, machinetest::FastFactory());
            for (int i = 0; i < kWrites; ++i)
            {
                std::string e;
                if (own.Update(
                        [&](MachineState& s)
                        {
                            s.textWritten = true;
                            s.brandingText += mark;
                            return true;
                        },
                        e) != ImageStore::Outcome::Ok)
                    _exit(1);
            }
            _exit(0);
        }
        return pid;
    };
    const pid_t a = writer('A');
    const pid_t b = writer('B');
    close(go[0]);
    close(go[1]);
    for (pid_t pid : {a, b})
    {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    MachineState state;
    ASSERT_EQ(ImageStore(path, machinetest::FastFactory()).Read(state, error),
              ImageStore::Outcome::Ok);
    EXPECT_EQ(std::count(state.brandingText.begin(), state.brandingText.end(), 'A'), kWrites);
    EXPECT_EQ(std::count(state.brandingText.begin(), state.brandingText.end(), 'B'), kWrites);
}

TEST(ImageStore, FolderThatCannotBeMadeIsAClearErrorAndNothingIsWritten)
{
    TempFolder tmp;
    WriteBytes(tmp / "file", "not a folder");
    const std::string path = tmp / "file/korvel/machine.img";
    auto options = machinetest::FastFactory();
    options.makeFolders = true;
    ImageStore store(path, options);
    std::string error;
    EXPECT_EQ(store.Update([](MachineState&) { return true; }, error),
              ImageStore::Outcome::WriteFailed);
    EXPECT_NE(error.find("cannot create folder"), std::string::npos) << error;
    MachineState state;
    EXPECT_EQ(store.Read(state, error), ImageStore::Outcome::Unusable);
    EXPECT_EQ(ReadBytes(tmp / "file"), "not a folder");
}

TEST(ImageStore, ImagePathFollowsKvlMachineThenTheStateFolder)
{
    struct Case
    {
        const char* machine;
        const char* state;
        const char* home;
        const char* expected; // nullptr: no path
        bool standardPlace;   // the machine makes its folders
    };
    const Case cases[] = {
        {"/x/m.img", "/s", "/h", "/x/m.img", false},
        {nullptr, "/s", "/h", "/s/korvel/machine.img", true},
        {"", "/s", "/h", "/s/korvel/machine.img", true},
        {nullptr, nullptr, "/h", "/h/.local/state/korvel/machine.img", true},
        {nullptr, "relative", "/h", "/h/.local/state/korvel/machine.img", true},
        {"none", "/s", "/h", nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, false},
    };
    auto put = [](const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases)
    {
        put("KVL_MACHINE", c.machine);
        put("XDG_STATE_HOME", c.state);
        put("HOME", c.home);
        bool standardPlace = !c.standardPlace;
        const auto found = DefaultImagePath(&standardPlace);
        const bool ok = found.Ok();
        const std::string path = ok ? *found : "";
        const std::string error = ok ? "" : found.Error().Message();
        EXPECT_EQ(ok, c.expected != nullptr) << (c.machine ? c.machine : "-");
        EXPECT_EQ(standardPlace, c.standardPlace) << (c.machine ? c.machine : "-");
        if (ok && c.expected)
        {
            EXPECT_EQ(path, c.expected);
        }
        if (!ok)
        {
            EXPECT_FALSE(error.empty());
        }
    }
}
