// The French resources: the string table and the dialogs' texts. "brand" is "marquer" throughout
// (the branding is le marquage), "password" is "mot de passe" and the buttons are the platform's
// own words (OK, Annuler, Aide). French punctuation takes a no-break space before ":", "!" and
// "?" and inside « ». The firmware's lines (poweron/FirmwareStrings.cpp), the brand name and the
// program's name are neutral and stay as they are (StringTable.cpp).
#include "app/res/Resource.h"
#include "app/res/Translations.h"

namespace
{
// Thirty entries, one for each English string not marked kNeutral; a new translatable string needs
// its line here too. The %c in IDS_CHARACTER_NOT_SHOWN has to stay, and stay single, because one
// character is formatted into it: for ~ the message reads « ~ ». Both preview captions keep A as
// access key, so the key is the same whichever is shown. The two password error captions read
// alike in French but remain two entries, since each is looked up by its own number.
const StringTableEntry kStrings[] = {
    {IDS_OWNER_DETAILS, "Coordonnées du propriétaire"},
    {IDS_PAGE_TITLE, "Programme de marquage du BIOS"},

    {IDS_COLOUR_WHITE, "Blanc"},
    {IDS_COLOUR_BLUE, "Bleu"},
    {IDS_COLOUR_GREEN, "Vert"},
    {IDS_COLOUR_CYAN, "Cyan"},
    {IDS_COLOUR_RED, "Rouge"},
    {IDS_COLOUR_MAGENTA, "Magenta"},
    {IDS_COLOUR_BROWN, "Marron"},
    {IDS_COLOUR_GREY, "Gris"},

    {IDS_PREVIEW_AGAIN, "&Aperçu..."},
    {IDS_UPDATE_PREVIEW, "Mettre à jour l'&aperçu"},
    {IDS_CONFIRM_PASSWORD, "Confirmer le mot de passe"},
    {IDS_PASSWORD_ERROR, "Erreur de mot de passe"},
    {IDS_PASSWORD_MISMATCH, "Le nouveau mot de passe et sa confirmation doivent être identiques. "
                            "Veuillez réessayer."},
    {IDS_PREVIEW_WINDOW, "Fenêtre d'aperçu"},
    {IDS_FALLBACK_PASSWORD, "Mot de passe de secours"},
    {IDS_INFORMATION, "Information"},
    {IDS_CHANGE_PASSWORD, "Modifier le mot de passe"},
    {IDS_REGISTRATION_DOCUMENT, "Document d'enregistrement"},
    {IDS_PLEASE_WAIT, "Veuillez patienter"},

    {IDS_NO_DETAILS, "Veuillez remplir au moins un des champs de marquage."},
    {IDS_NO_HARDWARE, "Le marquage nécessite un support matériel, qui n'a pas été trouvé.\r\n"
                      "Vérifiez que vous exécutez ce logiciel sur le bon ordinateur."},
    {IDS_NO_FALLBACK, "Erreur : impossible de lire le mot de passe de secours.\r\n"
                      "Le mot de passe de secours ne sera pas disponible pour cet ordinateur."},
    {IDS_PASSWORD_NOT_UPDATED, "Erreur : impossible de modifier le mot de passe."},
    {IDS_DETAILS_NOT_WRITTEN, "Erreur : impossible d'écrire les informations de marquage."},
    {IDS_CHARACTER_NOT_SHOWN, "Le caractère « %c » ne peut pas être affiché sur l'écran de "
                              "démarrage. Veuillez utiliser un autre caractère."},
    {IDS_CONTROL_NOT_SHOWN, "Une tabulation ou un autre caractère de contrôle ne peut pas être "
                            "affiché sur l'écran de démarrage. Veuillez utiliser un autre "
                            "caractère."},
    {IDS_ENTER_A_PASSWORD, "Veuillez taper un mot de passe."},
    {IDS_PASSWORD_ERROR_CAPTION, "Erreur de mot de passe"},
};

// Made at the first call: the registrars of other files run before main in no set order.
std::span<const DialogTranslation> Dialogs()
{
    static const DialogTranslation dialogs[] = {
        // The preview shows the firmware's screen: nothing of its own to translate.
        {IDD_PREVIEW, {}},
        {IDD_WELCOME,
         {
             {IDOK, "&Marquer maintenant..."},
             {IDC_BRAND_LATER, "Marquer &plus tard..."},
             {IDC_WELCOME_TEXT, "Votre ordinateur possède une fonction Markwise unique. Elle vous "
                                "permet de « marquer » votre ordinateur d'un message qui "
                                "s'affichera à chaque mise sous tension. Si votre ordinateur est "
                                "un jour volé, ce message prouvera qu'il vous appartient."},
             {"advice", "Il est préférable de marquer votre ordinateur dès maintenant, mais vous "
                        "pouvez aussi le faire plus tard. Tant que votre ordinateur n'est pas "
                        "marqué, Markwise réapparaîtra à chaque démarrage de Windows 95."},
         }},
        {IDD_PROGRESS,
         {
             {"warning", "Marquage en cours – n'éteignez pas l'ordinateur"},
         }},
        {IDD_REMINDER,
         {
             {IDOK, "OK"},
             {"heading", "Marquez bientôt votre ordinateur !"},
             {"advice", "Vous avez choisi de ne pas marquer votre ordinateur pour l'instant, mais "
                        "nous vous conseillons vivement de le faire bientôt. Le marquage prouve "
                        "que l'ordinateur vous appartient."},
             {"reasons", "Il aide la police si votre ordinateur est volé et peut dissuader les "
                         "voleurs. N'oubliez pas non plus que, si vous ne marquez pas votre "
                         "ordinateur, un voleur pourra le marquer à son nom."},
             {"until", "Tant que votre ordinateur n'est pas marqué, Markwise réapparaîtra à chaque "
                       "démarrage de Windows 95."},
         }},
        {IDD_BRANDING,
         {
             {"nameLabel", "Nom"},
             {"addressLabel", "Adresse"},
             {"telephoneLabel", "Numéro de téléphone"},
             {"colourLabel", "Couleur"},
             {IDC_PREVIEW, "Aperçu"},
             {IDC_CHANGE_PASSWORD, "Modifier le mot de passe"},
         }},
        {IDD_FALLBACK_PASSWORD,
         {
             {"heading", "Notez le mot de passe de secours"},
             {"purpose",
              "Le nombre ci-dessous est le mot de passe de secours propre à votre ordinateur. Il "
              "vous servira si vous oubliez un jour votre mot de passe Markwise habituel."},
             {"instructions", "C'est la seule fois que ce mot de passe de secours vous sera "
                              "présenté : notez-le sur la page prévue à cet effet à la fin du "
                              "manuel du propriétaire fourni, et conservez-le en lieu sûr."},
             {IDOK, "J'ai noté le mot de passe de secours"},
             {ID_HELP, "Aide"},
         }},
        {IDD_NEW_PASSWORD,
         {
             {"note", "Remarque : vous devez taper un mot de passe (12 caractères au maximum) pour "
                      "marquer votre ordinateur."},
             {"newLabel", "Nouveau mot de passe"},
             {"confirmLabel", "Confirmer le nouveau mot de passe"},
             {"askWhen",
              "Demander ce mot de passe lors de la modification des informations de marquage, et"},
             {IDC_ASK_NEVER, "à aucun autre moment"},
             {IDC_ASK_AT_START, "à chaque démarrage du PC"},
             {IDC_ASK_AFTER_POWER_LOSS, "à chaque coupure de l'alimentation électrique du PC"},
             {IDOK, "OK"},
             {IDCANCEL, "Annuler"},
         }},
        {IDD_PASSWORD_PROMPT,
         {
             {"label", "Mot de passe :"},
             {IDOK, "OK"},
             {IDCANCEL, "Annuler"},
         }},
    };
    return dialogs;
}
} // namespace

// The dialog registrar calls this before main, which is when the dialog table is built; a later
// call gets the same table again. Dialog titles are not in the lists, which cover controls only:
// they come from the string table.
Translation FrenchTranslation()
{
    // The language given here is what the dialogs are registered under and what names them in an
    // error message, so it has to belong to the two tables beside it.
    return {platform::Language::French, kStrings, Dialogs()};
}
