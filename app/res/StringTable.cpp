// The program's string table. Every caption, message, colour name and power-on screen line
// that a window shows comes from here by number. Texts are Windows-1252.
#include "app/res/StringTable.h"

#include "app/res/Resource.h"

namespace
{
const StringTableEntry kStrings[] = {
    {IDS_OWNER_DETAILS, "Owner Details"},
    {IDS_PAGE_TITLE, "BIOS Branding Program"},
    // The brand name, the sheet's title in every language: a start finds a running sheet by it.
    {IDS_SHEET_TITLE, "Korvel Markwise", kNeutral},
    // Also the profile's name, so one profile serves every language.
    {IDS_APP_NAME, "Branding", kNeutral},

    {IDS_COLOUR_WHITE, "White"},
    {IDS_COLOUR_BLUE, "Blue"},
    {IDS_COLOUR_GREEN, "Green"},
    {IDS_COLOUR_CYAN, "Cyan"},
    {IDS_COLOUR_RED, "Red"},
    {IDS_COLOUR_MAGENTA, "Magenta"},
    {IDS_COLOUR_BROWN, "Brown"},
    {IDS_COLOUR_GREY, "Grey"},

    // The power-on screen as the 1996 firmware shows it, in every language.
    {IDS_BIOS_VERSION, "ZuzoZavu (tm) BIOS Version 2.0", kNeutral},
    {IDS_BIOS_COPYRIGHT, "Copyright (C) 1990-1996 ZuzoZavu Software Inc.", kNeutral},
    {IDS_MAKER_BIOS_VERSION, "Korvel BIOS Version 7.00, 6th August 1996", kNeutral},
    {IDS_MAKER_COPYRIGHT, "Copyright (C) 1994-1996 Korvel Computers Ltd.", kNeutral},
    {IDS_SETUP_KEY, "Press F1 for Configuration/Setup", kNeutral},
    {IDS_FAST_POST, "Press ESC for fast POST", kNeutral},
    {IDS_SYSTEM_MEMORY, "00640 KB system memory", kNeutral},
    {IDS_EXTENDED_MEMORY, "15360 KB extended memory", kNeutral},
    {IDS_ENTER_PASSWORD, "Enter Password:.........", kNeutral},

    {IDS_PREVIEW_AGAIN, "&Preview..."},
    {IDS_UPDATE_PREVIEW, "Update &Preview"},
    {IDS_CONFIRM_PASSWORD, "Confirm Password"},
    {IDS_PASSWORD_ERROR, "Password error"},
    {IDS_PASSWORD_MISMATCH, "New and confirmed password fields must match - Please try again"},
    {IDS_PREVIEW_WINDOW, "Preview Window"},
    {IDS_FALLBACK_PASSWORD, "Fall Back Password"},
    {IDS_INFORMATION, "Information"},
    {IDS_CHANGE_PASSWORD, "Change Password"},
    {IDS_REGISTRATION_DOCUMENT, "Registration Document"},
    {IDS_PLEASE_WAIT, "Please Wait"},

    {IDS_NO_DETAILS, "Please enter information in one of the branding fields"},
    {IDS_NO_HARDWARE, "Fingerprinting requires hardware support, which has not been found.\r\n"
                      "Please ensure that you are running this software on the correct machine."},
    {IDS_NO_FALLBACK, "Error - Could not read fallback password.\r\n"
                      "The fallback password will not be available for this system."},
    {IDS_PASSWORD_NOT_UPDATED, "Error, could not update password"},
    {IDS_DETAILS_NOT_WRITTEN, "Error, could not write the branding information"},
    {IDS_CHARACTER_NOT_SHOWN, "The character \"%c\" cannot be shown on the power-on screen. "
                              "Please use another character."},
    {IDS_CONTROL_NOT_SHOWN, "A tab or another control character cannot be shown on the power-on "
                            "screen. Please use another character."},
    {IDS_ENTER_A_PASSWORD, "Please enter a password"},
    {IDS_PASSWORD_ERROR_CAPTION, "Password Error"},

    // The power-on screen of the 1997 machines (types 10 to 12), whose firmware comes from a
    // second BIOS vendor.
    {IDS_BIOS_VERSION_2, "PhoenixBIOS 4.0 Release 6.0", kNeutral},
    {IDS_BIOS_COPYRIGHT_2, "Copyright 1985-1997 Phoenix Technologies Ltd.", kNeutral},
    {IDS_MAKER_BIOS_VERSION_2, "Korvel BIOS Version 11.00, 26th June 1997", kNeutral},
    {IDS_MAKER_COPYRIGHT_2, "Copyright (C) 1994-1997 Korvel Computers Ltd.", kNeutral},
};

} // namespace

std::span<const StringTableEntry> StringTableEntries()
{
    return kStrings;
}

const char* StringTableText(UINT id)
{
    for (const StringTableEntry& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}
