// The firmware's view of the request block that a caller hands to the SMI handler. The layout is
// the protocol's; the firmware reads it from the caller's memory and writes back only the bytes
// of its answer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine
{
inline constexpr std::size_t kBlockSize = 2080;
inline constexpr std::size_t kDataSize = 2048;
inline constexpr std::size_t kPasswordFieldSize = 16;
// A password in a block is 12 characters and a NUL.
inline constexpr std::size_t kPasswordLength = 12;

inline constexpr std::uint8_t kFunctionRead = 0x10;
inline constexpr std::uint8_t kFunctionWrite = 0x11;

inline constexpr char kBlockSignature[8] = {'K', 'V', 'L', 'S', 'M', 'I', '\0', '\0'};

struct SmiBlock
{
    char szSignature[8];
    std::uint8_t byFunction;
    std::uint8_t byReserved1;
    std::uint8_t bySubFunction;
    std::uint8_t byReserved2;
    std::uint16_t wDataLength; // little-endian, as every record on this machine
    std::uint16_t wReserved;
    char szPassword[kPasswordFieldSize];
    std::uint8_t abData[kDataSize];
};

static_assert(sizeof(SmiBlock) == kBlockSize);
static_assert(offsetof(SmiBlock, szSignature) == 0);
static_assert(offsetof(SmiBlock, byFunction) == 8);
static_assert(offsetof(SmiBlock, byReserved1) == 9);
static_assert(offsetof(SmiBlock, bySubFunction) == 10);
static_assert(offsetof(SmiBlock, byReserved2) == 11);
static_assert(offsetof(SmiBlock, wDataLength) == 12);
static_assert(offsetof(SmiBlock, wReserved) == 14);
static_assert(offsetof(SmiBlock, szPassword) == 16);
static_assert(offsetof(SmiBlock, abData) == 32);

// Offsets for code that works on the raw bytes (the caller's memory is not necessarily aligned
// for the struct, and the fuzzers feed plain byte arrays).
inline constexpr std::size_t kOffsetFunction = offsetof(SmiBlock, byFunction);
inline constexpr std::size_t kOffsetSubFunction = offsetof(SmiBlock, bySubFunction);
inline constexpr std::size_t kOffsetDataLength = offsetof(SmiBlock, wDataLength);
inline constexpr std::size_t kOffsetPassword = offsetof(SmiBlock, szPassword);
inline constexpr std::size_t kOffsetData = offsetof(SmiBlock, abData);

// The records of the two transports.
inline constexpr std::uint32_t kIoctlSmiRequest = 0x9C40E400u;
inline constexpr std::size_t kBlockRecordSize = 16;
inline constexpr std::size_t kCommandRecordSize = 2;
inline constexpr unsigned short kPortCommand = 0xB2;
inline constexpr unsigned short kPortData = 0xB3;
inline constexpr std::uint8_t kPortBlockRequest = 0xF0;
inline constexpr std::uint8_t kPortBlockPrelude = 0x80;
inline constexpr std::uint8_t kCommandProgress = 0xF7;

#ifdef KVL_SMI_MARKER
inline constexpr std::uint32_t kSmiMarker = KVL_SMI_MARKER;
#else
#error "KVL_SMI_MARKER must be set by the build (the EDI marker shared with the library)"
#endif
} // namespace machine
