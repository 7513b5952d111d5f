// The widgets behind the windows, for code that drives or inspects them as they are (the
// scenario driver of the UI tests, the screenshot tool): the widget of a window and the window of
// a widget, a window rendered to a picture, a window ended whatever its handlers would do. The
// program itself never includes this.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <string>

class QWidget;
class CWnd;

namespace platform
{
// The widget of a window; nullptr when the window does not exist.
QWidget* WidgetOf(HWND hwnd);
// The window of a widget the layer made; nullptr for any other widget.
HWND WindowOf(const QWidget* widget);
// Renders a window as it would show (including its children) into a PNG file. False with a
// message in `error` when the window does not exist or the file cannot be written.
bool RenderWindowToPng(CWnd* wnd, const std::string& path, std::string* error = nullptr);
bool RenderWindowToPng(HWND hwnd, const std::string& path, std::string* error = nullptr);
// Ends a window's run at once, whatever its handlers would do (a test that meets a window it did
// not expect): a dialog or sheet with `result`, a message box as if OK were pressed, a modeless
// window is destroyed. False when the window does not exist.
bool EndWindowForTest(HWND hwnd, int result);
} // namespace platform
