/*
 * Measures what the program's windows cost while nobody touches them: paints, and processor time
 * of this process and of the server process. WindowsAtRest opens the windows one after another,
 * and a single Harness, whose observers see the messages and shown windows, does the measuring. A
 * modal dialog is measured by a step run from inside its own modal loop, whereas the modeless
 * progress window is measured directly. A window that cannot be measured becomes an entry with its
 * problem filled in, so the rest of the run goes on.
 */
#include "tests/support/AtRest.h"
#include "tests/support/Programs.h"

#include "app/owner/Branding.h"
#include "app/owner/PreviewDlg.h"
#include "app/password/FallbackPasswordDlg.h"
#include "app/password/NewPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "app/shell/MySheet.h"
#include "app/shell/ProgressDlg.h"
#include "app/shell/ReminderDlg.h"
#include "app/shell/WelcomeDlg.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/windows/WindowEvents.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "tests/support/WindowName.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <time.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace kvltest
{
namespace
{
using namespace std::chrono_literals;

// How long a window may take to show, be painted and become active on a loaded machine.
constexpr auto kDeadline = 60s;

// Processor time used by all threads of the process so far; only the difference between two
// readings is of use.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

WindowAtRest NotMeasured(const std::string& window, const std::string& problem)
{
    WindowAtRest figures;
    figures.window = window;
    figures.problem = problem;
    return figures;
}

QWidget* WidgetOf(const CWnd& wnd)
{
    return platform::WidgetOf(wnd.m_hWnd);
}

// Runs the event loop until `done` holds or the deadline passes.
bool WaitUntil(const std::function<bool()>& done)
{
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running any events.
    const QDeadlineTimer deadline(kDeadline);
    while (!done())
    {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so without this pause the wait
        // would spin at full load.
        QThread::msleep(5);
    }
    return true;
}

class Harness
{
public:
    // Both observers capture this object, which is why it cannot be copied and why the destructor
    // takes them off again.
    Harness(std::chrono::milliseconds rest, pid_t server) : rest_(rest), server_(server)
    {
        platform::SetMessageObserver(
            [this](HWND hwnd, UINT message, WPARAM, LPARAM)
            {
                if (message != WM_PAINT)
                    return;
                // Paints are counted per window at all times, because Rest waits for the first one
                // and RestSheet compares totals. The names are gathered only during a rest, and
                // for every window, not just the one being measured.
                ++paints_[hwnd];
                // A dialog by its template, so that the failure says which.
                if (counting_)
                    painted_.push_back(
                        WindowName(hwnd) +
                        (platform::Record(hwnd) && platform::Record(hwnd)->templateId != 0
                             ? " " + std::to_string(platform::Record(hwnd)->templateId)
                             : std::string()));
            });
        platform::SetWindowShownObserver(
            [this](const platform::ShownWindow& shown)
            {
                // Only the window the harness is waiting for; others (the preview) it opens itself.
                if (shown.wnd == expected_ && step_)
                {
                    // The step is moved out and cleared before it runs. It spins event loops of
                    // its own, in which this observer can be called again, and a step still in
                    // place could then start a second time. The local copy also keeps the closure
                    // alive until it returns.
                    auto step = std::move(step_);
                    step_ = nullptr;
                    step();
                }
                // A message box nobody would answer (a dialog that cannot read the firmware says
                // so from its constructor) would wait forever: it is noted and closed.
                else if (shown.kind == platform::WindowKind::MessageBox && shown.modal)
                {
                    unexpected_ += (unexpected_.empty() ? "" : "; ") +
                                   std::string("a message box \"") + shown.caption +
                                   "\": " + shown.text;
                    // Ending the box lets the call that opened it return, so the run continues;
                    // the noted text waits for TakeUnexpected.
                    platform::EndWindowForTest(shown.hwnd, IDCANCEL);
                }
            });
    }
    ~Harness()
    {
        platform::SetWindowShownObserver(nullptr);
        platform::SetMessageObserver(nullptr);
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // `window` left alone once it has shown, been painted and become active.
    WindowAtRest Rest(const std::string& name, CWnd& window)
    {
        WindowAtRest figures;
        figures.window = name;
        const HWND hwnd = window.m_hWnd;
        const bool ready = WaitUntil(
            [&]
            {
                // The widget is looked up again on each pass instead of being held across the
                // event loop, where the window might go away.
                QWidget* widget = platform::WidgetOf(hwnd);
                return widget != nullptr && widget->isVisible() && widget->windowHandle() &&
                       widget->windowHandle()->isExposed() && paints_[hwnd] > 0 &&
                       widget->isActiveWindow();
            });
        if (!ready)
        {
            QWidget* widget = platform::WidgetOf(hwnd);
            // The first condition that fails in this order is the one reported, so a hidden window
            // reads "not shown" even if it was also never painted. What is left over, a missing or
            // unexposed native window, reads "not exposed".
            figures.problem = widget == nullptr           ? "no window"
                              : !widget->isVisible()      ? "not shown"
                              : paints_[hwnd] == 0        ? "never painted"
                              : !widget->isActiveWindow() ? "never active"
                                                          : "not exposed";
            return figures;
        }
        // What the showing itself queued (the activation, the caret) runs before the rest.
        QCoreApplication::processEvents();

        // Cleared only now, so that names left from an earlier window's rest do not count against
        // this one.
        painted_.clear();
        counting_ = true;
        const double process = ProcessSeconds();
        const double server = ProcessorSeconds(server_);
        const auto start = std::chrono::steady_clock::now();
        QEventLoop loop;
        // One timer ends the rest, and the loop sleeps until then unless the window itself causes
        // work. Polling as WaitUntil does would add its own processor time to the figures.
        QTimer::singleShot(rest_, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        // The time that really passed, since the loop may quit later than asked; the processor
        // seconds are to be set against this.
        figures.restSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figures.processSeconds = ProcessSeconds() - process;
        // A negative first reading means the server's time could not be had, and serverSeconds
        // then keeps its initial value.
        if (server >= 0)
            figures.serverSeconds = ProcessorSeconds(server_) - server;
        counting_ = false;
        figures.paints = static_cast<int>(painted_.size());
        figures.painted = painted_;
        return figures;
    }

    // Runs `dialog` modally; `step` runs inside its modal run once it shows.
    template <typename Dialog> void Modal(Dialog& dialog, std::function<void()> step)
    {
        // DoModal blocks until the dialog ends, so the step has to end it on every path. If the
        // dialog never shows, the step is dropped unused afterwards, and cannot fire for a later
        // window.
        expected_ = &dialog;
        step_ = std::move(step);
        dialog.DoModal();
        expected_ = nullptr;
        step_ = nullptr;
    }

    // The total since the harness was made, 0 for a window that has not been painted; callers
    // subtract two readings.
    int PaintsOf(HWND hwnd) { return paints_[hwnd]; }

    // The message boxes closed since the last call, as a problem of the window `name`.
    void TakeUnexpected(std::vector<WindowAtRest>& all, const std::string& name)
    {
        // Added as an entry of its own, beside any figures the same window already gave.
        if (!unexpected_.empty())
            all.push_back(NotMeasured(name, unexpected_));
        unexpected_.clear();
    }

private:
    std::chrono::milliseconds rest_;
    pid_t server_;
    std::map<HWND, int> paints_;
    std::vector<std::string> painted_;
    bool counting_ = false;
    // Compared by address only, to recognise the window whose showing starts step_.
    CWnd* expected_ = nullptr;
    std::function<void()> step_;
    std::string unexpected_;
};

// The harness must already exist when the dialog is constructed, since a message box from the
// constructor would otherwise stay open. The step may capture locals by reference because it runs
// only within the Modal call.
template <typename Dialog>
void RestModal(Harness& harness, std::vector<WindowAtRest>& all, const std::string& name)
{
    Dialog dialog(nullptr);
    harness.Modal(dialog,
                  [&]
                  {
                      all.push_back(harness.Rest(name, dialog));
                      dialog.EndDialog(IDCANCEL);
                  });
    harness.TakeUnexpected(all, name);
}

// The sheet, then the sheet with the preview open; after that rest, the owner changes the name and
// presses Update Preview.
void RestSheet(Harness& harness, std::vector<WindowAtRest>& all)
{
    CString title;
    title.LoadString(IDS_SHEET_TITLE);
    CMySheet sheet(title, nullptr, 0);
    // Both flags are set before the modal run, which is when the sheet is built from them.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.m_psh.dwFlags |= PSH_HASHELP;
    CBranding& page = sheet.m_pageOwnerDetails;
    harness.Modal(
        sheet,
        [&]
        {
            all.push_back(harness.Rest("sheet", sheet));
            // A missing control, a control without a widget and a widget that is no button all end
            // up as null here, and so share one problem entry.
            auto* preview = qobject_cast<QAbstractButton*>(
                page.GetDlgItem(IDC_PREVIEW) ? WidgetOf(*page.GetDlgItem(IDC_PREVIEW)) : nullptr);
            if (preview == nullptr)
            {
                all.push_back(NotMeasured("sheet with the preview open", "no Preview button"));
                sheet.EndDialog(IDCANCEL);
                return;
            }
            // click() runs the button's handler before it returns, so m_pPreview can be checked on
            // the next line.
            preview->click();
            if (page.m_pPreview == nullptr)
                all.push_back(
                    NotMeasured("sheet with the preview open", "the preview did not open"));
            else
            {
                WindowAtRest figures =
                    harness.Rest("sheet with the preview open", *page.m_pPreview);
                if (figures.problem.empty())
                {
                    const HWND previewWindow = page.m_pPreview->m_hWnd;
                    // Taken after the rest, so only paints caused by the refresh count: 3 before
                    // and 4 after give 1. If the rest failed, the refresh is skipped.
                    const int before = harness.PaintsOf(previewWindow);
                    page.SetDlgItemText(IDC_NAME, "Ada Byron");
                    preview->click();
                    // Delivers the repaint that the click may only have queued; without it the
                    // count could be read too early.
                    QCoreApplication::processEvents();
                    figures.previewPaintsOnRefresh = harness.PaintsOf(previewWindow) - before;
                }
                all.push_back(figures);
                // Sent rather than posted, so the preview's closing is handled before the sheet is
                // ended.
                page.SendMessage(WM_CLOSE_PREVIEW, 1, 0);
            }
            sheet.EndDialog(IDCANCEL);
        });
    harness.TakeUnexpected(all, "sheet");
}
} // namespace

std::vector<WindowAtRest> WindowsAtRest(std::chrono::milliseconds rest, pid_t server)
{
    std::vector<WindowAtRest> all;
    // Declared before the harness and so destroyed after it. InitInstance is not called: the
    // windows are opened here one by one, not by the start-up decisions.
    CBrandingApp app;
    Harness harness(rest, server);
    RestModal<CWelcomeDlg>(harness, all, "welcome");
    RestModal<CReminderDlg>(harness, all, "reminder");
    RestSheet(harness, all);
    RestModal<CNewPasswordDlg>(harness, all, "new password");
    RestModal<CPasswordPromptDlg>(harness, all, "password prompt");
    RestModal<CFallbackPasswordDlg>(harness, all, "fall-back password");
    {
        CProgressDlg progress(nullptr);
        // Create returns at once with no modal loop, so Rest is called directly and pumps the
        // events itself, and the window has to be destroyed explicitly.
        if (progress.Create())
        {
            all.push_back(harness.Rest("progress", progress));
            progress.DestroyWindow();
        }
        else
            all.push_back(NotMeasured("progress", "the window was not created"));
        harness.TakeUnexpected(all, "progress");
    }
    return all;
}
} // namespace kvltest
