// The help engine: WinHelp's request starts the help viewer, a program of its own, on the help
// file and context (recorded here by the viewer double); the viewer shows the file at the asked
// place and one viewer per file takes the later requests.
#include "platform/help/internal/HelpViewer.h"
#include "platform/user/desktop/internal/Help.h"
#include "tests/support/Desktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScrollBar>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// One QApplication serves the whole suite, while the help file is written afresh for each test.
// The environment must provide HOME, XDG_RUNTIME_DIR and KVL_HELP_RECORD, since their values are
// used without a check for null.
class Help : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static and outlast this function.
        static int argc = 1;
        static char name[] = "desktop_help_test";
        static char* argv[] = {name, nullptr};
        const fs::path runtime = std::getenv("XDG_RUNTIME_DIR");
        fs::create_directories(runtime);
        // The runtime folder has to be accessible to its owner alone, as the base directory rules
        // demand.
        fs::permissions(runtime, fs::perms::owner_all);
        application = new QApplication(argc, argv);
    }
    // Before the end of the process: Qt's own state is gone by the time static objects die.
    static void TearDownTestSuite() { delete application; }

    void SetUp() override
    {
        folder = fs::path(std::getenv("HOME")) / "help";
        fs::create_directories(folder);
        // Drops the requests recorded by an earlier test, so that a test counts only its own.
        // Removing a file that does not exist is no error here.
        fs::remove(std::getenv("KVL_HELP_RECORD"));
        file = (folder / "branding.html").string();
        std::ofstream html(file);
        html << "<html><head><title>Korvel Markwise Help</title></head><body><h1>Contents</h1>";
        // The long text before and after the anchor makes the page taller than the window, so
        // context 7 cannot be shown with the scroll bar at 0, and there is enough text below to
        // scroll the anchor into view.
        for (int i = 0; i < 200; ++i)
            html << "<p>Paragraph " << i << "</p>";
        html << "<p><a name=\"context-7\"></a>Topic seven</p>";
        for (int i = 0; i < 200; ++i)
            html << "<p>More " << i << "</p>";
        html << "</body></html>";
    }

    // Handling one event can post others, such as a layout followed by a scroll, so the queue is
    // worked through several times before the window's state is read.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    static inline QApplication* application = nullptr;
    fs::path folder;
    std::string file;
};

TEST_F(Help, AMissingFileOrViewerStartsNothing)
{
    std::string error;
    const auto missing = platform::StartHelpViewer((folder / "missing.html").string(), 0);
    EXPECT_FALSE(missing);
    error = missing ? "" : missing.Error().Message();
    EXPECT_NE(error.find("missing.html"), std::string::npos) << error;
    EXPECT_FALSE(platform::ShowHelp(folder.string(), 0)) << "a folder is not a help file";

    const std::string viewer = std::getenv("KVL_HELP_VIEWER");
    setenv("KVL_HELP_VIEWER", (folder / "no-viewer").c_str(), 1);
    const auto noViewer = platform::StartHelpViewer(file, 0);
    EXPECT_FALSE(noViewer);
    error = noViewer ? "" : noViewer.Error().Message();
    EXPECT_NE(error.find("no-viewer"), std::string::npos) << error;
    setenv("KVL_HELP_VIEWER", viewer.c_str(), 1);

    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(desktoptest::HelpRequests(1, 0ms).empty());
}

TEST_F(Help, TheViewerIsStartedOnTheFileAndContext)
{
    ASSERT_TRUE(platform::ShowHelp(file, 0));
    ASSERT_TRUE(platform::ShowHelp(file, 7));
    const auto requests = desktoptest::HelpRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    // Started detached, the two may record in either order.
    const std::string absolute = fs::absolute(file).string();
    // Each record is the absolute path, a space and the context number, even if the request gave a
    // relative path.
    EXPECT_TRUE((requests[0] == absolute + " 0" && requests[1] == absolute + " 7") ||
                (requests[0] == absolute + " 7" && requests[1] == absolute + " 0"))
        << requests[0] << " / " << requests[1];
}

TEST_F(Help, TheViewerIsTitledFromTheFileAndOpensAtTheAskedPlace)
{
    struct Row
    {
        const char* name;
        unsigned long context;
        bool atStart;
    };
    // The rows share one viewer and run in order: the third is a real scroll back, since the
    // second left the page at the anchor.
    const Row rows[] = {
        {"context 0: the start", 0, true},
        {"an anchored context", 7, false},
        {"back to the start", 0, true},
        {"a context without an anchor: the start", 8, true},
    };
    platform::HelpViewer viewer(QString::fromStdString(file));
    for (const auto& row : rows)
    {
        viewer.ShowContext(row.context);
        Settle();
        EXPECT_TRUE(viewer.isVisible()) << row.name;
        EXPECT_EQ(viewer.windowTitle(), "Korvel Markwise Help") << row.name;
        // Only zero or not zero is compared, because the exact scroll position of the anchor
        // depends on fonts and window size.
        EXPECT_EQ(viewer.verticalScrollBar()->value() == 0, row.atStart) << row.name;
    }
}

// The real viewer program, twice on one file: the second start hands its context to the first and
// ends; the first goes on.
TEST_F(Help, ASecondStartHandsTheRequestToTheRunningViewer)
{
    // HelpViewerProgram follows KVL_HELP_VIEWER, which names the recording double in this suite.
    // It is unset just long enough to learn the path of the real program, then restored for the
    // tests that follow.
    const std::string double_ = std::getenv("KVL_HELP_VIEWER");
    unsetenv("KVL_HELP_VIEWER");
    const QString viewer = QString::fromStdString(platform::HelpViewerProgram());
    setenv("KVL_HELP_VIEWER", double_.c_str(), 1);
    ASSERT_TRUE(fs::exists(viewer.toStdString())) << viewer.toStdString();
    QProcess first;
    first.start(viewer, {QString::fromStdString(file), QStringLiteral("0")});
    ASSERT_TRUE(first.waitForStarted(5000));
    // waitForStarted only tells that the process exists, not that it takes requests yet. So the
    // handover is tried up to 200 times at 50 ms, about 10 seconds in all, and stops at the first
    // answer.
    bool answered = false;
    for (int i = 0; i < 200 && !answered; ++i)
    {
        answered = platform::HandToRunningViewer(QString::fromStdString(file), 0);
        if (!answered)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(answered) << "the first viewer never answered";

    QProcess second;
    // The same file with another context: the process has to end by itself with code 0, while the
    // first one keeps running.
    second.start(viewer, {QString::fromStdString(file), QStringLiteral("7")});
    EXPECT_TRUE(second.waitForFinished(10000)) << "the second start should hand over and end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess missing;
    // Started without a context argument. The path differs from the first viewer's file, so that
    // viewer cannot take the request and the missing file itself decides the exit code.
    missing.start(viewer, {QString::fromStdString((folder / "missing.html").string())});
    ASSERT_TRUE(missing.waitForFinished(10000));
    EXPECT_NE(missing.exitCode(), 0) << "a missing file is an error, not a blank window";

    first.kill();
    // Waiting after the kill lets the process end before its QProcess object is destroyed.
    first.waitForFinished(5000);
}

// What the layer sets for its own windows alone does not reach the viewer, which gets the
// session's value, or none; the process itself keeps the layer's.
TEST_F(Help, TheViewerGetsTheSessionsSettingsNotTheLayersOwn)
{
    const fs::path seen = folder / "seen";
    fs::remove(seen);
    const fs::path double_ = folder / "recording-viewer";
    {
        std::ofstream script(double_);
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"${KVL_TEST_OWN-unset}\" "
                  "\"${KVL_TEST_SESSIONS-unset}\" >>'"
               << seen.string() << "'\n";
    }
    fs::permissions(double_, fs::perms::owner_all);
    const std::string viewer = std::getenv("KVL_HELP_VIEWER");
    setenv("KVL_HELP_VIEWER", double_.c_str(), 1);
    unsetenv("KVL_TEST_OWN");
    setenv("KVL_TEST_SESSIONS", "0", 1);
    platform::SetForThisProcessOnly("KVL_TEST_OWN", "1");
    platform::SetForThisProcessOnly("KVL_TEST_SESSIONS", "1");
    platform::SetForThisProcessOnly("KVL_TEST_SESSIONS", "2");
    EXPECT_STREQ(std::getenv("KVL_TEST_OWN"), "1");
    EXPECT_STREQ(std::getenv("KVL_TEST_SESSIONS"), "2");

    ASSERT_TRUE(platform::ShowHelp(file, 0));
    std::string line;
    for (int i = 0; i < 100 && line.empty(); ++i)
    {
        std::this_thread::sleep_for(50ms);
        std::ifstream in(seen);
        std::getline(in, line);
    }
    EXPECT_EQ(line, "unset|0");
    setenv("KVL_HELP_VIEWER", viewer.c_str(), 1);
}

TEST_F(Help, TheHelpFileAndViewerLieBesideTheProgram)
{
    // KVL_HELP_FILE takes precedence over the place beside the program; once it is unset, the path
    // is built from the program's own folder.
    setenv("KVL_HELP_FILE", file.c_str(), 1);
    EXPECT_EQ(platform::DefaultHelpFile(), file);
    unsetenv("KVL_HELP_FILE");
    // The link gives the full path of the running test program. Cutting at the last slash turns
    // /x/bin/test into /x/bin, so the help file is expected at
    // /x/bin/../share/markwise/help/branding.html, with the dots left in the text.
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    const std::string folderOfProgram = program.substr(0, program.rfind('/'));
    EXPECT_EQ(platform::DefaultHelpFile(),
              folderOfProgram + "/../share/markwise/help/branding.html");
    // A string cannot be built from a null pointer, so an unset variable becomes an empty string
    // here and is then not set again below.
    const std::string viewer = std::getenv("KVL_HELP_VIEWER") ? std::getenv("KVL_HELP_VIEWER") : "";
    unsetenv("KVL_HELP_VIEWER");
    EXPECT_EQ(platform::HelpViewerProgram(), folderOfProgram + "/markwise-help");
    if (!viewer.empty())
        setenv("KVL_HELP_VIEWER", viewer.c_str(), 1);
}
} // namespace

namespace
{
// Each language's help beside the English one, in a folder named by the language; a language
// without its own help, and the pseudo-language, get the English file.
TEST_F(Help, TheLanguagesOwnFileWhereThereIsOne)
{
    fs::create_directories(folder / "de");
    std::ofstream((folder / "de" / "branding.html").string()) << "<html></html>";
    fs::create_directories(folder / "fr"); // a folder without the file
    using platform::Language;
    EXPECT_EQ(platform::LocalizedHelpFile(file, Language::German),
              (folder / "de" / "branding.html").string());
    EXPECT_EQ(platform::LocalizedHelpFile(file, Language::French), file);
    EXPECT_EQ(platform::LocalizedHelpFile(file, Language::English), file);
    EXPECT_EQ(platform::LocalizedHelpFile(file, Language::Pseudo), file);

    // A German session's help request opens the German file.
    platform::SetSessionLanguage(Language::German);
    // The result is kept and checked only after the language is back to English: a failing ASSERT
    // leaves the test at once, and the later tests would then run in German.
    const bool shown = platform::ShowHelp(file, 0);
    platform::SetSessionLanguage(Language::English);
    ASSERT_TRUE(shown);
    const auto requests = desktoptest::HelpRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], fs::absolute(folder / "de" / "branding.html").string() + " 0");
    // SetUp does not empty the help folder, so the language folders are taken away here.
    fs::remove_all(folder / "de");
    fs::remove_all(folder / "fr");
}
} // namespace

// Without a runtime folder the viewer's socket is still in a folder of the user's own, closed to
// others: in a shared folder another user could listen first under the same name, answer
// "shown", and the help would never show.
TEST_F(Help, TheViewersSocketIsInAPrivateFolderEvenWithoutARuntimeFolder)
{
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const fs::path cache = fs::path(std::getenv("HOME")) / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    for (const bool set : {true, false})
    {
        if (!set)
            unsetenv("XDG_RUNTIME_DIR");
        const std::string socket =
            platform::HelpViewerSocket(QString::fromStdString(file)).toStdString();
        ASSERT_FALSE(socket.empty());
        const fs::path where = fs::path(socket).parent_path();
        if (set)
        {
            EXPECT_EQ(where, fs::path(runtime));
        }
        struct stat info
        {
        };
        ASSERT_EQ(lstat(where.c_str(), &info), 0) << where;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << where;
        EXPECT_EQ(info.st_uid, geteuid()) << where;
        EXPECT_EQ(info.st_mode & 077, 0u) << where << " is open to others";
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
}

// A FIFO (or a device) where the help file or one of its pictures should be: nothing waits on it.
// F1 refuses it at once, naming the file, and the viewer shows the page without the picture and
// still answers the next request, where opening either would have held it for ever.
TEST_F(Help, AFifoAsTheHelpFileOrItsPictureHoldsNothing)
{
    const std::string fifo = (folder / "fifo.html").string();
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        alarm(10); // a wait on the FIFO ends the child instead of the whole suite
        const auto started = platform::StartHelpViewer(fifo, 0);
        const bool refused = !started && started.Error().Message().find(
                                             fifo + ": not a plain file") != std::string::npos;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "F1 waited on the FIFO";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_TRUE(desktoptest::HelpRequests(1, 0ms).empty()) << "no viewer started";

    const std::string page = (folder / "pictured.html").string();
    std::ofstream(page) << "<html><head><title>Pictured</title></head><body><p>Text</p>"
                           "<img src=\"picture.png\"></body></html>";
    const std::string picture = (folder / "picture.png").string();
    fs::remove(picture);
    ASSERT_EQ(mkfifo(picture.c_str(), 0600), 0);
    const std::string double_ = std::getenv("KVL_HELP_VIEWER");
    unsetenv("KVL_HELP_VIEWER");
    const QString viewer = QString::fromStdString(platform::HelpViewerProgram());
    setenv("KVL_HELP_VIEWER", double_.c_str(), 1);
    QProcess shown;
    shown.start(viewer, {QString::fromStdString(page), QStringLiteral("0")});
    ASSERT_TRUE(shown.waitForStarted(5000));
    bool answered = false;
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (!answered && std::chrono::steady_clock::now() < until)
    {
        answered = platform::HandToRunningViewer(QString::fromStdString(page), 0);
        if (!answered)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(answered) << "the viewer waited on the picture";
    shown.kill();
    shown.waitForFinished(5000);
    fs::remove(picture);
    fs::remove(fifo);
}
