// The program's string table as data: every caption, message and colour name by number,
// Windows-1252. The windows find it through the class library's LoadString (the table registers
// itself at start, with the firmware's power-on screen lines of poweron/FirmwareStrings.h as
// neutral strings beside it).
#pragma once

#include "platform/kernel/Win32Types.h"

#include <span>

struct StringTableEntry
{
    UINT id;
    const char* text;
    // The same in every language, never translated: the names other starts and the profile go
    // by (and, registered beside the table, the firmware's own lines of the power-on screen).
    bool neutral = false;
};

constexpr bool kNeutral = true;

std::span<const StringTableEntry> StringTableEntries();

// The text of one string, or nullptr when the table has none under that number.
const char* StringTableText(UINT id);
