// The program's resources in the languages besides English. English is the base: every resource
// has it, and a language falls back to it for whatever it lacks. The translations are written
// here in UTF-8, for the people who keep them, and registered as Windows-1252, the code page the
// program's texts are in; a character that Windows-1252 lacks is refused at registration (with a
// message on standard error) and the English text stays.
//
// A translation of a dialog gives texts to the English template's controls, each named by its
// key (its id, or the name of a control that shares IDC_STATIC: DialogTemplates.h); a control it
// does not name keeps its English text (pictures, empty statics and edits). It takes the layout
// all translations share (TranslatedLayout): the English templates as they are, with the
// controls and frames that a longer language needs widened or moved, never made smaller. The
// pseudo-language runs on the same layout. A translation or a layout that names a control the
// template lacks, or one control twice, is refused as a whole, saying so.
#pragma once

#include "app/res/DialogTemplates.h"
#include "app/res/StringTable.h"
#include "platform/kernel/Language.h"
#include "platform/user/base/DialogTemplate.h"

#include <span>
#include <string>
#include <vector>

struct ControlText
{
    ControlKey control;
    const char* text; // UTF-8
};

struct DialogTranslation
{
    UINT id;
    std::vector<ControlText> texts;
};

struct Translation
{
    platform::Language language;
    std::span<const StringTableEntry> strings; // UTF-8
    std::span<const DialogTranslation> dialogs;
};

Translation GermanTranslation();
Translation FrenchTranslation();

// A control's new place in the translations' layout, in dialog units: x and y as they are, the
// size never below the English one.
struct Place
{
    ControlKey control;
    short x, y, cx, cy;
};

struct DialogLayout
{
    UINT id;
    short cx, cy; // the dialog's new size, never below the English one
    std::vector<Place> places;
};

// The English template laid out anew; false, saying why, when the layout names a control the
// template lacks or one control twice.
bool LayOut(const DialogResource& english, const DialogLayout& layout,
            platform::DialogTemplate& laidOut, std::string& error);

// The English template in the layout of the translations (TranslatedLayout.cpp); false, saying
// why, as LayOut.
bool TranslatedLayout(const DialogResource& english, platform::DialogTemplate& laidOut,
                      std::string& error);

// The English template in the translations' layout with a translation's texts, converted to
// Windows-1252 (kept for the process's life). false, saying why, when the translation is for
// another dialog, names a control the template lacks or one control twice, or a text has a
// character Windows-1252 lacks.
bool TranslateDialog(const DialogResource& english, const DialogTranslation& texts,
                     platform::DialogTemplate& translated, std::string& error);

// A translated string as Windows-1252 (kept for the process's life), or nullptr, saying why.
const char* TranslatedString(const StringTableEntry& entry, std::string& error);
