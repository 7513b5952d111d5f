#include "machine/SmiPorts.h"

#include "machine/SmiBlock.h"
#include "machine/Status.h"
#include "platform/kernel/Kernel.h"

namespace machine
{
void SmiPorts::Write(unsigned short port, std::uint8_t value, const platform::Registers& registers)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (port == kPortData)
    {
        data_ = value;
        return;
    }
    if (port != kPortCommand)
        return;
    command_ = value;
    if (value == kPortBlockRequest && data_ == kPortBlockPrelude)
    {
        if (registers.edi != kSmiMarker)
        {
            // Whoever raised this SMI is not the firmware's library; the block is not touched.
            status_ = kStatusBadSignature;
            firmware_.Record(Transport::Ports, "unknown", 0, 0, status_);
        }
        else
        {
            auto* block =
                static_cast<std::uint8_t*>(platform::MapCallerMemory(registers.esi, kBlockSize));
            status_ = firmware_.HandleBlock(block, registers.ecx, Transport::Ports);
        }
    }
    else
        status_ = firmware_.HandleCommand(value, data_, Transport::Ports);
    data_ = status_;
}

std::uint8_t SmiPorts::Read(unsigned short port)
{
    std::lock_guard<std::mutex> guard(lock_);
    return port == kPortData ? status_ : command_;
}
} // namespace machine
