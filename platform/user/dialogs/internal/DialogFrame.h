// Inside the layer: the widgets of the dialog frames, a dialog, a property sheet and a message
// box (top-level, with the dialog manager's keys) and a property page inside its sheet. Their
// window classes' procedures are in DialogFrame.cpp beside them (ControlClasses.h).
#pragma once

#include "platform/user/windows/internal/WindowWidget.h"

#include <QDialog>

namespace platform
{
// The frame a top-level window's styles ask for, for whatever draws it (the window manager, the
// compositor, the toolkit's own title bar): a title bar with WS_CAPTION, the system menu and close
// box with WS_SYSMENU, and minimise and maximise boxes only with WS_MINIMIZEBOX and
// WS_MAXIMIZEBOX on a window that has a system menu. Nothing else is offered.
Qt::WindowFlags FrameFlags(DWORD style);

// A dialog, a property sheet, a message box: top-level, keys of the dialog manager.
class DialogWidget : public QDialog, public WindowWidget
{
public:
    explicit DialogWidget(QWidget* parent, Qt::WindowFlags flags);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void KeepFixedFrame();
};

// A new dialog, property sheet or message box of `style` owned by `owner`: the frame its styles
// ask for, and the layer's own title bar and border where the layer draws the frames
// (windows/NonClient.h); its controls are children of ClientAreaOf(frame).
DialogWidget* MakeDialogFrame(QWidget* owner, DWORD style);

// A property page inside its sheet.
class PageWidget : public QWidget, public WindowWidget
{
public:
    explicit PageWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
} // namespace platform
