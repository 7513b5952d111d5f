// The program's resources as the class library finds them: a string table by number, per
// language, registered by the resource module that is linked into the program (and by the
// layer itself for its own texts).
//
// A lookup takes the session's language (Language.h) and falls back per string, as the original
// resource loader did: the language's own string, then the neutral one, then the English one. In
// the pseudo-language an English string comes back accented and padded; a neutral one, which is
// never translated, comes back as it is.
#pragma once

#include "platform/kernel/Language.h"
#include "platform/kernel/Win32Types.h"

namespace platform
{
// Registers one string of the string table (Windows-1252 text) for a language. Later
// registrations of the same number and language replace earlier ones.
void RegisterString(UINT id, const char* ansiText, Language language = Language::English);
// The string in the session's language, or nullptr when no language has one under that number.
const char* FindString(UINT id);
// The same for a given language.
const char* FindString(UINT id, Language language);
// Whether the language has a string of its own under that number (no fallback).
bool HasOwnString(UINT id, Language language);
} // namespace platform
