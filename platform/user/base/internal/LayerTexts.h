// The layer's own texts: what the original system and its class library brought in the user's
// language (the buttons of message boxes and property sheets, the class library's too-long
// message, the help engine's complaint). They live in the string table beside the program's, under
// numbers of the class library's own range, so that a program could override one as it could on
// the original system, and they follow the session's language like the program's texts.
#pragma once

#include "platform/kernel/Win32Types.h"

#define IDS_LAYER_OK 0xF200u
#define IDS_LAYER_CANCEL 0xF201u
#define IDS_LAYER_YES 0xF202u
#define IDS_LAYER_NO 0xF203u
#define IDS_LAYER_APPLY 0xF204u
#define IDS_LAYER_HELP 0xF205u
#define IDS_LAYER_HELP_NOT_OPENED 0xF206u // first line; the reason follows on the second
#define IDS_LAYER_CLOSE 0xF207u           // the title bar's boxes, as a screen reader names them
#define IDS_LAYER_MINIMIZE 0xF208u
#define IDS_LAYER_MAXIMIZE 0xF209u
#define IDS_LAYER_MENU_RESTORE 0xF20Au // the system menu's items
#define IDS_LAYER_MENU_MOVE 0xF20Bu
#define IDS_LAYER_MENU_MINIMIZE 0xF20Cu
#define IDS_LAYER_MENU_MAXIMIZE 0xF20Du
#define IDS_LAYER_MENU_CLOSE 0xF20Eu
#define AFX_IDP_PARSE_STRING_SIZE 0xF110u // %d: the most characters the field takes

namespace platform
{
// The text in the session's language (registered at the first call).
const char* LayerText(UINT id);
} // namespace platform
