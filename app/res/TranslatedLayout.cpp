// The layout the translations share: where a longer language needs room, a control is widened or
// moved and its dialog grows with it, as the platform's localisers did. Nothing is made smaller
// than in English. German runs the longest of the languages; the pseudo-language, which pads
// every English text by 40 %, runs on this layout too, so it has room for that as well.
#include "app/res/Resource.h"
#include "app/res/Translations.h"
#include "platform/kernel/Text.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace
{
using platform::DialogTemplate;

const std::vector<DialogLayout>& Layouts()
{
    static const std::vector<DialogLayout> layouts = {
        // Welcome: the two buttons wider, still centred under the frame.
        {IDD_WELCOME, 217, 181, {{IDOK, 19, 154, 80, 14}, {IDC_BRAND_LATER, 118, 154, 80, 14}}},
        // Progress: the warning on two lines beside the icon.
        {IDD_PROGRESS, 195, 56, {{"warning", 41, 17, 146, 24}}},
        // Reminder: the heading on one line, each text a line more, the frame and the dialog
        // taller to hold them.
        {IDD_REMINDER,
         259,
         166,
         {{IDOK, 104, 145, 50, 14},
          {"heading", 95, 17, 150, 8},
          {"advice", 16, 46, 230, 24},
          {"reasons", 16, 72, 236, 34},
          {"until", 16, 110, 225, 24},
          {"frame", 7, 35, 245, 105}}},
        // Owner details: Change Password wider (the colour list starts at 95).
        {IDD_BRANDING, 279, 178, {{IDC_CHANGE_PASSWORD, 10, 85, 82, 15}}},
        // Fall-back password: the confirming button wider, Help beside it.
        {IDD_FALLBACK_PASSWORD, 260, 160, {{IDOK, 16, 138, 178, 14}, {ID_HELP, 200, 138, 50, 14}}},
        // New password: the labels wider, the fields after them.
        {IDD_NEW_PASSWORD,
         260,
         152,
         {{"newLabel", 7, 32, 120, 8},
          {IDC_NEW_PASSWORD, 130, 30, 80, 13},
          {"confirmLabel", 7, 50, 120, 8},
          {IDC_CONFIRM_PASSWORD, 130, 48, 80, 13}}},
        // Password prompt: the label wider, the field and the buttons after it.
        {IDD_PASSWORD_PROMPT,
         227,
         46,
         {{"label", 7, 10, 80, 8},
          {IDC_PASSWORD, 90, 8, 72, 13},
          {IDOK, 170, 6, 50, 14},
          {IDCANCEL, 170, 24, 50, 14}}},
    };
    return layouts;
}

// The control a layout or a translation names, which it may name only once.
bool Claim(const DialogResource& english, ControlKey key, std::vector<bool>& claimed,
           std::size_t& index, std::string& error)
{
    if (!FindControl(english, key, index, error))
        return false;
    if (claimed[index])
    {
        error = "dialog " + std::to_string(english.id) + ": " + Describe(key) + " named twice";
        return false;
    }
    claimed[index] = true;
    return true;
}

// The translated texts for the process's life: the templates point to them.
const char* Keep(std::string text)
{
    static std::mutex lock;
    static std::deque<std::string> kept;
    std::lock_guard<std::mutex> guard(lock);
    kept.push_back(std::move(text));
    return kept.back().c_str();
}

bool ToAnsi(const char* utf8, const char*& ansi, std::string& error)
{
    std::string converted;
    if (!platform::Utf8ToAnsi(utf8, converted))
    {
        error = std::string("\"") + utf8 + "\" has a character that Windows-1252 lacks";
        return false;
    }
    ansi = Keep(std::move(converted));
    return true;
}
} // namespace

bool LayOut(const DialogResource& english, const DialogLayout& layout, DialogTemplate& laidOut,
            std::string& error)
{
    DialogTemplate result = WindowsTemplate(english);
    result.cx = std::max(result.cx, layout.cx);
    result.cy = std::max(result.cy, layout.cy);
    std::vector<bool> claimed(english.controls.size());
    for (const Place& place : layout.places)
    {
        std::size_t index = 0;
        if (!Claim(english, place.control, claimed, index, error))
        {
            error = "layout of " + error;
            return false;
        }
        platform::DialogItem& item = result.items[index];
        item.x = place.x;
        item.y = place.y;
        item.cx = std::max(item.cx, place.cx);
        item.cy = std::max(item.cy, place.cy);
    }
    laidOut = std::move(result);
    return true;
}

bool TranslatedLayout(const DialogResource& english, DialogTemplate& laidOut, std::string& error)
{
    for (const DialogLayout& layout : Layouts())
        if (layout.id == english.id)
            return LayOut(english, layout, laidOut, error);
    laidOut = WindowsTemplate(english);
    return true;
}

bool TranslateDialog(const DialogResource& english, const DialogTranslation& texts,
                     DialogTemplate& translated, std::string& error)
{
    const std::string where = "dialog " + std::to_string(english.id) + ": ";
    if (texts.id != english.id)
    {
        error = where + "the translation is of dialog " + std::to_string(texts.id);
        return false;
    }
    DialogTemplate result;
    if (!TranslatedLayout(english, result, error))
        return false;
    std::vector<bool> claimed(english.controls.size());
    for (const ControlText& text : texts.texts)
    {
        std::size_t index = 0;
        if (!Claim(english, text.control, claimed, index, error))
            return false;
        if (text.text == nullptr)
        {
            error = where + Describe(text.control) + " has no text";
            return false;
        }
        if (!ToAnsi(text.text, result.items[index].text, error))
        {
            error = where + Describe(text.control) + ": " + error;
            return false;
        }
    }
    translated = std::move(result);
    return true;
}

const char* TranslatedString(const StringTableEntry& entry, std::string& error)
{
    const char* ansi = nullptr;
    if (!ToAnsi(entry.text, ansi, error))
    {
        error = "string " + std::to_string(entry.id) + ": " + error;
        return nullptr;
    }
    return ansi;
}
