// The program's resources as the class library finds them: a string table by number and named
// binary resources (dialog templates, bitmaps, icons) registered by the resource module that is
// linked into the program.
#pragma once

#include "platform/kernel/Win32Types.h"

#include <span>
#include <string>

namespace platform
{
// Registers one string of the string table (Windows-1252 text). Later registrations of the same
// number replace earlier ones.
void RegisterString(UINT id, const char* ansiText);
// The string, or nullptr when the table has none under that number.
const char* FindString(UINT id);
} // namespace platform
