// Inside the layer: what every Qt widget that stands for a window has, whatever its class (the
// classes' own widgets are made by the wing that implements them: the dialog frames and the
// controls in the dialogs wing). A widget knows its window's handle, and shows what the window
// drew into its surface when it paints.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <QWidget>

namespace platform
{
// A widget that stands for a window knows its handle.
class WindowWidget
{
public:
    HWND hwnd = nullptr;
    // Set while the layer itself closes the widget, so that closing it is not the close box
    // (WM_CLOSE).
    bool closingByLayer = false;
};

// Paints a window's device-context surface over what Qt drew, then tells the window WM_PAINT.
void PaintWindow(QWidget* widget, HWND hwnd);
// Whether the top-level `window` is `ancestor` or a window it owns, directly or through other
// owned windows (a top-level widget's parent widget is its owner).
bool OwnedBy(const QWidget* window, const QWidget* ancestor);
// The property that ties every widget of the layer to its window handle.
inline constexpr const char* kHandleProperty = "kvlWindowHandle";
// The handle a widget of the layer stands for; nullptr for other widgets.
HWND HandleOfWidget(const QWidget* widget);
// The control with the keyboard focus as the program sees it (GetFocus): in the modal window on
// top once it shows, also before the window system has activated it.
QWidget* FocusWidget();
} // namespace platform
