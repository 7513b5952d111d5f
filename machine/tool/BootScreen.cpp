#include "machine/tool/BootScreen.h"

#include "machine/Firmware.h"
#include "machine/Secrets.h"
#include "machine/tool/OwnerRecordView.h"

#include <cstdio>

namespace kvltool
{
namespace
{
constexpr int kWhite = 15;
constexpr int kLightGrey = 7;

// Characters in UTF-8 text (continuation bytes do not count).
std::size_t Columns(const std::string& utf8)
{
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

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
} // namespace

BootOutcome Boot(const machine::MachineState& state, const std::string* password,
                 bool afterPowerLoss, std::vector<ScreenLine>& screen)
{
    screen.clear();
    screen.push_back({"Korvel PC BIOS 1.0 (emulated)", kWhite});
    char line[80];
    std::snprintf(line, sizeof line, "Machine type %u", state.machineType);
    screen.push_back({line, kLightGrey});
    screen.push_back({"", kLightGrey});
    if (state.Branded() && state.textWritten)
    {
        const OwnerRecordView view = ViewRecord(state.brandingText);
        // Colour 0 (black on black) would hide the details; the firmware shows them white.
        const int colour = view.colour == 0 ? kWhite : view.colour;
        for (const auto& text : view.lines)
            screen.push_back({Clip(text, kScreenColumns), colour});
        screen.push_back({"", kLightGrey});
    }

    BootOutcome outcome;
    outcome.promptShown = state.passwordMode == 1 || (state.passwordMode == 2 && afterPowerLoss);
    if (!outcome.promptShown)
        outcome.passes = true;
    else
    {
        screen.push_back({"Enter password:", kWhite});
        std::string padded;
        if (password == nullptr)
            outcome.refusal = "password required (--password P)";
        else if (!machine::NormalisePassword(*password, padded))
            outcome.refusal = "password refused";
        else if (machine::IsCurrentPassword(state, padded) ||
                 machine::IsFallbackPassword(state, padded))
            outcome.passes = true;
        else
            outcome.refusal = "password refused";
        if (password != nullptr)
            screen.push_back({outcome.passes ? "Password accepted." : "Password refused.", kWhite});
    }
    if (outcome.passes)
    {
        screen.push_back({"", kLightGrey});
        screen.push_back({"Starting the operating system...", kLightGrey});
    }
    if (screen.size() > static_cast<std::size_t>(kScreenRows))
        screen.resize(kScreenRows);
    return outcome;
}

std::string RenderScreen(const std::vector<ScreenLine>& screen, bool ansi)
{
    std::string out;
    for (int row = 0; row < kScreenRows; ++row)
    {
        const ScreenLine blank{"", kLightGrey};
        const ScreenLine& line =
            static_cast<std::size_t>(row) < screen.size() ? screen[row] : blank;
        if (ansi)
        {
            char colour[24];
            std::snprintf(colour, sizeof colour, "\x1b[40;%dm", AnsiForeground(line.colour));
            out += colour;
            out += line.text;
            out.append(kScreenColumns - Columns(line.text), ' ');
            out += "\x1b[0m";
        }
        else
            out += line.text;
        out += '\n';
    }
    return out;
}
} // namespace kvltool
