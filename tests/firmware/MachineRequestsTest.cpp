// Every request through Telvex against the emulated machine, on the transport this process
// was started with (KVL_TEST_TRANSPORT: "device" or "ports"). The machine image is the one
// KVL_MACHINE names; each test starts it factory-fresh with the tool.
#include "app/firmware/FallbackPassword.h"
#include "app/firmware/OwnerRecord.h"
#include "app/firmware/Requests.h"
#include "tests/support/Programs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
std::string Transport()
{
    const char* t = std::getenv("KVL_TEST_TRANSPORT");
    return t ? t : "";
}

using kvltest::Machine;

struct BlockDeleter
{
    void operator()(SMIDEV_BLOCK* block) const { FreeRequestBlock(block); }
};

class MachineRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Transport() == "device" || Transport() == "ports");
        Machine(std::string("init --force") + (Transport() == "ports" ? " --no-device" : ""));
        // The journal outlives the image and earlier runs: each test reads only its own lines.
        Machine("journal --clear");
        block.reset(AllocRequestBlock());
        ASSERT_NE(block, nullptr);
    }

    // Every request of the test went the way this process's transport says: the device when
    // the machine has it, the SMI ports only when it has not.
    void TearDown() override
    {
        const std::string journal = Machine("journal --json");
        const std::string field = "\"transport\": \"";
        int requests = 0;
        for (auto at = journal.find(field); at != std::string::npos;
             at = journal.find(field, at + 1))
        {
            const auto start = at + field.size();
            EXPECT_EQ(journal.substr(start, journal.find('"', start) - start), Transport())
                << "request " << requests << " of the journal:\n"
                << journal;
            ++requests;
        }
        EXPECT_GT(requests, 0) << "the test's requests reached the machine";
    }

    std::unique_ptr<SMIDEV_BLOCK, BlockDeleter> block;
};

TEST_F(MachineRequests, FactoryFreshReads)
{
    BYTE value = 0xEE;
    ASSERT_TRUE(ReadBrandingStatus(nullptr, block.get(), value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(ReadMachineType(nullptr, block.get(), value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(ReadPowerLossSupport(nullptr, block.get(), value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(ReadPasswordMode(nullptr, block.get(), value));
    EXPECT_EQ(value, 0);

    CString text;
    ASSERT_TRUE(ReadBrandingText(nullptr, block.get(), text));
    ASSERT_GE(text.GetLength(), 12);
    const CString digits = DecodeFallbackPassword(text);
    for (int i = 0; i < digits.GetLength(); ++i)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(digits[i]))) << digits.str();
}

TEST_F(MachineRequests, PasswordAndMode)
{
    EXPECT_FALSE(ChangePassword(nullptr, block.get(), "wrong", "secret"));
    ASSERT_TRUE(ChangePassword(nullptr, block.get(), "", "secret")) << "12 spaces before any";
    EXPECT_FALSE(ChangePassword(nullptr, block.get(), "", "other"));
    EXPECT_TRUE(ChangePassword(nullptr, block.get(), "secret  ", "secret"))
        << "trailing spaces are the same password";

    ASSERT_TRUE(WritePasswordMode(nullptr, block.get(), "secret", 1));
    EXPECT_FALSE(WritePasswordMode(nullptr, block.get(), "wrong", 2));
    BYTE mode = 0;
    ASSERT_TRUE(ReadPasswordMode(nullptr, block.get(), mode));
    EXPECT_EQ(mode, 1);
}

TEST_F(MachineRequests, FirstBrandingThenAChangeOfDetails)
{
    ASSERT_TRUE(ChangePassword(nullptr, block.get(), "", "secret"));
    const CString record = BuildOwnerRecord(4, "Zo\xEB M\xFCller", "", "555123");
    ASSERT_TRUE(WriteBrandingText(nullptr, block.get(), "", record));
    ASSERT_TRUE(WriteBrandingStatus(nullptr, block.get()));

    // A new owner, as the next start of the program: the page pre-fills its block.
    std::unique_ptr<SMIDEV_BLOCK, BlockDeleter> page(AllocRequestBlock());
    BYTE status = 0;
    ASSERT_TRUE(ReadBrandingStatus(nullptr, page.get(), status));
    EXPECT_EQ(status, 1);
    CString stored;
    ASSERT_TRUE(ReadBrandingTextPrefilled(nullptr, page.get(), SMIDEV_UNINITIALISED_TEXT, stored));
    EXPECT_EQ(stored, record);
    const OwnerDetails details = SplitOwnerRecord(stored);
    EXPECT_EQ(details.colour, 4);
    EXPECT_EQ(details.name, CString("Zo\xEB M\xFCller"));
    EXPECT_EQ(details.address, CString(" "));

    // Once branded, only the current password changes the details.
    EXPECT_FALSE(WriteBrandingText(nullptr, block.get(), "", BuildOwnerRecord(1, "X", "", "")));
    ASSERT_TRUE(ReadBrandingText(nullptr, page.get(), stored));
    EXPECT_EQ(stored, record);
    const CString changed = BuildOwnerRecord(2, "Anna", "Street 1", "");
    ASSERT_TRUE(WriteBrandingText(nullptr, block.get(), "secret", changed));
    ASSERT_TRUE(ReadBrandingText(nullptr, page.get(), stored));
    EXPECT_EQ(stored, changed);
}
} // namespace
