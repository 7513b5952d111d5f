// The registry calls the program makes, over the one key it touches: the machine-wide Run key,
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run, whose values Windows starts
// at every log-on. Here that key is the log-on start of the desktop, and its value V is the
// desktop entry V.desktop as a desktop following the autostart rules finds it: in
// $XDG_CONFIG_HOME/autostart first, then in <folder>/autostart for each folder of
// $XDG_CONFIG_DIRS (default /etc/xdg) in order; the first file of that name wins. Every other
// key does not exist.
#pragma once

#include "platform/kernel/Win32Types.h"

#include <string>
#include <vector>

typedef DWORD REGSAM;
typedef HKEY* PHKEY;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif

// RegOpenKeyExA: opens HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run (the
// path compares without regard to case) when one of the autostart folders exists;
// ERROR_FILE_NOT_FOUND when none does and for every other key. options must be 0.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);

// RegDeleteValueA: takes valueName.desktop out of the log-on start wherever the desktop would
// find it: each entry of that name, in the desktop's order, is removed, so that the next one
// does not take its place. Where an entry exists but this user may not remove it (a system
// folder is the administrator's), it is hidden for this user instead, the way the desktop lets a
// user turn off a system autostart entry: the per-user override
// $XDG_CONFIG_HOME/autostart/<valueName>.desktop gets Hidden=true (which hides every later
// entry too), and the call succeeds. A user entry that already holds Hidden=true is left as it
// is. ERROR_FILE_NOT_FOUND when there is no such entry anywhere (nothing is written);
// ERROR_ACCESS_DENIED when
// the key was opened without KEY_SET_VALUE or neither way worked; ERROR_INVALID_PARAMETER for a
// name that is empty or could leave the folder ('/' or "..").
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);

// RegCloseKey: ERROR_INVALID_HANDLE for a handle that is not open.
LONG RegCloseKey(HKEY key);

namespace platform
{
// The autostart folders that stand for the Run key, in the desktop's order: the user's own
// ($XDG_CONFIG_HOME/autostart), then <folder>/autostart for each absolute folder of
// $XDG_CONFIG_DIRS, default /etc/xdg.
std::vector<std::string> AutostartFolders();
// Why the last registry call of this thread failed, in words ("" after a success).
std::string RegistryError();
} // namespace platform
