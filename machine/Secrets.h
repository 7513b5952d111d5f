// Passwords as the firmware keeps them: only as salted Argon2id hashes (libsodium's string
// form, which carries its own salt and cost), never in the clear.
#pragma once

#include "posix/Failure.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace machine
{
// Argon2id cost. The firmware uses libsodium's interactive limits; the fuzzers use the minimum,
// which keeps the algorithm and the code path but not the cost.
struct PasswordCost
{
    unsigned long long opsLimit;
    std::size_t memLimit;
    static PasswordCost Interactive();
    static PasswordCost Minimum();
};

// Calls sodium_init once; false when libsodium cannot start (no entropy source).
bool InitSecrets();

// The password form of a block field: the characters up to the NUL, at most 12 after trailing
// spaces are dropped, padded with spaces to exactly 12, so that a password and the same password
// followed by spaces are one. The field must hold its NUL within `fieldSize` bytes; a field
// without one, or with more than 12 characters, gives false.
bool NormalisePassword(const char* field, std::size_t fieldSize, std::string& padded);
// The same for text typed by a person (at the prompt of the tool's power-on screen).
bool NormalisePassword(const std::string& text, std::string& padded);

// The current password before any has been set.
inline const std::string kNoPassword(12, ' ');

// A failure when hashing fails (out of memory).
kvl::Result<std::string> HashPassword(const std::string& padded, const PasswordCost& cost);
bool VerifyPassword(const std::string& hash, const std::string& padded);

// 12 random decimal digits ('0'..'9'), uniformly chosen.
std::array<char, 12> MakeFallbackDigits();
} // namespace machine
