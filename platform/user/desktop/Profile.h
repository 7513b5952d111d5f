// The application's per-user profile. On Windows the class library keeps it in the registry
// under HKEY_CURRENT_USER\Software\<registry key>\<application>; here it is one INI file per
// application, $XDG_CONFIG_HOME/<registry key>/<application>.conf (default ~/.config), whose
// sections and entries stand for the registry's subkeys and values. Names compare without
// regard to case, as registry names do.
#pragma once

#include "posix/Failure.h"

#include <string>

namespace platform
{
// The profile file of an application, or "" when either name cannot be a folder or file name
// (empty, ".", "..", or holding '/').
std::string ProfilePath(const std::string& registryKey, const std::string& appName);

// GetProfileInt: the entry's value, or defaultValue when the file or the entry is missing, the
// file cannot be read, or the value is not a whole number that fits a 32-bit integer.
int ReadProfileInt(const std::string& path, const std::string& section, const std::string& entry,
                   int defaultValue);

// WriteProfileInt: sets the entry, creating the folders, the file and the section as needed.
// Every other line of the file stays as it was. The file is replaced atomically, so a failure
// (unwritable folder, full disk, unreadable file) leaves the old file whole; its message says
// why ("profile /home/u/.config/Korvel/Branding.conf: ..."). It is written as
// ReplaceFileAtomically writes (internal/TextFile.h): never through a link, nor in a folder that
// another user may write in.
kvl::Result<> WriteProfileInt(const std::string& path, const std::string& section,
                              const std::string& entry, int value);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::string ConfigHome();
} // namespace platform
