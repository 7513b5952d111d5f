#include "platform/user/base/internal/LayerTexts.h"

#include "platform/kernel/Resources.h"
#include "platform/kernel/Text.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace
{
using platform::Language;

struct LayerText
{
    UINT id;
    const char* english;
    const char* german; // UTF-8, as the French
    const char* french;
};

// French typography: a no-break space before the colon.
const LayerText kTexts[] = {
    {IDS_LAYER_OK, "OK", "OK", "OK"},
    {IDS_LAYER_CANCEL, "Cancel", "Abbrechen", "Annuler"},
    {IDS_LAYER_YES, "&Yes", "&Ja", "&Oui"},
    {IDS_LAYER_NO, "&No", "&Nein", "&Non"},
    {IDS_LAYER_APPLY, "&Apply", "Ü&bernehmen", "&Appliquer"},
    {IDS_LAYER_HELP, "Help", "Hilfe", "Aide"},
    {IDS_LAYER_HELP_NOT_OPENED, "Cannot open the help file.",
     "Die Hilfedatei kann nicht geöffnet werden.", "Impossible d'ouvrir le fichier d'aide."},
    {IDS_LAYER_CLOSE, "Close", "Schließen", "Fermer"},
    {IDS_LAYER_MINIMIZE, "Minimize", "Minimieren", "Réduire"},
    {IDS_LAYER_MAXIMIZE, "Maximize", "Maximieren", "Agrandir"},
    {IDS_LAYER_MENU_RESTORE, "&Restore", "&Wiederherstellen", "&Restaurer"},
    {IDS_LAYER_MENU_MOVE, "&Move", "&Verschieben", "&Déplacement"},
    {IDS_LAYER_MENU_MINIMIZE, "Mi&nimize", "Mi&nimieren", "Réd&uire"},
    {IDS_LAYER_MENU_MAXIMIZE, "Ma&ximize", "Ma&ximieren", "&Agrandir"},
    {IDS_LAYER_MENU_CLOSE, "&Close", "&Schließen", "&Fermer"},
    {AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %d characters.",
     "Geben Sie bitte höchstens %d Zeichen ein.", "Veuillez taper au plus %d caractères."},
};

void Register(UINT id, const char* utf8, Language language)
{
    std::string ansi;
    if (platform::Utf8ToAnsi(utf8, ansi))
        platform::RegisterString(id, ansi.c_str(), language);
    else
        std::fprintf(stderr, "platform: text %u has a character that Windows-1252 lacks\n", id);
}
} // namespace

namespace platform
{
const char* LayerText(UINT id)
{
    static std::once_flag registered;
    std::call_once(registered,
                   []
                   {
                       for (const ::LayerText& text : kTexts)
                       {
                           // A text the program registered itself stays.
                           if (!HasOwnString(text.id, Language::English))
                               RegisterString(text.id, text.english, Language::English);
                           if (!HasOwnString(text.id, Language::German))
                               Register(text.id, text.german, Language::German);
                           if (!HasOwnString(text.id, Language::French))
                               Register(text.id, text.french, Language::French);
                       }
                   });
    const char* text = FindString(id);
    return text != nullptr ? text : "";
}
} // namespace platform
