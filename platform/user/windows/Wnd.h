// CWnd: the class library's window object. A window (HWND) is a Qt widget that the layer created
// from a dialog template; the CWnd is the object the program talks to and whose message map
// receives the window's messages. Every window has one CWnd: the program's own object (a
// dialog, or a control it subclassed) or one that the layer keeps for it.
#pragma once

#include "platform/kernel/CString.h"
#include "platform/user/base/MessageMap.h"
#include "platform/user/base/UserTypes.h"

class CDC;

class CWnd : public CCmdTarget
{
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object attached to a window; nullptr for a window that no longer exists.
    static CWnd* FromHandle(HWND hWnd);

    // Attaches this object to an existing control of `parent` so that its messages reach this
    // object's message map (the control keeps its text, state and place).
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;

    // Window text: ANSI here, converted at the widget.
    void SetWindowText(LPCSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowText(LPSTR buffer, int maxCount) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, CString& text) const;

    BOOL ShowWindow(int command);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

    // PostMessage queues the message through the event loop and returns at once (FALSE when the
    // window does not exist); SendMessage runs the window's handler before it returns.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual BOOL DestroyWindow();

    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    // Centres a top-level window on its owner, or on the screen when it has none.
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // Window timers: WM_TIMER with the timer's id reaches the message map every `elapse` ms until
    // KillTimer. A second SetTimer with the same id restarts it. No callbacks.
    UINT SetTimer(UINT id, UINT elapse, TIMERPROC timerProc = nullptr);
    BOOL KillTimer(UINT id);

    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
    // Opens the application's help file (HELP_CONTEXT: at context `data`).
    void WinHelp(DWORD data, UINT command = HELP_CONTEXT);

    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;

    // The window's device context: an off-screen surface of the client area's size that the
    // window shows on its next paint. Valid until ReleaseDC.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // The default processing of the message now being handled (inside a message handler).
    LRESULT Default();

    // Every message passes here: the message map first, the default processing when the map has
    // no handler.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // Called by the layer when a window that this object owns has gone (after WM_DESTROY).
    virtual void PostNcDestroy();

    // Default handlers: each runs the default processing.
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT id);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg HCURSOR OnQueryDragIcon();

protected:
    // The command route after this window's own map: a dialog passes unhandled commands on to
    // its owner, then to the application object.
    virtual BOOL RouteCommand(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
};

// The same for a window handle.
BOOL IsWindow(HWND hwnd);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
