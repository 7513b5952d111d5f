// Any 2080 bytes as a request block. The decoding and the request rules run on in-memory
// machines (with the minimum Argon2id cost, so that a password check costs microseconds, not the
// firmware's tens of milliseconds), and the whole handler runs on a temporary image.
//
// Input: the block, then one optional byte that picks the machine and the block size argument.
#include "machine/Factory.h"
#include "machine/Firmware.h"
#include "machine/ImageFormat.h"
#include "machine/ImageStore.h"
#include "machine/SmiBlock.h"
#include "machine/Status.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
const machine::PasswordCost kCost = machine::PasswordCost::Minimum();

std::array<machine::MachineState, 3> MakeMachines()
{
    machine::FactorySettings settings;
    settings.cost = kCost;
    std::array<machine::MachineState, 3> m;
    for (auto& s : m)
        if (!machine::MakeFactoryState(settings, s))
            std::abort();
    // A branded machine with a password, mode 1 and a record.
    m[1].brandingStatus = 1;
    m[1].passwordHash = machine::HashPassword("pw          ", kCost).Value();
    m[1].passwordMode = 1;
    m[1].textWritten = true;
    m[1].fallbackReadable = false;
    m[1].fallbackEncoded.fill(0);
    m[1].brandingText = "\x0F\xC4\r\nA\r\n \r\n \r\n\xC4";
    // No power-loss support and a fault.
    m[2].powerLossSupport = 0;
    m[2].faults.push_back({machine::RequestKind::ReadMachineType, 0xB5});
    return m;
}

struct Handler
{
    Handler()
    {
        // tmpfs where there is one: on ext4 every rename over the image would flush it.
        folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                 "/fuzz-request-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        machine::ImageStore::Options options;
        options.sync = false;
        options.factory.cost = kCost;
        store = std::make_unique<machine::ImageStore>(folder + "/machine.img", options);
        firmware =
            std::make_unique<machine::Firmware>(*store, nullptr, machine::Firmware::Options{kCost});
    }
    ~Handler() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::unique_ptr<machine::ImageStore> store;
    std::unique_ptr<machine::Firmware> firmware;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto machines = MakeMachines();
    static Handler handler;

    std::array<std::uint8_t, machine::kBlockSize> block{};
    std::memcpy(block.data(), data, std::min(size, block.size()));
    const std::uint8_t pick = size > block.size() ? data[block.size()] : 0;
    const std::uint32_t blockSize = (pick & 0x80) ? pick : machine::kBlockSize;

    machine::RequestKind kind{};
    const std::uint8_t decoded = machine::DecodeBlock(block.data(), blockSize, kind);
    if (decoded == machine::kStatusSuccess)
    {
        machine::MachineState state = machines[pick % machines.size()];
        const auto before = block;
        bool changed = false;
        const std::uint8_t status =
            machine::ApplyRequest(state, kind, block.data(), kCost, changed);
        // Refusals change nothing; no request touches the block's header or password field;
        // writes answer with their status alone.
        if (status != machine::kStatusSuccess && (changed || !(state == machines[pick % 3])))
            std::abort();
        if (std::memcmp(block.data(), before.data(), machine::kOffsetData) != 0)
            std::abort();
        if (machine::IsWriteRequest(kind) && block != before)
            std::abort();
        // What a request leaves is always a state the image can hold.
        machine::MachineState back;
        if (!machine::ParseImage(machine::SerializeImage(state), back) || !(back == state))
            std::abort();
    }

    const std::uint8_t status =
        handler.firmware->HandleBlock(block.data(), blockSize, machine::Transport::Device);
    if (decoded != machine::kStatusSuccess && status != decoded)
        std::abort();
    return 0;
}
