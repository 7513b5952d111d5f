#include "platform/kernel/Language.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
std::atomic<int> g_language{-1};

bool NamesLanguage(const char* value, const char* code)
{
    const std::size_t n = std::strlen(code);
    if (std::strncmp(value, code, n) != 0)
        return false;
    // "de", "de_AT.UTF-8", "de.UTF-8", "de@euro": the language part ends at '_', '.' or '@'.
    const char next = value[n];
    return next == '\0' || next == '_' || next == '.' || next == '@';
}

bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

// Windows-1252 accented forms, one for one (kAccented[i] stands for kPlain[i]): Å å Ç ç Ð ð É é Î î
// Ñ ñ Ö ö Š š Ü ü Ý ý Ž ž. Letters the code page has no accented form of stay as they are.
constexpr char kPlain[] = "AaCcDdEeIiNnOoSsUuYyZz";
constexpr char kAccented[] =
    "\xC5\xE5\xC7\xE7\xD0\xF0\xC9\xE9\xCE\xEE\xD1\xF1\xD6\xF6\x8A\x9A\xDC\xFC"
    "\xDD\xFD\x8E\x9E";
static_assert(sizeof kPlain == sizeof kAccented);

char Accented(char c)
{
    const char* plain = c != '\0' ? std::strchr(kPlain, c) : nullptr;
    return plain != nullptr ? kAccented[plain - kPlain] : c;
}
} // namespace

namespace platform
{
Language LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang,
                            const char* pseudoSetting)
{
    if (IsSet(pseudoSetting) && std::strcmp(pseudoSetting, "0") != 0)
        return Language::Pseudo;
    const char* value = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : lang;
    if (!IsSet(value))
        return Language::English;
    if (NamesLanguage(value, "de"))
        return Language::German;
    if (NamesLanguage(value, "fr"))
        return Language::French;
    return Language::English;
}

Language SessionLanguage()
{
    int language = g_language.load();
    if (language < 0)
    {
        language = static_cast<int>(
            LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                               std::getenv("LANG"), std::getenv("KVL_PSEUDO_LOCALE")));
        int unset = -1;
        // A concurrent first call read the same environment: either value is the same.
        g_language.compare_exchange_strong(unset, language);
    }
    return static_cast<Language>(g_language.load());
}

void SetSessionLanguage(Language language)
{
    g_language.store(static_cast<int>(language));
}

const char* LanguageTag(Language language)
{
    switch (language)
    {
    case Language::English:
        return "en";
    case Language::German:
        return "de";
    case Language::French:
        return "fr";
    case Language::Pseudo:
        return "qps-ploc";
    case Language::Neutral:
        break;
    }
    return "";
}

std::string PseudoText(std::string_view ansi)
{
    if (ansi.empty())
        return {};
    std::string out = "[";
    for (std::size_t i = 0; i < ansi.size(); ++i)
    {
        const char c = ansi[i];
        if (c == '%' && i + 1 < ansi.size())
        {
            // A format field passes whole: flags, width and the conversion letter.
            out += c;
            std::size_t j = i + 1;
            while (j < ansi.size() && std::strchr("-+ #0123456789.lh", ansi[j]) != nullptr)
                out += ansi[j++];
            if (j < ansi.size())
                out += ansi[j];
            i = j;
            continue;
        }
        out += Accented(c);
    }
    // Padding in short words, so that a wrapped text can still break between them.
    const std::size_t wanted = ansi.size() + (ansi.size() * 4 + 9) / 10;
    for (std::size_t n = 0; out.size() + 1 < wanted; ++n)
        out += n % 4 == 0 ? ' ' : '!';
    out += ']';
    return out;
}
} // namespace platform
