#include "machine/SmiDevice.h"

#include "machine/SmiBlock.h"
#include "platform/kernel/Kernel.h"

namespace machine
{
namespace
{
std::uint32_t U32At(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
} // namespace

BOOL SmiDevice::Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                        DWORD* returned)
{
    if (returned != nullptr)
        *returned = 0;
    if (code != kIoctlSmiRequest || in == nullptr || out == nullptr || outSize < 1)
        return FALSE;
    const auto* record = static_cast<const std::uint8_t*>(in);
    std::uint8_t status = 0;
    if (inSize == kBlockRecordSize)
    {
        // The record carries the block's 32-bit address; the driver reaches the caller's memory
        // only through the platform's check that the address is a live block of the caller.
        const std::uint32_t address = U32At(record);
        const std::uint32_t size = U32At(record + 4);
        auto* block = static_cast<std::uint8_t*>(platform::MapCallerMemory(address, kBlockSize));
        status = firmware_.HandleBlock(block, size, Transport::Device);
    }
    else if (inSize == kCommandRecordSize)
        status = firmware_.HandleCommand(record[0], record[1], Transport::Device);
    else
        return FALSE;
    *static_cast<std::uint8_t*>(out) = status;
    if (returned != nullptr)
        *returned = 1;
    return TRUE;
}
} // namespace machine
