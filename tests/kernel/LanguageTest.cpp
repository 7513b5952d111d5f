// Which language the session's variables name: the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty, by its language part; the pseudo-language setting before them all.
#include "platform/kernel/Language.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using platform::Language;

// One row of the table. In the three variables nullptr stands for one that is not set and "" for
// one set but empty, and EmptyIsUnset expects both to be passed over.
struct LocaleCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    // The rows cover "1", which wins over a German LANG, and "0", which leaves the choice to the
    // variables as nullptr does.
    const char* pseudo;
    Language expected;
};

class LanguageFromLocale : public ::testing::TestWithParam<LocaleCase>
{
};

TEST_P(LanguageFromLocale, PicksTheFirstVariableSet)
{
    const LocaleCase& c = GetParam();
    // For MessagesBeforeLang the call gets nullptr, "de_CH.UTF-8", "fr_FR.UTF-8", nullptr:
    // LC_MESSAGES decides, so German is expected although LANG is French.
    EXPECT_EQ(platform::LanguageFromLocale(c.lcAll, c.lcMessages, c.lang, c.pseudo), c.expected);
}

// Where several variables are set they disagree, so a wrong order of precedence fails. "C" in
// LC_ALL gives English and does not fall through to the German LANG; "def_XX" shows that the whole
// language part must match, not its first two letters.
INSTANTIATE_TEST_SUITE_P(
    Variables, LanguageFromLocale,
    ::testing::Values(
        LocaleCase{"NothingSet", nullptr, nullptr, nullptr, nullptr, Language::English},
        LocaleCase{"LangGerman", nullptr, nullptr, "de_DE.UTF-8", nullptr, Language::German},
        LocaleCase{"LangFrench", nullptr, nullptr, "fr_FR.UTF-8", nullptr, Language::French},
        LocaleCase{"OtherCountries", nullptr, "fr_CA", "de_AT@euro", nullptr, Language::French},
        LocaleCase{"LanguageAlone", nullptr, nullptr, "de", nullptr, Language::German},
        LocaleCase{"LanguageAndModifier", nullptr, nullptr, "de@euro", nullptr, Language::German},
        LocaleCase{"LanguageAndCodeset", nullptr, nullptr, "fr.UTF-8", nullptr, Language::French},
        LocaleCase{"MessagesBeforeLang", nullptr, "de_CH.UTF-8", "fr_FR.UTF-8", nullptr,
                   Language::German},
        LocaleCase{"AllBeforeMessages", "fr_BE.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", nullptr,
                   Language::French},
        LocaleCase{"EmptyIsUnset", "", "", "fr_FR.ISO-8859-1", nullptr, Language::French},
        LocaleCase{"CLocaleIsEnglish", "C", nullptr, "de_DE.UTF-8", nullptr, Language::English},
        LocaleCase{"OtherLanguage", nullptr, nullptr, "es_ES.UTF-8", nullptr, Language::English},
        LocaleCase{"NotAPrefixMatch", nullptr, nullptr, "def_XX", nullptr, Language::English},
        LocaleCase{"PseudoSetting", nullptr, nullptr, "de_DE.UTF-8", "1", Language::Pseudo},
        LocaleCase{"PseudoSettingOff", nullptr, nullptr, "de_DE.UTF-8", "0", Language::German}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
