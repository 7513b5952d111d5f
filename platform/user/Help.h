// The help engine. WinHelp with HELP_CONTEXT opens an application's help file at a topic; here the
// help file is one HTML file, shown in a help window of the process: a text browser in a
// top-level window titled with the file's <title>. There is one help window per process; asking
// for help again brings it to the front at the asked place.
#pragma once

#include "platform/kernel/Win32Types.h"

#include <string>

#ifndef HELP_CONTEXT
#define HELP_CONTEXT 0x0001u
#endif

namespace platform
{
// The program's help file: $KVL_HELP_FILE when set, else
// <folder of the running program>/../share/markwise/help/branding.html (the same layout in the
// build tree and in the installed tree).
std::string DefaultHelpFile();

// Shows helpFile in the help window. Context 0 is the start of the file; another context N is the
// anchor "context-N" when the file has it, else the start. false (and no window) when the file is
// missing or unreadable, or when there is no Qt application to show a window in.
bool ShowHelp(const std::string& helpFile, DWORD context);
// The same, saying why it failed ("help file /path/branding.html: No such file or directory").
bool ShowHelp(const std::string& helpFile, DWORD context, std::string& error);
} // namespace platform
