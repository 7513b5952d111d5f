// CTelvexApp on the port transport: no SMI device exists in this process, so every request goes
// through ports 0xB2 and 0xB3.
#include "bridge/TelvexApp.h"
#include "platform/kernel/Module.h"
#include "tests/support/SmiDoubles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using telvex_test::PortEvent;
using telvex_test::RecordingSmiPorts;

namespace
{
// Four different values, so a register that is swapped, lost or left unrestored shows up when
// events are compared.
constexpr platform::Registers kCallers{0x11111111, 0x22222222, 0x33333333, 0x44444444};

class TelvexPorts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GPTR zeroes the memory, so the bytes a test does not set are zero.
        block = static_cast<BYTE*>(GlobalAlloc(GPTR, 2080));
        ASSERT_NE(block, nullptr);
        // The current registers outlive a single test, so each test starts again from the same
        // known set.
        platform::CurrentRegisters() = kCallers;
    }
    void TearDown() override { GlobalFree(block); }

    // Sets byte 8 alone, the function code on which the expected sizes below depend. The returned
    // pointer is a view of the fixture's block, which TearDown frees.
    SMIDEV_BLOCK* Block(BYTE function)
    {
        block[8] = function;
        return reinterpret_cast<SMIDEV_BLOCK*>(block);
    }
    DWORD BlockAddress() const
    {
        // A DWORD holds 32 bits, so in a 64-bit process only the low half of the address is kept:
        // 0x7F0012345678 becomes 0x12345678.
        return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(block));
    }

    BYTE* block = nullptr;
};

TEST_F(TelvexPorts, LibraryAttachedAsExtensionModuleWithoutADevice)
{
    // The process started, so the entry point's failed open of the device did not stop it.
    void* member = dlsym(RTLD_DEFAULT, "_ZN10CTelvexApp12GetLastErrorEv");
    ASSERT_NE(member, nullptr) << "the class's members are exported by name";
    Dl_info info{};
    // dladdr returns 0 on failure. On success dli_fbase is the load address of the library that
    // holds the member, and it serves as the module handle.
    ASSERT_NE(dladdr(member, &info), 0);
    EXPECT_TRUE(platform::ExtensionModuleLinked(static_cast<HINSTANCE>(info.dli_fbase)));
}

TEST_F(TelvexPorts, BlockRequestSequence)
{
    RecordingSmiPorts ports;
    ports.status = 3;
    CTelvexApp telvex;
    ASSERT_TRUE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x20), 2080));

    const platform::Registers loaded{BlockAddress(), 2080, KVL_SMI_MARKER, 0x20000};
    const std::vector<PortEvent> expected = {
        {'W', 0xB3, 0x80, kCallers}, // before the registers are loaded
        {'W', 0xB2, 0xF0, loaded},
        {'R', 0xB3, 3, {}},
    };
    EXPECT_EQ(ports.events, expected) << ::testing::PrintToString(ports.events);
    const PortEvent after{'W', 0, 0, platform::CurrentRegisters()};
    EXPECT_EQ(after, (PortEvent{'W', 0, 0, kCallers})) << "the caller's registers are restored";
}

TEST_F(TelvexPorts, TransferSizeTravelsInEdx)
{
    RecordingSmiPorts ports;
    // The size in edx follows the function code: 32 KB for 0x10, nothing for 0x15, 128 KB for
    // 0x22. The block size passed in, 0x1234, goes to ecx each time.
    for (auto [function, size] : {std::pair{BYTE(0x10), 0x8000u}, std::pair{BYTE(0x15), 0u},
                                  std::pair{BYTE(0x22), 0x20000u}})
    {
        ports.events.clear();
        CTelvexApp telvex;
        ASSERT_TRUE(telvex.ProcessBlockCommand(nullptr, 0, Block(function), 0x1234));
        ASSERT_EQ(ports.events.size(), 3u);
        EXPECT_EQ(ports.events[1].registers.edx, size)
            << "function 0x" << std::hex << int(function);
        EXPECT_EQ(ports.events[1].registers.ecx, 0x1234u);
    }
}

TEST_F(TelvexPorts, StatusFromThePort)
{
    RecordingSmiPorts ports;
    CTelvexApp telvex;
    // Status 100 still counts as success and 101 is a failure. The rows share one object, so the
    // last row also shows that a success clears the 0xA4 left by the row before it.
    for (auto [status, result, lastError] :
         {std::tuple{BYTE(100), TRUE, BYTE(0)}, std::tuple{BYTE(101), FALSE, BYTE(101)},
          std::tuple{BYTE(0xA4), FALSE, BYTE(0xA4)}, std::tuple{BYTE(0), TRUE, BYTE(0)}})
    {
        ports.status = status;
        EXPECT_EQ(telvex.ProcessBlockCommand(nullptr, 0, Block(0x11), 2080), result);
        EXPECT_EQ(telvex.GetLastError(), lastError) << "status " << int(status);
    }
}

TEST_F(TelvexPorts, ExecuteWritesValueBeforeCommand)
{
    RecordingSmiPorts ports;
    ports.status = 9;
    CTelvexApp telvex;
    EXPECT_EQ(telvex.Execute(0xF7, 0x5A), 9);
    // Unlike a block request, Execute loads no registers: both writes still carry the caller's
    // set.
    const std::vector<PortEvent> expected = {
        {'W', 0xB3, 0x5A, kCallers},
        {'W', 0xB2, 0xF7, kCallers},
        {'R', 0xB3, 9, {}},
    };
    EXPECT_EQ(ports.events, expected) << ::testing::PrintToString(ports.events);
    EXPECT_EQ(telvex.GetLastError(), 0);
}

TEST_F(TelvexPorts, UnreachablePortsAreNeverSuccess)
{
    // No port double is attached here. A block request reports 0x8F through GetLastError, while
    // Execute returns it directly.
    CTelvexApp telvex;
    EXPECT_FALSE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080));
    EXPECT_EQ(telvex.GetLastError(), 0x8F);
    EXPECT_EQ(telvex.Execute(0xF7, 0), 0x8F);

    // Half a port pair is no better: nothing is written to the half that answers.
    struct OnlyCommandPort : platform::PortHandler
    {
        int writes = 0;
        void Write(unsigned short, std::uint8_t, const platform::Registers&) override { ++writes; }
        std::uint8_t Read(unsigned short) override { return 0; }
    } half;
    platform::AttachPortHandler(0xB2, 1, &half);
    EXPECT_FALSE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080));
    EXPECT_EQ(telvex.GetLastError(), 0x8F);
    EXPECT_EQ(half.writes, 0);
    // The handler is a local object, so it has to be detached before it goes out of scope.
    platform::AttachPortHandler(0xB2, 1, nullptr);
}
} // namespace
