// FindWindowA across processes. Windows keeps every top-level window in one list per desktop, so
// a second instance of a program finds the first one's window by its title. Here each shown
// top-level window with a title is published in a folder of the user's session,
// $XDG_RUNTIME_DIR/korvel-windows (without a private $XDG_RUNTIME_DIR: in a folder of the user's
// own under the cache folder, internal/RuntimeFolder.h; never a shared folder such as /tmp). A
// window is two files: <id>.lock, locked by the publishing process for the window's whole life, and
// <id>.title, its title in ANSI bytes. The lock goes with the process, also when it crashes, and a
// finder removes an entry whose lock is free, so no window outlives its process.
#pragma once

#include "platform/kernel/Win32Types.h"
#include "posix/Failure.h"

#include <string>

namespace platform
{
// Publishes a window with this title; returns its token (> 0), or 0 when the folder cannot be
// used (the window then simply cannot be found by other programs).
int PublishWindow(const std::string& ansiTitle);
// The window's title changed. The new title replaces the old one at once for every finder.
void UpdatePublishedWindow(int token, const std::string& ansiTitle);
// The window is hidden or destroyed; unknown tokens are ignored.
void WithdrawWindow(int token);

// The folder of the published windows, korvel-windows in the user's private runtime folder
// (internal/RuntimeFolder.h), or the reason it cannot be used safely: it must be a real folder
// owned by this user and closed to everyone else.
kvl::Result<std::string> WindowDirectoryFolder();

// The window class every top-level window of this platform has: they are all dialogs.
inline constexpr const char* kDialogClassName = "#32770";
} // namespace platform

// FindWindowA: a published top-level window of any process of this session whose title is exactly
// windowName (any title when null). className null matches every window, otherwise it must
// be platform::kDialogClassName. The handle only tells that such a window exists: it is not a
// window of this process and no other call accepts it. nullptr when there is none.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
