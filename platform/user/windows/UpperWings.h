// What the windows need of the wings above them, handed down instead of included: the dialogs'
// message box and the controls' own objects, registered by the dialogs wing when the library
// loads, and the application object's name, command route and help, registered by CWinApp while
// it exists. Until something is registered the windows do without: no message box (IDCANCEL),
// a plain CWnd for every window, no application.
#pragma once

#include "platform/user/base/MessageMap.h"
#include "platform/user/windows/WindowRecord.h"

#include <functional>
#include <memory>

class CWnd;

namespace platform
{
// CWnd::MessageBox shows its box through this.
using MessageBoxShower = int (*)(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type);
void SetMessageBoxShower(MessageBoxShower shower);
int ShowWindowMessageBox(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type);

// The object the layer attaches to a window the program has no object for (a CEdit for an edit).
using LayerObjectMaker = std::unique_ptr<CWnd> (*)(WindowClass cls);
void SetLayerObjectMaker(LayerObjectMaker maker);
std::unique_ptr<CWnd> MakeLayerObject(WindowClass cls);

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
