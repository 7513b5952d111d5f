// Message maps: one handler per message, base maps searched when a class lists nothing, the
// default processing otherwise; posted messages wait for the event loop, sent ones do not;
// window timers; commands that a dialog leaves alone reach the application.
#include "platform/user/application/Afx.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Scenario.h"
#include "tests/support/Sequence.h"
#include "tests/user/TestTemplates.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace
{
using kvltest::DialogWindow;
using kvltest::Window;

// Lies in the range from WM_USER up that is left to window classes, clear of the system's own
// messages.
constexpr UINT WM_TEST_NOTICE = WM_USER + 5;

// Logs each handler call in calls, which derived handlers share, so one list shows the order
// across both classes. OnNotice returns 42 where the derived one returns 7, which tells a sender
// which of them ran.
class BaseDlg : public CDialog
{
public:
    explicit BaseDlg(UINT id = kvltest::kNestedDialog) : CDialog(id) {}
    std::vector<std::string> calls;

protected:
    afx_msg void OnOpen() { calls.push_back("base open"); }
    afx_msg LRESULT OnNotice(WPARAM wParam, LPARAM lParam)
    {
        calls.push_back("base notice " + std::to_string(wParam) + "," + std::to_string(lParam));
        return 42;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseDlg, CDialog)
ON_BN_CLICKED(1015, OnOpen)
ON_MESSAGE(WM_TEST_NOTICE, OnNotice)
END_MESSAGE_MAP()

class DerivedDlg : public BaseDlg
{
public:
    int ticks = 0;

protected:
    // Hides the base handler rather than overriding it; the entry in this class's map is what
    // selects it.
    afx_msg LRESULT OnNotice(WPARAM, LPARAM)
    {
        calls.push_back("derived notice");
        return 7;
    }
    afx_msg void OnTimer(UINT id)
    {
        calls.push_back("timer " + std::to_string(id));
        // Stops the timer from inside its own handler, so a third tick would mean that KillTimer
        // had failed.
        if (++ticks == 2)
            KillTimer(id);
    }
    // Needs no map entry because it is virtual. It doesn't call the base, so OK leaves the dialog
    // open.
    void OnOK() override { calls.push_back("derived OK"); }
    DECLARE_MESSAGE_MAP()
};

// Has no entry for 1015, so that click goes on to BaseDlg's map.
BEGIN_MESSAGE_MAP(DerivedDlg, BaseDlg)
ON_MESSAGE(WM_TEST_NOTICE, OnNotice)
ON_WM_TIMER()
END_MESSAGE_MAP()

void RunEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(MessageMap, DerivedEntryWinsAndBaseEntriesStillServe)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    DerivedDlg dialog;
    LRESULT sent = 0;
    scenario.Expect(DialogWindow(kvltest::kNestedDialog),
                    [&](Window& w)
                    {
                        w.Click(1015); // only the base maps it
                        sent = dialog.SendMessage(WM_TEST_NOTICE, 3,
                                                  4); // both map it: the derived one runs
                        // OK has to come before Cancel: it is only logged, while Cancel ends the
                        // dialog and gives DoModal its result.
                        w.Click(IDOK);                // CDialog's map, derived virtual OnOK
                        w.Click(IDCANCEL);            // CDialog's map, base OnCancel
                    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(sent, 7);
    EXPECT_SEQUENCE(dialog.calls, {"base open", "derived notice", "derived OK"});
}

TEST(MessageMap, PostedMessagesWaitForTheLoopSentOnesRunAtOnce)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    BaseDlg dialog;
    std::vector<std::string> whenSent, whenPosted, afterLoop;
    scenario.Expect(DialogWindow(kvltest::kNestedDialog),
                    [&](Window& w)
                    {
                        EXPECT_TRUE(dialog.PostMessage(WM_TEST_NOTICE, 1, 0));
                        // Copies of the log taken after each step show when a message was handled,
                        // not merely that it was; wParam tells the messages apart.
                        whenPosted = dialog.calls;
                        EXPECT_EQ(dialog.SendMessage(WM_TEST_NOTICE, 2, 0), 42);
                        whenSent = dialog.calls;
                        RunEventsFor(20);
                        afterLoop = dialog.calls;
                        // Posted to a window that is gone by delivery: dropped, not delivered
                        // elsewhere.
                        dialog.PostMessage(WM_TEST_NOTICE, 3, 0);
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
    // Gives the third message a chance to arrive after the dialog has closed; the log must still
    // hold two entries.
    RunEventsFor(20);
    EXPECT_TRUE(whenPosted.empty());
    EXPECT_EQ(whenSent, (std::vector<std::string>{"base notice 2,0"}));
    EXPECT_EQ(afterLoop, (std::vector<std::string>{"base notice 2,0", "base notice 1,0"}));
    EXPECT_EQ(dialog.calls.size(), 2u);
    EXPECT_FALSE(PostMessage(nullptr, WM_TEST_NOTICE, 0, 0));
}

TEST(MessageMap, WindowTimerTicksUntilKilled)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    DerivedDlg dialog;
    // Set up before the dialog opens, so no tick can be missed.
    kvltest::MessageRecorder recorder({WM_TIMER});
    scenario.Expect(DialogWindow(kvltest::kNestedDialog),
                    [&](Window& w)
                    {
                        EXPECT_EQ(dialog.SetTimer(1, 20, nullptr), 1u);
                        // Ten times the 20 ms interval, so ticks after the second would have ample
                        // time to appear.
                        RunEventsFor(200);
                        EXPECT_FALSE(dialog.KillTimer(1)); // the handler killed it after two ticks
                        EXPECT_FALSE(dialog.KillTimer(5)); // never set
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
    EXPECT_SEQUENCE(recorder.Lines(), {"dialog WM_TIMER 1", "dialog WM_TIMER 1"});
    EXPECT_EQ(dialog.ticks, 2);
}

// Counts the commands that get as far as the application object.
class CountingApp : public CWinApp
{
public:
    int helps = 0;
    afx_msg void OnHelp() { ++helps; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

TEST(MessageMap, CommandsADialogLeavesAloneReachTheApplication)
{
    kvltest::RegisterTestTemplates();
    // Never handed to the dialog: the command has to find the application through the framework's
    // own routing.
    CountingApp app;
    kvltest::Scenario scenario;
    BaseDlg dialog;
    scenario.Expect(DialogWindow(kvltest::kNestedDialog),
                    [&](Window& w)
                    {
                        dialog.SendMessage(WM_COMMAND, ID_HELP, 0);
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
    EXPECT_EQ(app.helps, 1);
}

TEST(MessageMap, ControlNotificationsAndFocusInOrder)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    CDialog dialog(kvltest::kFormDialog);
    kvltest::MessageRecorder recorder({WM_COMMAND, WM_CHAR});
    scenario.Expect(DialogWindow(kvltest::kFormDialog),
                    [&](Window& w)
                    {
                        // Puts the focus on another control first and then clears the record, so
                        // that the list starts with the focus leaving 1001 for 1000.
                        CWnd::FromHandle(w.Handle())->GetDlgItem(1001)->SetFocus();
                        recorder.Clear();
                        w.Type(1000, "ab");
                        w.Click(1028);
                        w.Click(IDCANCEL);
                    });
    dialog.DoModal();
    // Each character (0x61 is "a") comes before the change it causes. The click on 1028 takes no
    // focus from 1000, which loses it only after the click on Cancel, whose id is 2.
    const std::vector<std::string> expected = {
        "dialog WM_COMMAND EN_KILLFOCUS 1001", "dialog WM_COMMAND EN_SETFOCUS 1000",
        "1000 WM_CHAR 0x61 flags 0x0",         "dialog WM_COMMAND EN_CHANGE 1000",
        "1000 WM_CHAR 0x62 flags 0x0",         "dialog WM_COMMAND EN_CHANGE 1000",
        "dialog WM_COMMAND BN_CLICKED 1028",   "dialog WM_COMMAND BN_CLICKED 2",
        "dialog WM_COMMAND EN_KILLFOCUS 1000",
    };
    EXPECT_SEQUENCE(recorder.Lines(), expected);
}

// F1 asks the control with the focus for help; a request that nothing answers goes from the
// control to its dialog and ends there, without reaching the window that owns the dialog.
TEST(MessageMap, UnansweredHelpGoesFromTheControlToItsDialogAndNoFurther)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    BaseDlg outer;
    CDialog inner(kvltest::kSimpleDialog, &outer);
    kvltest::MessageRecorder recorder({WM_HELP});
    std::vector<std::string> lines;
    // The first callback opens the inner dialog, so the second runs nested inside it; the outer
    // dialog gets its Escape only once the inner one has closed.
    scenario
        .Expect(DialogWindow(kvltest::kNestedDialog),
                [&](Window& w)
                {
                    inner.DoModal();
                    w.Press(kvltest::Key::Escape);
                })
        .Expect(DialogWindow(kvltest::kSimpleDialog),
                [&](Window& w)
                {
                    // Drops whatever was recorded while the dialogs opened, and the copy is taken
                    // before Escape, so lines holds the effect of F1 alone.
                    recorder.Clear();
                    w.Press(kvltest::Key::F1);
                    lines = recorder.Lines();
                    w.Press(kvltest::Key::Escape);
                });
    outer.DoModal();
    // A third line would mean that the request had climbed on to the owner.
    EXPECT_EQ(lines, (std::vector<std::string>{"1 WM_HELP", "dialog WM_HELP"}));
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}
} // namespace
