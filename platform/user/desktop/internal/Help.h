// The help engine. WinHelp with HELP_CONTEXT opens an application's help file at a topic; here the
// help file is one HTML file, shown by the help engine's own program (markwise-help, beside the
// program): a window titled with the file's <title>, usable beside the program's modal dialogs
// and open after the program has ended. One viewer per user and file; asking for help again
// brings it to the front at the asked place.
#pragma once

#include "platform/kernel/Language.h"
#include "platform/kernel/Win32Types.h"
#include "posix/Failure.h"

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

// The help engine's program: $KVL_HELP_VIEWER when set, else markwise-help in the folder of the
// running program.
std::string HelpViewerProgram();

// The help file in a language: <folder>/<language tag>/<name> beside the English
// <folder>/<name> ("help/de/branding.html"), when there is one; else the English file, as the
// original help engine fell back to the program's neutral help. The pseudo-language has no help
// of its own.
std::string LocalizedHelpFile(const std::string& helpFile, Language language);

// Starts the viewer on the help file in the session's language (LocalizedHelpFile), detached.
// Context 0 is the start of the file; another context N is the anchor "context-N" when the file has
// it, else the start. false (and no window) when the file is missing or unreadable, or the viewer
// cannot be started.
bool ShowHelp(const std::string& helpFile, DWORD context);
// The same, with the reason of a failure ("help file /path/branding.html: No such file or
// directory").
kvl::Result<> StartHelpViewer(const std::string& helpFile, DWORD context);

// Sets the environment variable `name` to `value` for this process alone: a program the layer
// starts (the help viewer) gets the value the session gave it, or none. For the settings the layer
// makes for its own windows (no toolkit title bars on Wayland, where it draws its frames itself),
// which the viewer, drawing none, must not take.
void SetForThisProcessOnly(const char* name, const char* value);
} // namespace platform
