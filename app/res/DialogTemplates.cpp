// The program's dialog templates, in dialog units, registered with the windows layer before
// main. Captions here are placeholders: every dialog sets its own from the string table when it
// initialises. Controls are listed in tab order; each that shares IDC_STATIC has a name, which
// its translations and the translated layout know it by (DialogTemplates.h).
#include "app/res/DialogTemplates.h"
#include "app/res/Resource.h"
#include "app/res/Translations.h"

#include <cstdio>
#include <cstring>

namespace
{
using platform::DialogTemplate;

// The face of all eight templates. Each of them also sets DS_SETFONT, the style that makes a
// dialog use the face and point size its template gives. Dialog units are measured against this
// font, so a change of face or size rescales every control: the same 100 units are wider at the 10
// points of Progress than at the 8 points of the others.
const char kFont[] = "MS Sans Serif";

// Password fields: one line, characters hidden, scrolling sideways for long input.
constexpr DWORD kPasswordEdit = WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP;

DialogResource Welcome()
{
    return {
        .id = IDD_WELCOME,
        .cx = 217,
        .cy = 181,
        // No system menu: the owner answers with one of the two buttons (or Esc).
        .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
        .caption = "Welcome",
        .fontFace = kFont,
        .pointSize = 8,
        .controls =
            {
                {.windowClass = "BUTTON",
                 .id = IDOK,
                 .text = "Brand &Now...",
                 .x = 37,
                 .y = 154,
                 .cx = 61,
                 .cy = 14,
                 .style = BS_DEFPUSHBUTTON | WS_TABSTOP},
                {.windowClass = "BUTTON",
                 .id = IDC_BRAND_LATER,
                 .text = "Brand &Later...",
                 .x = 117,
                 .y = 154,
                 .cx = 63,
                 .cy = 14,
                 .style = BS_PUSHBUTTON | WS_TABSTOP},
                {.windowClass = "STATIC",
                 .id = IDC_WELCOME_TEXT,
                 .text = "Your computer has a unique Markwise feature. This allows you to "
                         "\"brand\" your computer with a message that will be displayed every "
                         "time the computer is turned on. If your computer is ever stolen, the "
                         "message will be proof that it is yours.",
                 .x = 18,
                 .y = 52,
                 .cx = 181,
                 .cy = 45,
                 .style = SS_LEFT},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "advice",
                 .text = "It is best if you brand your computer right now, but you can decide "
                         "to do it later if you prefer. Until you brand your computer, Markwise "
                         "will re-appear every time you start Windows 95.",
                 .x = 17,
                 .y = 105,
                 .cx = 182,
                 .cy = 34,
                 .style = SS_LEFT},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "banner",
                 .text = "#152",
                 .x = 7,
                 .y = 7,
                 .cx = 203,
                 .cy = 33,
                 .style = SS_BITMAP},
                {.windowClass = "BUTTON",
                 .id = IDC_STATIC,
                 .name = "frame",
                 .x = 7,
                 .y = 42,
                 .cx = 203,
                 .cy = 105,
                 .style = BS_GROUPBOX},
            },
    };
}

DialogResource Progress()
{
    return {
        .id = IDD_PROGRESS,
        .cx = 195,
        .cy = 56,
        // Visible from creation: the window must be on screen before the firmware writes.
        .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK |
                 DS_SETFONT,
        .caption = "Progress",
        .fontFace = kFont,
        .pointSize = 10,
        .controls =
            {
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "icon",
                 .text = "#144",
                 .x = 15,
                 .y = 17,
                 .cx = 18,
                 .cy = 20,
                 .style = SS_ICON},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "warning",
                 .text = "Fingerprinting taking place - Do not switch off",
                 .x = 41,
                 .y = 23,
                 .cx = 139,
                 .cy = 12,
                 .style = SS_LEFT},
            },
    };
}

DialogResource Reminder()
{
    return {
        .id = IDD_REMINDER,
        .cx = 259,
        .cy = 151,
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        .caption = "Reminder",
        .fontFace = kFont,
        .pointSize = 8,
        .controls =
            {
                {.windowClass = "BUTTON",
                 .id = IDOK,
                 .text = "OK",
                 .x = 104,
                 .y = 130,
                 .cx = 50,
                 .cy = 14,
                 .style = BS_DEFPUSHBUTTON | WS_TABSTOP},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "heading",
                 .text = "Brand your computer soon !",
                 .x = 95,
                 .y = 17,
                 .cx = 97,
                 .cy = 8,
                 .style = SS_LEFT},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "advice",
                 .text = "Although you have chosen not to brand your computer at this time, you "
                         "are strongly advised to do so soon. Branding provides proof of "
                         "ownership.",
                 .x = 16,
                 .y = 46,
                 .cx = 230,
                 .cy = 16,
                 .style = SS_LEFT},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "reasons",
                 .text = "This helps the police if your computer is stolen, and can deter "
                         "theft. Remember also that, if you do not brand your computer, a thief "
                         "will be able to brand it in his name.",
                 .x = 16,
                 .y = 62,
                 .cx = 236,
                 .cy = 26,
                 .style = SS_LEFT},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "until",
                 .text = "Until you brand your computer, Markwise will re-appear every time you "
                         "start Windows 95.",
                 .x = 16,
                 .y = 99,
                 .cx = 225,
                 .cy = 22,
                 .style = SS_LEFT},
                {.windowClass = "BUTTON",
                 .id = IDC_STATIC,
                 .name = "frame",
                 .x = 7,
                 .y = 35,
                 .cx = 245,
                 .cy = 90,
                 .style = BS_GROUPBOX},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "icon",
                 .text = "#153",
                 .x = 66,
                 .y = 11,
                 .cx = 18,
                 .cy = 20,
                 .style = SS_ICON},
            },
    };
}

DialogResource OwnerDetails()
{
    // A property page: the sheet gives it its frame, so the template is a child window.
    constexpr DWORD kDetailsEdit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
    return {
        .id = IDD_BRANDING,
        .cx = 279,
        .cy = 178,
        .style = WS_CHILD | WS_CAPTION | DS_SETFONT,
        .caption = "Owner Details",
        .fontFace = kFont,
        .pointSize = 8,
        .controls =
            {
                // Each label just before its field: a screen reader names a field by the static
                // text before it (the tab order of the fields is the same either way).
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "nameLabel",
                 .text = "Name",
                 .x = 7,
                 .y = 21,
                 .cx = 88,
                 .cy = 9,
                 .style = SS_LEFT},
                {.windowClass = "EDIT",
                 .id = IDC_NAME,
                 .x = 95,
                 .y = 18,
                 .cx = 171,
                 .cy = 14,
                 .style = kDetailsEdit},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "addressLabel",
                 .text = "Address",
                 .x = 7,
                 .y = 39,
                 .cx = 88,
                 .cy = 9,
                 .style = SS_LEFT},
                {.windowClass = "EDIT",
                 .id = IDC_ADDRESS,
                 .x = 95,
                 .y = 36,
                 .cx = 171,
                 .cy = 14,
                 .style = kDetailsEdit},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "telephoneLabel",
                 .text = "Telephone Number",
                 .x = 7,
                 .y = 57,
                 .cx = 88,
                 .cy = 9,
                 .style = SS_LEFT},
                {.windowClass = "EDIT",
                 .id = IDC_TELEPHONE,
                 .x = 95,
                 .y = 54,
                 .cx = 171,
                 .cy = 14,
                 .style = kDetailsEdit},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "colourLabel",
                 .text = "Colour",
                 .x = 95,
                 .y = 75,
                 .cx = 61,
                 .cy = 8,
                 .style = SS_LEFT},
                // Entries are drawn from their position alone: no strings kept, no sorting.
                {.windowClass = "COMBOBOX",
                 .id = IDC_COLOUR,
                 .x = 95,
                 .y = 85,
                 .cx = 69,
                 .cy = 56,
                 .style = CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | WS_VSCROLL | WS_TABSTOP},
                {.windowClass = "BUTTON",
                 .id = IDC_PREVIEW,
                 .text = "Preview",
                 .x = 170,
                 .y = 85,
                 .cx = 95,
                 .cy = 15,
                 .style = BS_PUSHBUTTON | WS_TABSTOP},
                {.windowClass = "BUTTON",
                 .id = IDC_CHANGE_PASSWORD,
                 .text = "Change Password",
                 .x = 10,
                 .y = 85,
                 .cx = 74,
                 .cy = 15,
                 .style = BS_PUSHBUTTON | WS_TABSTOP},
                {.windowClass = "STATIC",
                 .id = IDC_LOGO,
                 .x = 36,
                 .y = 115,
                 .cx = 206,
                 .cy = 30,
                 .style = SS_LEFT},
            },
    };
}

DialogResource Preview()
{
    return {
        .id = IDD_PREVIEW,
        .cx = 319,
        .cy = 133,
        .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK |
                 DS_SETFONT,
        // Its own task-bar button: the preview floats apart from the sheet.
        .exStyle = WS_EX_APPWINDOW | WS_EX_CLIENTEDGE,
        .caption = "floating",
        .fontFace = kFont,
        .pointSize = 8,
        .controls =
            {
                // Never shown: only its client rectangle is used, as the drawing origin. WS_CHILD
                // is spelt out so that the missing WS_VISIBLE reads as meant.
                {.windowClass = "STATIC",
                 .id = IDC_ORIGIN,
                 .x = 79,
                 .y = 8,
                 .cx = 128,
                 .cy = 117,
                 .style = WS_CHILD | SS_LEFT},
            },
    };
}

DialogResource FallbackPassword()
{
    // Read-only, so the owner can select and copy the digits but not change them.
    constexpr DWORD kGroupEdit = WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
    return {
        .id = IDD_FALLBACK_PASSWORD,
        .cx = 260,
        .cy = 160,
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        .caption = "Fall-back password",
        .fontFace = kFont,
        .pointSize = 8,
        .controls =
            {
                {.windowClass = "BUTTON",
                 .id = IDC_STATIC,
                 .name = "frame",
                 .x = 7,
                 .y = 5,
                 .cx = 246,
                 .cy = 34,
                 .style = BS_GROUPBOX},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "icon",
                 .text = "#144",
                 .x = 16,
                 .y = 13,
                 .cx = 18,
                 .cy = 20,
                 .style = SS_ICON},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "heading",
                 .text = "Make a note of the fall-back password",
                 .x = 44,
                 .y = 20,
                 .cx = 200,
                 .cy = 8,
                 .style = SS_LEFT},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "purpose",
                 .text = "The number below is your computer's unique fall-back password. The "
                         "fall-back password is provided in case you ever forget your usual "
                         "Markwise password.",
                 .x = 7,
                 .y = 46,
                 .cx = 246,
                 .cy = 26,
                 .style = SS_LEFT},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "instructions",
                 .text = "This is the only time you'll ever see the fall-back password, so you "
                         "must write it down on the page at the back of the owners handbook "
                         "provided. Keep it in a safe place.",
                 .x = 7,
                 .y = 76,
                 .cx = 246,
                 .cy = 34,
                 .style = SS_LEFT},
                {.windowClass = "EDIT",
                 .id = IDC_FALLBACK_GROUP1,
                 .x = 54,
                 .y = 116,
                 .cx = 44,
                 .cy = 14,
                 .style = kGroupEdit},
                {.windowClass = "EDIT",
                 .id = IDC_FALLBACK_GROUP2,
                 .x = 108,
                 .y = 116,
                 .cx = 44,
                 .cy = 14,
                 .style = kGroupEdit},
                {.windowClass = "EDIT",
                 .id = IDC_FALLBACK_GROUP3,
                 .x = 162,
                 .y = 116,
                 .cx = 44,
                 .cy = 14,
                 .style = kGroupEdit},
                {.windowClass = "BUTTON",
                 .id = IDOK,
                 .text = "I have made a note of the fall-back password",
                 .x = 16,
                 .y = 138,
                 .cx = 170,
                 .cy = 14,
                 .style = BS_PUSHBUTTON | WS_TABSTOP},
                {.windowClass = "BUTTON",
                 .id = ID_HELP,
                 .text = "Help",
                 .x = 194,
                 .y = 138,
                 .cx = 50,
                 .cy = 14,
                 .style = BS_DEFPUSHBUTTON},
            },
    };
}

DialogResource NewPassword()
{
    return {
        .id = IDD_NEW_PASSWORD,
        .cx = 260,
        .cy = 152,
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        .caption = "New password",
        .fontFace = kFont,
        .pointSize = 8,
        .controls =
            {
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "note",
                 .text = "Note:- You must enter a password (maximum of 12 characters) to brand "
                         "your computer.",
                 .x = 7,
                 .y = 7,
                 .cx = 246,
                 .cy = 18,
                 .style = SS_LEFT},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "newLabel",
                 .text = "New Password",
                 .x = 7,
                 .y = 32,
                 .cx = 90,
                 .cy = 8,
                 .style = SS_LEFT},
                {.windowClass = "EDIT",
                 .id = IDC_NEW_PASSWORD,
                 .x = 100,
                 .y = 30,
                 .cx = 80,
                 .cy = 13,
                 .style = kPasswordEdit},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "confirmLabel",
                 .text = "Confirm New Password",
                 .x = 7,
                 .y = 50,
                 .cx = 90,
                 .cy = 8,
                 .style = SS_LEFT},
                {.windowClass = "EDIT",
                 .id = IDC_CONFIRM_PASSWORD,
                 .x = 100,
                 .y = 48,
                 .cx = 80,
                 .cy = 13,
                 .style = kPasswordEdit},
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "askWhen",
                 .text = "Ask for this password when changing the branding information, and",
                 .x = 7,
                 .y = 68,
                 .cx = 246,
                 .cy = 16,
                 .style = SS_LEFT},
                // One radio group: its checked button's index is the password mode.
                {.windowClass = "BUTTON",
                 .id = IDC_ASK_NEVER,
                 .text = "at no other time",
                 .x = 17,
                 .y = 86,
                 .cx = 230,
                 .cy = 10,
                 .style = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
                {.windowClass = "BUTTON",
                 .id = IDC_ASK_AT_START,
                 .text = "every time the PC is started",
                 .x = 17,
                 .y = 98,
                 .cx = 230,
                 .cy = 10,
                 .style = BS_AUTORADIOBUTTON},
                {.windowClass = "BUTTON",
                 .id = IDC_ASK_AFTER_POWER_LOSS,
                 .text = "every time the power supply to the PC is interrupted",
                 .x = 17,
                 .y = 110,
                 .cx = 230,
                 .cy = 10,
                 .style = BS_AUTORADIOBUTTON},
                {.windowClass = "BUTTON",
                 .id = IDOK,
                 .text = "OK",
                 .x = 76,
                 .y = 130,
                 .cx = 50,
                 .cy = 14,
                 .style = BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
                {.windowClass = "BUTTON",
                 .id = IDCANCEL,
                 .text = "Cancel",
                 .x = 134,
                 .y = 130,
                 .cx = 50,
                 .cy = 14,
                 .style = BS_PUSHBUTTON | WS_TABSTOP},
            },
    };
}

DialogResource PasswordPrompt()
{
    return {
        .id = IDD_PASSWORD_PROMPT,
        .cx = 200,
        .cy = 46,
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        .fontFace = kFont,
        .pointSize = 8,
        .controls =
            {
                {.windowClass = "STATIC",
                 .id = IDC_STATIC,
                 .name = "label",
                 .text = "Enter password",
                 .x = 7,
                 .y = 10,
                 .cx = 54,
                 .cy = 8,
                 .style = SS_LEFT},
                {.windowClass = "EDIT",
                 .id = IDC_PASSWORD,
                 .x = 64,
                 .y = 8,
                 .cx = 72,
                 .cy = 13,
                 .style = kPasswordEdit},
                {.windowClass = "BUTTON",
                 .id = IDOK,
                 .text = "OK",
                 .x = 143,
                 .y = 6,
                 .cx = 50,
                 .cy = 14,
                 .style = BS_DEFPUSHBUTTON | WS_TABSTOP},
                {.windowClass = "BUTTON",
                 .id = IDCANCEL,
                 .text = "Cancel",
                 .x = 143,
                 .y = 24,
                 .cx = 50,
                 .cy = 14,
                 .style = BS_PUSHBUTTON | WS_TABSTOP},
            },
    };
}

void Report(platform::Language language, const std::string& error)
{
    std::fprintf(stderr, "branding: %s resources: %s\n", platform::LanguageTag(language),
                 error.c_str());
}

// The templates are registered before main, ahead of the first window: English, the layout of
// the translations for the pseudo-language, and each translation. A layout or a translation that
// names a control its template lacks is refused, saying so, and the dialog stays English.
struct DialogTemplateRegistrar
{
    DialogTemplateRegistrar()
    {
        const Translation translations[] = {GermanTranslation(), FrenchTranslation()};
        for (const DialogResource& dialog : DialogResources())
        {
            platform::RegisterDialogTemplate(WindowsTemplate(dialog));
            DialogTemplate laidOut;
            std::string error;
            if (TranslatedLayout(dialog, laidOut, error))
                platform::RegisterDialogTemplate(laidOut, platform::Language::Pseudo);
            else
                Report(platform::Language::Pseudo, error);
            for (const Translation& translation : translations)
                for (const DialogTranslation& texts : translation.dialogs)
                {
                    if (texts.id != dialog.id)
                        continue;
                    DialogTemplate translated;
                    if (TranslateDialog(dialog, texts, translated, error))
                        platform::RegisterDialogTemplate(translated, translation.language);
                    else
                        Report(translation.language, error);
                }
        }
    }
};

// Constructing this object does all the work, and nothing refers to it by name. Everything in this
// file is local to it, so a linker taking it from a static library would find no symbol to pull it
// in by; it has to be linked as an object file.
const DialogTemplateRegistrar registrar;
} // namespace

ControlKey KeyOf(const ControlResource& control)
{
    if (control.id == IDC_STATIC)
        return ControlKey(control.name);
    return ControlKey(control.id);
}

std::string Describe(ControlKey key)
{
    if (key.id != IDC_STATIC)
        return "control " + std::to_string(key.id);
    if (key.name == nullptr)
        return "a control without an id or a name";
    return std::string("control \"") + key.name + "\"";
}

bool FindControl(const DialogResource& dialog, ControlKey key, std::size_t& index,
                 std::string& error)
{
    std::size_t found = 0;
    for (std::size_t i = 0; i < dialog.controls.size(); ++i)
    {
        const ControlResource& control = dialog.controls[i];
        const bool match = key.id != IDC_STATIC ? control.id == key.id
                                                : key.name != nullptr && control.id == IDC_STATIC &&
                                                      control.name != nullptr &&
                                                      std::strcmp(control.name, key.name) == 0;
        if (!match)
            continue;
        if (found++ == 0)
            index = i;
    }
    const std::string where = "dialog " + std::to_string(dialog.id) + ": ";
    if (key.id == IDC_STATIC && key.name == nullptr)
        error = where + "a control without an id of its own is named by its name";
    else if (found == 0)
        error = where + "the template has no " + Describe(key);
    else if (found > 1)
        error = where + Describe(key) + " is in the template " + std::to_string(found) + " times";
    else
        return true;
    return false;
}

platform::DialogTemplate WindowsTemplate(const DialogResource& dialog)
{
    DialogTemplate windows{.id = dialog.id,
                           .x = dialog.x,
                           .y = dialog.y,
                           .cx = dialog.cx,
                           .cy = dialog.cy,
                           .style = dialog.style,
                           .exStyle = dialog.exStyle,
                           .caption = dialog.caption,
                           .fontFace = dialog.fontFace,
                           .pointSize = dialog.pointSize,
                           .items = {}};
    windows.items.reserve(dialog.controls.size());
    for (const ControlResource& c : dialog.controls)
        windows.items.push_back({.windowClass = c.windowClass,
                                 .id = c.id,
                                 .text = c.text,
                                 .x = c.x,
                                 .y = c.y,
                                 .cx = c.cx,
                                 .cy = c.cy,
                                 .style = c.style,
                                 .exStyle = c.exStyle});
    return windows;
}

std::span<const DialogResource> DialogResources()
{
    static const std::vector<DialogResource> dialogs = {
        Welcome(), Progress(),         Reminder(),    OwnerDetails(),
        Preview(), FallbackPassword(), NewPassword(), PasswordPrompt()};
    return dialogs;
}
