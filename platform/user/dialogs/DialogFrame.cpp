// The dialog frames: the widget of a dialog, a property sheet or a message box (the dialog
// manager's keys: Esc, Enter, F1, Alt+F4; the close box; the frame the styles ask for) and of a
// page, and their window classes (the close box is Cancel; help ends at a top-level frame).
#include "platform/user/dialogs/internal/DialogFrame.h"

#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/gdi/ResourceLoad.h"
#include "platform/user/windows/internal/FrameHints.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/NonClient.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace platform
{
Qt::WindowFlags FrameFlags(DWORD style)
{
    // Without the customize hint, the toolkit would ask for every box of its default frame.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU)
    {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

DialogWidget::DialogWidget(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // A window shows the program's icon in its title bar and on the task bar until the program
    // gives it one of its own (WM_SETICON).
    setWindowIcon(IconOfHandle(ProgramIcon()));
}

namespace
{
// The default push button of a dialog: the one Qt shows as default.
HWND DefaultButton(HWND dialog)
{
    for (HWND child : Children(dialog))
        if (IsPushButton(child))
            if (auto* button = qobject_cast<QPushButton*>(child->widget.data());
                button && button->isDefault())
                return child;
    return nullptr;
}
} // namespace

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    const HWND self = hwnd;
    if (!IsLiveWindow(self))
    {
        QWidget::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The key came to this window, so the control it concerns is this window's focus.
    HWND focus = HandleOfWidget(focusWidget());
    switch (event->key())
    {
    case Qt::Key_Escape:
        if (mods == Qt::NoModifier)
        {
            SendTo(self, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(FindChild(self, IDCANCEL)));
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier)
        {
            // A focused push button is pressed by Enter; otherwise the default button; a dialog
            // without one gets IDOK.
            HWND button = focus != nullptr && IsPushButton(focus) ? focus : DefaultButton(self);
            if (button == nullptr)
                SendTo(self, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            else if (button->widget && button->widget->isEnabled())
                Notify(button, BN_CLICKED);
            return;
        }
        break;
    case Qt::Key_F1:
    {
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        HWND target = focus != nullptr ? focus : self;
        info.iCtrlId = Record(target)->id;
        info.hItemHandle = target;
        info.dwContextId = 0;
        SendTo(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    case Qt::Key_F4:
        if (mods == Qt::AltModifier)
        {
            SendTo(self, WM_CLOSE, 0, 0);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    if (closingByLayer || !IsLiveWindow(hwnd))
    {
        event->accept();
        return;
    }
    // The close box asks the window (WM_CLOSE); only the window decides whether it goes.
    event->ignore();
    SendTo(hwnd, WM_CLOSE, 0, 0);
}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    PaintWindow(this, hwnd);
}

void DialogWidget::showEvent(QShowEvent* event)
{
    // Before the window is mapped: the window manager reads what the frame offers then.
    if (HWND__* record = Record(hwnd); record != nullptr && !event->spontaneous())
        ApplyFrameHints(this, record->style);
    QDialog::showEvent(event);
    UpdateWindowPublication(hwnd);
}

void DialogWidget::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    UpdateWindowPublication(hwnd);
}

bool DialogWidget::event(QEvent* event)
{
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowTitleChange)
        UpdateWindowPublication(hwnd);
    else if (event->type() == QEvent::WindowActivate)
        HandOnActivation(hwnd);
    else if (event->type() == QEvent::WindowStateChange)
        KeepFixedFrame();
    return result;
}

void DialogWidget::KeepFixedFrame()
{
    // A frame that cannot be sized keeps its size: a maximise or full screen that a title bar or
    // window menu offered anyway (the toolkit's own title bar on GNOME's Wayland, icewm's full
    // screen) is undone, as the original offers neither to such a window.
    HWND__* record = Record(hwnd);
    if (record == nullptr || (record->style & WS_THICKFRAME) != 0)
        return;
    Qt::WindowStates refused = Qt::WindowFullScreen;
    if (!(record->style & WS_MAXIMIZEBOX))
        refused |= Qt::WindowMaximized;
    if (windowState() & refused)
        setWindowState(windowState() & ~refused);
}

DialogWidget* MakeDialogFrame(QWidget* owner, DWORD style)
{
    auto* frame = new DialogWidget(owner, FrameFlags(style));
    AddNonClientArea(frame, style);
    return frame;
}

PageWidget::PageWidget(QWidget* parent) : QWidget(parent) {}

void PageWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    PaintWindow(this, hwnd);
}

namespace
{
// The dialog manager's defaults for a dialog, a property sheet and a message box: the close box
// is Cancel, and a help request that nothing answered ends here (it goes to no owner).
LRESULT DialogFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CLOSE:
        SendTo(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_HELP:
        return 0;
    default:
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
}

// A page: the close box is Cancel; a help request goes on to its sheet.
LRESULT PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
    {
        SendTo(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return DefaultWindowProc(hwnd, message, wParam, lParam);
}

// A page is no window, so it has no caption; it is named by its window text as a window is by
// its caption.
void SetPageText(HWND hwnd, const QString& text)
{
    if (HWND__* record = Record(hwnd); record != nullptr && record->widget)
    {
        record->widget->setWindowTitle(text);
        record->widget->setAccessibleName(text);
    }
}
} // namespace

WindowClassProcedures DialogFrameClass()
{
    return {.windowProc = &DialogFrameProc};
}

WindowClassProcedures PageClass()
{
    return {.windowProc = &PageProc, .setText = &SetPageText};
}
} // namespace platform
