// ANSI and OEM character sets: ANSI is Windows-1252, OEM is code page 437 (0xC4 is the
// horizontal line). Both conversions keep one byte per character.
#pragma once

#include "platform/kernel/Win32Types.h"

#include <string>

// CharToOemA / OemToCharA: convert a NUL-terminated text; source and destination may be the same
// buffer. CharToOemA gives a character that code page 437 lacks its near form (the letter
// without its accent or mark, a plain quote or dash), and '?' only when it has none; OemToCharA
// gives line drawing its nearest ANSI form.
BOOL CharToOemA(LPCSTR source, LPSTR destination);
BOOL OemToCharA(LPCSTR source, LPSTR destination);

namespace platform
{
// Windows-1252 <-> UTF-8 at the boundary with the windowing system and the terminal.
// ToAnsi returns false when a character has no Windows-1252 code (the text is then unchanged).
std::string AnsiToUtf8(const std::string& ansi);
bool Utf8ToAnsi(const std::string& utf8, std::string& ansi);
// Code page 437 -> UTF-8 (the firmware's text screen), for tools that show firmware text.
std::string OemToUtf8(const std::string& oem);
// Unicode code point of one Windows-1252 byte, or 0 for the five undefined codes.
char32_t AnsiCodePoint(unsigned char c);
// The Windows-1252 byte for a code point; false when there is none.
bool AnsiFromCodePoint(char32_t cp, unsigned char& out);
} // namespace platform
