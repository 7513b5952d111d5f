// The program's resources in the languages besides English. English is the base: every resource
// has it, and a language falls back to it for whatever it lacks. The translations are written
// here in UTF-8, for the people who keep them, and registered as Windows-1252, the code page the
// program's texts are in; a character that Windows-1252 lacks is refused at registration (with a
// message on standard error) and the English text stays.
//
// A translation of a dialog replaces the English template's texts one for one, in template
// order, and takes the layout all translations share (TranslatedLayout): the English templates
// as they are, with the controls and frames that a longer language needs widened or moved, never
// made smaller. The pseudo-language runs on the same layout.
#pragma once

#include "app/res/StringTable.h"
#include "platform/kernel/Language.h"
#include "platform/user/base/DialogTemplate.h"

#include <span>
#include <string>
#include <vector>

struct DialogTranslation
{
    UINT id;
    // One per control of the English template, in its order; nullptr keeps the English text
    // (pictures, empty statics and edits).
    std::vector<const char*> texts;
};

struct Translation
{
    platform::Language language;
    std::span<const StringTableEntry> strings; // UTF-8
    std::span<const DialogTranslation> dialogs;
};

Translation GermanTranslation();
Translation FrenchTranslation();

// The English template in the layout of the translations.
platform::DialogTemplate TranslatedLayout(const platform::DialogTemplate& english);

// The English template in the translations' layout with a translation's texts, converted to
// Windows-1252 (kept for the process's life). false, saying why, when the translation does not
// match the template or a text has a character Windows-1252 lacks.
bool TranslateDialog(const platform::DialogTemplate& english, const DialogTranslation& texts,
                     platform::DialogTemplate& translated, std::string& error);

// A translated string as Windows-1252 (kept for the process's life), or nullptr, saying why.
const char* TranslatedString(const StringTableEntry& entry, std::string& error);
