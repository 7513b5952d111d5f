// The power-on screen as the firmware shows it, in 80 x 25 text: the screen that the program's
// preview imitates, line for line, for the machine's type, with the owner's details from the
// record in their colour and the password line when the firmware asks for the password.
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
    int colour = 15;  // PC text colour number
};

// The columns that UTF-8 text takes on the screen: one per character.
std::size_t Columns(const std::string& utf8);

// Whether the firmware asks for the password at this start: mode 1 at every start, mode 2 when
// the power supply was interrupted.
bool AsksForPassword(const machine::MachineState& state, bool afterPowerLoss);

// The screen row by row, up to its last line (the password line when there is one). Rows that
// hold no line are empty. A machine that is not branded shows no owner details.
std::vector<ScreenLine> PowerOnScreen(const machine::MachineState& state, bool passwordLine);

// True when `typed` is the password or the fall-back password.
bool PasswordOpens(const machine::MachineState& state, const std::string& typed);

// One row as it is printed, in two parts: the text and the rest of the row up to its line end.
// On a terminal the row is 80 wide, in its colour on black; elsewhere it is the text alone.
struct RenderedRow
{
    std::string text;
    std::string end;
};
RenderedRow RenderRow(const ScreenLine& line, bool terminal);

// Rows [first, last) of the screen; rows past its last line are blank.
std::string RenderRows(const std::vector<ScreenLine>& screen, std::size_t first, std::size_t last,
                       bool terminal);
// The whole screen: on a terminal all 25 rows, elsewhere up to its last line.
std::string RenderScreen(const std::vector<ScreenLine>& screen, bool terminal);
} // namespace kvltool
