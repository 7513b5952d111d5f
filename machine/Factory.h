// A factory-fresh machine: not branded, no password, mode 0, a new random fall-back password.
#pragma once

#include "machine/MachineState.h"
#include "machine/Secrets.h"
#include "posix/Failure.h"

#include <array>
#include <optional>
#include <string>

namespace machine
{
struct FactorySettings
{
    std::uint8_t machineType = 1;
    std::uint8_t powerLossSupport = 1;
    bool devicePresent = true;
    PasswordCost cost = PasswordCost::Interactive();
    // The fall-back password the machine is made with, for a machine whose pictures or runs must
    // be the same each time; unset, a new random one.
    std::optional<std::array<char, 12>> fallbackDigits;
};

// A failure when the fall-back password cannot be hashed or the given one is not twelve digits.
kvl::Result<> MakeFactoryState(const FactorySettings& settings, MachineState& state);
} // namespace machine
