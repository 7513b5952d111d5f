// The status bytes the emulated firmware answers with. 0 is success; every refusal is above 100
// so that the library turns it into failure, and each lies in 0xA0..0xAF, clear of the library's
// own codes (0x80, 0x81, 0x82, 0x83, 0x8E, 0x8F).
#pragma once

#include <cstdint>
#include <string>

namespace machine
{
inline constexpr std::uint8_t kStatusSuccess = 0x00;
// The block's signature is not "KVLSMI" with two zero bytes, or the port transport's EDI marker
// is not the one this machine was built with.
inline constexpr std::uint8_t kStatusBadSignature = 0xA1;
// A function/subfunction pair or a port command the firmware does not know.
inline constexpr std::uint8_t kStatusUnknownRequest = 0xA2;
// The password sent with a write is not the current one.
inline constexpr std::uint8_t kStatusWrongPassword = 0xA3;
// A value the firmware does not take: a status byte other than 1, a password mode out of range
// or 2 without power-loss support, a text without its NUL, a password field without its NUL.
inline constexpr std::uint8_t kStatusValueNotAllowed = 0xA4;
// The machine image is corrupt, truncated, of an unknown version or cannot be read.
inline constexpr std::uint8_t kStatusImageUnusable = 0xA5;
// The block cannot be used: its address is not a live block of the caller, its size is below
// 2080 bytes, or its data length is not 2048.
inline constexpr std::uint8_t kStatusBadBlock = 0xA6;
// A write could not be stored (folder unwritable, disk full); the previous image is unchanged.
inline constexpr std::uint8_t kStatusWriteFailed = 0xA7;

// A short name for a status byte, for the journal and the tool ("success", "wrong password",
// or "status 0xNN" for a value of no meaning here, such as an injected fault).
std::string StatusName(std::uint8_t status);
} // namespace machine
