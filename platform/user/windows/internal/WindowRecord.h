// Inside the layer: what a window handle stands for. An HWND points at a record that ties the
// Qt widget to the CWnd that receives its messages; the record lives exactly as long as the
// window, so a stale handle is recognised (IsWindow) instead of being followed.
#pragma once

#include "platform/user/windows/WindowEvents.h"
#include "platform/user/windows/Wnd.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QTimer;

namespace platform
{
enum class WindowClass
{
    Dialog,
    Sheet,
    Page,
    Button,
    Edit,
    Static,
    ComboBox,
    MessageBox
};
// A dialog, a property sheet, a message box: the top-level windows.
bool IsTopLevelClass(WindowClass cls);
// A button, an edit, a static, a combo box: the children of a dialog, a page or a message box.
bool IsControlClass(WindowClass cls);
} // namespace platform

struct HWND__
{
    platform::WindowClass windowClass;
    QPointer<QWidget> widget;
    CWnd* wnd = nullptr;            // the object that gets the messages
    std::unique_ptr<CWnd> layerWnd; // the layer's own object when the program has none
    HWND parent = nullptr;          // dialog of a control, sheet of a page, owner of a popup
    int id = 0;                     // control id
    DWORD style = 0;                // template style
    UINT templateId = 0;
    std::map<UINT, QTimer*> timers;
    HICON icons[2] = {nullptr, nullptr}; // ICON_SMALL, ICON_BIG
    int publishedToken = 0;              // the window directory entry while shown with a title
    std::unique_ptr<QImage> surface;     // GetDC's off-screen surface, shown on the next paint
    QRegion updateRegion;                // what WM_PAINT still has to paint (UpdateRegion.h)
    bool eraseSurface = false; // invalidated with erase: the surface starts from the background
    std::uint64_t serial = 0;  // tells a reused address from the window a message was posted to
};

namespace platform
{
// Makes a record for a widget the layer built; `wnd` may be nullptr, then the layer attaches an
// object of the class that fits (CEdit for an edit, ...).
HWND CreateWindowRecord(WindowClass cls, QWidget* widget, CWnd* wnd, HWND parent, int id,
                        DWORD style, UINT templateId);
// Removes the record: WM_DESTROY to the object, timers stopped, the widget deleted (later, as it
// may be inside one of its own events), the object detached; PostNcDestroy last.
void DestroyWindowRecord(HWND hwnd);
// Attaches the layer's own object of the window's class (after the program's object let go).
void AttachLayerObject(HWND__* record);
bool IsLiveWindow(HWND hwnd);
HWND__* Record(HWND hwnd); // nullptr when not live

// The message route: WindowProc of the attached object (observer first).
LRESULT SendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PostTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A control tells its parent: WM_COMMAND (id, code) with the control's handle.
void Notify(HWND control, UINT code);

// The message now being handled, for Default().
struct CurrentMessage
{
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
class CurrentMessageScope
{
public:
    CurrentMessageScope(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
    ~CurrentMessageScope();
};
const CurrentMessage* CurrentMessageOf(const CWnd* wnd);

// The default processing of a message (CWnd::DefWindowProc): the procedure of the window's class
// (UpperWings.h), which leaves to DefaultWindowProc what it does nothing special with.
LRESULT ClassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The default processing every window shares, whatever its class (the original's DefWindowProc).
LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Title publication for FindWindowA: shown top-level windows with a title.
void UpdateWindowPublication(HWND hwnd);

// ANSI <-> QString at the widget boundary.
QString ToQString(const char* ansi);
QString ToQString(const std::string& ansi);
std::string ToAnsi(const QString& text); // characters without an ANSI code become '?'

// The first control of a window whose id is `id`, or nullptr.
HWND FindChild(HWND parent, int id);
// The child controls of a window in template (tab) order.
std::vector<HWND> Children(HWND parent);

// Observers (WindowEvents.h)
void NotifyWindowShown(HWND hwnd, WindowKind kind, bool modal, const std::string& text, UINT type);
void ObserveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace platform
