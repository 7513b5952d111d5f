#include "machine/tool/BootScreen.h"
#include "machine/tool/OwnerRecordView.h"

#include <gtest/gtest.h>

using namespace kvltool;

namespace
{
machine::MachineState Branded(const std::string& record)
{
    machine::MachineState state;
    state.brandingStatus = 1;
    state.textWritten = true;
    state.brandingText = record;
    return state;
}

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
} // namespace

TEST(BootScreen, OwnerDetailsComeInTheirColourOnATerminal)
{
    const struct
    {
        char colour;
        const char* ansi;
    } cases[] = {{1, "\x1b[40;34m"},
                 {4, "\x1b[40;31m"},
                 {6, "\x1b[40;33m"},
                 {7, "\x1b[40;37m"},
                 {15, "\x1b[40;97m"}};
    for (const auto& c : cases)
    {
        std::vector<ScreenLine> screen;
        Boot(Branded(std::string(1, c.colour) + "\xC4\r\nAda\r\n \r\n \r\n\xC4"), nullptr, false,
             screen);
        const auto lines = Lines(RenderScreen(screen, true));
        ASSERT_EQ(lines.size(), 25u);
        bool found = false;
        for (const auto& line : lines)
            if (line.find("Ada") != std::string::npos)
            {
                found = true;
                EXPECT_EQ(line.rfind(c.ansi, 0), 0u) << int(c.colour) << ": " << line;
            }
        EXPECT_TRUE(found);
        for (const auto& line : lines)
            EXPECT_NE(line.find("\x1b[0m"), std::string::npos);
    }
}

TEST(BootScreen, LinesAreClippedToTheScreenAndTheRuleIsDrawn)
{
    std::vector<ScreenLine> screen;
    const std::string longName(100, 'N');
    Boot(Branded("\x02\xC4\xC4\r\n" + longName + "\r\n \r\n \r\n\xC4\xC4"), nullptr, false, screen);
    const std::string plain = RenderScreen(screen, false);
    EXPECT_NE(plain.find(std::string(80, 'N') + "\n"), std::string::npos);
    EXPECT_EQ(plain.find(std::string(81, 'N')), std::string::npos);
    EXPECT_NE(plain.find("\u2500\u2500\n"), std::string::npos) << "0xC4 is the horizontal line";
}

TEST(OwnerRecordView, SplitsLikeTheProgramAndStopsAtTheEnd)
{
    const struct
    {
        const char* name;
        std::string record;
        int colour;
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
