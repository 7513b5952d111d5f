// The firmware's SMI handler: takes a request block from the caller's memory, answers it from
// the machine image and writes back only the bytes of its answer.
//
// Two layers, so that each can be exercised alone: DecodeBlock checks the block's frame
// (signature, data length) and finds the request; ApplyRequest carries the request out on a
// MachineState, with its own checks (passwords, values). Firmware binds them to the image on
// disk, the fault table and the journal.
#pragma once

#include "machine/ImageStore.h"
#include "machine/Journal.h"
#include "machine/MachineState.h"
#include "machine/Requests.h"
#include "machine/Secrets.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace machine
{
enum class Transport
{
    Device,
    Ports
};
std::string_view TransportName(Transport transport);

// Status 0 and the request in `kind`, or the refusal (bad block, bad signature, unknown request).
// `block` may be null (the caller's address did not map), giving bad block.
std::uint8_t DecodeBlock(const std::uint8_t* block, std::uint32_t blockSize, RequestKind& kind);

// Carries out `kind` on `state`, reading its inputs from `block` (2080 bytes) and writing its
// answer there. Sets `changed` when the state must be stored. Refusals change nothing.
std::uint8_t ApplyRequest(MachineState& state, RequestKind kind, std::uint8_t* block,
                          const PasswordCost& cost, bool& changed);

bool IsWriteRequest(RequestKind kind);

// Whether `padded` is the current password (12 spaces while none is set).
bool IsCurrentPassword(const MachineState& state, const std::string& padded);
// Whether `padded` is the machine's fall-back password.
bool IsFallbackPassword(const MachineState& state, const std::string& padded);

class Firmware
{
public:
    struct Options
    {
        PasswordCost cost = PasswordCost::Interactive();
    };

    // `journal` may be null (no journal).
    Firmware(ImageStore& store, Journal* journal);
    Firmware(ImageStore& store, Journal* journal, Options options);

    // One block request. `block` is the caller's block as the transport mapped it (null when
    // its address is not a live block of the caller).
    std::uint8_t HandleBlock(std::uint8_t* block, std::uint32_t blockSize, Transport transport);
    // One two-byte command: 0xF7 (progress) answers 0; every other command is unknown.
    std::uint8_t HandleCommand(std::uint8_t command, std::uint8_t value, Transport transport);
    // Journals a request that the transport refused before it reached the block (a bad marker),
    // under the machine's shared lock.
    void Record(Transport transport, std::string_view request, std::uint8_t function,
                std::uint8_t subFunction, std::uint8_t status);

    // Why the image was last found unusable or could not be written ("" after a good request).
    std::string LastError() const;

private:
    // Answers the request and journals it under the same lock.
    std::uint8_t Run(RequestKind kind, std::uint8_t* block, Transport transport);
    // Trims the journal that has grown past its limit, under the exclusive lock.
    void Trim();

    ImageStore& store_;
    Journal* journal_;
    Options options_;
    mutable std::mutex lock_;
    std::string lastError_;
};
} // namespace machine
