/*
 * Checks the power-on screen built from a machine's state, and how the owner record inside that
 * state is split into fields. The screen tests make a state with Branded, pass it to PowerOnScreen
 * and compare the resulting lines, either directly or as the text RenderScreen makes of them for a
 * pipe or a terminal. The small helpers turn both forms into plain lists of strings so that whole
 * screens can be compared. The last test needs no state and gives its records straight to
 * ViewRecord.
 */
#include "machine/tool/BootScreen.h"
#include "machine/tool/OwnerRecordView.h"
#include "poweron/FirmwareStrings.h"

#include <gtest/gtest.h>

using namespace kvltool;

namespace
{
// Sets the status, the written flag and the text together. The machine type keeps its default, for
// which the tests that leave it alone expect the rows of the first layout.
machine::MachineState Branded(const std::string& record)
{
    machine::MachineState state;
    state.brandingStatus = 1;
    state.textWritten = true;
    state.brandingText = record;
    return state;
}

// Only text ended by a newline counts as a line: "a\n\nb\n" gives "a", "" and "b", while "a\nb"
// gives "a" alone. A last row rendered without its newline would therefore be missed and fail the
// comparison.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0, end;
    while ((end = text.find('\n', at)) != std::string::npos)
    {
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string Text(unsigned id)
{
    return FirmwareStringText(id);
}

std::vector<std::string> Texts(const std::vector<ScreenLine>& screen)
{
    std::vector<std::string> texts;
    for (const auto& line : screen)
        texts.push_back(line.text);
    return texts;
}

// Appends a string each time because the line character takes three bytes in UTF-8; the width
// counts characters, so Rule(4) is 12 bytes long.
std::string Rule(int width)
{
    std::string rule;
    for (int i = 0; i < width; ++i)
        rule += "\u2500";
    return rule;
}
} // namespace

// Row by row, as the preview puts its lines (pitch 10 pixels, one row): the layout of the
// machine's type, an empty field left out, the password line only when asked for.
TEST(BootScreen, RowsFollowTheLayoutOfTheMachineType)
{
    // The first byte is the colour, 4, followed by the upper rule; then come name, address,
    // telephone and the lower rule, separated by CR LF. The address is a single space, which
    // counts as empty, so the expected rows go from "Ada" straight to "5550".
    const std::string record = "\x04\xC4\xC4\xC4\xC4\r\nAda\r\n \r\n5550\r\n\xC4\xC4\xC4\xC4";
    const struct
    {
        const char* name;
        int machineType;
        bool password;
        std::vector<std::string> rows;
    } cases[] = {
        {"first layout with the password line",
         1,
         true,
         {Text(IDS_BIOS_VERSION), Text(IDS_BIOS_COPYRIGHT), "", Text(IDS_MAKER_BIOS_VERSION),
          Text(IDS_MAKER_COPYRIGHT), "", Rule(4), "Ada", "5550", Rule(4), "", Text(IDS_SETUP_KEY),
          Text(IDS_FAST_POST), "", Text(IDS_SYSTEM_MEMORY), Text(IDS_EXTENDED_MEMORY), "",
          Text(IDS_ENTER_PASSWORD)}},
        {"first layout, no password line",
         13,
         false,
         {Text(IDS_BIOS_VERSION), Text(IDS_BIOS_COPYRIGHT), "", Text(IDS_MAKER_BIOS_VERSION),
          Text(IDS_MAKER_COPYRIGHT), "", Rule(4), "Ada", "5550", Rule(4), "", Text(IDS_SETUP_KEY),
          Text(IDS_FAST_POST), "", Text(IDS_SYSTEM_MEMORY), Text(IDS_EXTENDED_MEMORY)}},
        {"second layout with the password line",
         10,
         true,
         {Text(IDS_BIOS_VERSION_2), Text(IDS_BIOS_COPYRIGHT_2), "", Text(IDS_MAKER_BIOS_VERSION_2),
          Text(IDS_MAKER_COPYRIGHT_2), "", Rule(4), "Ada", "5550", Rule(4), "",
          Text(IDS_ENTER_PASSWORD)}},
        {"second layout, no password line",
         12,
         false,
         {Text(IDS_BIOS_VERSION_2), Text(IDS_BIOS_COPYRIGHT_2), "", Text(IDS_MAKER_BIOS_VERSION_2),
          Text(IDS_MAKER_COPYRIGHT_2), "", Rule(4), "Ada", "5550", Rule(4)}},
    };
    for (const auto& c : cases)
    {
        machine::MachineState state = Branded(record);
        state.machineType = static_cast<std::uint8_t>(c.machineType);
        const auto screen = PowerOnScreen(state, c.password);
        EXPECT_EQ(Texts(screen), c.rows) << c.name;
        // Both layouts put six banner and blank rows first, so rows 6 to 9 are the rule, "Ada",
        // "5550" and the rule, in the record's colour 4. The others are 15, white.
        for (std::size_t row = 0; row < screen.size(); ++row)
            EXPECT_EQ(screen[row].colour, row >= 6 && row <= 9 ? 4 : 15)
                << c.name << " row " << row;
        EXPECT_EQ(RenderScreen(screen, false), RenderRows(screen, 0, screen.size(), false));
        EXPECT_EQ(Lines(RenderScreen(screen, false)), c.rows) << "a pipe gets no padding";
    }
}

TEST(BootScreen, AMachineNotBrandedShowsNoOwnerLines)
{
    // The record still holds a name; only the status differs from a branded machine, so the status
    // alone must hide it.
    machine::MachineState state = Branded("\x04\xC4\r\nAda\r\n \r\n \r\n\xC4");
    state.brandingStatus = 0;
    const auto screen = PowerOnScreen(state, false);
    // The first layout without a password line has 16 rows in the test above; without the four
    // owner rows the setup line moves from row 11 to row 9. The size is asserted because the rows
    // are indexed next.
    ASSERT_EQ(screen.size(), 14u);
    EXPECT_EQ(screen[6].text, "");
    EXPECT_EQ(screen[7].text, "");
    EXPECT_EQ(screen[9].text, Text(IDS_SETUP_KEY)) << "empty separators, the rest moved up";
}

TEST(BootScreen, OwnerDetailsComeInTheirColourOnATerminal)
{
    const struct
    {
        // The first byte of the record. A 0 is expected to give the same bright white as 15.
        char colour;
        const char* ansi;
    } cases[] = {{1, "\x1b[40;34m"}, {4, "\x1b[40;31m"},  {6, "\x1b[40;33m"},
                 {7, "\x1b[40;37m"}, {15, "\x1b[40;97m"}, {0, "\x1b[40;97m"}};
    for (const auto& c : cases)
    {
        // The colour is put in front as a one-character string because a zero byte inside a C
        // string literal would end the record there.
        const auto screen = PowerOnScreen(
            Branded(std::string(1, c.colour) + "\xC4\r\nAda\r\n \r\n \r\n\xC4"), false);
        const auto lines = Lines(RenderScreen(screen, true));
        ASSERT_EQ(lines.size(), 25u) << "a terminal's screen is 25 rows";
        // A search from the end limited to position 0 tests how the line starts. Row 7 is the
        // name, below the rule in row 6, and the space after "Ada" shows the padding a terminal
        // gets.
        EXPECT_EQ(lines[7].rfind(std::string(c.ansi) + "Ada ", 0), 0u)
            << int(c.colour) << ": " << lines[7];
        EXPECT_EQ(lines[0].rfind("\x1b[40;97m", 0), 0u) << "the banner is white";
        for (const auto& line : lines)
            EXPECT_TRUE(line.ends_with("\x1b[0m")) << line;
    }
}

TEST(BootScreen, LinesAreClippedToTheScreenAndTheRuleIsDrawn)
{
    const std::string longName(100, 'N');
    const auto screen =
        PowerOnScreen(Branded("\x02\xC4\xC4\r\n" + longName + "\r\n \r\n \r\n\xC4\xC4"), false);
    const std::string plain = RenderScreen(screen, false);
    // The newlines on both sides make the match a whole row, so the 100 letters are cut to exactly
    // 80.
    EXPECT_NE(plain.find("\n" + std::string(80, 'N') + "\n"), std::string::npos);
    EXPECT_EQ(plain.find(std::string(81, 'N')), std::string::npos);
    // The record itself has only two 0xC4 bytes, so the drawn length comes from the name, clipped
    // to 80, and not from the record.
    EXPECT_NE(plain.find("\n" + Rule(80) + "\n"), std::string::npos)
        << "0xC4, the horizontal line, as long as the longest field";
}

TEST(OwnerRecordView, SplitsLikeTheProgramAndStopsAtTheEnd)
{
    const struct
    {
        const char* name;
        std::string record;
        // The first byte as it stands, even when the text is no owner record: 'U' for
        // "Uninitialised Data". An empty record gives 15.
        int colour;
        // Expected in UTF-8, so the record's byte 0x82 comes out as é. A field the record ends
        // before is empty, but the address of one space stays a space here; leaving it out is up
        // to the screen.
        const char *fieldName, *address, *telephone;
    } cases[] = {
        {"whole", "\x04\xC4\r\nRen\x82\r\n \r\n555\r\n\xC4", 4, "Ren\u00e9", " ", "555"},
        {"no CR", "Uninitialised Data", 'U', "", "", ""},
        {"ends after the name", "\x01\xC4\r\nBob", 1, "Bob", "", ""},
        {"ends on a CR", "\x01\xC4\r", 1, "", "", ""},
        {"empty", "", 15, "", "", ""},
    };
    for (const auto& c : cases)
    {
        const OwnerRecordView v = ViewRecord(c.record);
        EXPECT_EQ(v.colour, c.colour) << c.name;
        EXPECT_EQ(v.name, c.fieldName) << c.name;
        EXPECT_EQ(v.address, c.address) << c.name;
        EXPECT_EQ(v.telephone, c.telephone) << c.name;
    }
}
