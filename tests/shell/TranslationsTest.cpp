// The translations and the translated layout name each control by its key, never by its place in
// the template: every table fits its template, a reordered template still gives each control its
// own text and place, and a table that names a control the template lacks is refused as a whole.
#include "app/res/DialogTemplates.h"
#include "app/res/Resource.h"
#include "app/res/Translations.h"
#include "platform/kernel/Language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Where(const DialogResource& dialog, std::size_t index)
{
    return "dialog " + std::to_string(dialog.id) + " control " + std::to_string(index);
}

TEST(Translations, EveryControlOfEveryTemplateHasAKeyOfItsOwn)
{
    for (const DialogResource& dialog : DialogResources())
        for (std::size_t i = 0; i < dialog.controls.size(); ++i)
        {
            const ControlResource& control = dialog.controls[i];
            // A name for the controls that share IDC_STATIC, and for them alone.
            EXPECT_EQ(control.id == IDC_STATIC, control.name != nullptr) << Where(dialog, i);
            std::size_t found = 0;
            std::string error;
            EXPECT_TRUE(FindControl(dialog, KeyOf(control), found, error)) << error;
            EXPECT_EQ(found, i) << Where(dialog, i);
        }
}

// Every layout and translation is taken, each translation is of a dialog the program has, and
// every control with words of its own has a text in every language (pictures, empty statics and
// edits keep theirs).
TEST(Translations, EveryTableFitsItsTemplateAndTranslatesEveryText)
{
    const auto dialogs = DialogResources();
    for (const DialogResource& dialog : dialogs)
    {
        platform::DialogTemplate laidOut;
        std::string error;
        EXPECT_TRUE(TranslatedLayout(dialog, laidOut, error)) << error;
    }
    for (const Translation& translation : {GermanTranslation(), FrenchTranslation()})
    {
        const std::string language = platform::LanguageTag(translation.language);
        for (const DialogTranslation& texts : translation.dialogs)
        {
            const auto english =
                std::find_if(dialogs.begin(), dialogs.end(),
                             [&](const DialogResource& dialog) { return dialog.id == texts.id; });
            ASSERT_NE(english, dialogs.end()) << language << " translates dialog " << texts.id;
            platform::DialogTemplate translated;
            std::string error;
            ASSERT_TRUE(TranslateDialog(*english, texts, translated, error))
                << language << ": " << error;
            for (std::size_t i = 0; i < english->controls.size(); ++i)
            {
                const char* text = english->controls[i].text;
                const bool words = text[0] != '\0' && text[0] != '#';
                // A control the translation does not name keeps the English text itself.
                const bool ownText = translated.items[i].text != text;
                EXPECT_TRUE(!words || ownText)
                    << language << " " << Where(*english, i) << " keeps \"" << text << "\"";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// A small dialog of this test's own, in several orders.

constexpr UINT kFixture = 9000;
constexpr int kField = 1000;

ControlResource Control(const char* windowClass, int id, const char* name, const char* text,
                        short x)
{
    return {.windowClass = windowClass,
            .id = id,
            .name = name,
            .text = text,
            .x = x,
            .y = 7,
            .cx = 40,
            .cy = 14};
}

// Each control is told by its x, whatever the order the template lists them in.
DialogResource Fixture(const std::vector<int>& order)
{
    const ControlResource controls[] = {
        Control("BUTTON", IDOK, nullptr, "OK", 10),
        Control("STATIC", IDC_STATIC, "heading", "Heading", 20),
        Control("STATIC", IDC_STATIC, "note", "Note", 30),
        Control("EDIT", kField, nullptr, "", 40),
        Control("BUTTON", IDCANCEL, nullptr, "Cancel", 50),
        Control("STATIC", IDC_STATIC, "picture", "#144", 60),
    };
    DialogResource dialog{.id = kFixture, .cx = 200, .cy = 40, .fontFace = "MS Sans Serif"};
    for (int i : order)
        dialog.controls.push_back(controls[i]);
    return dialog;
}

const DialogTranslation kTexts{kFixture,
                               {{IDCANCEL, "Abbrechen"},
                                {"note", "Hinweis"},
                                {IDOK, "Gut"},
                                {"heading", "\xC3\x9C"
                                            "berschrift"}}};

// What each control of the fixture shows once translated, by its x.
std::string Expected(short x)
{
    switch (x)
    {
    case 10:
        return "Gut";
    case 20:
        return "\xDC"
               "berschrift"; // Windows-1252
    case 30:
        return "Hinweis";
    case 40:
        return "";
    case 50:
        return "Abbrechen";
    }
    return "#144";
}

TEST(Translations, AReorderedTemplateStillGivesEachControlItsOwnTextAndPlace)
{
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {2, 0, 4, 1, 5, 3}, {3, 2, 1}};
    for (const std::vector<int>& order : orders)
    {
        const DialogResource english = Fixture(order);
        platform::DialogTemplate translated;
        std::string error;
        DialogTranslation texts = kTexts;
        // Only the controls the template has; a dialog without them is tested below.
        std::erase_if(texts.texts,
                      [&](const ControlText& text)
                      {
                          std::size_t index = 0;
                          std::string ignored;
                          return !FindControl(english, text.control, index, ignored);
                      });
        ASSERT_TRUE(TranslateDialog(english, texts, translated, error)) << error;
        ASSERT_EQ(translated.items.size(), english.controls.size());
        for (std::size_t i = 0; i < english.controls.size(); ++i)
        {
            const platform::DialogItem& item = translated.items[i];
            EXPECT_EQ(item.id, english.controls[i].id) << i;
            EXPECT_EQ(item.text, Expected(item.x)) << "control at " << item.x;
        }

        // The layout moves and widens the control it names, wherever the control is.
        const DialogLayout layout{
            kFixture, 210, 50, {{"note", 31, 20, 60, 8}, {kField, 41, 30, 5, 5}}};
        platform::DialogTemplate laidOut;
        ASSERT_TRUE(LayOut(english, layout, laidOut, error)) << error;
        EXPECT_EQ(laidOut.cx, 210);
        EXPECT_EQ(laidOut.cy, 50);
        for (std::size_t i = 0; i < english.controls.size(); ++i)
        {
            const ControlResource& control = english.controls[i];
            const platform::DialogItem& item = laidOut.items[i];
            const bool moved = control.name != nullptr && std::strcmp(control.name, "note") == 0;
            const bool field = control.id == kField;
            EXPECT_EQ(item.x, moved ? 31 : field ? 41 : control.x) << control.x;
            EXPECT_EQ(item.y, moved ? 20 : field ? 30 : control.y) << control.x;
            // Never smaller than in English.
            EXPECT_EQ(item.cx, moved ? 60 : control.cx) << control.x;
            EXPECT_EQ(item.cy, control.cy) << control.x;
        }
    }
}

struct Refusal
{
    const char* name;
    DialogTranslation texts;
    const char* says; // what the message names
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class TranslationRefused : public ::testing::TestWithParam<Refusal>
{
};

// The whole translation is refused, saying which control, and what was there is left as it was.
TEST_P(TranslationRefused, SayingWhich)
{
    const Refusal& refusal = GetParam();
    const DialogResource english = Fixture({0, 1, 2, 3, 4, 5});
    platform::DialogTemplate translated{};
    translated.id = 1;
    std::string error;
    EXPECT_FALSE(TranslateDialog(english, refusal.texts, translated, error));
    EXPECT_NE(error.find(refusal.says), std::string::npos) << error;
    EXPECT_EQ(translated.id, 1u);
    EXPECT_TRUE(translated.items.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TranslationRefused,
    ::testing::Values(
        Refusal{
            "ANameTheTemplateLacks", {kFixture, {{IDOK, "Gut"}, {"footer", "Fuß"}}}, "\"footer\""},
        Refusal{"AnIdTheTemplateLacks", {kFixture, {{IDOK, "Gut"}, {1234, "Wer?"}}}, "1234"},
        Refusal{"ASharedIdWithoutAName", {kFixture, {{IDC_STATIC, "Hinweis"}}}, "by its name"},
        Refusal{"OneControlTwice",
                {kFixture, {{"note", "Hinweis"}, {"note", "Notiz"}}},
                "\"note\" named twice"},
        Refusal{"AnotherDialog", {kFixture + 1, {{IDOK, "Gut"}}}, "of dialog 9001"},
        Refusal{"ACharacterWindows1252Lacks",
                {kFixture, {{IDOK, "\xE2\x9C\x93"}}},
                "Windows-1252 lacks"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Translations, ALayoutNamingAControlTheTemplateLacksIsRefused)
{
    const DialogResource english = Fixture({0, 1, 3});
    for (const DialogLayout& layout :
         {DialogLayout{kFixture, 200, 40, {{"note", 31, 20, 60, 8}}},
          DialogLayout{kFixture, 200, 40, {{IDCANCEL, 50, 20, 60, 8}}},
          DialogLayout{kFixture, 200, 40, {{IDOK, 10, 7, 40, 14}, {IDOK, 11, 7, 40, 14}}}})
    {
        platform::DialogTemplate laidOut;
        std::string error;
        EXPECT_FALSE(LayOut(english, layout, laidOut, error));
        EXPECT_NE(error.find("layout of dialog 9000"), std::string::npos) << error;
        EXPECT_TRUE(laidOut.items.empty());
    }
}
} // namespace
