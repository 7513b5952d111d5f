#include "platform/user/windows/ModalLoop.h"

#include "platform/user/windows/WindowRecord.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace
{
struct ModalRun
{
    HWND hwnd;
    QEventLoop* loop;
};

std::vector<ModalRun>& Runs()
{
    static std::vector<ModalRun> runs;
    return runs;
}
} // namespace

namespace platform
{
void RunModalLoop(HWND hwnd, WindowKind kind, const std::string& text, UINT type)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return;
    QWidget* widget = record->widget;
    widget->setWindowModality(Qt::ApplicationModal);
    widget->show();
    widget->raise();
    widget->activateWindow();

    QEventLoop loop;
    Runs().push_back(ModalRun{hwnd, &loop});
    // The observer acts from inside the loop, as a person would once the window is up.
    const std::uint64_t serial = record->serial;
    QTimer::singleShot(0, widget,
                       [hwnd, serial, kind, text, type]
                       {
                           // A newer window may have taken a gone one's address.
                           if (IsLiveWindow(hwnd) && hwnd->serial == serial && InModalRun(hwnd))
                               NotifyWindowShown(hwnd, kind, true, text, type);
                       });
    loop.exec(QEventLoop::DialogExec);
    Runs().erase(std::find_if(Runs().begin(), Runs().end(),
                              [&loop](const ModalRun& run) { return run.loop == &loop; }));
}

bool EndModal(HWND hwnd)
{
    for (const ModalRun& run : Runs())
        if (run.hwnd == hwnd)
        {
            run.loop->exit(0);
            return true;
        }
    return false;
}

void HideAndEndModal(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr)
        return;
    if (record->widget)
        record->widget->hide();
    EndModal(hwnd);
}

bool InModalRun(HWND hwnd)
{
    return std::any_of(Runs().begin(), Runs().end(),
                       [hwnd](const ModalRun& run) { return run.hwnd == hwnd; });
}

HWND ActiveModalWindow()
{
    for (auto run = Runs().rbegin(); run != Runs().rend(); ++run)
        if (IsLiveWindow(run->hwnd))
            return run->hwnd;
    return nullptr;
}

void AnnounceModeless(HWND hwnd, WindowKind kind)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return;
    // The window may be gone by then and its address taken by a new one: the serial tells.
    const std::uint64_t serial = record->serial;
    QTimer::singleShot(0, record->widget,
                       [hwnd, kind, serial]
                       {
                           HWND__* live = Record(hwnd);
                           if (live != nullptr && live->serial == serial)
                               NotifyWindowShown(hwnd, kind, false, std::string(), 0);
                       });
}
} // namespace platform
