/*
 * Checks that a window title published by one process can be found by another through FindWindowA,
 * and that it is gone once the window is withdrawn or its process dies. A child process publishes,
 * renames and withdraws titles on command, and the test process searches for them. The two sides
 * meet only in a folder under XDG_RUNTIME_DIR, which is emptied before each test. The last test
 * turns to the folder itself: where it falls back to, and which owner and mode it must have.
 */
#include "platform/user/desktop/WindowDirectory.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// The folder of the published windows, or "" with the reason in `error`.
std::string WindowDirectoryFolder(std::string& error)
{
    const auto folder = platform::WindowDirectoryFolder();
    error = folder ? "" : folder.Error().Message();
    return folder ? *folder : "";
}

// The publisher program in a child process, driven line by line through pipes.
class Publisher
{
public:
    // Each side closes the pipe ends it doesn't use. If the child kept its copy of toChild[1], its
    // input would never end when the parent closes m_in; if the parent kept fromChild[1], Ask
    // would wait forever on a dead child instead of seeing the end of the output.
    Publisher()
    {
        int toChild[2], fromChild[2];
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(fromChild), 0);
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(KVL_WINDOW_PUBLISHER, KVL_WINDOW_PUBLISHER, static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers that
            // the child copied from the test process.
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_in = fdopen(toChild[1], "w");
        m_out = fdopen(fromChild[0], "r");
    }
    ~Publisher()
    {
        // Closing m_in ends the child's input and so its read loop; waiting before that would
        // hang. After Kill, m_pid is -1 and there is nothing left to wait for.
        fclose(m_in);
        fclose(m_out);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Sends one command and returns its answer.
    std::string Ask(const std::string& command)
    {
        std::fprintf(m_in, "%s\n", command.c_str());
        // A stream on a pipe is buffered, so without the flush the command would stay here while
        // fgets waits for its answer.
        std::fflush(m_in);
        char answer[64] = "";
        if (std::fgets(answer, sizeof answer, m_out) == nullptr)
            return "(no answer)";
        std::string text(answer);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    void Kill()
    {
        // SIGKILL can't be caught, so the child has no chance to withdraw its windows. The wait
        // then reaps it, so that its process id no longer exists when the test searches.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
};

bool Found(const char* title)
{
    return FindWindowA(nullptr, title) != nullptr;
}

class WindowDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable must be set and name a scratch folder, as everything in it is deleted.
        runtime = std::getenv("XDG_RUNTIME_DIR");
        fs::remove_all(runtime);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }
    // A test may point the variable elsewhere, and the next SetUp reads it again.
    void TearDown() override { setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1); }

    std::size_t Files() const
    {
        const fs::path folder = runtime / "korvel-windows";
        return fs::exists(folder)
                   ? std::distance(fs::directory_iterator(folder), fs::directory_iterator())
                   : 0;
    }

    fs::path runtime;
};

TEST_F(WindowDirectory, AnotherProcessFindsAWindowByItsExactTitle)
{
    Publisher other;
    const std::string token = other.Ask("publish Korvel Markwise");
    ASSERT_NE(token, "0");

    EXPECT_TRUE(Found("Korvel Markwise"));
    EXPECT_NE(FindWindowA("#32770", "Korvel Markwise"), nullptr) << "the dialog class";
    struct Row
    {
        const char* name;
        const char* className;
        const char* title;
    };
    // Each row departs from the published window in one respect. The empty title is a title to
    // match, unlike a null one, which matches any window.
    const Row misses[] = {
        {"prefix", nullptr, "Korvel"},
        {"longer", nullptr, "Korvel Markwise "},
        {"other case", nullptr, "korvel markwise"},
        {"empty", nullptr, ""},
        {"other class", "Button", "Korvel Markwise"},
    };
    for (const auto& row : misses)
        EXPECT_EQ(FindWindowA(row.className, row.title), nullptr) << row.name;

    // The answer comes after the update is done, so the searches below need no delay.
    EXPECT_EQ(other.Ask("update " + token + " Branding"), "ok");
    EXPECT_FALSE(Found("Korvel Markwise")) << "old title after a change";
    EXPECT_TRUE(Found("Branding"));

    EXPECT_EQ(other.Ask("withdraw " + token), "ok");
    EXPECT_FALSE(Found("Branding"));
    EXPECT_EQ(Files(), 0u);
}

TEST_F(WindowDirectory, AWindowGoesWithItsKilledProcess)
{
    Publisher other;
    ASSERT_NE(other.Ask("publish Korvel Markwise"), "0");
    // \xe9 is one byte, e with an acute accent in the ANSI code page, and is not valid UTF-8 on
    // its own.
    ASSERT_NE(other.Ask("publish Caf\xe9"), "0") << "ANSI title";
    EXPECT_TRUE(Found("Caf\xe9"));
    EXPECT_TRUE(Found("Korvel Markwise"));

    other.Kill();
    // The searches must come before the count of files, because searching is what clears them
    // away.
    EXPECT_FALSE(Found("Korvel Markwise"));
    EXPECT_FALSE(Found("Caf\xe9"));
    EXPECT_EQ(Files(), 0u) << "the finder removes what the dead process left";
}

TEST_F(WindowDirectory, OwnWindowsAreFoundUntilWithdrawn)
{
    const int first = platform::PublishWindow("Korvel Markwise");
    const int second = platform::PublishWindow("Korvel Markwise");
    ASSERT_GT(first, 0);
    ASSERT_NE(first, second);
    EXPECT_TRUE(Found("Korvel Markwise"));
    EXPECT_NE(FindWindowA(nullptr, nullptr), nullptr) << "no title asked: any window";

    platform::WithdrawWindow(first);
    EXPECT_TRUE(Found("Korvel Markwise")) << "the second window still has the title";
    platform::WithdrawWindow(second);
    // A token already withdrawn may be withdrawn or updated again without effect.
    platform::WithdrawWindow(second);
    platform::UpdatePublishedWindow(second, "ignored");
    EXPECT_FALSE(Found("Korvel Markwise"));
    EXPECT_FALSE(Found("ignored"));
    EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
}

TEST_F(WindowDirectory, TheFolderIsPrivateToTheUser)
{
    // Without a runtime folder of the user's own (none, a missing one, one open to others) the
    // windows go to a folder of the user's own under the cache folder: a name under /tmp could be
    // taken first by another user, and the single-instance check would be off.
    const fs::path cache = runtime.parent_path() / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // The last byte stays zero, so a name cut short still ends.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string fallback =
        (cache / ("korvel-runtime-" + std::string(host)) / "korvel-windows").string();
    const fs::path open = runtime.parent_path() / "open-run";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    std::string error;
    for (const char* setting : {"", "missing", "open"})
    {
        if (*setting == '\0')
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR",
                   (std::string(setting) == "open" ? open : runtime / "missing").c_str(), 1);
        EXPECT_EQ(WindowDirectoryFolder(error), fallback) << setting << ": " << error;
        struct stat info
        {
        };
        // lstat doesn't follow a symbolic link, so the mode and owner checked are those of the
        // entry itself.
        ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, geteuid());
        ASSERT_EQ(lstat(fs::path(fallback).parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << "the runtime folder is closed to others";
    }
    // A fall-back folder that another user made first is refused, saying so.
    if (geteuid() == 0)
    {
        unsetenv("XDG_RUNTIME_DIR");
        // The loop above left this folder owned by the current user, so it is made anew before its
        // owner is changed.
        fs::remove_all(cache);
        fs::create_directories(fs::path(fallback).parent_path());
        ASSERT_EQ(chown(fs::path(fallback).parent_path().c_str(), 65534, 65534), 0);
        EXPECT_EQ(WindowDirectoryFolder(error), "");
        EXPECT_NE(
            error.find(fs::path(fallback).parent_path().string() + ": belongs to another user"),
            std::string::npos)
            << error;
        fs::remove_all(cache);
    }

    // A folder that others may write in is not trusted with the windows.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    fs::create_directories(runtime / "korvel-windows");
    // The mode becomes 0707: the owner is right, but the access for others alone is enough for a
    // refusal, and publishing then returns 0 instead of a token.
    fs::permissions(runtime / "korvel-windows", fs::perms::owner_all | fs::perms::others_all);
    EXPECT_EQ(WindowDirectoryFolder(error), "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform::PublishWindow("Korvel Markwise"), 0);
    EXPECT_FALSE(Found("Korvel Markwise"));
}
} // namespace
