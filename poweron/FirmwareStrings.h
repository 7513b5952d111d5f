// The firmware's own lines of the power-on screen, by string number: the banner, the set-up and
// memory lines and the password prompt of both layouts, Windows-1252, the same in every
// language. The program's string table holds them under these numbers (neutral, never
// translated), so its preview loads them as it loads every text; the kvlmachine tool reads them
// here.
#pragma once

#include <span>

// First layout
#define IDS_BIOS_VERSION 30
#define IDS_BIOS_COPYRIGHT 31
#define IDS_MAKER_BIOS_VERSION 32
#define IDS_MAKER_COPYRIGHT 33
#define IDS_SETUP_KEY 34
#define IDS_FAST_POST 35
#define IDS_SYSTEM_MEMORY 36
#define IDS_EXTENDED_MEMORY 37
#define IDS_ENTER_PASSWORD 38 // both layouts

// Second layout (machine types 10 to 12)
#define IDS_BIOS_VERSION_2 200
#define IDS_BIOS_COPYRIGHT_2 201
#define IDS_MAKER_BIOS_VERSION_2 202
#define IDS_MAKER_COPYRIGHT_2 203

struct FirmwareString
{
    unsigned id;
    const char* text;
};

std::span<const FirmwareString> FirmwareStrings();

// The text of one of the firmware's lines, or nullptr when it has none under that number.
const char* FirmwareStringText(unsigned id);
