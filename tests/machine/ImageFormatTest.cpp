#include "machine/Factory.h"
#include "machine/FallbackEncoding.h"
#include "machine/Firmware.h"
#include "machine/ImageFormat.h"
#include "machine/Status.h"
#include "tests/machine/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace machine;

namespace
{
MachineState FactoryState()
{
    FactorySettings settings;
    settings.cost = PasswordCost::Minimum();
    MachineState state;
    const auto made = MakeFactoryState(settings, state);
    EXPECT_TRUE(made) << made.Error().Message();
    return state;
}

// Recomputes the checksum so that a test can reach the field checks behind it.
void Reseal(std::vector<std::uint8_t>& image)
{
    const std::size_t body = image.size() - kImageChecksumSize;
    const auto sum = Checksum(image.data(), body);
    std::copy(sum.begin(), sum.end(), image.begin() + static_cast<std::ptrdiff_t>(body));
}
} // namespace

TEST(ImageFormat, EveryFieldSurvivesTheRoundTrip)
{
    MachineState state = FactoryState();
    state.brandingStatus = 7;
    state.passwordMode = 2;
    state.machineType = 11;
    state.powerLossSupport = 0;
    state.devicePresent = false;
    state.passwordHash = HashPassword("abc         ", PasswordCost::Minimum()).Value();
    state.textWritten = true;
    state.fallbackReadable = false;
    state.fallbackEncoded.fill(0);
    state.brandingText = std::string("\x04\xC4\xC4\r\nName\r\n \r\nTel\r\n\xC4\xC4", 19);
    state.faults = {{RequestKind::ReadPowerLossSupport, 0xA4}, {RequestKind::ChangePassword, 0xEE}};

    MachineState back;
    const auto parsed = ParseImage(SerializeImage(state), back);
    ASSERT_TRUE(parsed) << parsed.Error().Message();
    EXPECT_EQ(back, state);
}

TEST(ImageFormat, FactoryStateHasTheFreshValuesAndARandomFallback)
{
    const MachineState a = FactoryState();
    EXPECT_EQ(a.brandingStatus, 0);
    EXPECT_EQ(a.passwordMode, 0);
    EXPECT_EQ(a.machineType, 1);
    EXPECT_EQ(a.powerLossSupport, 1);
    EXPECT_TRUE(a.devicePresent);
    EXPECT_FALSE(a.PasswordSet());
    EXPECT_TRUE(a.fallbackReadable);
    EXPECT_FALSE(a.textWritten);
    EXPECT_NE(a.fallbackEncoded, FactoryState().fallbackEncoded); // 1 in 10^12 to fail
}

TEST(ImageFormat, DamagedImagesAreRefusedWithTheirReason)
{
    const std::vector<std::uint8_t> good = SerializeImage(FactoryState());
    struct Case
    {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "empty"},
        {"other file", [](auto& b) { b[0] = 'X'; }, "bad magic"},
        {"cut in the header", [](auto& b) { b.resize(11); }, "truncated"},
        {"cut in the magic", [](auto& b) { b.resize(5); }, "truncated"},
        {"last byte missing", [](auto& b) { b.pop_back(); }, "truncated"},
        {"byte appended", [](auto& b) { b.push_back(0); }, "trailing"},
        {"newer version", [](auto& b) { b[8] = 2; }, "unknown image version 2"},
        {"bit flipped in the payload", [](auto& b) { b[17] ^= 0x01; }, "checksum mismatch"},
        {"bit flipped in the checksum", [](auto& b) { b.back() ^= 0x80; }, "checksum mismatch"},
        {"huge payload length", [](auto& b) { b[14] = 0xFF; }, "bad payload length"},
        {"unknown flag, resealed",
         [](auto& b)
         {
             b[kImageHeaderSize + 4] |= 0x80;
             Reseal(b);
         },
         "unknown flags"},
        {"fall-back not digits, resealed",
         [](auto& b)
         {
             b[kImageHeaderSize + 6] = 0;
             Reseal(b);
         },
         "12 digits"},
    };
    for (const auto& c : cases)
    {
        auto bytes = good;
        c.damage(bytes);
        MachineState state;
        state.machineType = 99;
        const auto parsed = ParseImage(bytes, state);
        EXPECT_FALSE(parsed) << c.name;
        const std::string error = parsed ? "" : parsed.Error().Message();
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(state.machineType, 99) << c.name << ": a refused image changed the state";
    }
}

TEST(FallbackEncoding, TheTableIsTheOneTheProgramDecodesWith)
{
    const std::array<std::uint8_t, 12> expected = {0x11, 0x23, 0x05, 0x37, 0x19, 0x2B,
                                                   0x0D, 0x3F, 0x21, 0x13, 0x07, 0x29};
    EXPECT_EQ(kFallbackOffsets, expected);
    for (std::size_t i = 0; i < 12; ++i)
        for (char d = '0'; d <= '9'; ++d)
        {
            EXPECT_NE(EncodeFallbackDigit(i, d), 0) << "position " << i << " digit " << d;
            EXPECT_EQ(DecodeFallbackByte(i, EncodeFallbackDigit(i, d)), d);
        }
}

TEST(FallbackEncoding, ReadBrandingTextGivesTwelveEncodedDigitsAndItsNul)
{
    MachineState state = FactoryState();
    auto block = machinetest::MakeBlock(RequestKind::ReadBrandingText);
    std::fill(block.begin() + kOffsetData, block.end(), 0xEE);
    bool changed = true;
    ASSERT_EQ(ApplyRequest(state, RequestKind::ReadBrandingText, block.data(),
                           PasswordCost::Minimum(), changed),
              kStatusSuccess);
    EXPECT_FALSE(changed);
    std::string digits;
    for (std::size_t i = 0; i < 12; ++i)
    {
        ASSERT_NE(block[kOffsetData + i], 0);
        digits += DecodeFallbackByte(i, block[kOffsetData + i]);
    }
    EXPECT_EQ(block[kOffsetData + 12], 0);
    EXPECT_EQ(block[kOffsetData + 13], 0xEE) << "wrote past the text's NUL";
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
    EXPECT_TRUE(IsFallbackPassword(state, digits));
}
