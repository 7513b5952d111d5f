/*
 * Keeps strings in one process-wide table keyed by language and number, under a single mutex.
 * Registration writes the table, while lookup hands FindInLanguage two callbacks, one for a
 * language's own text and one that makes pseudo-language text from the English and caches it.
 */
#include "platform/kernel/Resources.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace
{
using platform::Language;

struct StringTable
{
    std::mutex lock;
    std::map<std::pair<Language, UINT>, std::string> strings;
    // The pseudo-language's strings, made from the English ones at their first lookup. std::map
    // keeps the texts' addresses stable, so a pointer handed out stays good.
    std::map<UINT, std::string> pseudo;
};

StringTable& Table()
{
    static StringTable table;
    return table;
}

// The caller must hold table.lock. Null means nothing is registered, whereas a registered empty
// text gives a pointer to an empty string.
const std::string* Own(StringTable& table, Language language, UINT id)
{
    auto it = table.strings.find({language, id});
    return it == table.strings.end() ? nullptr : &it->second;
}
} // namespace

namespace platform
{
void RegisterString(UINT id, const char* ansiText, Language language)
{
    StringTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.strings[{language, id}] = ansiText ? ansiText : "";
    // Drops the cached pseudo text, so the next pseudo lookup builds it from the current English
    // string.
    table.pseudo.erase(id);
}

const char* FindString(UINT id)
{
    return FindString(id, SessionLanguage());
}

const char* FindString(UINT id, Language language)
{
    StringTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Both callbacks run with the lock held, so they use Own; HasOwnString would lock the same
    // non-recursive mutex again.
    const std::string* found = FindInLanguage(
        language, [&](Language step) { return Own(table, step, id); },
        [&]() -> const std::string*
        {
            auto made = table.pseudo.find(id);
            if (made == table.pseudo.end())
            {
                const std::string* english = Own(table, Language::English, id);
                if (english == nullptr)
                    return nullptr;
                made = table.pseudo.emplace(id, PseudoText(*english)).first;
            }
            return &made->second;
        });
    return found != nullptr ? found->c_str() : nullptr;
}

bool HasOwnString(UINT id, Language language)
{
    StringTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return Own(table, language, id) != nullptr;
}
} // namespace platform
