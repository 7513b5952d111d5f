// The program's dialog templates, in dialog units, registered with the windows layer before
// main. Captions here are placeholders: every dialog sets its own from the string table when it
// initialises. Controls are listed in tab order.
#include "app/res/Resource.h"
#include "app/res/Translations.h"
#include "platform/user/base/DialogTemplate.h"

#include <cstdio>

namespace
{
using platform::DialogItem;
using platform::DialogTemplate;

// The face of all eight templates. Each of them also sets DS_SETFONT, the style that makes a
// dialog use the face and point size its template gives. Dialog units are measured against this
// font, so a change of face or size rescales every control: the same 100 units are wider at the 10
// points of Progress than at the 8 points of the others.
const char kFont[] = "MS Sans Serif";

// Password fields: one line, characters hidden, scrolling sideways for long input.
constexpr DWORD kPasswordEdit = WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP;

// Enter takes Brand Now, the default button, unless the focus is on Brand Later, the only other
// tab stop. Both paragraphs lie inside the group box, which spans x 7 to 210 and so leaves 7 units
// of margin on each side of the 217. The order of the six controls is also the order of the texts
// in the French and German tables.
DialogTemplate Welcome()
{
    // "#152" names a bitmap by its resource number, IDB_BANNER. With this font's usual base units
    // of 6 by 13 pixels at 96 dpi, 203 by 33 units come to about 304 by 53 pixels, enough for the
    // 300 by 50 banner.
    return {IDD_WELCOME,
            0,
            0,
            217,
            181,
            // No system menu: the owner answers with one of the two buttons (or Esc).
            WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
            0,
            "Welcome",
            kFont,
            8,
            {
                {"BUTTON", IDOK, "Brand &Now...", 37, 154, 61, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                {"BUTTON", IDC_BRAND_LATER, "Brand &Later...", 117, 154, 63, 14,
                 BS_PUSHBUTTON | WS_TABSTOP},
                {"STATIC", IDC_WELCOME_TEXT,
                 "Your computer has a unique Markwise feature. This allows you to \"brand\" your "
                 "computer with a message that will be displayed every time the computer is "
                 "turned on. If your computer is ever stolen, the message will be proof that it "
                 "is yours.",
                 18, 52, 181, 45, SS_LEFT},
                {"STATIC", IDC_STATIC,
                 "It is best if you brand your computer right now, but you can decide to do it "
                 "later if you prefer. Until you brand your computer, Markwise will re-appear "
                 "every time you start Windows 95.",
                 17, 105, 182, 34, SS_LEFT},
                {"STATIC", IDC_STATIC, "#152", 7, 7, 203, 33, SS_BITMAP},
                {"BUTTON", IDC_STATIC, "", 7, 42, 203, 105, BS_GROUPBOX},
            }};
}

// There is no button and no tab stop: apart from the system menu, nothing here takes input. "#144"
// is the warning triangle, IDI_WARNING.
DialogTemplate Progress()
{
    return {IDD_PROGRESS,
            0,
            0,
            195,
            56,
            // Visible from creation: the window must be on screen before the firmware writes.
            WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK |
                DS_SETFONT,
            0,
            "Progress",
            kFont,
            10,
            {
                {"STATIC", IDC_STATIC, "#144", 15, 17, 18, 20, SS_ICON},
                {"STATIC", IDC_STATIC, "Fingerprinting taking place - Do not switch off", 41, 23,
                 139, 12, SS_LEFT},
            }};
}

// OK is the only button, but the system menu's Close and the Esc key still reach a standard dialog
// as IDCANCEL, so the window can be left by either id.
DialogTemplate Reminder()
{
    // The paragraphs are stacked by hand. The first fills y 46 to 62, exactly where the second
    // begins, and its 16 units hold two lines of 8; a longer wording that wraps to a third line
    // needs a taller rectangle and everything below it moved down.
    return {IDD_REMINDER,
            0,
            0,
            259,
            151,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
            0,
            "Reminder",
            kFont,
            8,
            {
                {"BUTTON", IDOK, "OK", 104, 130, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                {"STATIC", IDC_STATIC, "Brand your computer soon !", 95, 17, 97, 8, SS_LEFT},
                {"STATIC", IDC_STATIC,
                 "Although you have chosen not to brand your computer at this time, you are "
                 "strongly advised to do so soon. Branding provides proof of ownership.",
                 16, 46, 230, 16, SS_LEFT},
                {"STATIC", IDC_STATIC,
                 "This helps the police if your computer is stolen, and can deter theft. Remember "
                 "also that, if you do not brand your computer, a thief will be able to brand it "
                 "in his name.",
                 16, 62, 236, 26, SS_LEFT},
                {"STATIC", IDC_STATIC,
                 "Until you brand your computer, Markwise will re-appear every time you start "
                 "Windows 95.",
                 16, 99, 225, 22, SS_LEFT},
                {"BUTTON", IDC_STATIC, "", 7, 35, 245, 90, BS_GROUPBOX},
                {"STATIC", IDC_STATIC, "#153", 66, 11, 18, 20, SS_ICON},
            }};
}

// OK and Cancel are absent because a property sheet supplies those for its pages. Tab follows the
// list and not the screen: Change Password stands at the far left of its row but comes after the
// colour list and Preview.
DialogTemplate OwnerDetails()
{
    // A property page: the sheet gives it its frame, so the template is a child window.
    constexpr DWORD kDetailsEdit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
    // The colour list's height of 56 covers the dropped-down list, as for any drop-down combo box,
    // not just the closed field. The logo area is sized to its bitmaps: at base units of 6 by 13
    // pixels, 206 * 6 / 4 = 309 and 30 * 13 / 8 = 48.75, which matches 309 by 49. A change of font
    // breaks that match.
    return {IDD_BRANDING,
            0,
            0,
            279,
            178,
            WS_CHILD | WS_CAPTION | DS_SETFONT,
            0,
            "Owner Details",
            kFont,
            8,
            {
                // Each label just before its field: a screen reader names a field by the static
                // text before it (the tab order of the fields is the same either way).
                {"STATIC", IDC_STATIC, "Name", 7, 21, 88, 9, SS_LEFT},
                {"EDIT", IDC_NAME, "", 95, 18, 171, 14, kDetailsEdit},
                {"STATIC", IDC_STATIC, "Address", 7, 39, 88, 9, SS_LEFT},
                {"EDIT", IDC_ADDRESS, "", 95, 36, 171, 14, kDetailsEdit},
                {"STATIC", IDC_STATIC, "Telephone Number", 7, 57, 88, 9, SS_LEFT},
                {"EDIT", IDC_TELEPHONE, "", 95, 54, 171, 14, kDetailsEdit},
                {"STATIC", IDC_STATIC, "Colour", 95, 75, 61, 8, SS_LEFT},
                // Entries are drawn from their position alone: no strings kept, no sorting.
                {"COMBOBOX", IDC_COLOUR, "", 95, 85, 69, 56,
                 CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | WS_VSCROLL | WS_TABSTOP},
                {"BUTTON", IDC_PREVIEW, "Preview", 170, 85, 95, 15, BS_PUSHBUTTON | WS_TABSTOP},
                {"BUTTON", IDC_CHANGE_PASSWORD, "Change Password", 10, 85, 74, 15,
                 BS_PUSHBUTTON | WS_TABSTOP},
                {"STATIC", IDC_LOGO, "", 36, 115, 206, 30, SS_LEFT},
            }};
}

// The one control marks a position. At base units of 6 by 13 pixels, its corner at 79, 8 lies
// about 118 pixels across and 13 down in the client area, so moving the control moves what is
// drawn from it.
DialogTemplate Preview()
{
    return {IDD_PREVIEW,
            0,
            0,
            319,
            133,
            WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK |
                DS_SETFONT,
            // Its own task-bar button: the preview floats apart from the sheet.
            WS_EX_APPWINDOW | WS_EX_CLIENTEDGE,
            "floating",
            kFont,
            8,
            {
                // Never shown: only its client rectangle is used, as the drawing origin. WS_CHILD
                // is spelt out so that the missing WS_VISIBLE reads as meant.
                {"STATIC", IDC_ORIGIN, "", 79, 8, 128, 117, WS_CHILD | SS_LEFT},
            }};
}

// The number is split over three fields of 44 units with gaps of 10, from x 54 to 206, which
// centres the row in the 260 units. The fields have no tab stop, so they are reached with the
// mouse; the acknowledging button is the only tab stop.
DialogTemplate FallbackPassword()
{
    // Read-only, so the owner can select and copy the digits but not change them.
    constexpr DWORD kGroupEdit = WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
    // The field ids are 1000 to 1002, the same numbers as the name, address and telephone fields
    // of Owner Details. An id is therefore meaningful only together with its dialog.
    return {IDD_FALLBACK_PASSWORD,
            0,
            0,
            260,
            160,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
            0,
            "Fall-back password",
            kFont,
            8,
            {
                {"BUTTON", IDC_STATIC, "", 7, 5, 246, 34, BS_GROUPBOX},
                {"STATIC", IDC_STATIC, "#144", 16, 13, 18, 20, SS_ICON},
                {"STATIC", IDC_STATIC, "Make a note of the fall-back password", 44, 20, 200, 8,
                 SS_LEFT},
                {"STATIC", IDC_STATIC,
                 "The number below is your computer's unique fall-back password. The fall-back "
                 "password is provided in case you ever forget your usual Markwise password.",
                 7, 46, 246, 26, SS_LEFT},
                {"STATIC", IDC_STATIC,
                 "This is the only time you'll ever see the fall-back password, so you must "
                 "write it down on the page at the back of the owners handbook provided. Keep it "
                 "in a safe place.",
                 7, 76, 246, 34, SS_LEFT},
                {"EDIT", IDC_FALLBACK_GROUP1, "", 54, 116, 44, 14, kGroupEdit},
                {"EDIT", IDC_FALLBACK_GROUP2, "", 108, 116, 44, 14, kGroupEdit},
                {"EDIT", IDC_FALLBACK_GROUP3, "", 162, 116, 44, 14, kGroupEdit},
                {"BUTTON", IDOK, "I have made a note of the fall-back password", 16, 138, 170, 14,
                 BS_PUSHBUTTON | WS_TABSTOP},
                {"BUTTON", ID_HELP, "Help", 194, 138, 50, 14, BS_DEFPUSHBUTTON},
            }};
}

// The 12 characters exist here only as words in the note. The edit style sets no limit, and
// sideways scrolling lets the fields take more than they show, so the limit itself has to be
// applied by the code that runs the dialog, and the note kept in step with it.
DialogTemplate NewPassword()
{
    // WS_GROUP on the first radio button opens the group and WS_GROUP on OK closes it. Without the
    // second, the arrow keys would run on from the radio buttons into OK and Cancel. The order
    // gives the mode: "at no other time" is 0, "every time the PC is started" is 1 and the power
    // supply choice is 2, so reordering the buttons changes what is stored or read as the mode.
    return {IDD_NEW_PASSWORD,
            0,
            0,
            260,
            152,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
            0,
            "New password",
            kFont,
            8,
            {
                {"STATIC", IDC_STATIC,
                 "Note:- You must enter a password (maximum of 12 characters) to brand your "
                 "computer.",
                 7, 7, 246, 18, SS_LEFT},
                {"STATIC", IDC_STATIC, "New Password", 7, 32, 90, 8, SS_LEFT},
                {"EDIT", IDC_NEW_PASSWORD, "", 100, 30, 80, 13, kPasswordEdit},
                {"STATIC", IDC_STATIC, "Confirm New Password", 7, 50, 90, 8, SS_LEFT},
                {"EDIT", IDC_CONFIRM_PASSWORD, "", 100, 48, 80, 13, kPasswordEdit},
                {"STATIC", IDC_STATIC,
                 "Ask for this password when changing the branding information, and", 7, 68, 246,
                 16, SS_LEFT},
                // One radio group: its checked button's index is the password mode.
                {"BUTTON", IDC_ASK_NEVER, "at no other time", 17, 86, 230, 10,
                 BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
                {"BUTTON", IDC_ASK_AT_START, "every time the PC is started", 17, 98, 230, 10,
                 BS_AUTORADIOBUTTON},
                {"BUTTON", IDC_ASK_AFTER_POWER_LOSS,
                 "every time the power supply to the PC is interrupted", 17, 110, 230, 10,
                 BS_AUTORADIOBUTTON},
                {"BUTTON", IDOK, "OK", 76, 130, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
                {"BUTTON", IDCANCEL, "Cancel", 134, 130, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
            }};
}

// Enter answers with OK, the default button, and Esc with IDCANCEL. The field's id, 1000, is also
// that of the first field in the new password dialog.
DialogTemplate PasswordPrompt()
{
    return {IDD_PASSWORD_PROMPT,
            0,
            0,
            200,
            46,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
            0,
            "",
            kFont,
            8,
            {
                {"STATIC", IDC_STATIC, "Enter password", 7, 10, 54, 8, SS_LEFT},
                {"EDIT", IDC_PASSWORD, "", 64, 8, 72, 13, kPasswordEdit},
                {"BUTTON", IDOK, "OK", 143, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                {"BUTTON", IDCANCEL, "Cancel", 143, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
            }};
}

// The templates are registered before main, ahead of the first window: English, the layout of
// the translations for the pseudo-language, and each translation.
struct DialogTemplateRegistrar
{
    // Each of the eight dialogs is registered in English, for the pseudo-language and in up to two
    // translations: 8 + 8 + 16 = 32 registrations when every translation succeeds.
    DialogTemplateRegistrar()
    {
        // Fetched once, ahead of the loops; these calls also build the two dialog tables. Only the
        // language and the dialogs are used here, not the translated strings.
        const Translation translations[] = {GermanTranslation(), FrenchTranslation()};
        for (const DialogTemplate& dialog :
             {Welcome(), Progress(), Reminder(), OwnerDetails(), Preview(), FallbackPassword(),
              NewPassword(), PasswordPrompt()})
        {
            platform::RegisterDialogTemplate(dialog);
            // Derived from the English template without a table of texts, so unlike the real
            // translations it has no failure to handle here.
            platform::RegisterDialogTemplate(TranslatedLayout(dialog), platform::Language::Pseudo);
            for (const Translation& translation : translations)
                for (const DialogTranslation& texts : translation.dialogs)
                {
                    // Matched by id, so a table may list its dialogs in another order: the preview
                    // is first in both tables but fifth here. A dialog without an entry is passed
                    // over without a message and gets no template for that language.
                    if (texts.id != dialog.id)
                        continue;
                    // Made afresh for each match, so nothing carries over from the dialog or
                    // language before.
                    DialogTemplate translated;
                    std::string error;
                    // A failure costs only this dialog in this language. The English template is
                    // already registered and the loops go on; the message gives the language and
                    // the reason.
                    if (TranslateDialog(dialog, texts, translated, error))
                        platform::RegisterDialogTemplate(translated, translation.language);
                    else
                        std::fprintf(stderr, "branding: %s resources: %s\n",
                                     platform::LanguageTag(translation.language), error.c_str());
                }
        }
    }
};

// Constructing this object does all the work, and nothing refers to it by name. Everything in this
// file is local to it, so a linker taking it from a static library would find no symbol to pull it
// in by; it has to be linked as an object file.
const DialogTemplateRegistrar registrar;
} // namespace
