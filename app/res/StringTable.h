// The program's string table as data: every caption, message, colour name and power-on screen
// line by number, Windows-1252. The windows find it through the class library's LoadString (the
// table registers itself at start); the kvlmachine tool, which has no windows, reads it here.
#pragma once

#include "platform/kernel/Win32Types.h"

#include <span>

struct StringTableEntry
{
    UINT id;
    const char* text;
    // The same in every language, never translated: the firmware's own lines, which the power-on
    // screen shows as the firmware does, and the names other starts and the profile go by.
    bool neutral = false;
};

constexpr bool kNeutral = true;

std::span<const StringTableEntry> StringTableEntries();

// The text of one string, or nullptr when the table has none under that number.
const char* StringTableText(UINT id);
