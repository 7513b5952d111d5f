// The shifted form in which ReadBrandingText hands out the fall-back password before the first
// branding: each of the 12 digits moved up by its own offset, so that the text is not the bare
// digits. The program's decoder subtracts the same table, so the two must never drift apart.
#pragma once

#include <array>
#include <cstdint>

namespace machine
{
inline constexpr std::array<std::uint8_t, 12> kFallbackOffsets = {
    0x11, 0x23, 0x05, 0x37, 0x19, 0x2B, 0x0D, 0x3F, 0x21, 0x13, 0x07, 0x29};

constexpr std::uint8_t EncodeFallbackDigit(std::size_t position, char digit)
{
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(digit) + kFallbackOffsets[position]);
}

constexpr char DecodeFallbackByte(std::size_t position, std::uint8_t encoded)
{
    return static_cast<char>(static_cast<std::uint8_t>(encoded - kFallbackOffsets[position]));
}

// The encoded text is read up to its NUL, so no digit at any position may encode to 0.
constexpr bool NoEncodedZero()
{
    for (std::size_t i = 0; i < kFallbackOffsets.size(); ++i)
        for (char d = '0'; d <= '9'; ++d)
            if (EncodeFallbackDigit(i, d) == 0)
                return false;
    return true;
}
static_assert(NoEncodedZero(), "a fall-back digit would encode to NUL");
} // namespace machine
