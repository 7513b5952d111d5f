// What the sheet's tests share: the emulated machine of the test's own folder, the autostart entry
// that stands for the Run value "Branding", and a timeline that puts the firmware requests the
// machine saw and the windows of a commit into one recorded sequence.
#pragma once

#include "platform/kernel/Win32Types.h"
#include "tests/support/Scenario.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sheettest
{
// A factory-fresh machine with an empty journal.
void FreshMachine();
// A machine that an earlier run branded: the password set (mode 0), the details written with
// it, the status written; the journal emptied afterwards.
void BrandMachine(const std::string& password, BYTE colour, const std::string& name,
                  const std::string& address, const std::string& telephone);

struct StoredDetails
{
    int colour = 0;
    std::string name, address, telephone;
    bool operator==(const StoredDetails&) const = default;
};
struct MachineState
{
    bool branded = false;
    bool passwordSet = false;
    int passwordMode = 0;
    std::optional<StoredDetails> record;
};
// What `kvlmachine status --json` reports.
MachineState ReadMachine();

// <first folder of $XDG_CONFIG_DIRS>/autostart/Branding.desktop: the Run value as installed.
std::filesystem::path RunEntry();
// $XDG_CONFIG_HOME/autostart/Branding.desktop: the user's override of it.
std::filesystem::path UserOverride();
// Writes the entry as the installation puts it there (and removes any user override).
void PutRunEntry();

// The recorded sequence of one run: the firmware requests in the order the machine saw them
// ("ChangePassword", or "ChangePassword refused 0xA3"; a request that went another way than the
// machine's transport fails the test), interleaved with the windows' events:
// what the scenario marks as shown, "<window> closed" when a dialog is destroyed, "progress
// painted" the first time each progress window paints, "sheet WM_CLOSE".
class Timeline
{
public:
    Timeline();
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    void Mark(const std::string& event);
    // The steps of a scenario window, with its showing marked first.
    std::function<void(kvltest::Window&)> Shown(const std::string& label,
                                                std::function<void(kvltest::Window&)> steps);
    // The whole sequence so far.
    std::vector<std::string> Events();

private:
    void TakeRequests();
    std::size_t requestsTaken_ = 0;
    std::string transport_; // "device" or "ports": the way every request must take
    bool progressPainted_ = false;
    std::vector<std::string> events_;
};

} // namespace sheettest
