#include "machine/tool/BootScreen.h"

#include "machine/Firmware.h"
#include "machine/Secrets.h"
#include "machine/tool/OwnerRecordView.h"
#include "platform/kernel/Text.h"
#include "poweron/FirmwareStrings.h"
#include "poweron/PowerOnScreen.h"

#include <cstdio>

namespace kvltool
{
namespace
{
constexpr int kWhite = 15;

std::string Clip(const std::string& utf8, std::size_t columns)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && n++ == columns)
            return utf8.substr(0, i);
    return utf8;
}

// The ANSI foreground for a PC text colour number (1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8 to 15 their bright forms).
int AnsiForeground(int colour)
{
    static const int kBase[8] = {30, 34, 32, 36, 31, 35, 33, 37};
    colour &= 0x0F;
    return colour < 8 ? kBase[colour] : kBase[colour - 8] + 60;
}

// The record keeps an empty field as one space; the screen leaves it out, as the preview does.
std::string Field(const std::string& oem)
{
    return oem == " " ? std::string() : oem;
}
} // namespace

std::size_t Columns(const std::string& utf8)
{
    std::size_t n = 0;
    for (const char c : utf8) // continuation bytes do not count
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

bool AsksForPassword(const machine::MachineState& state, bool afterPowerLoss)
{
    return state.passwordMode == 1 || (state.passwordMode == 2 && afterPowerLoss);
}

std::vector<ScreenLine> PowerOnScreen(const machine::MachineState& state, bool passwordLine)
{
    OwnerRecordFields fields;
    if (state.Branded() && state.textWritten)
        fields = SplitRecordFields(state.brandingText);
    // Colour 0 (black on black) would hide the details; the firmware shows them white.
    const int ownerColour = (fields.colour & 0x0F) == 0 ? kWhite : fields.colour & 0x0F;

    const auto strings = [](unsigned id)
    {
        const char* text = FirmwareStringText(id);
        return std::string(text != nullptr ? text : "");
    };
    const std::vector<PowerOnLine> lines =
        BuildPowerOnScreen(state.machineType, Field(fields.name), Field(fields.address),
                           Field(fields.telephone), passwordLine, strings);

    std::vector<ScreenLine> screen;
    for (const PowerOnLine& line : lines)
    {
        const std::size_t row = static_cast<std::size_t>(line.y / kPowerOnPitch);
        if (row >= static_cast<std::size_t>(kScreenRows))
            break;
        screen.resize(row + 1);
        ScreenLine& out = screen[row];
        if (line.ink == PowerOnLine::Ink::Firmware)
            out = {platform::AnsiToUtf8(line.text), kWhite};
        else if (line.rule) // the record's rule: the text screen's horizontal line
        {
            std::string rule;
            for (std::size_t i = 0; i < line.text.size(); ++i)
                rule += "\u2500";
            out = {rule, ownerColour};
        }
        else
            out = {platform::OemToUtf8(line.text), ownerColour};
        out.text = Clip(out.text, kScreenColumns);
    }
    return screen;
}

bool PasswordOpens(const machine::MachineState& state, const std::string& typed)
{
    std::string padded;
    return machine::NormalisePassword(typed, padded) &&
           (machine::IsCurrentPassword(state, padded) ||
            machine::IsFallbackPassword(state, padded));
}

RenderedRow RenderRow(const ScreenLine& line, bool terminal)
{
    if (!terminal)
        return {line.text, "\n"};
    char colour[24];
    std::snprintf(colour, sizeof colour, "\x1b[40;%dm", AnsiForeground(line.colour));
    return {colour + line.text,
            std::string(kScreenColumns - Columns(line.text), ' ') + "\x1b[0m\n"};
}

std::string RenderRows(const std::vector<ScreenLine>& screen, std::size_t first, std::size_t last,
                       bool terminal)
{
    std::string out;
    for (std::size_t row = first; row < last; ++row)
    {
        const RenderedRow rendered =
            RenderRow(row < screen.size() ? screen[row] : ScreenLine{}, terminal);
        out += rendered.text + rendered.end;
    }
    return out;
}

std::string RenderScreen(const std::vector<ScreenLine>& screen, bool terminal)
{
    return RenderRows(screen, 0, terminal ? kScreenRows : screen.size(), terminal);
}
} // namespace kvltool
