#include "app/firmware/OwnerRecord.h"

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
