// The power-on screen as the firmware shows it once the machine is branded: which line stands
// where, and whether it is in the firmware's white or in the owner's colour. The program's
// preview draws these lines and the kvlmachine tool prints them, so this module knows no windows,
// neither the program nor the machine.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The screen's line pitch in the preview's pixels: a line at y is text row y / 10.
inline constexpr int kPowerOnPitch = 10;

struct PowerOnLine
{
    enum class Ink
    {
        Firmware, // white
        Owner,    // the owner's colour
    };

    int y = 0;
    Ink ink = Ink::Firmware;
    // The separator above and below the owner's lines; its text is a run of hyphens as long as
    // the longest field.
    bool rule = false;
    // Single-byte text: the firmware's lines are Windows-1252, the fields are as they were handed
    // in.
    std::string text;

    bool operator==(const PowerOnLine&) const = default;
};

// Machine types 10, 11 and 12 have the second layout (another BIOS vendor's banner, no set-up
// and memory lines); every other value, 0 after a failed read included, the first.
bool PowerOnSecondLayout(int machineType);

// A text by string number (the firmware's lines, poweron/FirmwareStrings.h).
using PowerOnStrings = std::function<std::string(unsigned id)>;

// The screen from top to bottom: the banner, the owner's block between two separators (an empty
// field takes no line), the layout's set-up and memory lines, and the password line when the
// firmware asks for the password at this start. Lines are not wrapped or clipped.
std::vector<PowerOnLine> BuildPowerOnScreen(int machineType, const std::string& name,
                                            const std::string& address,
                                            const std::string& telephone, bool passwordLine,
                                            const PowerOnStrings& strings);
