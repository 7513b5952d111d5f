// Windows on the screen: painted when the program holds the thread right after showing them,
// centred by their frame, the focus reported on whichever control holds it, and a modal window
// owned by the active window, which hands it any activation.
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"
#include "tests/user/TestTemplates.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using kvltest::DialogWindow;
using kvltest::Key;
using kvltest::Window;

// Dark pixels that the screen shows for the window's text label (its letters).
int DarkTextPixelsOnScreen(QWidget* window)
{
    QLabel* label = window->findChild<QLabel*>();
    if (label == nullptr || window->screen() == nullptr)
        return -1;
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QRect area =
        QRect(label->mapTo(window, QPoint(0, 0)), label->size()).intersected(shown.rect());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += shown.pixelColor(x, y).lightness() < 80 ? 1 : 0;
    return dark;
}

class CentredDlg : public CDialog
{
public:
    explicit CentredDlg(UINT templateId) : CDialog(templateId) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CenterWindow();
        return TRUE;
    }
};

struct ShowCase
{
    const char* name;
    UINT templateId;
    std::function<void(CDialog&)> showAndPaint; // after Create
};

// Whatever the program does next may hold the thread (the firmware writes behind the progress
// window), so no event is processed between showing and sampling the screen.
TEST(Screen, WindowIsPaintedOnTheScreenBeforeTheProgramHoldsTheThread)
{
    kvltest::TestApplication();
    kvltest::RegisterTestTemplates();
    const ShowCase cases[] = {
        {"created visible", kvltest::kVisibleDialog, [](CDialog&) {}},
        {"shown, then UpdateWindow", kvltest::kHiddenTextDialog,
         [](CDialog& dialog)
         {
             dialog.ShowWindow(SW_SHOW);
             dialog.UpdateWindow();
         }},
    };
    for (const ShowCase& c : cases)
    {
        kvltest::Scenario scenario;
        scenario.AllowModeless(c.templateId);
        CentredDlg dialog(c.templateId);
        ASSERT_TRUE(dialog.Create(c.templateId, nullptr)) << c.name;
        c.showAndPaint(dialog);
        QWidget* widget = platform::WidgetOf(dialog.m_hWnd);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_TRUE(dialog.IsWindowVisible()) << c.name;
        EXPECT_GT(DarkTextPixelsOnScreen(widget), 20) << c.name << ": the text is on the screen";

        // Centred by the frame the window system gave it, not by its client area alone.
        const QRect frame = widget->frameGeometry();
        EXPECT_GT(frame.width(), widget->width()) << c.name << ": the window has a frame here";
        const QPoint off = frame.center() - widget->screen()->availableGeometry().center();
        EXPECT_LE(off.manhattanLength(), 1) << c.name << ": off by " << off.x() << "," << off.y();

        dialog.DestroyWindow();
        QCoreApplication::processEvents();
        EXPECT_TRUE(scenario.Finish()) << c.name;
    }
}

struct FocusCase
{
    const char* name;
    int control;
};

// The focus on a push button is a control of the window like any other: GetFocus gives the
// button's object, Enter presses that button.
TEST(Screen, FocusOnEveryKindOfControlIsReported)
{
    kvltest::RegisterTestTemplates();
    const FocusCase cases[] = {
        {"edit", 1000},
        {"radio button", 1027},
        {"check box", 1030},
        {"default push button", IDOK},
        {"push button", IDCANCEL},
    };
    for (const FocusCase& c : cases)
    {
        int focusId = 0;
        int getFocusId = 0;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(kvltest::kFormDialog),
                        [&](Window& w)
                        {
                            w.Object()->GetDlgItem(c.control)->SetFocus();
                            focusId = w.FocusId();
                            CWnd* focus = CWnd::GetFocus();
                            getFocusId = focus != nullptr ? focus->GetDlgCtrlID() : -1;
                            w.Press(Key::Escape);
                        });
        CDialog dialog(kvltest::kFormDialog);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name << "\n" << scenario.Transcript();
        EXPECT_EQ(focusId, c.control) << c.name << ": the driver's FocusId";
        EXPECT_EQ(getFocusId, c.control) << c.name << ": GetFocus";
    }
}
class OpensInnerDlg : public CDialog
{
public:
    explicit OpensInnerDlg(bool messageBox = false)
        : CDialog(kvltest::kNestedDialog), messageBox_(messageBox)
    {
    }

protected:
    // A dialog or a message box made without an owner, as the program makes its password dialogs.
    afx_msg void OnOpen()
    {
        if (messageBox_)
        {
            AfxMessageBox("Owned by the active window", MB_OK);
            return;
        }
        CDialog inner(kvltest::kSimpleDialog);
        inner.DoModal();
    }
    DECLARE_MESSAGE_MAP()

private:
    bool messageBox_;
};

BEGIN_MESSAGE_MAP(OpensInnerDlg, CDialog)
ON_BN_CLICKED(1015, OnOpen)
END_MESSAGE_MAP()

// Processes events until `ready` holds or a generous deadline passes.
bool EventsUntil(const std::function<bool()>& ready)
{
    QDeadlineTimer deadline(10000);
    while (!ready() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ready();
}

// Counts the activations a window receives.
class ActivationCount : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

// A modal window made without an owner is owned by the active window: it stays above it (the
// window system's transient parent), and activating the owner, which the modal run disables
// (Alt+Tab, a click on it), activates the modal window again, so that keys reach it; the
// program putting the focus on a control of the owner asks for no activation of the owner. Its
// frame offers the close box of its system menu, and no minimise or maximise box.
TEST(Screen, UnownedModalWindowIsOwnedByTheActiveWindowWhichHandsItActivation)
{
    kvltest::RegisterTestTemplates();
    const struct
    {
        const char* name;
        bool messageBox;
        kvltest::WindowMatch inner;
    } cases[] = {
        {"dialog", false, DialogWindow(kvltest::kSimpleDialog)},
        {"message box", true, kvltest::MessageBoxWindow("")},
    };
    for (const auto& c : cases)
    {
        QWidget* outer = nullptr;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(kvltest::kNestedDialog),
                        [&](Window& w)
                        {
                            outer = platform::WidgetOf(w.Handle());
                            w.Click(1015);
                            w.Press(Key::Escape);
                        });
        scenario.Expect(
            c.inner,
            [&](Window& w)
            {
                QWidget* inner = platform::WidgetOf(w.Handle());
                ASSERT_NE(outer, nullptr);
                EXPECT_EQ(inner->parentWidget(), outer) << c.name;
                ASSERT_NE(inner->windowHandle(), nullptr);
                EXPECT_EQ(inner->windowHandle()->transientParent(), outer->windowHandle())
                    << c.name;
                const Qt::WindowFlags flags = inner->windowFlags();
                EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << c.name;
                EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
                    << c.name;
                EXPECT_TRUE(EventsUntil([&] { return QApplication::activeWindow() == inner; }))
                    << c.name << ": the modal window is active once it shows";

                ActivationCount activations;
                outer->installEventFilter(&activations);
                outer->activateWindow();
                EXPECT_TRUE(EventsUntil(
                    [&] { return activations.count > 0 && QApplication::activeWindow() == inner; }))
                    << c.name << ": the owner was activated " << activations.count
                    << " times; the active window is "
                    << (QApplication::activeWindow() == outer ? "the owner" : "another");
                // The program puts the focus on a control of the owner: the disabled owner asks
                // for no activation of its own.
                activations.count = 0;
                CWnd* control = CWnd::FromHandle(platform::WindowOf(outer))->GetDlgItem(1015);
                ASSERT_NE(control, nullptr);
                control->SetFocus();
                // What the window system does with a request comes within the span.
                for (QDeadlineTimer span(300); !span.hasExpired();)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                EXPECT_EQ(activations.count, 0) << c.name << ": the owner asked to be activated";
                EXPECT_EQ(QApplication::activeWindow(), inner) << c.name;
                outer->removeEventFilter(&activations);
                w.Press(Key::Enter);
            });
        OpensInnerDlg dialog(c.messageBox);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name << "\n" << scenario.Transcript();
    }
}

// Counts the windows that a modal run blocks (each gets the toolkit's WindowBlocked notice).
class BlockedWindows : public QObject
{
public:
    std::vector<const QObject*> blocked;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked.push_back(target);
        return false;
    }
};

// A modeless window made without a parent while a modal one runs is a top-level window of its
// own: owned by no window, placed beside the active one without covering it, and not blocked
// by the modal run, which blocks only its owners; made with a parent, it is that window's.
TEST(Screen, ModelessWindowWithoutAParentIsAWindowOfItsOwn)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    scenario.AllowModeless(kvltest::kVisibleDialog);
    scenario.Expect(
        DialogWindow(kvltest::kNestedDialog),
        [&](Window& w)
        {
            QWidget* modal = platform::WidgetOf(w.Handle());
            CWnd* modalWnd = CWnd::FromHandle(w.Handle());
            BlockedWindows watch;
            qApp->installEventFilter(&watch);
            CDialog own(kvltest::kVisibleDialog), owned(kvltest::kVisibleDialog);
            ASSERT_TRUE(own.Create(kvltest::kVisibleDialog, nullptr));
            ASSERT_TRUE(owned.Create(kvltest::kVisibleDialog, modalWnd));
            QCoreApplication::processEvents();
            qApp->removeEventFilter(&watch);

            QWidget* ownFrame = platform::WidgetOf(own.m_hWnd);
            QWidget* ownedFrame = platform::WidgetOf(owned.m_hWnd);
            ASSERT_NE(ownFrame->windowHandle(), nullptr);
            EXPECT_EQ(ownFrame->parentWidget(), nullptr);
            EXPECT_EQ(ownFrame->windowHandle()->transientParent(), nullptr);
            EXPECT_EQ(ownedFrame->windowHandle()->transientParent(), modal->windowHandle());
            EXPECT_FALSE(ownFrame->frameGeometry().intersects(modal->frameGeometry()))
                << "beside the active window, not over it";
            EXPECT_TRUE(
                ownFrame->screen()->availableGeometry().contains(ownFrame->frameGeometry()));
            for (const QObject* target : watch.blocked)
                EXPECT_TRUE(target != ownFrame && target != ownFrame->windowHandle())
                    << "the modal run blocks the window of its own";
            own.DestroyWindow();
            owned.DestroyWindow();
            w.Press(Key::Escape);
        });
    CDialog dialog(kvltest::kNestedDialog);
    dialog.DoModal();
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

// With no modal run under way, a modal window made without an owner is owned by the active
// window also when that window is a modeless one (a preview, say): it stays above it.
TEST(Screen, UnownedModalWindowOverAnActiveModelessWindowIsOwnedByIt)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    scenario.AllowModeless(kvltest::kVisibleDialog);
    CDialog modeless(kvltest::kVisibleDialog);
    ASSERT_TRUE(modeless.Create(kvltest::kVisibleDialog, nullptr));
    QWidget* modelessFrame = platform::WidgetOf(modeless.m_hWnd);
    ASSERT_NE(modelessFrame, nullptr);
    modelessFrame->activateWindow();
    ASSERT_TRUE(EventsUntil([&] { return QApplication::activeWindow() == modelessFrame; }));
    scenario.Expect(DialogWindow(kvltest::kSimpleDialog),
                    [&](Window& w)
                    {
                        QWidget* modal = platform::WidgetOf(w.Handle());
                        ASSERT_NE(modal->windowHandle(), nullptr);
                        EXPECT_EQ(modal->parentWidget(), modelessFrame);
                        EXPECT_EQ(modal->windowHandle()->transientParent(),
                                  modelessFrame->windowHandle());
                        w.Press(Key::Escape);
                    });
    CDialog dialog(kvltest::kSimpleDialog);
    dialog.DoModal();
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    modeless.DestroyWindow();
}

// A modal window opened from a button of another has the focus as soon as it shows, before the
// window system gets round to activating it: not the button of the window below.
TEST(Screen, NestedModalWindowHasTheFocusAsItShows)
{
    kvltest::RegisterTestTemplates();
    HWND outer = nullptr;
    HWND inner = nullptr;
    HWND focusParent = nullptr;
    int focusId = 0;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(kvltest::kNestedDialog),
                    [&](Window& w)
                    {
                        outer = w.Handle();
                        w.Object()->GetDlgItem(1015)->SetFocus();
                        w.Click(1015);
                        w.Press(Key::Escape);
                    });
    scenario.Expect(DialogWindow(kvltest::kSimpleDialog),
                    [&](Window& w)
                    {
                        inner = w.Handle();
                        CWnd* focus = CWnd::GetFocus();
                        focusId = focus != nullptr ? focus->GetDlgCtrlID() : -1;
                        focusParent = focus != nullptr ? focus->GetParent()->m_hWnd : nullptr;
                        w.Press(Key::Enter);
                    });
    OpensInnerDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    EXPECT_EQ(focusId, IDOK);
    EXPECT_EQ(focusParent, inner) << "outer window " << outer;
}
} // namespace

namespace
{
// Moves itself in its initialisation when asked to, as a program may.
class PlacingDlg : public CDialog
{
public:
    PlacingDlg(UINT templateId, bool place) : CDialog(templateId), place_(place) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (place_)
            platform::WidgetOf(m_hWnd)->move(37, 41);
        return TRUE;
    }

private:
    bool place_;
};

// The class library centres a modal dialog that its initialisation did not place; the template's
// own position (the top-left corner here) is not where it shows.
TEST(Screen, ModalDialogIsCentredUnlessItsInitialisationPlacedIt)
{
    kvltest::TestApplication();
    kvltest::RegisterTestTemplates();
    for (const bool place : {false, true})
    {
        PlacingDlg dialog(kvltest::kSimpleDialog, place);
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(kvltest::kSimpleDialog),
                        [&](Window& w)
                        {
                            QWidget* widget = platform::WidgetOf(w.Handle());
                            ASSERT_NE(widget, nullptr);
                            if (place)
                                EXPECT_EQ(widget->pos(), QPoint(37, 41));
                            else
                            {
                                const QPoint off = widget->frameGeometry().center() -
                                                   widget->screen()->availableGeometry().center();
                                EXPECT_LE(off.manhattanLength(), 1)
                                    << "off by " << off.x() << "," << off.y();
                            }
                            w.Press(Key::Enter);
                        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    }
}

// A dialog's frame cannot be sized: a maximise or full screen asked of it by the window system
// (a title bar's box, a window menu) is undone, and the window keeps its place and size.
TEST(Screen, FixedFrameRefusesMaximiseAndFullScreen)
{
    kvltest::TestApplication();
    kvltest::RegisterTestTemplates();
    CDialog dialog(kvltest::kSimpleDialog);
    kvltest::Scenario scenario;
    scenario.Expect(
        DialogWindow(kvltest::kSimpleDialog),
        [&](Window& w)
        {
            QWidget* widget = platform::WidgetOf(w.Handle());
            ASSERT_NE(widget, nullptr);
            const QRect normal = widget->geometry();
            for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen})
            {
                widget->setWindowState(state);
                QCoreApplication::processEvents();
                EXPECT_EQ(widget->windowState(), Qt::WindowNoState) << state;
                EXPECT_EQ(widget->geometry(), normal) << state;
            }
            w.Press(Key::Enter);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

// A message box is as wide as its caption needs, however short its text.
TEST(Screen, MessageBoxIsWideEnoughForItsCaption)
{
    kvltest::TestApplication();
    const std::string caption = "Password error in a caption longer than the text";
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::MessageBoxWindow(caption),
                    [&](Window& w)
                    {
                        QWidget* box = platform::WidgetOf(w.Handle());
                        ASSERT_NE(box, nullptr);
                        QFont bold = box->font();
                        bold.setBold(true);
                        EXPECT_GT(box->width(), QFontMetrics(bold).horizontalAdvance(
                                                    QString::fromStdString(caption)));
                        w.Press(Key::Enter);
                    });
    EXPECT_EQ(platform::ShowMessageBox(nullptr, "B", caption.c_str(), MB_OK), IDOK);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

// The dialog manager's default frame: the default push button has a dark frame around its bevel
// that the other push button lacks; Tab to the other button moves the frame with the focus.
TEST(Screen, DefaultPushButtonHasTheHeavyFrame)
{
    kvltest::TestApplication();
    kvltest::RegisterTestTemplates();
    auto framed = [](QWidget* button)
    {
        const QImage image = button->grab().toImage();
        // The top-left corner and the middle of the top edge are dark (the frame), where a plain
        // button shows the light edge of its bevel.
        const int face = button->palette().color(QPalette::Button).lightness();
        return image.pixelColor(0, 0).lightness() < face - 40 &&
               image.pixelColor(image.width() / 2, 0).lightness() < face - 40;
    };
    CDialog dialog(kvltest::kFormDialog);
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(kvltest::kFormDialog),
                    [&](Window& w)
                    {
                        QWidget* ok = platform::WidgetOf(dialog.GetDlgItem(IDOK)->m_hWnd);
                        QWidget* cancel = platform::WidgetOf(dialog.GetDlgItem(IDCANCEL)->m_hWnd);
                        ASSERT_TRUE(ok != nullptr && cancel != nullptr);
                        EXPECT_TRUE(framed(ok));
                        EXPECT_FALSE(framed(cancel));
                        cancel->setFocus(Qt::TabFocusReason);
                        EXPECT_TRUE(framed(cancel)) << "the focused push button";
                        EXPECT_FALSE(framed(ok));
                        w.Press(Key::Escape);
                    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}
} // namespace
