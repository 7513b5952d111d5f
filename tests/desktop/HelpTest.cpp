#include "platform/user/Help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
QList<QTextBrowser*> HelpWindows()
{
    QList<QTextBrowser*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<QTextBrowser*>(widget); browser && browser->isVisible())
            windows.append(browser);
    return windows;
}

class Help : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "desktop_help_test";
        static char* argv[] = {name, nullptr};
        const fs::path runtime = std::getenv("XDG_RUNTIME_DIR");
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        application = new QApplication(argc, argv);
    }
    // Before the end of the process: Qt's own state is gone by the time static objects die.
    static void TearDownTestSuite() { delete application; }

    void SetUp() override
    {
        folder = fs::path(std::getenv("HOME")) / "help";
        fs::create_directories(folder);
        file = (folder / "branding.html").string();
        std::ofstream html(file);
        html << "<html><head><title>Korvel Markwise Help</title></head><body><h1>Contents</h1>";
        for (int i = 0; i < 200; ++i)
            html << "<p>Paragraph " << i << "</p>";
        html << "<p><a name=\"context-7\"></a>Topic seven</p>";
        for (int i = 0; i < 200; ++i)
            html << "<p>More " << i << "</p>";
        html << "</body></html>";
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    static inline QApplication* application = nullptr;
    fs::path folder;
    std::string file;
};

TEST_F(Help, AMissingFileShowsNothing)
{
    std::string error;
    EXPECT_FALSE(platform::ShowHelp((folder / "missing.html").string(), 0, error));
    EXPECT_NE(error.find("missing.html"), std::string::npos) << error;
    EXPECT_FALSE(platform::ShowHelp(folder.string(), 0)) << "a folder is not a help file";
    Settle();
    EXPECT_TRUE(HelpWindows().isEmpty());
}

TEST_F(Help, OneWindowTitledFromTheFileOpensAtTheAskedPlace)
{
    struct Row
    {
        const char* name;
        DWORD context;
        bool atStart;
    };
    const Row rows[] = {
        {"context 0: the start", 0, true},
        {"an anchored context", 7, false},
        {"back to the start", 0, true},
        {"a context without an anchor: the start", 8, true},
    };
    for (const auto& row : rows)
    {
        ASSERT_TRUE(platform::ShowHelp(file, row.context)) << row.name;
        Settle();
        const auto windows = HelpWindows();
        ASSERT_EQ(windows.size(), 1) << row.name;
        EXPECT_EQ(windows[0]->windowTitle(), "Korvel Markwise Help") << row.name;
        EXPECT_EQ(windows[0]->verticalScrollBar()->value() == 0, row.atStart) << row.name;
    }

    // A closed help window is gone; help opens a new one.
    HelpWindows()[0]->close();
    Settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(HelpWindows().isEmpty());
    ASSERT_TRUE(platform::ShowHelp(file, 0));
    EXPECT_EQ(HelpWindows().size(), 1);
}

TEST_F(Help, TheHelpFileLiesBesideTheProgram)
{
    setenv("KVL_HELP_FILE", file.c_str(), 1);
    EXPECT_EQ(platform::DefaultHelpFile(), file);
    unsetenv("KVL_HELP_FILE");
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(platform::DefaultHelpFile(),
              program.substr(0, program.rfind('/')) + "/../share/markwise/help/branding.html");
}
} // namespace
