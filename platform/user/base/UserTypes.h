// Types, messages and constants of the Win32 user interface that the program uses. The values are
// the documented Win32 ones, so that message tables and key data read as on the original system.
#pragma once

#include "platform/kernel/Win32Types.h"
#include "platform/user/base/DialogTemplate.h"

struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HDC__;
typedef HDC__* HDC;
struct HFONT__;
typedef HFONT__* HFONT;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;
typedef HANDLE HINSTANCE;
typedef DWORD COLORREF;
typedef std::uintptr_t UINT_PTR;
#define afx_msg

#define RGB(r, g, b)                                                                               \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c)&0xff))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xff))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xff))
#define MAKEWPARAM(lo, hi)                                                                         \
    (static_cast<WPARAM>((static_cast<DWORD>(static_cast<WORD>(lo))) |                             \
                         (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
#define MAKELPARAM(lo, hi)                                                                         \
    (static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(lo))) |                             \
                         (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
#define MAKEINTRESOURCE(i)                                                                         \
    (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))

struct POINT
{
    LONG x;
    LONG y;
};
struct SIZE
{
    LONG cx;
    LONG cy;
};
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// Messages
#define WM_NULL 0x0000u
#define WM_DESTROY 0x0002u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_ICONERASEBKGND 0x0027u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_QUERYDRAGICON 0x0037u
#define WM_COMPAREITEM 0x0039u
#define WM_HELP 0x0053u
#define WM_SETICON 0x0080u
#define WM_KEYDOWN 0x0100u
#define WM_CHAR 0x0102u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_USER 0x0400u

// Key data of WM_CHAR: the high word of lParam is the key flags; bit 13 of the flags (bit 29 of
// lParam) is the context code, set while ALT is down.
#define KF_ALTDOWN 0x2000u
#define KF_REPEAT 0x4000u

// Notifications (high word of WM_COMMAND's wParam)
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4

// Command identifiers
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define ID_HELP 0xE146 // 57670

// MessageBox
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNO 0x00000004u
#define MB_ICONHAND 0x00000010u
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6

// RedrawWindow
#define RDW_INVALIDATE 0x0001u
#define RDW_INTERNALPAINT 0x0002u
#define RDW_ERASE 0x0004u
#define RDW_VALIDATE 0x0008u
#define RDW_NOINTERNALPAINT 0x0010u
#define RDW_NOERASE 0x0020u
#define RDW_NOCHILDREN 0x0040u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
#define RDW_ERASENOW 0x0200u
#define RDW_FRAME 0x0400u

// WinHelp
#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_FINDER 0x000Bu

// WM_SETICON
#define ICON_SMALL 0
#define ICON_BIG 1

// Buttons
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Combo boxes
#define CB_ERR (-1)
#define CB_OKAY 0

// Owner drawing
#define ODT_COMBOBOX 3
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u
#define ODS_COMBOBOXEDIT 0x1000u

class CWnd;

// What the system hands an owner-drawn list to draw one entry (or the selection field, itemID -1).
struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    std::uintptr_t itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

struct MEASUREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    std::uintptr_t itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

struct COMPAREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    std::uintptr_t itemData1;
    UINT itemID2;
    std::uintptr_t itemData2;
};
typedef COMPAREITEMSTRUCT* LPCOMPAREITEMSTRUCT;

// WM_HELP's record: F1 in a window asks for help on the control that has the focus.
#define HELPINFO_WINDOW 0x0001
struct HELPINFO
{
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD dwContextId;
    POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;

// Timer callbacks are not used: WM_TIMER reaches the window's message map.
typedef void (*TIMERPROC)(HWND, UINT, std::uintptr_t, DWORD);
