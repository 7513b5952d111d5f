// Resource numbers of the program: dialog templates, controls, strings, bitmaps and icons.
// The numbers are fixed: the windows and the resource module agree on them, and control ids
// are shared between templates where the same role recurs (1000 is the first edit of several
// dialogs).
#pragma once

// The standard command ids (IDOK 1, IDCANCEL 2, ID_HELP 57670) and IDC_STATIC come from the
// windows layer, so that a template and the window that handles it never disagree on them.
#include "platform/user/base/UserTypes.h"
// The firmware's lines of the power-on screen have numbers of the firmware's own, 30 to 38 and
// 200 to 203 (IDS_BIOS_VERSION ...), which the string table holds beside the program's.
#include "poweron/FirmwareStrings.h"

// Dialog templates
#define IDD_PREVIEW 102           // floating power-on screen preview
#define IDD_BRANDING 129          // Owner Details page
#define IDD_FALLBACK_PASSWORD 140 // one-time fall-back password display
#define IDD_NEW_PASSWORD 141      // new password and password mode
#define IDD_PASSWORD_PROMPT 142   // current password check
#define IDD_WELCOME 147           // greeting on a machine not yet branded
#define IDD_PROGRESS 150          // shown while the firmware is written
#define IDD_REMINDER 151          // after Brand Later

// Bitmaps
#define IDB_COLOUR_ITEM 136 // 16 x 16; its height is the colour list's item height
#define IDB_LOGO_MASK 148   // 309 x 49: white where the page shows, black under the logo
#define IDB_LOGO 149        // 309 x 49: the maker's logo in colour on black
#define IDB_BANNER 152      // 300 x 50: "Markwise" banner of the welcome dialog

// Icons
#define IDI_PROGRAM 128 // 32 x 32 and 16 x 16: the program and its preview window
#define IDI_WARNING 144 // 32 x 32: warning triangle
#define IDI_STOP 153    // 32 x 32: stop sign

// Controls of the Owner Details page (129)
#define IDC_NAME 1000
#define IDC_ADDRESS 1001
#define IDC_TELEPHONE 1002
#define IDC_PREVIEW 1003
#define IDC_LOGO 1005
#define IDC_COLOUR 1010
#define IDC_CHANGE_PASSWORD 1015

// Control of the preview (102): hidden, its client rectangle is the drawing origin
#define IDC_ORIGIN 1004

// Controls of the welcome dialog (147)
#define IDC_BRAND_LATER 1015
#define IDC_WELCOME_TEXT 1017

// Controls of the new password dialog (141)
#define IDC_NEW_PASSWORD 1000
#define IDC_CONFIRM_PASSWORD 1001
#define IDC_ASK_NEVER 1027            // "at no other time"
#define IDC_ASK_AT_START 1028         // "every time the PC is started"
#define IDC_ASK_AFTER_POWER_LOSS 1029 // "every time the power supply to the PC is interrupted"

// Control of the password prompt (142)
#define IDC_PASSWORD 1000

// Controls of the fall-back password display (140)
#define IDC_FALLBACK_GROUP1 1000
#define IDC_FALLBACK_GROUP2 1001
#define IDC_FALLBACK_GROUP3 1002

// Strings
#define IDS_OWNER_DETAILS 1 // tab caption of the page
#define IDS_PAGE_TITLE 3
#define IDS_SHEET_TITLE 4 // also the title another instance is recognised by
#define IDS_APP_NAME 5

#define IDS_COLOUR_WHITE 20
#define IDS_COLOUR_BLUE 21
#define IDS_COLOUR_GREEN 22
#define IDS_COLOUR_CYAN 23
#define IDS_COLOUR_RED 24
#define IDS_COLOUR_MAGENTA 25
#define IDS_COLOUR_BROWN 26
#define IDS_COLOUR_GREY 27

#define IDS_PREVIEW_AGAIN 50
#define IDS_UPDATE_PREVIEW 51
#define IDS_CONFIRM_PASSWORD 52
#define IDS_PASSWORD_ERROR 53
#define IDS_PASSWORD_MISMATCH 54
#define IDS_PREVIEW_WINDOW 55
#define IDS_FALLBACK_PASSWORD 56
#define IDS_INFORMATION 57
#define IDS_CHANGE_PASSWORD 58
#define IDS_REGISTRATION_DOCUMENT 59
#define IDS_PLEASE_WAIT 60

#define IDS_NO_DETAILS 100
#define IDS_NO_HARDWARE 102
#define IDS_NO_FALLBACK 103
#define IDS_PASSWORD_NOT_UPDATED 104
#define IDS_DETAILS_NOT_WRITTEN 105    // a failed write of the commit
#define IDS_CHARACTER_NOT_SHOWN 106    // %c: a character the power-on screen has no form for
#define IDS_CONTROL_NOT_SHOWN 107      // a tab or another control character in a field
#define IDS_ENTER_A_PASSWORD 120       // a new password field left empty
#define IDS_PASSWORD_ERROR_CAPTION 121 // its caption
