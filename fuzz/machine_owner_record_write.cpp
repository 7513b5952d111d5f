// The owner details record as the device receives it: any bytes in the data area of a
// well-framed WriteBrandingText block, on an unbranded machine (which takes any password). The
// firmware keeps the text up to its NUL, or refuses a data area without one and changes nothing;
// what it keeps is what ReadBrandingText gives back, and the image holds it.
#include "machine/Factory.h"
#include "machine/Firmware.h"
#include "machine/ImageFormat.h"
#include "machine/Requests.h"
#include "machine/SmiBlock.h"
#include "machine/Status.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const machine::PasswordCost kCost = machine::PasswordCost::Minimum();

using Block = std::array<std::uint8_t, machine::kBlockSize>;

Block Framed(machine::RequestKind kind)
{
    Block block{};
    std::memcpy(block.data(), machine::kBlockSignature, sizeof machine::kBlockSignature);
    const auto& info = machine::InfoOf(kind);
    block[machine::kOffsetFunction] = info.function;
    block[machine::kOffsetSubFunction] = info.subFunction;
    block[machine::kOffsetDataLength] = machine::kDataSize & 0xFF;
    block[machine::kOffsetDataLength + 1] = machine::kDataSize >> 8;
    std::memcpy(block.data() + machine::kOffsetPassword, "            ", 13);
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const machine::MachineState factory = []
    {
        machine::FactorySettings settings;
        settings.cost = kCost;
        machine::MachineState state;
        if (!machine::MakeFactoryState(settings, state))
            std::abort();
        return state;
    }();

    Block write = Framed(machine::RequestKind::WriteBrandingText);
    const std::size_t n = std::min(size, machine::kDataSize);
    std::memcpy(write.data() + machine::kOffsetData, data, n);
    const std::size_t length = strnlen(reinterpret_cast<const char*>(data), n);
    // The rest of the data area is zero, so only a full area without a NUL has no end.
    const bool terminated = length < machine::kDataSize;

    machine::MachineState state = factory;
    bool changed = false;
    const std::uint8_t status = machine::ApplyRequest(
        state, machine::RequestKind::WriteBrandingText, write.data(), kCost, changed);
    if (!terminated)
    {
        if (status == machine::kStatusSuccess || changed)
            std::abort();
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), length);
    if (status != machine::kStatusSuccess || !state.textWritten || state.brandingText != text)
        std::abort();

    Block read = Framed(machine::RequestKind::ReadBrandingText);
    read[machine::kOffsetPassword] = 0;
    if (machine::ApplyRequest(state, machine::RequestKind::ReadBrandingText, read.data(), kCost,
                              changed) != machine::kStatusSuccess ||
        std::memcmp(read.data() + machine::kOffsetData, text.c_str(), text.size() + 1) != 0)
        std::abort();

    machine::MachineState back;
    if (!machine::ParseImage(machine::SerializeImage(state), back) || !(back == state))
        std::abort();

    return 0;
}
