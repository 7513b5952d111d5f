// CTelvexApp on the device transport: the recording device is loaded as the process's machine,
// so the library finds it when it opens the device at attach.
#include "bridge/TelvexApp.h"
#include "platform/kernel/File.h"
#include "tests/support/SmiDoubles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstring>

using telvex_test::RecordingSmiDevice;

namespace
{
DWORD DwordAt(const std::vector<BYTE>& bytes, std::size_t at)
{
    return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 |
           DWORD(bytes[at + 3]) << 24;
}

struct BlockRecord
{
    DWORD block, size, transfer, transferSize;
};

BlockRecord Decode(const telvex_test::DeviceCall& call)
{
    EXPECT_EQ(call.code, 0x9C40E400u);
    EXPECT_EQ(call.input.size(), 16u);
    EXPECT_EQ(call.outSize, 1u);
    if (call.input.size() != 16)
        return {};
    return {DwordAt(call.input, 0), DwordAt(call.input, 4), DwordAt(call.input, 8),
            DwordAt(call.input, 12)};
}

DWORD Address(const void* p)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

class TelvexDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        void* module = dlopen(KVL_DEVICE_DOUBLE, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr) << "the device double was not loaded as the machine";
        auto find = reinterpret_cast<RecordingSmiDevice* (*)()>(dlsym(module, "TelvexTestDevice"));
        ASSERT_NE(find, nullptr);
        device = find();
        device->Reset();
        block = static_cast<BYTE*>(GlobalAlloc(GPTR, 2080));
        ASSERT_NE(block, nullptr);
    }
    void TearDown() override { GlobalFree(block); }

    SMIDEV_BLOCK* Block(BYTE function)
    {
        block[8] = function;
        return reinterpret_cast<SMIDEV_BLOCK*>(block);
    }

    RecordingSmiDevice* device = nullptr;
    BYTE* block = nullptr;
};

TEST_F(TelvexDevice, DeviceIsHeldWithoutSharingFromAttach)
{
    HANDLE second = CreateFileA(TELVEX_DEVICE_NAME, GENERIC_READ, 3 /* share read and write */,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    if (second != INVALID_HANDLE_VALUE)
        CloseHandle(second);
}

struct TransferCase
{
    const char* name;
    BYTE function;
    DWORD transferSize;
};

void PrintTo(const TransferCase& c, std::ostream* out)
{
    *out << c.name;
}

class TransferTable : public TelvexDevice, public ::testing::WithParamInterface<TransferCase>
{
};

TEST_P(TransferTable, RecordCarriesBlockSizeAndTransferBuffer)
{
    const TransferCase& c = GetParam();
    DWORD transfer = 0;
    {
        CTelvexApp telvex;
        ASSERT_TRUE(telvex.ProcessBlockCommand(nullptr, 0, Block(c.function), 2080));
        ASSERT_EQ(device->calls.size(), 1u);
        const BlockRecord r = Decode(device->calls[0]);
        EXPECT_EQ(r.block, Address(block));
        EXPECT_EQ(r.size, 2080u);
        EXPECT_EQ(r.transferSize, c.transferSize);
        transfer = r.transfer;
        if (c.transferSize == 0)
        {
            EXPECT_EQ(transfer, 0u) << "a fresh object holds no buffer";
        }
        else
        {
            auto* buffer = static_cast<BYTE*>(platform::MapCallerMemory(transfer, c.transferSize));
            ASSERT_NE(buffer, nullptr) << "the transfer buffer is a live block of that size";
            const std::vector<BYTE> zeros(c.transferSize, 0);
            EXPECT_EQ(std::memcmp(buffer, zeros.data(), zeros.size()), 0);
        }
    }
    if (c.transferSize != 0)
    {
        EXPECT_EQ(platform::MapCallerMemory(transfer, 1), nullptr) << "released with its object";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, TransferTable,
    ::testing::Values(TransferCase{"below_table", 0x00, 0}, TransferCase{"just_below", 0x0F, 0},
                      TransferCase{"read", 0x10, 0x8000}, TransferCase{"write", 0x11, 0x8000},
                      TransferCase{"small_last", 0x12, 0x8000}, TransferCase{"gap_first", 0x13, 0},
                      TransferCase{"gap_last", 0x1F, 0}, TransferCase{"large_first", 0x20, 0x20000},
                      TransferCase{"large_mid", 0x21, 0x20000},
                      TransferCase{"large_last", 0x22, 0x20000},
                      TransferCase{"just_above", 0x23, 0}, TransferCase{"top", 0xFF, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TelvexDevice, RequestWithoutBufferCarriesTheBufferTheObjectStillHolds)
{
    CTelvexApp telvex;
    ASSERT_TRUE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080));
    const DWORD first = Decode(device->calls.at(0)).transfer;
    ASSERT_TRUE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x13), 2080));
    const BlockRecord gap = Decode(device->calls.at(1));
    EXPECT_EQ(gap.transfer, first);
    EXPECT_EQ(gap.transferSize, 0u);
    EXPECT_NE(platform::MapCallerMemory(first, 0x8000), nullptr);

    // A new buffer replaces the old one, which is released.
    ASSERT_TRUE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x20), 2080));
    const BlockRecord large = Decode(device->calls.at(2));
    EXPECT_NE(large.transfer, first);
    EXPECT_EQ(large.transferSize, 0x20000u);
    EXPECT_EQ(platform::MapCallerMemory(first, 1), nullptr);
}

TEST_F(TelvexDevice, BlockSizeArgumentPassesUnchanged)
{
    for (WORD size : {WORD(2080), WORD(0), WORD(0xFFFF)})
    {
        CTelvexApp telvex;
        device->calls.clear();
        ASSERT_TRUE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), size));
        EXPECT_EQ(Decode(device->calls.at(0)).size, DWORD(size));
    }
}

struct StatusCase
{
    const char* name;
    BYTE reply;
    BOOL result;
    BYTE lastError;
};

void PrintTo(const StatusCase& c, std::ostream* out)
{
    *out << c.name;
}

class StatusTable : public TelvexDevice, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusTable, StatusAbove100IsFailure)
{
    const StatusCase& c = GetParam();
    device->reply = c.reply;
    CTelvexApp telvex;
    EXPECT_EQ(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080), c.result);
    EXPECT_EQ(telvex.GetLastError(), c.lastError);
}

INSTANTIATE_TEST_SUITE_P(Replies, StatusTable,
                         ::testing::Values(StatusCase{"zero", 0, TRUE, 0},
                                           StatusCase{"fifty", 50, TRUE, 0},
                                           StatusCase{"exactly_100", 100, TRUE, 0},
                                           StatusCase{"exactly_101", 101, FALSE, 101},
                                           StatusCase{"firmware_refusal", 0xA3, FALSE, 0xA3},
                                           StatusCase{"top", 0xFF, FALSE, 0xFF}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TelvexDevice, SuccessClearsAnEarlierFailure)
{
    CTelvexApp telvex;
    device->reply = 0xA3;
    EXPECT_FALSE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x11), 2080));
    EXPECT_EQ(telvex.GetLastError(), 0xA3);
    device->reply = 7;
    EXPECT_TRUE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080));
    EXPECT_EQ(telvex.GetLastError(), 0);
}

TEST_F(TelvexDevice, LibraryFailures)
{
    {
        CTelvexApp telvex;
        device->refuse = true;
        EXPECT_FALSE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080));
        EXPECT_EQ(telvex.GetLastError(), 0x81);
    }
    {
        device->Reset();
        device->replyEmpty = true;
        CTelvexApp telvex;
        EXPECT_FALSE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080));
        EXPECT_EQ(telvex.GetLastError(), 0x82) << "a call without a status byte is no success";
    }
    {
        device->Reset();
        CTelvexApp telvex;
        platform::FailNextGlobalAllocs(1);
        EXPECT_FALSE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080));
        EXPECT_EQ(telvex.GetLastError(), 0x8E);
        EXPECT_TRUE(device->calls.empty()) << "nothing is sent without a transfer buffer";
    }
}

TEST_F(TelvexDevice, BlockOutsideTheRecordsReachIsNotSent)
{
    CTelvexApp telvex;
    EXPECT_FALSE(telvex.ProcessBlockCommand(nullptr, 0, nullptr, 2080));
    EXPECT_EQ(telvex.GetLastError(), 0x83);
    // The stack lies above 4 GiB: its address would reach the device truncated.
    std::array<BYTE, 2080> local{};
    local[8] = 0x10;
    ASSERT_GT(reinterpret_cast<std::uintptr_t>(local.data()), std::uintptr_t(UINT32_MAX));
    EXPECT_FALSE(telvex.ProcessBlockCommand(nullptr, 0,
                                            reinterpret_cast<SMIDEV_BLOCK*>(local.data()), 2080));
    EXPECT_EQ(telvex.GetLastError(), 0x83);
    EXPECT_TRUE(device->calls.empty());
}

TEST_F(TelvexDevice, ExecuteSendsTheTwoByteRecordAndLeavesLastErrorAlone)
{
    CTelvexApp telvex;
    device->reply = 0xA2;
    ASSERT_FALSE(telvex.ProcessBlockCommand(nullptr, 0, Block(0x10), 2080));
    device->calls.clear();

    device->reply = 5;
    EXPECT_EQ(telvex.Execute(0xF7, 0x42), 5);
    ASSERT_EQ(device->calls.size(), 1u);
    EXPECT_EQ(device->calls[0].code, 0x9C40E400u);
    EXPECT_EQ(device->calls[0].input, (std::vector<BYTE>{0xF7, 0x42}));
    EXPECT_EQ(device->calls[0].outSize, 1u);
    EXPECT_EQ(telvex.GetLastError(), 0xA2);

    device->refuse = true;
    EXPECT_EQ(telvex.Execute(0x01, 0x02), 0x81);
    EXPECT_EQ(telvex.GetLastError(), 0xA2);
}

TEST_F(TelvexDevice, OtherMembers)
{
    CTelvexApp telvex;
    EXPECT_TRUE(telvex.InstallationCheck());
    EXPECT_TRUE(telvex.InitInstance());
    CFile file;
    telvex.WriteBufferToDisk(file);
    EXPECT_TRUE(device->calls.empty());
}
} // namespace
