// The program handles passwords, so for its whole life no core file of it is written and no
// other process of the user may attach to it or read its memory: the real program, started as
// an ordinary user (uid 65534 when the suite runs as root), is not dumpable. The kernel shows
// that by giving the process's /proc files to root, and its core file limit is 0.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProtectedProcess, TheProgramIsNotDumpableForItsLife)
{
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    const gid_t group = geteuid() == 0 ? 65534 : getegid();
    std::string folder = ::testing::TempDir() + "/protected-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // A home of that user's own, whose profile says the first start is over: the program then
    // stays up, showing that there is no machine.
    for (const char* sub : {"", "/config", "/config/Korvel", "/state", "/run"})
    {
        fs::create_directories(folder + sub);
        ASSERT_EQ(chmod((folder + sub).c_str(), 0700), 0);
        ASSERT_EQ(chown((folder + sub).c_str(), user, group), 0);
    }
    const std::string profile = folder + "/config/Korvel/Branding.conf";
    std::ofstream(profile) << "[Options]\nFirstBoot=1\n";
    ASSERT_EQ(chown(profile.c_str(), user, group), 0);

    const pid_t child = fork();
    if (child == 0)
    {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0))
            _exit(3);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
        setenv("KVL_MACHINE", "none", 1);
        execl(KVL_BRANDING_PROGRAM, KVL_BRANDING_PROGRAM, static_cast<char*>(nullptr));
        _exit(4);
    }
    ASSERT_GT(child, 0);
    const std::string proc = "/proc/" + std::to_string(child);
    bool protectedProcess = false;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!protectedProcess && std::chrono::steady_clock::now() < until)
    {
        struct stat info
        {
        };
        const std::string status = Slurp(proc + "/status");
        const bool asUser =
            status.find("\nUid:\t" + std::to_string(user) + "\t") != std::string::npos;
        protectedProcess = asUser && stat((proc + "/mem").c_str(), &info) == 0 && info.st_uid == 0;
        if (!protectedProcess)
            std::this_thread::sleep_for(50ms);
        int ended = 0;
        if (waitpid(child, &ended, WNOHANG) == child)
        {
            fs::remove_all(folder);
            if (WIFEXITED(ended) && WEXITSTATUS(ended) == 4)
                GTEST_SKIP() << "uid " << user << " cannot start " << KVL_BRANDING_PROGRAM
                             << " (a folder on its way is closed to it); the suite run as an "
                                "ordinary user checks this";
            FAIL() << "the program ended (status " << ended << ")";
        }
    }
    EXPECT_TRUE(protectedProcess) << "the program's memory stays open to processes of its user";
    const std::string limits = Slurp(proc + "/limits");
    const auto core = limits.find("Max core file size");
    ASSERT_NE(core, std::string::npos) << limits;
    std::istringstream line(limits.substr(core + std::string("Max core file size").size()));
    std::string soft, hard;
    line >> soft >> hard;
    EXPECT_EQ(soft, "0") << "no core file";
    EXPECT_EQ(hard, "0") << "no core file, not even by raising the limit";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    fs::remove_all(folder);
}
} // namespace
