// The language of the session's resources. The original system picked a program's resources
// (string tables, dialog templates, help) by the user's language and fell back to the neutral
// ones; here the language comes from the session's locale variables, read once: LC_ALL, then
// LC_MESSAGES, then LANG (the first one set and not empty), "de" or "de_*" German, "fr" or "fr_*"
// French, anything else English. Whether the locale is generated on the machine does not matter:
// only its name is read. The locale's character set does not matter either: the program's texts
// are Windows-1252 whatever it is.
//
// The pseudo-language, for the people who make the resources: KVL_PSEUDO_LOCALE=1 (a setting of
// the session, not a locale) gives every text of the program its letters accented and 40 % more
// length, so that what would be clipped in a longer language, and what is still written into the
// code, shows at a glance.
#pragma once

#include <string>
#include <string_view>

namespace platform
{
enum class Language
{
    Neutral, // the same in every language: a resource that is never translated
    English, // the base: every resource has it
    German,
    French,
    Pseudo,
};

// The session's language, read from the environment at the first call.
Language SessionLanguage();
// For tests and the picture-taking program: another language from now on, for every later
// lookup (windows already built keep their texts).
void SetSessionLanguage(Language language);

// The language that these variable values name (nullptr or "" for an unset variable).
Language LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang,
                            const char* pseudoSetting);

// The resource loader's order for one resource: the language's own, then the neutral one, then
// the English one. The pseudo-language takes a neutral resource as it is and otherwise makes its
// own (`derive`, from English). `own(language)` gives a pointer to the resource a language has
// registered, or nullptr.
template <typename Own, typename Derive>
auto FindInLanguage(Language language, Own own, Derive derive) -> decltype(own(language))
{
    if (language == Language::Pseudo)
    {
        if (auto neutral = own(Language::Neutral))
            return neutral;
        return derive();
    }
    for (Language step : {language, Language::Neutral, Language::English})
        if (auto found = own(step))
            return found;
    return nullptr;
}

// "en", "de", "fr", "qps-ploc" (the pseudo-language's usual tag); "" for Neutral.
const char* LanguageTag(Language language);

// A Windows-1252 text in the pseudo-language: each letter that has an accented form in
// Windows-1252 takes it (one for one, so upper and lower case stay pairs and mnemonics stay
// apart), the text is framed in brackets and padded to at least 40 % more characters. Format
// fields ("%c", "%d"), line ends and mnemonic marks keep their places.
std::string PseudoText(std::string_view ansi);
} // namespace platform
