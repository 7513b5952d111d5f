#include "poweron/FirmwareStrings.h"

namespace
{
const FirmwareString kStrings[] = {
    // The power-on screen as the 1996 firmware shows it.
    {IDS_BIOS_VERSION, "ZuzoZavu (tm) BIOS Version 2.0"},
    {IDS_BIOS_COPYRIGHT, "Copyright (C) 1990-1996 ZuzoZavu Software Inc."},
    {IDS_MAKER_BIOS_VERSION, "Korvel BIOS Version 7.00, 6th August 1996"},
    {IDS_MAKER_COPYRIGHT, "Copyright (C) 1994-1996 Korvel Computers Ltd."},
    {IDS_SETUP_KEY, "Press F1 for Configuration/Setup"},
    {IDS_FAST_POST, "Press ESC for fast POST"},
    {IDS_SYSTEM_MEMORY, "00640 KB system memory"},
    {IDS_EXTENDED_MEMORY, "15360 KB extended memory"},
    {IDS_ENTER_PASSWORD, "Enter Password:........."},

    // The power-on screen of the 1997 machines (types 10 to 12), whose firmware comes from a
    // second BIOS vendor.
    {IDS_BIOS_VERSION_2, "PhoenixBIOS 4.0 Release 6.0"},
    {IDS_BIOS_COPYRIGHT_2, "Copyright 1985-1997 Phoenix Technologies Ltd."},
    {IDS_MAKER_BIOS_VERSION_2, "Korvel BIOS Version 11.00, 26th June 1997"},
    {IDS_MAKER_COPYRIGHT_2, "Copyright (C) 1994-1997 Korvel Computers Ltd."},
};
} // namespace

std::span<const FirmwareString> FirmwareStrings()
{
    return kStrings;
}

const char* FirmwareStringText(unsigned id)
{
    for (const FirmwareString& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}
