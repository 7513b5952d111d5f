#include "platform/user/base/DialogTemplate.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace
{
using platform::DialogTemplate;
using platform::Language;

struct TemplateTable
{
    std::mutex lock;
    std::map<std::pair<Language, UINT>, DialogTemplate> templates;
    // The pseudo-language's templates, made at their first lookup, and the texts they point to.
    std::map<UINT, DialogTemplate> pseudo;
    std::deque<std::string> pseudoTexts;
};

TemplateTable& Table()
{
    static TemplateTable table;
    return table;
}

const DialogTemplate* Own(TemplateTable& table, Language language, UINT id)
{
    auto found = table.templates.find({language, id});
    return found == table.templates.end() ? nullptr : &found->second;
}

const char* Keep(TemplateTable& table, const char* text)
{
    if (text == nullptr || *text == '\0')
        return text;
    table.pseudoTexts.push_back(platform::PseudoText(text));
    return table.pseudoTexts.back().c_str();
}

DialogTemplate Pseudo(TemplateTable& table, const DialogTemplate& source)
{
    DialogTemplate made = source;
    made.caption = Keep(table, source.caption);
    for (platform::DialogItem& item : made.items)
    {
        const DWORD type = item.style & SS_TYPEMASK;
        // A picture's text names its resource ("#152"): not a text to translate.
        const bool picture =
            std::strcmp(item.windowClass, "STATIC") == 0 && (type == SS_ICON || type == SS_BITMAP);
        if (!picture)
            item.text = Keep(table, item.text);
    }
    return made;
}
} // namespace

namespace platform
{
void RegisterDialogTemplate(const DialogTemplate& dialog, Language language)
{
    TemplateTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.templates.insert_or_assign({language, dialog.id}, dialog);
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    return FindDialogTemplate(id, SessionLanguage());
}

const DialogTemplate* FindDialogTemplate(UINT id, Language language)
{
    TemplateTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // std::map keeps element addresses stable; a later registration under the same id replaces
    // the value in place, which only the resource module does, before any window exists.
    return FindInLanguage(
        language, [&](Language step) { return Own(table, step, id); },
        [&]() -> const DialogTemplate*
        {
            auto made = table.pseudo.find(id);
            if (made == table.pseudo.end())
            {
                const DialogTemplate* source = Own(table, Language::Pseudo, id);
                if (source == nullptr)
                    source = Own(table, Language::English, id);
                if (source == nullptr)
                    return nullptr;
                made = table.pseudo.emplace(id, Pseudo(table, *source)).first;
            }
            return &made->second;
        });
}
} // namespace platform
