#include "app/firmware/OwnerRecord.h"
#include "platform/kernel/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Rule(int n)
{
    return std::string(static_cast<std::size_t>(n), '\xC4');
}

TEST(OwnerRecord, TheFortyByteExample)
{
    const CString record = BuildOwnerRecord(4, "J. Smith", "", "555123");
    const std::string expected =
        "\x04" + Rule(8) + "\r\n" + "J. Smith\r\n" + " \r\n" + "555123\r\n" + Rule(8);
    EXPECT_EQ(record.str(), expected);
    EXPECT_EQ(record.GetLength(), 40);
}

TEST(OwnerRecord, RuleFollowsTheLongestFieldOnly)
{
    const struct
    {
        const char* name;
        const char* address;
        const char* telephone;
        int rule;
    } cases[] = {{"ab", "abcdef", "abc", 6}, {"", "", "x", 1}, {"same", "same", "", 4}};
    for (const auto& c : cases)
    {
        const std::string record = BuildOwnerRecord(1, c.name, c.address, c.telephone).str();
        EXPECT_EQ(record.substr(1, static_cast<std::size_t>(c.rule) + 2), Rule(c.rule) + "\r\n");
        EXPECT_EQ(record.substr(record.size() - static_cast<std::size_t>(c.rule)), Rule(c.rule));
        EXPECT_NE(record.substr(record.size() - 2), "\r\n") << "the bottom rule is the last line";
    }
}

TEST(OwnerRecord, ThreeFullFields)
{
    const CString a(std::string(78, 'a')), b(std::string(78, 'b')), c(std::string(78, 'c'));
    const std::string record = BuildOwnerRecord(15, a, b, c).str();
    EXPECT_EQ(record.size(), 399u);
    EXPECT_EQ(record.substr(1, 78), Rule(78));
    EXPECT_EQ(record.substr(399 - 78), Rule(78));

    const OwnerDetails back = SplitOwnerRecord(CString(record));
    EXPECT_EQ(back.colour, 15);
    EXPECT_EQ(back.name, a);
    EXPECT_EQ(back.address, b);
    EXPECT_EQ(back.telephone, c);
}

TEST(OwnerRecord, EmptyFieldComesBackAsOneSpaceAndStaysSo)
{
    const OwnerDetails first = SplitOwnerRecord(BuildOwnerRecord(2, "Name", "", "Phone"));
    EXPECT_EQ(first.address, CString(" "));
    const CString again =
        BuildOwnerRecord(first.colour, first.name, first.address, first.telephone);
    EXPECT_EQ(SplitOwnerRecord(again).address, CString(" "));
    EXPECT_EQ(again, BuildOwnerRecord(2, "Name", "", "Phone"));
}

TEST(OwnerRecord, AccentedLettersGoOutInOemAndComeBackInAnsi)
{
    // Windows-1252 "Zoë Müller, Café"; in code page 437 ë is 0x89, ü 0x81, é 0x82.
    const CString name("Zo\xEB M\xFCller");
    const CString address("Caf\xE9");
    const std::string record = BuildOwnerRecord(3, name, address, "1").str();
    EXPECT_NE(record.find("Zo\x89 M\x81ller\r\n"), std::string::npos);
    EXPECT_NE(record.find("Caf\x82\r\n"), std::string::npos);

    const OwnerDetails back = SplitOwnerRecord(CString(record));
    EXPECT_EQ(back.name, name);
    EXPECT_EQ(back.address, address);
    EXPECT_EQ(back.telephone, CString("1"));
}

TEST(OwnerRecord, SplitOfShortAndOddTexts)
{
    const struct
    {
        const char* name;
        std::string record;
        BYTE colour;
        const char* fields[3];
    } cases[] = {
        {"empty", "", 15, {"", "", ""}},
        {"no_cr", "Uninitialised Data", 'U', {"", "", ""}},
        {"colour_only", "\x05", 5, {"", "", ""}},
        {"ends_at_cr", "\x05\xC4\xC4\r", 5, {"", "", ""}},
        {"ends_after_cr_lf", "\x05\xC4\r\n", 5, {"", "", ""}},
        {"name_without_line_end", "\x05\xC4\r\nAnna", 5, {"Anna", "", ""}},
        {"two_lines", "\x06\xC4\r\nAnna\r\nStreet", 6, {"Anna", "Street", ""}},
        {"stops_at_nul", std::string("\x06\xC4\r\nAn\0na\r\nStreet", 15), 6, {"An", "", ""}},
        {"lf_not_checked", "\x01\xC4\rXName\rXAddr\rXTel\rX", 1, {"Name", "Addr", "Tel"}},
    };
    for (const auto& c : cases)
    {
        const OwnerDetails d = SplitOwnerRecord(CString(c.record));
        EXPECT_EQ(d.colour, c.colour) << c.name;
        EXPECT_EQ(d.name, CString(c.fields[0])) << c.name;
        EXPECT_EQ(d.address, CString(c.fields[1])) << c.name;
        EXPECT_EQ(d.telephone, CString(c.fields[2])) << c.name;
    }
}
} // namespace

// Code page 437 lacks some Windows-1252 characters. The conversion gives each its near form, the
// letter without its accent or mark, or the plain form of a quote or dash; only a character with
// none becomes '?'. Characters the page has keep their own code.
TEST(OwnerRecord, CharactersTheOemPageLacksGetTheirNearForm)
{
    const struct
    {
        const char* name;
        char ansi;
        char oem;
    } rows[] = {
        {"a tilde", '\xE3', 'a'},
        {"A grave", '\xC0', 'A'},
        {"A tilde", '\xC3', 'A'},
        {"O stroke", '\xD8', 'O'},
        {"o stroke", '\xF8', 'o'},
        {"o tilde", '\xF5', 'o'},
        {"E circumflex", '\xCA', 'E'},
        {"I acute", '\xCD', 'I'},
        {"U grave", '\xD9', 'U'},
        {"Y acute", '\xDD', 'Y'},
        {"S caron", '\x8A', 'S'},
        {"z caron", '\x9E', 'z'},
        {"Y diaeresis", '\x9F', 'Y'},
        {"Eth", '\xD0', 'D'},
        {"left quote", '\x91', '\''},
        {"right double quote", '\x94', '"'},
        {"en dash", '\x96', '-'},
        {"em dash", '\x97', '-'},
        {"multiplication", '\xD7', 'x'},
        {"soft hyphen", '\xAD', '-'},
        // No near form.
        {"euro sign", '\x80', '?'},
        {"per mille", '\x89', '?'},
        {"dagger", '\x86', '?'},
        {"trade mark", '\x99', '?'},
        {"copyright", '\xA9', '?'},
        {"thorn", '\xFE', '?'},
        {"undefined 0x81", '\x81', '?'},
        // The page's own.
        {"e acute", '\xE9', '\x82'},
        {"u diaeresis", '\xFC', '\x81'},
        {"sharp s", '\xDF', '\xE1'},
        {"n tilde", '\xF1', '\xA4'},
        {"pound", '\xA3', '\x9C'},
        {"letter", 'q', 'q'},
        // Below 0x20 the text screen draws these two; the codes are theirs.
        {"section sign", '\xA7', '\x15'},
        {"pilcrow", '\xB6', '\x14'},
    };
    for (const auto& row : rows)
    {
        char in[2] = {row.ansi, 0}, out[2] = {1, 1};
        ASSERT_TRUE(CharToOemA(in, out));
        EXPECT_EQ(out[0], row.oem) << row.name;
        EXPECT_EQ(out[1], 0) << row.name;
    }

    // The two symbols come back as themselves, in a record as in a line.
    char symbols[] = "\x14\x15";
    ASSERT_TRUE(OemToCharA(symbols, symbols));
    EXPECT_STREQ(symbols, "\xB6\xA7");
    EXPECT_EQ(platform::OemToUtf8("\x14\x15"), "\xC2\xB6\xC2\xA7") << "as the tool shows them";
    const OwnerDetails back = SplitOwnerRecord(BuildOwnerRecord(1, "\xA7 3", "\xB6 2", ""));
    EXPECT_EQ(back.name, CString("\xA7 3"));
    EXPECT_EQ(back.address, CString("\xB6 2"));

    // In place, one byte per character, and a whole owner's line.
    char line[] = "Jo\xE3o S\xE3o Paulo \xD8stergade \x80";
    ASSERT_TRUE(CharToOemA(line, line));
    EXPECT_STREQ(line, "Joao Sao Paulo Ostergade ?");
}
