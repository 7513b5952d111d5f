// The power-on screen as the firmware shows it: 80 x 25 text, a banner, the owner details in
// their colour and, when the password mode asks for it, the password prompt.
#pragma once

#include "machine/MachineState.h"

#include <string>
#include <vector>

namespace kvltool
{
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct ScreenLine
{
    std::string text; // UTF-8, at most 80 characters
    int colour = 7;   // PC text colour number
};

struct BootOutcome
{
    bool promptShown = false;
    bool passes = false;
    std::string refusal; // why it does not boot
};

// Decides whether the machine boots with `password` (null: none given) and lays out the screen.
BootOutcome Boot(const machine::MachineState& state, const std::string* password,
                 bool afterPowerLoss, std::vector<ScreenLine>& screen);

// The screen as text: 25 lines; with `ansi`, coloured on a black background, each line 80 wide.
std::string RenderScreen(const std::vector<ScreenLine>& screen, bool ansi);
} // namespace kvltool
