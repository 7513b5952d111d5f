// The request block and the transaction rules, against an SMI port double that plays the
// firmware: it sees the block as the firmware would at the moment of the SMI.
#include "app/firmware/RequestBlock.h"
#include "app/firmware/Requests.h"
#include "tests/support/SmiDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using telvex_test::RecordingSmiPorts;

namespace
{
using Bytes = std::vector<BYTE>;

Bytes BytesOf(const SMIDEV_BLOCK* block)
{
    const auto* p = reinterpret_cast<const BYTE*>(block);
    return Bytes(p, p + sizeof(SMIDEV_BLOCK));
}

// A firmware that keeps what it was sent and answers with `status`, optionally writing into the
// block first.
struct Firmware
{
    RecordingSmiPorts ports;
    std::vector<Bytes> seen;
    BYTE status = 0;
    std::function<void(SMIDEV_BLOCK*)> answer;

    Firmware()
    {
        ports.firmware = [this](BYTE* block, const platform::Registers& registers) -> BYTE
        {
            if (block == nullptr || registers.ecx != SMIDEV_BLOCK_SIZE)
                return 0xA6;
            auto* smi = reinterpret_cast<SMIDEV_BLOCK*>(block);
            seen.push_back(BytesOf(smi));
            if (answer)
                answer(smi);
            return status;
        };
    }
};

struct BlockDeleter
{
    void operator()(SMIDEV_BLOCK* block) const { FreeRequestBlock(block); }
};
using Block = std::unique_ptr<SMIDEV_BLOCK, BlockDeleter>;

TEST(RequestBlock, FreshBlockIsSignatureThenZeros)
{
    Block block(AllocRequestBlock());
    ASSERT_NE(block, nullptr);
    Bytes expected(SMIDEV_BLOCK_SIZE, 0);
    std::memcpy(expected.data(), "KVLSMI", 6);
    EXPECT_EQ(BytesOf(block.get()), expected);
}

TEST(RequestBlock, ExhaustedMemoryGivesNoBlock)
{
    platform::FailNextGlobalAllocs(1);
    EXPECT_EQ(AllocRequestBlock(), nullptr);
}

TEST(RequestBlock, PadPassword)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {{"", "            "},
                 {"abcde", "abcde       "},
                 {"abcdefghijkl", "abcdefghijkl"},
                 {"abcdefghijklm", "abcdefghijklm"},
                 {"ab  ", "ab          "}};
    for (const auto& c : cases)
    {
        CString text(c.in);
        PadPassword(text);
        EXPECT_EQ(text, CString(c.out)) << "'" << c.in << "'";
    }
}

TEST(RequestBlock, PasswordFieldOfFiveAndTwelveCharacters)
{
    Firmware firmware;
    Block block(AllocRequestBlock());
    ASSERT_TRUE(ChangePassword(nullptr, block.get(), "abcde", "abcdefghijkl"));
    EXPECT_EQ(Bytes(block->szPassword, block->szPassword + 13),
              Bytes({'a', 'b', 'c', 'd', 'e', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0}));
    EXPECT_EQ(std::memcmp(block->abData, "abcdefghijkl", 13), 0);
}

TEST(RequestBlock, ReadLeavesTheRestOfThePasswordFieldAsTheLastRequestLeftIt)
{
    Firmware firmware;
    Block block(AllocRequestBlock());
    std::memset(block->szPassword, 'x', sizeof block->szPassword); // bytes 29..31 included
    ASSERT_TRUE(WritePasswordMode(nullptr, block.get(), "secret", 1));
    BYTE mode = 0;
    ASSERT_TRUE(ReadPasswordMode(nullptr, block.get(), mode));
    const Bytes expected = {0,   'e', 'c', 'r', 'e', 't', ' ', ' ',
                            ' ', ' ', ' ', ' ', 0,   'x', 'x', 'x'};
    EXPECT_EQ(Bytes(firmware.seen.at(1).begin() + 16, firmware.seen.at(1).begin() + 32), expected);
}

TEST(RequestBlock, SecondRequestSeesWhatTheFirstLeft)
{
    Firmware firmware;
    Block block(AllocRequestBlock());
    ASSERT_TRUE(WriteBrandingText(nullptr, block.get(), "pw", "\x04owner record"));
    ASSERT_TRUE(WriteBrandingStatus(nullptr, block.get()));
    Bytes expected = firmware.seen.at(0);
    expected[10] = 0x10; // subfunction
    expected[16] = 0;    // no password: the first byte only
    expected[32] = 1;    // the status byte; the rest of the text stays
    EXPECT_EQ(firmware.seen.at(1), expected);
}

// Every request on a block that an earlier request filled with 0x5A: the firmware must see
// that block with only the request's own fields changed.
struct RequestCase
{
    const char* name;
    std::function<BOOL(SMIDEV_BLOCK*)> send;
    BYTE function;
    BYTE item;
    const char* password; // nullptr: empty (first byte 0)
    Bytes data;           // written from offset 32
};

void PrintTo(const RequestCase& c, std::ostream* out)
{
    *out << c.name;
}

class RequestBytes : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(RequestBytes, OnlyTheNamedFieldsChange)
{
    const RequestCase& c = GetParam();
    Firmware firmware;
    Block block(AllocRequestBlock());
    std::memset(reinterpret_cast<BYTE*>(block.get()) + 8, 0x5A, SMIDEV_BLOCK_SIZE - 8);
    Bytes expected = BytesOf(block.get());

    ASSERT_TRUE(c.send(block.get()));
    ASSERT_EQ(firmware.seen.size(), 1u);
    expected[8] = c.function;
    expected[10] = c.item;
    expected[12] = 0x00; // wDataLength 2048, little-endian
    expected[13] = 0x08;
    expected[14] = expected[15] = 0;
    if (c.password == nullptr)
        expected[16] = 0;
    else
        std::memcpy(&expected[16], c.password, 13);
    std::copy(c.data.begin(), c.data.end(), expected.begin() + 32);
    EXPECT_EQ(firmware.seen[0], expected);
}

Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text) + 1);
}

BYTE g_byte;
CString g_text;

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestBytes,
    ::testing::Values(
        RequestCase{"ReadMachineType",
                    [](auto* b) { return ReadMachineType(nullptr, b, g_byte); },
                    0x10,
                    0x04,
                    nullptr,
                    {}},
        RequestCase{"ReadBrandingStatus",
                    [](auto* b) { return ReadBrandingStatus(nullptr, b, g_byte); },
                    0x10,
                    0x10,
                    nullptr,
                    {}},
        RequestCase{"WriteBrandingStatus",
                    [](auto* b) { return WriteBrandingStatus(nullptr, b); },
                    0x11,
                    0x10,
                    nullptr,
                    {1}},
        RequestCase{"ChangePassword",
                    [](auto* b) { return ChangePassword(nullptr, b, "", "new pass"); }, 0x11, 0x12,
                    "            ", Text("new pass    ")},
        RequestCase{"ReadPasswordMode",
                    [](auto* b) { return ReadPasswordMode(nullptr, b, g_byte); },
                    0x10,
                    0x20,
                    nullptr,
                    {}},
        RequestCase{"WritePasswordMode",
                    [](auto* b) { return WritePasswordMode(nullptr, b, "abc", 2); },
                    0x11,
                    0x20,
                    "abc         ",
                    {2}},
        RequestCase{"ReadBrandingText",
                    [](auto* b) { return ReadBrandingText(nullptr, b, g_text); },
                    0x10,
                    0x21,
                    nullptr,
                    {}},
        RequestCase{"ReadBrandingTextPrefilled",
                    [](auto* b) {
                        return ReadBrandingTextPrefilled(nullptr, b, SMIDEV_UNINITIALISED_TEXT,
                                                         g_text);
                    },
                    0x10, 0x21, nullptr, Text("Uninitialised Data")},
        RequestCase{"WriteBrandingText",
                    [](auto* b) { return WriteBrandingText(nullptr, b, "pw", "\x0Frecord"); }, 0x11,
                    0x21, "pw          ", Text("\x0Frecord")},
        RequestCase{"ReadPowerLossSupport",
                    [](auto* b) { return ReadPowerLossSupport(nullptr, b, g_byte); },
                    0x10,
                    0x35,
                    nullptr,
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Requests, ByteReadsTakeTheByteAtOffset32OnlyOnSuccess)
{
    using Read = BOOL (*)(HWND, SMIDEV_BLOCK*, BYTE&);
    for (Read read : {Read(ReadMachineType), Read(ReadBrandingStatus), Read(ReadPasswordMode),
                      Read(ReadPowerLossSupport)})
    {
        Firmware firmware;
        Block block(AllocRequestBlock());
        firmware.answer = [](SMIDEV_BLOCK* b) { b->abData[0] = 11; };
        BYTE value = 0;
        EXPECT_TRUE(read(nullptr, block.get(), value));
        EXPECT_EQ(value, 11);

        firmware.status = 0xA3;
        firmware.answer = [](SMIDEV_BLOCK* b) { b->abData[0] = 12; };
        EXPECT_FALSE(read(nullptr, block.get(), value));
        EXPECT_EQ(value, 11) << "a failed read leaves the caller's value alone";
    }
}

TEST(Requests, BrandingTextIsReadUpToItsNulAndNeverPastTheDataArea)
{
    Firmware firmware;
    Block block(AllocRequestBlock());
    CString text;

    firmware.answer = [](SMIDEV_BLOCK* b) { std::memcpy(b->abData, "abc\0def", 8); };
    ASSERT_TRUE(ReadBrandingText(nullptr, block.get(), text));
    EXPECT_EQ(text, CString("abc"));

    firmware.answer = [](SMIDEV_BLOCK* b) { std::memset(b->abData, 'z', SMIDEV_DATA_SIZE); };
    ASSERT_TRUE(ReadBrandingText(nullptr, block.get(), text));
    EXPECT_EQ(text, CString(std::string(SMIDEV_DATA_SIZE, 'z')));

    // A firmware that leaves the data area alone hands back what the page put there.
    firmware.answer = nullptr;
    ASSERT_TRUE(ReadBrandingTextPrefilled(nullptr, block.get(), SMIDEV_UNINITIALISED_TEXT, text));
    EXPECT_EQ(text, CString("Uninitialised Data"));

    firmware.status = 0xA5;
    text = "kept";
    EXPECT_FALSE(ReadBrandingText(nullptr, block.get(), text));
    EXPECT_EQ(text, CString("kept"));
}

TEST(Requests, OwnerWithoutABlockNeverReachesTheLibrary)
{
    Firmware firmware;
    BYTE value = 0;
    CString text;
    EXPECT_FALSE(ReadMachineType(nullptr, nullptr, value));
    EXPECT_FALSE(ReadBrandingStatus(nullptr, nullptr, value));
    EXPECT_FALSE(WriteBrandingStatus(nullptr, nullptr));
    EXPECT_FALSE(ChangePassword(nullptr, nullptr, "a", "b"));
    EXPECT_FALSE(ReadPasswordMode(nullptr, nullptr, value));
    EXPECT_FALSE(WritePasswordMode(nullptr, nullptr, "a", 1));
    EXPECT_FALSE(ReadBrandingText(nullptr, nullptr, text));
    EXPECT_FALSE(ReadBrandingTextPrefilled(nullptr, nullptr, "x", text));
    EXPECT_FALSE(WriteBrandingText(nullptr, nullptr, "a", "b"));
    EXPECT_FALSE(ReadPowerLossSupport(nullptr, nullptr, value));
    EXPECT_FALSE(RunRequest(nullptr, nullptr));
    EXPECT_TRUE(firmware.ports.events.empty());
}

TEST(Requests, ValuesTheBlockCannotHoldAreRefusedUntouched)
{
    Firmware firmware;
    Block block(AllocRequestBlock());
    const Bytes fresh = BytesOf(block.get());
    CString text;
    const CString thirteen("abcdefghijklm");
    EXPECT_FALSE(ChangePassword(nullptr, block.get(), thirteen, "x"));
    EXPECT_FALSE(ChangePassword(nullptr, block.get(), "x", thirteen));
    EXPECT_FALSE(WritePasswordMode(nullptr, block.get(), thirteen, 1));
    EXPECT_FALSE(WriteBrandingText(nullptr, block.get(), thirteen, "text"));
    EXPECT_FALSE(WriteBrandingText(nullptr, block.get(), "pw", CString(std::string(2048, 'a'))));
    EXPECT_FALSE(WriteBrandingText(nullptr, block.get(), "pw", CString(std::string("a\0b", 3))));
    EXPECT_FALSE(
        ReadBrandingTextPrefilled(nullptr, block.get(), CString(std::string(2048, 'a')), text));
    EXPECT_EQ(BytesOf(block.get()), fresh);
    EXPECT_TRUE(firmware.ports.events.empty());

    // The largest text that fits, with its NUL, goes.
    EXPECT_TRUE(WriteBrandingText(nullptr, block.get(), "pw", CString(std::string(2047, 'a'))));
    EXPECT_EQ(block->abData[2047], 0);
}

TEST(Requests, UnreachableFirmwareIsFailure)
{
    Block block(AllocRequestBlock());
    BYTE value = 7;
    EXPECT_FALSE(ReadBrandingStatus(nullptr, block.get(), value));
    EXPECT_EQ(value, 7);
}
} // namespace
