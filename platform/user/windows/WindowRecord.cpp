/*
 * Keeps the list of live window records, where a handle is the address of its record, and carries
 * messages to the CWnd object behind a handle. CreateWindowRecord enters a record and
 * DestroyWindowRecord takes it out; in between, the other functions look a handle up through
 * Record before they use it. SendTo runs the window's procedure at once, while PostTo goes through
 * Qt's event queue and arrives at SendTo later. A stack of the messages now being handled lets
 * CWnd::Default find the one it has to pass on.
 */
#include "platform/user/windows/internal/WindowRecord.h"

#include "platform/kernel/Text.h"
#include "platform/user/gdi/internal/GdiInternal.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/desktop/WindowDirectory.h"
#include "platform/user/windows/internal/UpdateRegion.h"
#include "platform/user/windows/internal/UpperWings.h"
#include "platform/user/windows/internal/WindowWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace
{
std::vector<HWND__*>& Live()
{
    static std::vector<HWND__*> windows; // creation order
    return windows;
}

// A new record can get the address of a deleted one, so equal handles do not prove the same
// window; the serial does. The first window gets 1.
std::uint64_t& NextSerial()
{
    static std::uint64_t serial = 0;
    return serial;
}

std::vector<platform::CurrentMessage>& MessageStack()
{
    static std::vector<platform::CurrentMessage> stack;
    return stack;
}

// A posted message waits in Qt's event queue like any other event; when it is delivered, the
// window must still be the one it was posted to.
class PostedMessageEvent : public QEvent
{
public:
    static QEvent::Type Kind()
    {
        static const int kind = QEvent::registerEventType();
        return static_cast<QEvent::Type>(kind);
    }
    PostedMessageEvent(HWND hwnd, std::uint64_t serial, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(Kind()), hwnd(hwnd), serial(serial), message(message), wParam(wParam),
          lParam(lParam)
    {
    }
    HWND hwnd;
    std::uint64_t serial;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageQueue : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() != PostedMessageEvent::Kind())
            return QObject::event(event);
        auto* posted = static_cast<PostedMessageEvent*>(event);
        HWND__* record = platform::Record(posted->hwnd);
        // If a message was posted to the window with serial 5, and a window with serial 6 now has
        // that address, the message is dropped.
        if (record != nullptr && record->serial == posted->serial)
            platform::SendTo(posted->hwnd, posted->message, posted->wParam, posted->lParam);
        return true;
    }
};

MessageQueue* Queue()
{
    static MessageQueue* queue = nullptr;
    // Without an application object there is no queue yet, and PostTo returns false.
    if (queue == nullptr && QCoreApplication::instance() != nullptr)
    {
        queue = new MessageQueue;
        // The move comes before setParent: Qt does not move an object that has a parent, and
        // parent and child must live in the same thread.
        queue->moveToThread(QCoreApplication::instance()->thread());
        // The queue lives as long as the application object.
        queue->setParent(QCoreApplication::instance());
        // Clearing the pointer lets a later application object get a new queue.
        QObject::connect(queue, &QObject::destroyed, [] { queue = nullptr; });
    }
    return queue;
}

} // namespace

namespace platform
{
bool IsTopLevelClass(WindowClass cls)
{
    return cls == WindowClass::Dialog || cls == WindowClass::Sheet ||
           cls == WindowClass::MessageBox;
}

bool IsControlClass(WindowClass cls)
{
    return cls == WindowClass::Button || cls == WindowClass::Edit || cls == WindowClass::Static ||
           cls == WindowClass::ComboBox;
}

// With a null wnd the layer makes an object that the record owns; otherwise the record only points
// at the caller's object. DestroyWindowRecord relies on this difference at its end.
HWND CreateWindowRecord(WindowClass cls, QWidget* widget, CWnd* wnd, HWND parent, int id,
                        DWORD style, UINT templateId)
{
    auto* record = new HWND__;
    record->windowClass = cls;
    record->widget = widget;
    record->parent = parent;
    record->id = id;
    record->style = style;
    record->templateId = templateId;
    record->serial = ++NextSerial();
    if (wnd == nullptr)
        AttachLayerObject(record);
    else
    {
        record->wnd = wnd;
        wnd->m_hWnd = record;
    }
    if (auto* windowWidget = dynamic_cast<WindowWidget*>(widget))
        windowWidget->hwnd = record;
    if (widget != nullptr)
        widget->setProperty(kHandleProperty,
                            QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(record)));
    Live().push_back(record);
    TrackUpdateRegion(record);
    return record;
}

void AttachLayerObject(HWND__* record)
{
    record->layerWnd = MakeLayerObject(record->windowClass);
    record->wnd = record->layerWnd.get();
    record->wnd->m_hWnd = record;
}

bool IsLiveWindow(HWND hwnd)
{
    // The handle is only compared, not dereferenced, so one whose record is deleted simply gives
    // false.
    return hwnd != nullptr && std::find(Live().begin(), Live().end(), hwnd) != Live().end();
}

HWND__* Record(HWND hwnd)
{
    return IsLiveWindow(hwnd) ? hwnd : nullptr;
}

// The order matters: children, then WM_DESTROY while the record is still live, then timers and
// publication, then the list entry, the widget and the record itself. A second call for the same
// handle does nothing.
void DestroyWindowRecord(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr)
        return;
    // Children go first, as on the original system, so a dialog's controls are gone before the
    // dialog's own WM_DESTROY returns.
    for (HWND child : Children(hwnd))
        DestroyWindowRecord(child);
    // Children returns controls only, so pages are destroyed here. The loop runs over a copy
    // because each call erases from the list, and it checks that an entry is live before reading
    // its parent, as an earlier round may have deleted it.
    for (HWND other : std::vector<HWND__*>(Live()))
        if (IsLiveWindow(other) && other->parent == hwnd && other->windowClass == WindowClass::Page)
            DestroyWindowRecord(other);

    SendTo(hwnd, WM_DESTROY, 0, 0);
    // The program's WM_DESTROY handler may itself have destroyed this window; the record is then
    // deleted and must not be touched.
    if (!IsLiveWindow(hwnd))
        return;
    // A window that goes during its modal run ends the run.
    EndModal(hwnd);
    for (auto& [id, timer] : record->timers)
    {
        // The window may be going from inside its own WM_TIMER, that is, within this timer's
        // signal, so the timer is deleted later.
        timer->stop();
        timer->deleteLater();
    }
    record->timers.clear();
    if (record->publishedToken != 0)
    {
        WithdrawWindow(record->publishedToken);
        record->publishedToken = 0;
    }
    // From here Record gives null for the handle, so messages that hiding the widget sets off no
    // longer reach the object.
    Live().erase(std::find(Live().begin(), Live().end(), record));
    ReleaseWindowDCs(hwnd);

    if (QWidget* widget = record->widget.data())
    {
        if (auto* windowWidget = dynamic_cast<WindowWidget*>(widget))
        {
            windowWidget->hwnd = nullptr;
            windowWidget->closingByLayer = true;
        }
        widget->hide();
        // The widget may be inside one of its own event handlers (a button that destroys its
        // dialog); Qt deletes it once control is back in the event loop.
        widget->setParent(nullptr);
        widget->deleteLater();
    }
    CWnd* wnd = record->wnd;
    if (wnd != nullptr && wnd->m_hWnd == record)
        wnd->m_hWnd = nullptr;
    // An object owned by the record dies with it, so this is read before the delete. PostNcDestroy
    // comes last because a program's override may delete the object.
    const bool layerOwned = record->layerWnd != nullptr;
    delete record;
    if (wnd != nullptr && !layerOwned)
        wnd->PostNcDestroy();
}

// Returns 0 for a window that has gone, and the observer does not hear of that message.
LRESULT SendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || record->wnd == nullptr)
        return 0;
    ObserveMessage(hwnd, message, wParam, lParam);
    return record->wnd->WindowProc(message, wParam, lParam);
}

// True means only that the message is queued; the window may be gone before it is delivered.
bool PostTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* record = Record(hwnd);
    MessageQueue* queue = Queue();
    if (record == nullptr || queue == nullptr)
        return false;
    QCoreApplication::postEvent(
        queue, new PostedMessageEvent(hwnd, record->serial, message, wParam, lParam));
    return true;
}

void Notify(HWND control, UINT code)
{
    HWND__* record = Record(control);
    if (record == nullptr || record->parent == nullptr)
        return;
    // The id goes in the low word and the code in the high word: id 5 with code 2 gives
    // 0x00020005, which CWnd::OnCommand splits again.
    SendTo(record->parent, WM_COMMAND, MAKEWPARAM(record->id, code),
           reinterpret_cast<LPARAM>(control));
}

// CWnd::WindowProc holds one of these while it handles a message. Nested messages end in reverse
// order, so the destructor's pop removes its own entry.
CurrentMessageScope::CurrentMessageScope(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageStack().push_back(CurrentMessage{wnd, message, wParam, lParam});
}

CurrentMessageScope::~CurrentMessageScope()
{
    MessageStack().pop_back();
}

// Searches from the innermost message: if a window gets WM_COMMAND while still in its WM_PAINT,
// this finds the WM_COMMAND. The pointer is good only until the next message is pushed.
const CurrentMessage* CurrentMessageOf(const CWnd* wnd)
{
    auto& stack = MessageStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->wnd == wnd)
            return &*it;
    return nullptr;
}

QString ToQString(const char* ansi)
{
    return QString::fromStdString(AnsiToUtf8(ansi ? ansi : ""));
}

QString ToQString(const std::string& ansi)
{
    return QString::fromStdString(AnsiToUtf8(ansi));
}

std::string ToAnsi(const QString& text)
{
    std::string ansi;
    ansi.reserve(static_cast<std::size_t>(text.size()));
    // Going by code points turns a character that takes two UTF-16 units, such as an emoji, into
    // one '?' instead of two.
    for (char32_t cp : text.toUcs4())
    {
        unsigned char byte = 0;
        ansi.push_back(AnsiFromCodePoint(cp, byte) ? static_cast<char>(byte) : '?');
    }
    return ansi;
}

// Looks at direct child controls only. Where several share an id, the one created first is found.
HWND FindChild(HWND parent, int id)
{
    for (HWND__* record : Live())
        if (record->parent == parent && record->id == id && IsControlClass(record->windowClass))
            return record;
    return nullptr;
}

// The result is a separate list, so DestroyWindowRecord can destroy the controls while it walks
// through it.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND__* record : Live())
        if (record->parent == parent && IsControlClass(record->windowClass))
            children.push_back(record);
    return children;
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> windows;
    for (HWND__* record : Live())
        if (IsTopLevelClass(record->windowClass) && record->widget && record->widget->isVisible())
            windows.push_back(record);
    return windows;
}

std::string WindowCaption(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return {};
    // A control embedded in a window gives an empty string here, not its own text.
    return ToAnsi(record->widget->isWindow() ? record->widget->windowTitle() : QString());
}

void UpdateWindowPublication(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget || !record->widget->isWindow())
        return;
    const std::string title = ToAnsi(record->widget->windowTitle());
    // A window without a title counts as not shown. Token 0 means not published: a visible window
    // whose title goes from empty to "A" is published, a later title updates that entry, and
    // hiding it withdraws the entry and resets the token, so the next show publishes it anew.
    const bool shown = record->widget->isVisible() && !title.empty();
    if (shown && record->publishedToken == 0)
        record->publishedToken = PublishWindow(title);
    else if (shown)
        UpdatePublishedWindow(record->publishedToken, title);
    else if (record->publishedToken != 0)
    {
        WithdrawWindow(record->publishedToken);
        record->publishedToken = 0;
    }
}
} // namespace platform
