/*
 * Keeps the two observer functions in function-local statics and calls whichever is set when the
 * layer reports a shown window or a message. Both notifying functions return without effect while
 * their slot is empty, so the layer can call them unconditionally; SendTo does so just before it
 * runs the window's procedure.
 */
#include "platform/user/windows/WindowEvents.h"

#include "platform/user/windows/internal/WindowRecord.h"

namespace
{
platform::WindowShownObserver& ShownObserver()
{
    static platform::WindowShownObserver observer;
    return observer;
}

platform::MessageObserver& MessageWatcher()
{
    static platform::MessageObserver observer;
    return observer;
}
} // namespace

namespace platform
{
void SetWindowShownObserver(WindowShownObserver observer)
{
    ShownObserver() = std::move(observer);
}

void SetMessageObserver(MessageObserver observer)
{
    MessageWatcher() = std::move(observer);
}

void NotifyWindowShown(HWND hwnd, WindowKind kind, bool modal, const std::string& text, UINT type)
{
    // A handle whose window has already gone gives null here, and nothing is reported for it.
    HWND__* record = Record(hwnd);
    if (record == nullptr || !ShownObserver())
        return;
    // A copy: the observer may replace itself while it runs.
    WindowShownObserver observer = ShownObserver();
    observer(ShownWindow{kind, hwnd, record->wnd, record->templateId, WindowCaption(hwnd), text,
                         type, modal});
}

void ObserveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (MessageWatcher())
    {
        MessageObserver observer = MessageWatcher();
        observer(hwnd, message, wParam, lParam);
    }
}
} // namespace platform
