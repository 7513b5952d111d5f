// A factory-fresh machine: not branded, no password, mode 0, a new random fall-back password.
#pragma once

#include "machine/MachineState.h"
#include "machine/Secrets.h"

#include <string>

namespace machine
{
struct FactorySettings
{
    std::uint8_t machineType = 1;
    std::uint8_t powerLossSupport = 1;
    bool devicePresent = true;
    PasswordCost cost = PasswordCost::Interactive();
};

// False (with the reason) only when the fall-back password cannot be hashed.
bool MakeFactoryState(const FactorySettings& settings, MachineState& state, std::string& error);
} // namespace machine
