// The application's per-user profile. On Windows the class library keeps it in the registry
// under HKEY_CURRENT_USER\Software\<registry key>\<application>; here it is one INI file per
// application, $XDG_CONFIG_HOME/<registry key>/<application>.conf (default ~/.config), whose
// sections and entries stand for the registry's subkeys and values. Names compare without
// regard to case, as registry names do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
// (unwritable folder, full disk, unreadable file) returns false and leaves the old file whole.
// It is written as ReplaceFileAtomically writes: never through a link, nor in a folder that
// another user may write in.
bool WriteProfileInt(const std::string& path, const std::string& section, const std::string& entry,
                     int value);
// The same, saying why it failed ("profile /home/u/.config/Korvel/Branding.conf: ...").
bool WriteProfileInt(const std::string& path, const std::string& section, const std::string& entry,
                     int value, std::string& error);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::string ConfigHome();

// Names of the registry and of INI files: with ignoreCase, ASCII letters match either case.
bool SameName(std::string_view a, std::string_view b, bool ignoreCase);

// INI text, shared by the profile and the desktop entries of the autostart folder (which are
// INI-shaped but whose names compare exactly). The first section and the first entry of a name
// count, as they do for the Windows profile calls.
std::optional<std::string> IniValue(const std::string& text, const std::string& section,
                                    const std::string& entry, bool ignoreCase);
// The text with the entry set to value: its line is rewritten in place, or a line is added at the
// end of the section, or the section is added at the end. All other lines stay byte for byte.
std::string WithIniValue(const std::string& text, const std::string& section,
                         const std::string& entry, const std::string& value, bool ignoreCase);

// The largest profile, desktop entry or window title read: far more than any of them holds, so
// that a huge file in their place is refused at once rather than read into memory.
inline constexpr std::size_t kMaxTextFileBytes = 1024 * 1024;
// Reads a whole file. nullopt when it cannot be read, is not a plain file (a FIFO or device is
// refused without waiting on it) or is larger than kMaxTextFileBytes (the reason says so);
// `missing` tells whether it does not exist.
std::optional<std::string> ReadWholeFile(const std::string& path, bool& missing,
                                         std::string& error);
// Replaces the file at path with contents: the folders are made (0700), a temporary file in the
// same folder is written and flushed, then renamed over the old one, and the folder is flushed
// (a flush that fails is a failure). The folder must belong to this user and be closed to other
// users' writes; a symbolic link or anything but a plain file at path is refused and left as it
// is, so that no one else can make this user's write land elsewhere. Keeps the old file's
// permissions; a new file is readable by its owner only.
// Durability::Volatile leaves out both flushes, for files that do not outlive the session (the
// runtime folder): the replacement is still atomic, only not made to survive a power loss.
enum class Durability
{
    Durable,
    Volatile
};
bool ReplaceFileAtomically(const std::string& path, const std::string& contents, std::string& error,
                           Durability durability = Durability::Durable);
} // namespace platform
