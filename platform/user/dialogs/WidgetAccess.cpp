/*
 * Gives outside code a way from window handles to Qt widgets and back, saves a window as a PNG and
 * ends a window on request. A handle without a record yields nullptr or false.
 */
#include "platform/user/dialogs/WidgetAccess.h"

#include "platform/user/dialogs/Dialog.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/dialogs/PropertySheet.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/windows/Wnd.h"

#include <QPixmap>

namespace platform
{
QWidget* WidgetOf(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    return record != nullptr ? record->widget.data() : nullptr;
}

HWND WindowOf(const QWidget* widget)
{
    return HandleOfWidget(widget);
}

bool RenderWindowToPng(HWND hwnd, const std::string& path, std::string* error)
{
    QWidget* widget = WidgetOf(hwnd);
    if (widget == nullptr)
    {
        if (error != nullptr)
            *error = "window to render: it does not exist";
        return false;
    }
    // grab() paints the widget and its children into a pixmap, so the window need not be visible
    // on screen.
    const QPixmap picture = widget->grab();
    if (picture.isNull() || !picture.save(QString::fromStdString(path), "PNG"))
    {
        if (error != nullptr)
            *error = "screenshot " + path + ": cannot be written";
        return false;
    }
    return true;
}

bool RenderWindowToPng(CWnd* wnd, const std::string& path, std::string* error)
{
    return RenderWindowToPng(wnd != nullptr ? wnd->m_hWnd : nullptr, path, error);
}

bool EndWindowForTest(HWND hwnd, int result)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr)
        return false;
    CWnd* wnd = record->wnd;
    // Windows in a modal run end with their result; modeless ones are destroyed.
    const bool modal = InModalRun(hwnd);
    // A message box takes its result from the command, so `result` is not used and even a Yes/No
    // box ends with IDOK. A dialog or sheet outside a modal run fails the `modal` test and falls
    // through to destruction, as does a window with no object.
    if (record->windowClass == WindowClass::MessageBox)
        SendTo(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    else if (auto* dialog = dynamic_cast<CDialog*>(wnd); dialog && modal)
        dialog->EndDialog(result);
    else if (auto* sheet = dynamic_cast<CPropertySheet*>(wnd); sheet && modal)
        sheet->EndDialog(result);
    else
        DestroyWindowRecord(hwnd);
    return true;
}
} // namespace platform
