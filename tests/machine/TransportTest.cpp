#include "machine/Factory.h"
#include "machine/Firmware.h"
#include "machine/ImageStore.h"
#include "machine/SmiDevice.h"
#include "machine/SmiPorts.h"
#include "machine/Status.h"
#include "platform/kernel/Device.h"
#include "platform/kernel/Driver.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Ports.h"
#include "tests/machine/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace machine;
using machinetest::TempFolder;

namespace
{
const std::string kDevicePath = std::string("\\\\.\\") + kDeviceName;

std::uint32_t Address(const void* p)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

std::uint8_t* NewBlock(RequestKind kind)
{
    auto* block = static_cast<std::uint8_t*>(GlobalAlloc(GPTR, kBlockSize));
    machinetest::Frame(block, kind);
    return block;
}

struct Reply
{
    BOOL ok = FALSE;
    DWORD returned = 99;
    std::uint8_t status = 0xEE;
};

Reply Control(HANDLE device, DWORD code, const void* record, DWORD size, DWORD outSize = 1)
{
    Reply reply;
    reply.ok = DeviceIoControl(device, code, const_cast<void*>(record), size, &reply.status,
                               outSize, &reply.returned, nullptr);
    return reply;
}

Reply BlockRecord(HANDLE device, std::uint32_t address, std::uint32_t size)
{
    const std::uint32_t record[4] = {address, size, 0, 0};
    return Control(device, kIoctlSmiRequest, record, sizeof record);
}

std::uint8_t PortBlockRequest(const std::uint8_t* block, std::uint32_t marker)
{
    platform::RegisterFrame frame;
    _outp(kPortData, kPortBlockPrelude);
    auto& r = platform::CurrentRegisters();
    r.esi = Address(block);
    r.ecx = kBlockSize;
    r.edi = marker;
    r.edx = 0x8000;
    _outp(kPortCommand, kPortBlockRequest);
    platform::IoDelay();
    return static_cast<std::uint8_t>(_inp(kPortData));
}

// The firmware behind the real device and port drivers, registered in this process the way the
// driver module registers them.
class TransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::RegisterDevice(kDeviceName, std::make_shared<SmiDevice>(firmware));
        platform::AttachPortHandler(kPortCommand, 2, &ports);
        device = CreateFileA(kDevicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(device, INVALID_HANDLE_VALUE);
        block = NewBlock(RequestKind::ReadMachineType);
    }
    void TearDown() override
    {
        CloseHandle(device);
        GlobalFree(block);
        platform::AttachPortHandler(kPortCommand, 2, nullptr);
        platform::UnregisterDevice(kDeviceName);
    }

    TempFolder tmp;
    std::string path = tmp / "machine.img";
    ImageStore store{path, machinetest::FastFactory()};
    Journal journal{path + ".journal"};
    Firmware firmware{store, &journal};
    SmiPorts ports{firmware};
    HANDLE device = INVALID_HANDLE_VALUE;
    std::uint8_t* block = nullptr;
};
} // namespace

TEST_F(TransportTest, DeviceRunsABlockRequestInTheCallersMemory)
{
    const Reply reply = BlockRecord(device, Address(block), kBlockSize);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.returned, 1u);
    EXPECT_EQ(reply.status, kStatusSuccess);
    EXPECT_EQ(block[kOffsetData], 1) << "machine type of a factory-fresh machine";
}

TEST_F(TransportTest, DeviceRefusesBlocksItCannotReach)
{
    std::uint8_t onStack[kBlockSize] = {};
    machinetest::Frame(onStack, RequestKind::ReadMachineType);
    const struct
    {
        const char* name;
        std::uint32_t address, size;
    } cases[] = {
        {"not a GlobalAlloc block", Address(onStack), kBlockSize},
        {"null", 0, kBlockSize},
        {"runs past the block's end", Address(block) + 16, kBlockSize},
        {"size below 2080", Address(block), 100},
    };
    for (const auto& c : cases)
    {
        const Reply reply = BlockRecord(device, c.address, c.size);
        EXPECT_TRUE(reply.ok) << c.name;
        EXPECT_EQ(reply.status, kStatusBadBlock) << c.name;
    }
}

TEST_F(TransportTest, DeviceRefusesCallsOutsideItsProtocol)
{
    const std::uint32_t record[4] = {Address(block), kBlockSize, 0, 0};
    EXPECT_FALSE(Control(device, kIoctlSmiRequest + 4, record, 16).ok) << "other code";
    EXPECT_FALSE(Control(device, kIoctlSmiRequest, record, 15).ok) << "other length";
    EXPECT_FALSE(Control(device, kIoctlSmiRequest, record, 16, 0).ok) << "no room for the reply";

    const std::uint8_t progress[2] = {kCommandProgress, 0};
    const std::uint8_t other[2] = {0x42, 1};
    Reply reply = Control(device, kIoctlSmiRequest, progress, 2);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.status, kStatusSuccess);
    reply = Control(device, kIoctlSmiRequest, other, 2);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.status, kStatusUnknownRequest);
}

TEST_F(TransportTest, PortsRunABlockRequestWithTheRegisters)
{
    EXPECT_EQ(PortBlockRequest(block, kSmiMarker), kStatusSuccess);
    EXPECT_EQ(block[kOffsetData], 1);

    block[kOffsetData] = 0x77;
    EXPECT_EQ(PortBlockRequest(block, kSmiMarker ^ 1), kStatusBadSignature);
    EXPECT_EQ(block[kOffsetData], 0x77) << "a request with a bad marker reached the block";

    std::uint8_t onStack[kBlockSize] = {};
    EXPECT_EQ(PortBlockRequest(onStack, kSmiMarker), kStatusBadBlock);

    std::vector<JournalEntry> entries;
    ASSERT_TRUE(journal.ReadAll(entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].transport, "ports");
    EXPECT_EQ(entries[0].request, "ReadMachineType");
}

TEST_F(TransportTest, PortsTakeTheValueBeforeTheCommand)
{
    _outp(kPortData, 0);
    _outp(kPortCommand, kCommandProgress);
    EXPECT_EQ(_inp(kPortData), kStatusSuccess);
    _outp(kPortData, 0);
    _outp(kPortCommand, 0x42);
    EXPECT_EQ(_inp(kPortData), kStatusUnknownRequest);
    // 0xF0 without the 0x80 prelude is a plain command, not a block request.
    _outp(kPortData, 0x00);
    _outp(kPortCommand, kPortBlockRequest);
    EXPECT_EQ(_inp(kPortData), kStatusUnknownRequest);
}

namespace
{
struct Module
{
    Module()
    {
        handle = dlopen(KVL_DRIVER_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (handle)
        {
            entry = reinterpret_cast<KvlDriverEntryFn>(dlsym(handle, "KvlDriverEntry"));
            unload = reinterpret_cast<KvlDriverUnloadFn>(dlsym(handle, "KvlDriverUnload"));
        }
    }
    void* handle = nullptr;
    KvlDriverEntryFn entry = nullptr;
    KvlDriverUnloadFn unload = nullptr;
};

void MakeImage(const std::string& path, bool device)
{
    FactorySettings settings;
    settings.devicePresent = device;
    settings.cost = PasswordCost::Minimum();
    MachineState state;
    ASSERT_TRUE(MakeFactoryState(settings, state));
    std::string error;
    ASSERT_EQ(ImageStore(path).Create(state, true, error), ImageStore::Outcome::Ok) << error;
}
} // namespace

TEST(DriverModule, RegistersTheDeviceOnlyWhenTheImageHasOne)
{
    Module module;
    ASSERT_NE(module.entry, nullptr) << dlerror();
    ASSERT_NE(module.unload, nullptr);
    TempFolder tmp;
    const std::string path = tmp / "machine.img";
    for (const bool present : {true, false})
    {
        MakeImage(path, present);
        ASSERT_EQ(module.entry(path.c_str()), 0);
        EXPECT_EQ(platform::DeviceRegistered(kDeviceName), present);
        EXPECT_TRUE(platform::PortsReachable(kPortCommand, 2));
        module.unload();
        EXPECT_FALSE(platform::DeviceRegistered(kDeviceName));
        EXPECT_FALSE(platform::PortsReachable(kPortCommand, 2));
    }
}

TEST(DriverModule, UnusableImageStillAnswersWithItsStatus)
{
    Module module;
    ASSERT_NE(module.entry, nullptr) << dlerror();
    TempFolder tmp;
    const std::string path = tmp / "machine.img";
    machinetest::WriteBytes(path, "garbage");
    testing::internal::CaptureStderr();
    EXPECT_NE(module.entry(path.c_str()), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    HANDLE device = CreateFileA(kDevicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    std::uint8_t* block = NewBlock(RequestKind::ReadBrandingStatus);
    EXPECT_EQ(BlockRecord(device, Address(block), kBlockSize).status, kStatusImageUnusable);
    EXPECT_EQ(PortBlockRequest(block, kSmiMarker), kStatusImageUnusable);
    CloseHandle(device);
    GlobalFree(block);
    module.unload();
    EXPECT_EQ(machinetest::ReadBytes(path), "garbage");
}
