// The layout the translations share: where a longer language needs room, a control is widened or
// moved and its dialog grows with it, as the platform's localisers did. Nothing is made smaller
// than in English. German runs the longest of the languages; the pseudo-language, which pads
// every English text by 40 %, runs on this layout too, so it has room for that as well.
#include "app/res/Resource.h"
#include "app/res/Translations.h"
#include "platform/kernel/Text.h"

#include <deque>
#include <mutex>

namespace
{
using platform::DialogTemplate;

// A control's new place (dialog units), by its position in the template.
struct Place
{
    std::size_t index;
    short x, y, cx, cy;
};

struct Layout
{
    UINT id;
    short cx, cy; // the dialog's new size
    std::vector<Place> places;
};

const std::vector<Layout>& Layouts()
{
    static const std::vector<Layout> layouts = {
        // Welcome: the two buttons wider, still centred under the frame.
        {IDD_WELCOME, 217, 181, {{0, 19, 154, 80, 14}, {1, 118, 154, 80, 14}}},
        // Progress: the warning on two lines beside the icon.
        {IDD_PROGRESS, 195, 56, {{1, 41, 17, 146, 24}}},
        // Reminder: the heading on one line, each text a line more, the frame and the dialog
        // taller to hold them.
        {IDD_REMINDER,
         259,
         166,
         {{0, 104, 145, 50, 14},
          {1, 95, 17, 150, 8},
          {2, 16, 46, 230, 24},
          {3, 16, 72, 236, 34},
          {4, 16, 110, 225, 24},
          {5, 7, 35, 245, 105}}},
        // Owner details: Change Password wider (the colour list starts at 95).
        {IDD_BRANDING, 279, 178, {{9, 10, 85, 82, 15}}},
        // Fall-back password: the confirming button wider, Help beside it.
        {IDD_FALLBACK_PASSWORD, 260, 160, {{8, 16, 138, 178, 14}, {9, 200, 138, 50, 14}}},
        // New password: the labels wider, the fields after them.
        {IDD_NEW_PASSWORD,
         260,
         152,
         {{1, 7, 32, 120, 8}, {2, 130, 30, 80, 13}, {3, 7, 50, 120, 8}, {4, 130, 48, 80, 13}}},
        // Password prompt: the label wider, the field and the buttons after it.
        {IDD_PASSWORD_PROMPT,
         227,
         46,
         {{0, 7, 10, 80, 8}, {1, 90, 8, 72, 13}, {2, 170, 6, 50, 14}, {3, 170, 24, 50, 14}}},
    };
    return layouts;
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

DialogTemplate TranslatedLayout(const DialogTemplate& english)
{
    DialogTemplate laidOut = english;
    for (const Layout& layout : Layouts())
    {
        if (layout.id != english.id)
            continue;
        laidOut.cx = std::max(laidOut.cx, layout.cx);
        laidOut.cy = std::max(laidOut.cy, layout.cy);
        for (const Place& place : layout.places)
        {
            if (place.index >= laidOut.items.size())
                continue;
            platform::DialogItem& item = laidOut.items[place.index];
            item.x = place.x;
            item.y = place.y;
            item.cx = std::max(item.cx, place.cx);
            item.cy = std::max(item.cy, place.cy);
        }
    }
    return laidOut;
}

bool TranslateDialog(const DialogTemplate& english, const DialogTranslation& texts,
                     DialogTemplate& translated, std::string& error)
{
    const std::string where = "dialog " + std::to_string(english.id) + ": ";
    if (texts.texts.size() != english.items.size())
    {
        error = where + std::to_string(texts.texts.size()) + " texts for " +
                std::to_string(english.items.size()) + " controls";
        return false;
    }
    translated = TranslatedLayout(english);
    for (std::size_t i = 0; i < texts.texts.size(); ++i)
    {
        if (texts.texts[i] == nullptr)
            continue;
        if (!ToAnsi(texts.texts[i], translated.items[i].text, error))
        {
            error = where + "control " + std::to_string(i) + ": " + error;
            return false;
        }
    }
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
