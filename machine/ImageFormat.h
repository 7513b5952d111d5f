// The machine image file: a versioned, checksummed form of MachineState.
//
//   offset 0   8 bytes  magic "KVLMACH\x1A"
//          8   u32      format version (1)
//         12   u32      payload length P
//         16   P bytes  payload (fields in the order of MachineState)
//     16 + P   32 bytes BLAKE2b-256 of everything before it
//
// All integers little-endian. A file that is short, long, of another version, fails its
// checksum or holds an out-of-range field is refused whole; nothing is guessed.
#pragma once

#include "machine/MachineState.h"
#include "posix/Failure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace machine
{
inline constexpr std::uint32_t kImageVersion = 1;
inline constexpr std::size_t kImageHeaderSize = 16;
inline constexpr std::size_t kImageChecksumSize = 32;
// Far above any valid image (a record of 2 KiB, two hash strings): a bigger file is not read.
inline constexpr std::size_t kImageMaxSize = 16384;

std::vector<std::uint8_t> SerializeImage(const MachineState& state);
// A failure says why ("checksum mismatch", "truncated: ..."); `state` is then left as it was.
kvl::Result<> ParseImage(const std::uint8_t* bytes, std::size_t size, MachineState& state);
kvl::Result<> ParseImage(const std::vector<std::uint8_t>& bytes, MachineState& state);

// BLAKE2b-256 of `size` bytes (libsodium's generic hash).
std::array<std::uint8_t, kImageChecksumSize> Checksum(const std::uint8_t* bytes, std::size_t size);
} // namespace machine
