// The German resources: the string table and the dialogs' texts. "brand" is "kennzeichnen"
// throughout (the branding is die Kennzeichnung), "password" is "Kennwort" and the buttons are the
// platform's own words (OK, Abbrechen, Hilfe). The firmware's lines (poweron/FirmwareStrings.cpp),
// the brand name and the program's name are neutral and stay as they are (StringTable.cpp).
#include "app/res/Resource.h"
#include "app/res/Translations.h"

namespace
{
// Covers the same thirty numbers as the French table, and leaves out the same neutral ones. V is
// the access key of both preview captions. The single %c stands between the German quotation marks
// „ and “, so a refused ~ is shown as „~“; no other text here has a percent sign, which a
// formatting call would take as the start of a field. The \r\n in the hardware and fall-back
// messages breaks the line between the fault and the advice or consequence, as in English.
const StringTableEntry kStrings[] = {
    {IDS_OWNER_DETAILS, "Angaben zum Eigentümer"},
    {IDS_PAGE_TITLE, "BIOS-Kennzeichnungsprogramm"},

    {IDS_COLOUR_WHITE, "Weiß"},
    {IDS_COLOUR_BLUE, "Blau"},
    {IDS_COLOUR_GREEN, "Grün"},
    {IDS_COLOUR_CYAN, "Türkis"},
    {IDS_COLOUR_RED, "Rot"},
    {IDS_COLOUR_MAGENTA, "Magenta"},
    {IDS_COLOUR_BROWN, "Braun"},
    {IDS_COLOUR_GREY, "Grau"},

    {IDS_PREVIEW_AGAIN, "&Vorschau..."},
    {IDS_UPDATE_PREVIEW, "&Vorschau aktualisieren"},
    {IDS_CONFIRM_PASSWORD, "Kennwort bestätigen"},
    {IDS_PASSWORD_ERROR, "Kennwortfehler"},
    {IDS_PASSWORD_MISMATCH, "Das neue und das bestätigte Kennwort müssen übereinstimmen. "
                            "Bitte versuchen Sie es erneut."},
    {IDS_PREVIEW_WINDOW, "Vorschaufenster"},
    {IDS_FALLBACK_PASSWORD, "Ersatzkennwort"},
    {IDS_INFORMATION, "Hinweis"},
    {IDS_CHANGE_PASSWORD, "Kennwort ändern"},
    {IDS_REGISTRATION_DOCUMENT, "Registrierungsdokument"},
    {IDS_PLEASE_WAIT, "Bitte warten"},

    {IDS_NO_DETAILS, "Bitte füllen Sie mindestens eines der Kennzeichnungsfelder aus."},
    {IDS_NO_HARDWARE, "Die Kennzeichnung erfordert Hardwareunterstützung, die nicht gefunden "
                      "wurde.\r\n"
                      "Bitte vergewissern Sie sich, dass Sie diese Software auf dem richtigen "
                      "Computer ausführen."},
    {IDS_NO_FALLBACK, "Fehler: Das Ersatzkennwort konnte nicht gelesen werden.\r\n"
                      "Für diesen Computer steht kein Ersatzkennwort zur Verfügung."},
    {IDS_PASSWORD_NOT_UPDATED, "Fehler: Das Kennwort konnte nicht geändert werden."},
    {IDS_DETAILS_NOT_WRITTEN, "Fehler: Die Kennzeichnung konnte nicht geschrieben werden."},
    {IDS_CHARACTER_NOT_SHOWN, "Das Zeichen „%c“ kann auf dem Startbildschirm nicht angezeigt "
                              "werden. Bitte verwenden Sie ein anderes Zeichen."},
    {IDS_CONTROL_NOT_SHOWN, "Ein Tabulator oder ein anderes Steuerzeichen kann auf dem "
                            "Startbildschirm nicht angezeigt werden. Bitte verwenden Sie ein "
                            "anderes Zeichen."},
    {IDS_ENTER_A_PASSWORD, "Bitte geben Sie ein Kennwort ein."},
    {IDS_PASSWORD_ERROR_CAPTION, "Kennwortfehler"},
};

// Made at the first call: the registrars of other files run before main in no set order.
std::span<const DialogTranslation> Dialogs()
{
    static const DialogTranslation dialogs[] = {
        // The preview shows the firmware's screen: nothing of its own to translate.
        {IDD_PREVIEW, {}},
        {IDD_WELCOME,
         {
             {IDOK, "Jetzt &kennzeichnen..."},
             {IDC_BRAND_LATER, "&Später kennzeichnen..."},
             {IDC_WELCOME_TEXT,
              "Ihr Computer verfügt über eine besondere Markwise-Funktion. Mit ihr können Sie "
              "Ihren Computer „kennzeichnen“: mit einer Nachricht, die bei jedem Einschalten des "
              "Computers angezeigt wird. Falls Ihr Computer einmal gestohlen wird, beweist diese "
              "Nachricht, dass er Ihnen gehört."},
             {"advice", "Am besten kennzeichnen Sie Ihren Computer sofort, Sie können es aber auch "
                        "später tun. Solange Ihr Computer nicht gekennzeichnet ist, erscheint "
                        "Markwise bei jedem Start von Windows 95 wieder."},
         }},
        {IDD_PROGRESS,
         {
             {"warning", "Kennzeichnung wird geschrieben – bitte nicht ausschalten"},
         }},
        {IDD_REMINDER,
         {
             {IDOK, "OK"},
             {"heading", "Kennzeichnen Sie Ihren Computer bald!"},
             {"advice", "Sie haben sich entschieden, Ihren Computer jetzt nicht zu kennzeichnen. "
                        "Wir empfehlen Ihnen jedoch dringend, dies bald nachzuholen. Die "
                        "Kennzeichnung beweist, wem der Computer gehört."},
             {"reasons", "Das hilft der Polizei, falls Ihr Computer gestohlen wird, und kann Diebe "
                         "abschrecken. Bedenken Sie auch: Wenn Sie Ihren Computer nicht "
                         "kennzeichnen, kann ein Dieb ihn auf seinen eigenen Namen kennzeichnen."},
             {"until", "Solange Ihr Computer nicht gekennzeichnet ist, erscheint Markwise bei "
                       "jedem Start von Windows 95 wieder."},
         }},
        {IDD_BRANDING,
         {
             {"nameLabel", "Name"},
             {"addressLabel", "Adresse"},
             {"telephoneLabel", "Telefonnummer"},
             {"colourLabel", "Farbe"},
             {IDC_PREVIEW, "Vorschau"},
             {IDC_CHANGE_PASSWORD, "Kennwort ändern"},
         }},
        {IDD_FALLBACK_PASSWORD,
         {
             {"heading", "Notieren Sie sich das Ersatzkennwort"},
             {"purpose",
              "Die folgende Zahl ist das einmalige Ersatzkennwort Ihres Computers. Es ist für den "
              "Fall gedacht, dass Sie Ihr gewohntes Markwise-Kennwort einmal vergessen."},
             {"instructions", "Sie sehen das Ersatzkennwort nur dieses eine Mal. Schreiben Sie es "
                              "deshalb auf die dafür vorgesehene Seite hinten im mitgelieferten "
                              "Benutzerhandbuch, und bewahren Sie es an einem sicheren Ort auf."},
             {IDOK, "Ich habe mir das Ersatzkennwort notiert"},
             {ID_HELP, "Hilfe"},
         }},
        {IDD_NEW_PASSWORD,
         {
             {"note", "Hinweis: Um Ihren Computer zu kennzeichnen, müssen Sie ein Kennwort "
                      "(höchstens 12 Zeichen) eingeben."},
             {"newLabel", "Neues Kennwort"},
             {"confirmLabel", "Neues Kennwort bestätigen"},
             {"askWhen", "Dieses Kennwort beim Ändern der Kennzeichnung abfragen und"},
             {IDC_ASK_NEVER, "zu keinem anderen Zeitpunkt"},
             {IDC_ASK_AT_START, "bei jedem Start des PCs"},
             {IDC_ASK_AFTER_POWER_LOSS, "nach jeder Unterbrechung der Stromversorgung des PCs"},
             {IDOK, "OK"},
             {IDCANCEL, "Abbrechen"},
         }},
        {IDD_PASSWORD_PROMPT,
         {
             {"label", "Kennwort eingeben"},
             {IDOK, "OK"},
             {IDCANCEL, "Abbrechen"},
         }},
    };
    return dialogs;
}
} // namespace

// The registrar takes this translation ahead of the French one, but neither depends on the other:
// a German text that fails to fit its template leaves the French dialogs as they are.
Translation GermanTranslation()
{
    // Strings come before dialogs in this initialiser, as in the French one. The registrar uses
    // only the dialogs, so an error in the string table does not show up in its messages.
    return {platform::Language::German, kStrings, Dialogs()};
}
