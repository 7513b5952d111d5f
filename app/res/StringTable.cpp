// The program's string table. Every caption, message and colour name that a window shows comes
// from here by number, and the power-on screen's lines from the firmware's own table beside it
// (poweron/FirmwareStrings.h). Texts are Windows-1252.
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
