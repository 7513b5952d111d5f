// What the windows need of the wings above them, handed down instead of included: the window
// classes (the dialog frames and the controls: their default processing, their window text and
// the object the layer attaches to a window the program has none for) and the message box,
// registered by the dialogs wing when the library loads, and the application object's name,
// command route and help, registered by CWinApp while it exists. Until something is registered
// the windows do without: no message box (IDCANCEL), a window class with nothing of its own (the
// shared default processing, the caption as its text, a plain CWnd), no application.
#pragma once

#include "platform/user/base/MessageMap.h"
#include "platform/user/windows/internal/WindowRecord.h"

#include <QString>

#include <functional>
#include <memory>

class CWnd;

namespace platform
{
// CWnd::MessageBox shows its box through this.
using MessageBoxShower = int (*)(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type);
void SetMessageBoxShower(MessageBoxShower shower);
int ShowWindowMessageBox(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type);

// A window class, as the wing that makes its windows implements it. Each member may stay empty.
struct WindowClassProcedures
{
    // The class's window procedure: its default processing of a message the program's message map
    // leaves alone (CWnd::DefWindowProc), which passes on to DefaultWindowProc what the class does
    // nothing special with. Empty: DefaultWindowProc alone.
    LRESULT (*windowProc)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
    // The window text (SetWindowText, GetWindowText) as the class's widget holds it. Empty: the
    // window's caption.
    void (*setText)(HWND hwnd, const QString& text) = nullptr;
    QString (*text)(HWND hwnd) = nullptr;
    // Overwrites the text where the widget holds it and empties the window (WipeWindowText), with
    // the widget's signals blocked. Empty: the class holds no text to wipe.
    void (*wipeText)(HWND hwnd) = nullptr;
    // The object the layer attaches to a window the program has no object for (a CEdit for an
    // edit). Empty: a plain CWnd.
    std::unique_ptr<CWnd> (*makeObject)() = nullptr;
};
// The dialogs wing registers each class as the library loads (dialogs/HandedDown.cpp); a class
// that nothing registered has empty procedures.
void SetWindowClassProcedures(WindowClass cls, const WindowClassProcedures& procedures);
const WindowClassProcedures& ProceduresOf(WindowClass cls);
// The layer's own object for a window of class `cls` (its class's, or a plain CWnd).
std::unique_ptr<CWnd> MakeLayerObject(WindowClass cls);
// For a class's wipeText: overwrites the characters of `text` where they are stored, and so in
// every string that shares that storage (a copy of a toolkit string shares it until one of them
// changes). Static text (a literal the program was built with) has no storage of its own and is
// left. (SecretText.cpp)
void WipeStoredText(const QString& text);

// The application object, as the windows and dialogs below it see it.
struct ApplicationLink
{
    // Its name (AfxGetAppName); nullptr when it has none.
    std::function<LPCSTR()> name;
    // The last stop of a command nothing else handled.
    std::function<BOOL(UINT id, UINT code, WPARAM wParam, LPARAM lParam)> command;
    // Its help (CWinApp::WinHelp).
    std::function<void(DWORD data, UINT command)> help;
};
// `owner` registers its link; an owner's leaving removes it (a later owner's stays).
void SetApplicationLink(const void* owner, ApplicationLink link);
void ClearApplicationLink(const void* owner);
// nullptr while there is no application object.
const ApplicationLink* Application();
} // namespace platform
