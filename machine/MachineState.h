// Everything the firmware keeps across restarts: what the machine image holds.
#pragma once

#include "machine/Requests.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace machine
{
struct Fault
{
    RequestKind kind;
    std::uint8_t status;
    bool operator==(const Fault&) const = default;
};

struct MachineState
{
    std::uint8_t brandingStatus = 0; // 1 = branded; any byte is kept as written
    std::uint8_t passwordMode = 0;
    std::uint8_t machineType = 1;
    std::uint8_t powerLossSupport = 1;
    bool devicePresent = true;

    // Argon2id (libsodium's string form) of the 12-character padded password; empty while no
    // password has been set, when 12 spaces are the current password.
    std::string passwordHash;

    // The fall-back password, in the shifted form ReadBrandingText returns, while it may still
    // be read (until the first WriteBrandingText); zeros afterwards.
    bool fallbackReadable = true;
    std::array<std::uint8_t, 12> fallbackEncoded{};
    // Argon2id of the fall-back digits, kept for good: the power-on prompt takes them.
    std::string fallbackHash;

    // The owner details record last written, without its NUL; meaningful once textWritten.
    bool textWritten = false;
    std::string brandingText;

    std::vector<Fault> faults;

    bool operator==(const MachineState&) const = default;

    bool Branded() const { return brandingStatus == 1; }
    bool PasswordSet() const { return !passwordHash.empty(); }
    // The status an injected fault makes `kind` fail with, or 0 for none.
    std::uint8_t FaultFor(RequestKind kind) const;
};
} // namespace machine
