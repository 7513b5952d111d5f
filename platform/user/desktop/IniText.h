// INI text, shared by the profile and the desktop entries of the autostart folder (which are
// INI-shaped but whose names compare exactly): "[section]" lines, "entry=value" lines, and
// comments (';' or '#'). The first section and the first entry of a name count, as they do for
// the Windows profile calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform
{
// Names of the registry and of INI files: with ignoreCase, ASCII letters match either case.
bool SameName(std::string_view a, std::string_view b, bool ignoreCase);

// The text without the spaces, tabs and carriage returns that INI text ignores around names and
// values.
std::string_view TrimIniSpace(std::string_view text);

// The entry's value, or nullopt when the section or the entry is missing.
std::optional<std::string> IniValue(const std::string& text, const std::string& section,
                                    const std::string& entry, bool ignoreCase);
// The text with the entry set to value: its line is rewritten in place, or a line is added at the
// end of the section, or the section is added at the end. All other lines stay byte for byte.
std::string WithIniValue(const std::string& text, const std::string& section,
                         const std::string& entry, const std::string& value, bool ignoreCase);
} // namespace platform
