#include "platform/user/windows/internal/ModalLoop.h"

#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/windows/internal/WindowRecord.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>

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
    // As the original disables a modal window's owner: the run blocks its owner and the owner's
    // owners, not a window of its own beside it (a modeless window made without a parent).
    widget->setWindowModality(Qt::WindowModal);
    widget->show();
    widget->raise();
    ActivateWhenShown(widget);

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

namespace
{
// Set on a top-level widget once its window's first content has been shown.
constexpr const char* kContentShownProperty = "kvlContentShown";

// A window that owns, directly or through other windows, a shown window in a modal run: the run
// disables it.
bool DisabledByModalRun(const QWidget* window)
{
    return std::any_of(Runs().begin(), Runs().end(),
                       [window](const ModalRun& run)
                       {
                           HWND__* modal = Record(run.hwnd);
                           return modal != nullptr && modal->widget && modal->widget->isVisible() &&
                                  modal->widget != window && OwnedBy(modal->widget, window);
                       });
}

void ActivateIfInactive(QWidget* widget)
{
    // A disabled owner never asks for its own activation: its modal popup has the keys.
    if (widget != nullptr && widget->isVisible() && !widget->isActiveWindow() &&
        !DisabledByModalRun(widget))
        widget->activateWindow();
}

// Waits for the window system to put the window's first content on the screen: once the window
// is exposed, the toolkit paints and hands over its content, and the next update request comes
// once that content has been shown (on Wayland, the compositor's frame callback). Then the window
// is activated if it is still inactive: most window systems focus a new window as they map it,
// and a second request is one too many.
class ActivationOnceShown : public QObject
{
public:
    ActivationOnceShown(QWindow* window, QWidget* widget) : QObject(window), widget_(widget)
    {
        if (window->isExposed())
            Exposed(window);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window == nullptr)
            return false;
        if (event->type() == QEvent::Expose && window->isExposed() && !exposed_)
            Exposed(window);
        else if (event->type() == QEvent::UpdateRequest && exposed_)
        {
            if (widget_)
                widget_->setProperty(kContentShownProperty, true);
            QTimer::singleShot(0, widget_.data(),
                               [widget = widget_] { ActivateIfInactive(widget); });
            deleteLater();
        }
        return false;
    }

private:
    void Exposed(QWindow* window)
    {
        exposed_ = true;
        window->requestUpdate();
    }

    QPointer<QWidget> widget_;
    bool exposed_ = false;
};

// Shows the popup anew: its window is taken off the screen and mapped again, on top, as a new
// window, which a window system gives the keys to, as it does to every window it maps (sway, whose
// default is to mark a window that asks for activation as urgent and leave the keys where they
// are). Its controls, their contents and its focus stay as they were.
void MapAgain(QWidget* popup)
{
    popup->setProperty(kContentShownProperty, false);
    popup->hide();
    popup->show();
    popup->raise();
    ActivateWhenShown(popup);
}

// Activates the popup, and again while its disabled owner stays the active window: a compositor
// may refuse an activation asked for with input the program has not read yet (on Wayland, the
// activation carries the serial of the last input event; the key that switched windows may still
// be on its way), and grant the next one. One that grants none by then has the popup mapped again.
void HandActivationOn(QWidget* popup, const QWidget* owner)
{
    constexpr int kTries = 3;
    popup->raise();
    ActivateWhenShown(popup);
    auto* retry = new QTimer(popup);
    retry->setInterval(100);
    QObject::connect(retry, &QTimer::timeout, popup,
                     [popup, retry, owner = QPointer<const QWidget>(owner), tries = 0]() mutable
                     {
                         if (owner == nullptr || !popup->isVisible() ||
                             QApplication::activeWindow() != owner)
                         {
                             retry->deleteLater();
                             return;
                         }
                         if (++tries < kTries)
                         {
                             ActivateWhenShown(popup);
                             return;
                         }
                         retry->deleteLater();
                         MapAgain(popup);
                     });
    retry->start();
}
} // namespace

void ActivateWhenShown(QWidget* window)
{
    if (window == nullptr || !window->isWindow())
        return;
    if (window->property(kContentShownProperty).toBool())
    {
        ActivateIfInactive(window);
        return;
    }
    // Not on the screen yet: once it is (one watcher per window).
    QWindow* handle = window->windowHandle();
    if (handle != nullptr && handle->findChild<ActivationOnceShown*>() == nullptr)
        handle->installEventFilter(new ActivationOnceShown(handle, window));
}

void ActivatePaintedWindow(QWidget* window)
{
    if (window == nullptr || !window->isWindow() || window->windowHandle() == nullptr ||
        !window->windowHandle()->isExposed())
    {
        ActivateWhenShown(window);
        return;
    }
    window->setProperty(kContentShownProperty, true);
    ActivateIfInactive(window);
}

bool HandOnActivation(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget || !record->widget->isWindow())
        return false;
    const QWidget* activated = record->widget;
    // The innermost run owned by the activated window: it is the enabled one of the chain (an
    // outer run's window is itself disabled by the runs inside it).
    for (auto run = Runs().rbegin(); run != Runs().rend(); ++run)
    {
        HWND__* modal = Record(run->hwnd);
        if (modal == nullptr || !modal->widget || !modal->widget->isVisible())
            continue;
        if (modal->widget == activated)
            return false;
        if (!OwnedBy(modal->widget, activated))
            continue;
        HandActivationOn(modal->widget, activated);
        return true;
    }
    return false;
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

void LeaveActivationToTheLayer()
{
    // The toolkit's platform made that connection, with the application object as its context,
    // when the application object was made; nothing of the layer's is connected so.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QObject::disconnect(qApp, &QGuiApplication::focusObjectChanged, qApp, nullptr);
}
} // namespace platform
