// Dialog templates as the resource module declares them: the dialog's frame and each control in
// dialog units, with window-class names, styles and texts. The windows layer builds real widgets
// from them (CDialog), converting dialog units with the dialog font's base units in one place.
//
// Style constants carry their documented Win32 values so that templates read as the originals
// were written; only the styles listed here are understood by the windows layer.
#pragma once

#include "platform/kernel/Language.h"
#include "platform/kernel/Win32Types.h"

#include <vector>

// Window styles
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_APPWINDOW 0x00040000u

// Dialog styles
#define DS_SETFONT 0x0040u
#define DS_MODALFRAME 0x0080u
#define DS_3DLOOK 0x0004u
#define DS_CENTER 0x0800u

// Button styles
#define BS_PUSHBUTTON 0x0000u
#define BS_DEFPUSHBUTTON 0x0001u
#define BS_AUTORADIOBUTTON 0x0009u
#define BS_GROUPBOX 0x0007u
#define BS_AUTOCHECKBOX 0x0003u
#define BS_CHECKBOX 0x0002u
#define BS_TYPEMASK 0x000Fu // the bits of the style that say which kind of button

// Edit styles
#define ES_LEFT 0x0000u
#define ES_PASSWORD 0x0020u
#define ES_AUTOHSCROLL 0x0080u
#define ES_READONLY 0x0800u

// Static styles
#define SS_LEFT 0x0000u
#define SS_CENTER 0x0001u
#define SS_ICON 0x0003u
#define SS_BITMAP 0x000Eu
#define SS_BLACKFRAME 0x0007u
#define SS_TYPEMASK 0x001Fu // the bits of the style that say which kind of static

// Combo box styles
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_OWNERDRAWFIXED 0x0010u
#define CBS_OWNERDRAWVARIABLE 0x0020u
#define CBS_HASSTRINGS 0x0200u
#define CBS_SORT 0x0100u

#define IDC_STATIC (-1)

namespace platform
{
struct DialogItem
{
    const char* windowClass; // "BUTTON", "EDIT", "STATIC", "COMBOBOX"
    int id;                  // IDC_STATIC for none
    const char* text;        // ANSI; for SS_BITMAP / SS_ICON the resource number as "#152"
    short x, y, cx, cy;      // dialog units
    DWORD style;             // WS_CHILD | WS_VISIBLE are implied
    DWORD exStyle = 0;
};

struct DialogTemplate
{
    UINT id;
    short x, y, cx, cy; // dialog units
    DWORD style;
    DWORD exStyle;
    const char* caption; // placeholder, replaced at initialisation
    const char* fontFace;
    int pointSize;
    std::vector<DialogItem> items; // template order = tab order
};

// Registers a template under its id for a language (the resource module does this before main).
// A language's template may place and size its controls anew (a longer language needs room), but
// it has the same controls, in the same order, with the same ids and styles as the English one.
void RegisterDialogTemplate(const DialogTemplate& dialog, Language language = Language::English);
// The template in the session's language, falling back to the neutral and then the English one;
// nullptr when none is registered under that id. In the pseudo-language the texts of the template
// registered for it (a layout with room for longer texts), or else of the English one, come
// accented and padded.
const DialogTemplate* FindDialogTemplate(UINT id);
// The same for a given language.
const DialogTemplate* FindDialogTemplate(UINT id, Language language);
} // namespace platform
