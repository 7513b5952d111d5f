#include "machine/FallbackEncoding.h"
#include "machine/Firmware.h"
#include "machine/ImageStore.h"
#include "machine/Journal.h"
#include "machine/Status.h"
#include "tests/machine/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace machine;
using machinetest::Block;
using machinetest::MakeBlock;
using machinetest::ReadBytes;
using machinetest::SetText;
using machinetest::TempFolder;

namespace
{
// Fills a password up to the twelve characters the firmware compares. A longer one is cut to
// twelve, so a test of an overlong password has to bypass this helper.
std::string Padded(const std::string& password)
{
    std::string p = password;
    p.resize(12, ' ');
    return p;
}

// A machine image in a private folder and the firmware over it, with the real password cost.
class FirmwareTest : public ::testing::Test
{
protected:
    // The block goes in by reference and the answer comes back in it. The size is separate from
    // the block so that a test can state a wrong one.
    std::uint8_t Send(Block& block, std::uint32_t size = kBlockSize)
    {
        return firmware.HandleBlock(block.data(), size, Transport::Device);
    }

    // The current password goes in as given, and only the new one is padded. This lets a test vary
    // the spaces after the current password.
    std::uint8_t ChangePassword(const char* current, const std::string& next)
    {
        auto block = MakeBlock(RequestKind::ChangePassword, current);
        SetText(block.data(), Padded(next));
        return Send(block);
    }

    std::uint8_t WriteByte(RequestKind kind, const char* password, std::uint8_t value)
    {
        auto block = MakeBlock(kind, password);
        block[kOffsetData] = value;
        return Send(block);
    }

    std::uint8_t WriteText(const char* password, const std::string& text)
    {
        auto block = MakeBlock(RequestKind::WriteBrandingText, password);
        SetText(block.data(), text);
        return Send(block);
    }

    // The value is copied out whatever the status, and after a failed read it is just the byte
    // that was in the block before. Check the status before trusting it.
    std::uint8_t ReadByte(RequestKind kind, std::uint8_t& value)
    {
        auto block = MakeBlock(kind);
        const std::uint8_t status = Send(block);
        value = block[kOffsetData];
        return status;
    }

    std::string ReadText()
    {
        auto block = MakeBlock(RequestKind::ReadBrandingText);
        EXPECT_EQ(Send(block), kStatusSuccess);
        // Reads up to the first NUL, so it depends on the firmware ending its answer with one
        // inside the data area.
        return reinterpret_cast<const char*>(block.data() + kOffsetData);
    }

    // Shows what no single-byte request here reports, such as whether a password is set or the
    // fall-back is still readable.
    MachineState State()
    {
        MachineState state;
        std::string error;
        EXPECT_EQ(store.Read(state, error), ImageStore::Outcome::Ok) << error;
        return state;
    }

    // Members are built in this order and destroyed in reverse: the path needs the folder, the
    // store and the journal need the path, and the firmware refers to both of them. Reordering the
    // declarations would hand out objects not yet built.
    TempFolder tmp;
    std::string path = tmp / "machine.img";
    ImageStore store{path, machinetest::FastFactory()};
    Journal journal{path + ".journal"};
    Firmware firmware{store, &journal};
};
} // namespace

TEST_F(FirmwareTest, ReadsAnswerOneByteAndLeaveTheRestOfTheBlock)
{
    // The four values differ from one another, so an answer taken from the wrong field cannot
    // pass.
    std::string error;
    ASSERT_EQ(store.Update(
                  [](MachineState& s)
                  {
                      s.machineType = 11;
                      s.brandingStatus = 0x37;
                      s.passwordMode = 2;
                      s.powerLossSupport = 9;
                      return true;
                  },
                  error),
              ImageStore::Outcome::Ok);
    const std::pair<RequestKind, std::uint8_t> cases[] = {
        {RequestKind::ReadMachineType, 11},
        {RequestKind::ReadBrandingStatus, 0x37},
        {RequestKind::ReadPasswordMode, 2},
        {RequestKind::ReadPowerLossSupport, 9},
    };
    for (const auto& [kind, expected] : cases)
    {
        auto block = MakeBlock(kind);
        // Fills everything after the first password byte with a changing pattern (i * 7, modulo
        // 256), so that a stray write is very likely to change a byte.
        for (std::size_t i = kOffsetPassword + 1; i < kBlockSize; ++i)
            block[i] = static_cast<std::uint8_t>(i * 7);
        const Block before = block;
        ASSERT_EQ(Send(block), kStatusSuccess) << InfoOf(kind).name;
        EXPECT_EQ(block[kOffsetData], expected) << InfoOf(kind).name;
        // With the answer byte put back, one comparison covers the rest of the block.
        block[kOffsetData] = before[kOffsetData];
        EXPECT_EQ(block, before) << InfoOf(kind).name << " wrote beyond its answer byte";
    }
}

TEST_F(FirmwareTest, FrameErrorsAreRefusedBeforeTheImageIsRead)
{
    struct Case
    {
        const char* name;
        void (*damage)(Block&);
        std::uint32_t size;
        std::uint8_t status;
    };
    // Each case spoils one thing in an otherwise good request. The block size case leaves the
    // bytes alone and only states one byte too few.
    const Case cases[] = {
        {"signature", [](Block& b) { b[0] = 'X'; }, kBlockSize, kStatusBadSignature},
        {"signature's padding", [](Block& b) { b[7] = 'Z'; }, kBlockSize, kStatusBadSignature},
        {"data length", [](Block& b) { b[kOffsetDataLength] = 1; }, kBlockSize, kStatusBadBlock},
        {"block size", [](Block&) {}, kBlockSize - 1, kStatusBadBlock},
        {"function", [](Block& b) { b[kOffsetFunction] = 0x12; }, kBlockSize,
         kStatusUnknownRequest},
        {"subfunction", [](Block& b) { b[kOffsetSubFunction] = 0x22; }, kBlockSize,
         kStatusUnknownRequest},
    };
    for (const auto& c : cases)
    {
        auto block = MakeBlock(RequestKind::ReadMachineType);
        c.damage(block);
        EXPECT_EQ(Send(block, c.size), c.status) << c.name;
    }
    EXPECT_EQ(firmware.HandleBlock(nullptr, kBlockSize, Transport::Ports), kStatusBadBlock);
}

TEST_F(FirmwareTest, TwelveSpacesAreTheCurrentPasswordUntilOneIsSet)
{
    // A missing current password and twelve spaces both match a machine without one, but "x" does
    // not: having no password set does not mean that any password will do. Setting twelve spaces
    // as the new password leaves the machine without one.
    EXPECT_EQ(ChangePassword(nullptr, "            "), kStatusSuccess) << "empty field";
    EXPECT_EQ(ChangePassword("            ", "            "), kStatusSuccess);
    EXPECT_FALSE(State().PasswordSet()) << "the same password changed something";
    EXPECT_EQ(ChangePassword("x", "secret"), kStatusWrongPassword);

    EXPECT_EQ(ChangePassword("            ", "secret"), kStatusSuccess);
    EXPECT_TRUE(State().PasswordSet());
    EXPECT_EQ(ChangePassword("            ", "other"), kStatusWrongPassword)
        << "12 spaces still open a machine with a password";
}

TEST_F(FirmwareTest, TrailingSpacesAreTheSamePassword)
{
    ASSERT_EQ(ChangePassword("", "Abc"), kStatusSuccess);
    // The prompt's check: the typed password as current and new.
    EXPECT_EQ(ChangePassword("Abc", "Abc"), kStatusSuccess);
    // Both sides are compared as if filled with spaces to twelve characters, so "Abc" and "Abc"
    // with nine spaces are equal. The mode request below shows that this holds for other requests
    // too.
    EXPECT_EQ(ChangePassword("Abc         ", "Abc   "), kStatusSuccess);
    EXPECT_EQ(WriteByte(RequestKind::WritePasswordMode, "Abc      ", 1), kStatusSuccess);
    EXPECT_EQ(ChangePassword("abc", "abc"), kStatusWrongPassword) << "case matters";
    EXPECT_EQ(ChangePassword(" Abc", " Abc"), kStatusWrongPassword) << "leading spaces matter";
}

TEST_F(FirmwareTest, WrongPasswordChangesNothing)
{
    ASSERT_EQ(ChangePassword("", "right"), kStatusSuccess);
    // This write passes with an empty password, although one is set, because the machine is not
    // branded yet; the status write after it closes that way. The literal is split because a hex
    // escape takes every hex digit that follows, and the "f" of "first" is one.
    ASSERT_EQ(WriteText("", std::string("\x0F") + "first"), kStatusSuccess);
    ASSERT_EQ(WriteByte(RequestKind::WriteBrandingStatus, nullptr, 1), kStatusSuccess);
    // Comparing the file byte for byte also catches a refused request that changed something no
    // read request returns.
    const std::string before = ReadBytes(path);

    EXPECT_EQ(ChangePassword("wrong", "new"), kStatusWrongPassword);
    EXPECT_EQ(WriteByte(RequestKind::WritePasswordMode, "wrong", 1), kStatusWrongPassword);
    EXPECT_EQ(WriteText("wrong", "second"), kStatusWrongPassword);
    EXPECT_EQ(WriteText(nullptr, "second"), kStatusWrongPassword);
    EXPECT_EQ(ReadBytes(path), before);

    EXPECT_EQ(WriteText("right", "second"), kStatusSuccess);
    EXPECT_EQ(ReadText(), "second");
}

TEST_F(FirmwareTest, ValuesTheFirmwareDoesNotTakeAreRefused)
{
    // The steps build on each other. Mode 2 is accepted while power-loss support is there; then
    // support is set to 0, mode 1 is stored and mode 2 is refused. The final reads find mode 1 and
    // branding status 0, so no refused value was stored.
    ASSERT_EQ(ChangePassword("", "pw"), kStatusSuccess);
    EXPECT_EQ(WriteByte(RequestKind::WriteBrandingStatus, nullptr, 0), kStatusValueNotAllowed);
    EXPECT_EQ(WriteByte(RequestKind::WriteBrandingStatus, nullptr, 2), kStatusValueNotAllowed);
    EXPECT_EQ(WriteByte(RequestKind::WritePasswordMode, "pw", 3), kStatusValueNotAllowed);
    EXPECT_EQ(WriteByte(RequestKind::WritePasswordMode, "pw", 2), kStatusSuccess);
    std::string error;
    ASSERT_EQ(store.Update(
                  [](MachineState& s)
                  {
                      s.powerLossSupport = 0;
                      return true;
                  },
                  error),
              ImageStore::Outcome::Ok);
    EXPECT_EQ(WriteByte(RequestKind::WritePasswordMode, "pw", 1), kStatusSuccess);
    EXPECT_EQ(WriteByte(RequestKind::WritePasswordMode, "pw", 2), kStatusValueNotAllowed)
        << "mode 2 without power-loss support";

    // A password field without its NUL, or with 13 characters.
    auto block = MakeBlock(RequestKind::ChangePassword);
    std::memset(block.data() + kOffsetPassword, 'a', 16);
    SetText(block.data(), Padded("pw"));
    EXPECT_EQ(Send(block), kStatusValueNotAllowed);
    block = MakeBlock(RequestKind::ChangePassword, "pw");
    // Put in without Padded, which would cut these 13 characters to a valid 12.
    SetText(block.data(), "thirteen-char");
    EXPECT_EQ(Send(block), kStatusValueNotAllowed);

    // A text that fills the whole data area leaves no room for its NUL.
    block = MakeBlock(RequestKind::WriteBrandingText, "pw");
    // The limit is kDataSize - 1 characters: a text of that length is accepted in
    // ReadBrandingTextNeverGoesPastTheDataArea, one more is refused here.
    std::memset(block.data() + kOffsetData, 'x', kDataSize);
    EXPECT_EQ(Send(block), kStatusValueNotAllowed);

    std::uint8_t status = 0, mode = 0;
    EXPECT_EQ(ReadByte(RequestKind::ReadBrandingStatus, status), kStatusSuccess);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadByte(RequestKind::ReadPasswordMode, mode), kStatusSuccess);
    EXPECT_EQ(mode, 1);
}

TEST_F(FirmwareTest, FirstBrandingWithdrawsTheFallbackPassword)
{
    // Before the first text is written, the same read request hands out the fall-back password,
    // encoded.
    const std::string fallback = ReadText();
    ASSERT_EQ(fallback.size(), 12u);
    std::string digits;
    // Each character was shifted by an offset that depends on its position, so subtracting it
    // gives back the digit. With an offset of 5, for instance, '7' would travel as '<'.
    for (std::size_t i = 0; i < 12; ++i)
        digits += static_cast<char>(fallback[i] - kFallbackOffsets[i]);

    // Unbranded: any password writes the text, and the fall-back is no longer handed out.
    ASSERT_EQ(WriteText("not-the-one", "\x04record"), kStatusSuccess);
    EXPECT_EQ(ReadText(), "\x04record");
    EXPECT_EQ(ReadBytes(path).find(fallback), std::string::npos);
    EXPECT_FALSE(State().fallbackReadable);
    EXPECT_TRUE(IsFallbackPassword(State(), digits)) << "its hash still opens the machine";
    // A wrong password must not match. The second condition keeps the check from failing when the
    // machine's own digits happen to be this very string.
    EXPECT_FALSE(IsFallbackPassword(State(), "000000000000") && digits != "000000000000");
}

TEST_F(FirmwareTest, ReadBrandingTextNeverGoesPastTheDataArea)
{
    // The longest text that still leaves room for its NUL. The area is filled with 0xEE first, so
    // a NUL found there was written by the read and is not left over from before.
    const std::string longest(kDataSize - 1, 'L');
    ASSERT_EQ(WriteText("", longest), kStatusSuccess);
    auto block = MakeBlock(RequestKind::ReadBrandingText);
    std::memset(block.data() + kOffsetData, 0xEE, kDataSize);
    ASSERT_EQ(Send(block), kStatusSuccess);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + kOffsetData)), longest);

    ASSERT_EQ(WriteText("", "short"), kStatusSuccess);
    std::memset(block.data() + kOffsetData, 0xEE, kDataSize);
    ASSERT_EQ(Send(block), kStatusSuccess);
    // "short" takes offsets 0 to 4 and its NUL offset 5; offset 6 must keep the filler.
    EXPECT_EQ(block[kOffsetData + 5], 0);
    EXPECT_EQ(block[kOffsetData + 6], 0xEE) << "a read wrote past its text's NUL";
}

TEST_F(FirmwareTest, WritesSurviveIntoAnotherProcess)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        // A separate process with its own firmware over the same image, as a second program run.
        ImageStore own(path, machinetest::FastFactory());
        // No journal is given, so the child's requests leave no lines in the fixture's journal.
        Firmware other(own, nullptr);
        auto send = [&](Block b)
        { return other.HandleBlock(b.data(), kBlockSize, Transport::Ports); };
        auto change = MakeBlock(RequestKind::ChangePassword, "");
        SetText(change.data(), Padded("pw"));
        auto mode = MakeBlock(RequestKind::WritePasswordMode, "pw");
        mode[kOffsetData] = 1;
        // The text must come before the status: with a password set, an empty one writes the text
        // only while the machine is unbranded.
        auto text = MakeBlock(RequestKind::WriteBrandingText, "");
        SetText(text.data(), "\x02owner");
        auto status = MakeBlock(RequestKind::WriteBrandingStatus);
        status[kOffsetData] = 1;
        // The first request that fails stops the chain, which counts on success being status 0.
        // The result travels as the exit code, since a failed expectation in the child would not
        // reach the parent's test. _exit skips destructors, so the child does not tear down its
        // copy of the fixture and its folder.
        _exit(send(change) || send(mode) || send(text) || send(status) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The fixture's firmware was built before the fork, so these answers are right only if it
    // takes the state from the image at each request and not from memory.
    std::uint8_t value = 0;
    EXPECT_EQ(ReadByte(RequestKind::ReadPasswordMode, value), kStatusSuccess);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(ReadByte(RequestKind::ReadBrandingStatus, value), kStatusSuccess);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(ReadText(), "\x02owner");
    EXPECT_EQ(ChangePassword("pw", "pw"), kStatusSuccess);
}

TEST_F(FirmwareTest, InjectedFaultFailsOnlyItsRequestAndIsSeenByOtherMachines)
{
    std::string error;
    ASSERT_EQ(store.Update(
                  [](MachineState& s)
                  {
                      s.faults.push_back({RequestKind::ReadPowerLossSupport, 0xC3});
                      s.faults.push_back({RequestKind::WriteBrandingStatus, 0xB0});
                      return true;
                  },
                  error),
              ImageStore::Outcome::Ok);
    ImageStore otherStore(path);
    Firmware other(otherStore, nullptr);
    auto block = MakeBlock(RequestKind::ReadPowerLossSupport);
    block[kOffsetData] = 0x55;
    EXPECT_EQ(other.HandleBlock(block.data(), kBlockSize, Transport::Device), 0xC3);
    EXPECT_EQ(block[kOffsetData], 0x55) << "a failed read answered anyway";
    EXPECT_EQ(WriteByte(RequestKind::WriteBrandingStatus, nullptr, 1), 0xB0);
    EXPECT_EQ(State().brandingStatus, 0) << "a failed write was carried out";
    std::uint8_t type = 0;
    EXPECT_EQ(ReadByte(RequestKind::ReadMachineType, type), kStatusSuccess);

    // A fault lasts until it is cleared: the same request fails again, on either machine.
    for (int again = 0; again < 3; ++again)
    {
        EXPECT_EQ(other.HandleBlock(block.data(), kBlockSize, Transport::Device), 0xC3) << again;
        EXPECT_EQ(WriteByte(RequestKind::WriteBrandingStatus, nullptr, 1), 0xB0) << again;
    }
    ASSERT_EQ(store.Update(
                  [](MachineState& s)
                  {
                      s.faults.clear();
                      return true;
                  },
                  error),
              ImageStore::Outcome::Ok);
    EXPECT_EQ(other.HandleBlock(block.data(), kBlockSize, Transport::Device), kStatusSuccess);
}

TEST_F(FirmwareTest, UnusableImageFailsEveryRequestAndIsLeftAsItWas)
{
    // Proves that the image was good before its last three bytes are cut off.
    ASSERT_EQ(ReadText().size(), 12u);
    std::string bytes = ReadBytes(path);
    bytes.resize(bytes.size() - 3);
    machinetest::WriteBytes(path, bytes);
    // Walks through the request kinds by number, which relies on the enumerators running from 0
    // without gaps. The data byte 1 is a value the status and mode writes accept, so a refusal is
    // not about the value.
    for (std::size_t k = 0; k < kRequestKindCount; ++k)
    {
        const auto kind = static_cast<RequestKind>(k);
        auto block = MakeBlock(kind, "");
        block[kOffsetData] = 1;
        EXPECT_EQ(Send(block), kStatusImageUnusable) << InfoOf(kind).name;
    }
    EXPECT_NE(firmware.LastError().find(path), std::string::npos) << firmware.LastError();
    // A damaged image must not be replaced by a fresh one, as that would wipe the owner's data and
    // password.
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(FirmwareTest, NeitherImageNorJournalHoldsThePasswordOrTheText)
{
    const std::string password = "Zebra-42";
    const std::string record = "\x0FJane Q. Owner";
    // Sends the password as current and as new, and the text both before and after branding, so
    // each of these paths had its chance to leak into a file.
    ASSERT_EQ(ChangePassword("", password), kStatusSuccess);
    ASSERT_EQ(WriteByte(RequestKind::WritePasswordMode, password.c_str(), 1), kStatusSuccess);
    ASSERT_EQ(WriteText(password.c_str(), record), kStatusSuccess);
    ASSERT_EQ(WriteByte(RequestKind::WriteBrandingStatus, nullptr, 1), kStatusSuccess);
    ASSERT_EQ(WriteText(password.c_str(), record), kStatusSuccess);
    ASSERT_EQ(ChangePassword(password.c_str(), password), kStatusSuccess);

    const std::string image = ReadBytes(path);
    const std::string log = ReadBytes(path + ".journal");
    // Without this, the searches below would pass on an empty journal.
    ASSERT_FALSE(log.empty());
    for (const std::string& secret : {password, Padded(password)})
    {
        EXPECT_EQ(image.find(secret), std::string::npos);
        EXPECT_EQ(log.find(secret), std::string::npos);
    }
    EXPECT_EQ(log.find("Jane"), std::string::npos);
}

TEST_F(FirmwareTest, JournalRecordsEachRequest)
{
    std::uint8_t value = 0;
    ReadByte(RequestKind::ReadBrandingStatus, value);
    WriteByte(RequestKind::WriteBrandingStatus, nullptr, 2);
    firmware.HandleCommand(kCommandProgress, 0, Transport::Ports);
    firmware.HandleCommand(0x33, 0, Transport::Ports);

    std::vector<JournalEntry> entries;
    const auto read = journal.ReadAll(entries);
    ASSERT_TRUE(read) << read.Error().Message();
    struct Row
    {
        std::string transport, request;
        std::uint8_t function, subFunction, status;
    };
    const Row expected[] = {
        {"device", "ReadBrandingStatus", 0x10, 0x10, kStatusSuccess},
        {"device", "WriteBrandingStatus", 0x11, 0x10, kStatusValueNotAllowed},
        {"ports", "command", kCommandProgress, 0, kStatusSuccess},
        {"ports", "command", 0x33, 0, kStatusUnknownRequest},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        EXPECT_EQ(e.transport, expected[i].transport) << i;
        EXPECT_EQ(e.request, expected[i].request) << i;
        EXPECT_EQ(e.function, expected[i].function) << i;
        EXPECT_EQ(e.subFunction, expected[i].subFunction) << i;
        EXPECT_EQ(e.status, expected[i].status) << i;
        EXPECT_EQ(e.pid, static_cast<long>(getpid()));
        EXPECT_EQ(e.time.size(), 24u) << e.time;
    }
}

TEST(Journal, KeepsWithinItsLimitAndDropsTheOldest)
{
    TempFolder tmp;
    Journal journal(tmp / "j", 4096);
    std::string error;
    for (int i = 0; i < 500; ++i)
    {
        JournalEntry e{Journal::Now(), i, "device", "ReadMachineType", 0x10, 0x04, 0};
        if (journal.Append(e))
        {
            const auto trimmed = journal.Trim();
            ASSERT_TRUE(trimmed) << trimmed.Error().Message();
        }
    }
    EXPECT_LE(ReadBytes(tmp / "j").size(), 4096u);
    std::vector<JournalEntry> entries;
    ASSERT_TRUE(journal.ReadAll(entries));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().pid, 499);
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].pid, entries[i - 1].pid + 1) << "a line was lost or cut";
}

// The trim writes the kept half to a new file and renames it over the journal: one that dies
// before its rename leaves the journal as it was, every line of it.
TEST(Journal, TrimKilledBeforeItsRenameLeavesTheWholeJournal)
{
    TempFolder tmp;
    const std::string path = tmp / "j";
    Journal journal(path, 1024);
    long appended = 0;
    while (!journal.Append(
        JournalEntry{Journal::Now(), appended, "device", "ReadMachineType", 0x10, 0x04, 0}))
        ++appended;
    const std::string before = ReadBytes(path);
    const pid_t pid = fork();
    if (pid == 0)
    {
        machinetest::CrashBeforeTheNextRename();
        static_cast<void>(journal.Trim());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), machinetest::kCrashExitCode)
        << "the trim did not write a new file";
    EXPECT_EQ(ReadBytes(path), before);

    const auto trimmed = journal.Trim();
    ASSERT_TRUE(trimmed) << trimmed.Error().Message();
    const std::string after = ReadBytes(path);
    EXPECT_LE(after.size(), 1024u / 2);
    EXPECT_EQ(before.substr(before.size() - after.size()), after) << "not the newest lines, whole";
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tmp.Path()))
        ++files;
    EXPECT_EQ(files, 1u) << "the dead trim's file was left";
}

// The journal keeps its file open between requests; a file that is deleted or cleared meanwhile
// must still get the next line.
TEST(Journal, NextLineReachesTheFileAfterItWasDeletedOrCleared)
{
    TempFolder tmp;
    const std::string path = tmp / "j";
    Journal journal(path);
    const auto append = [&journal](long pid) {
        journal.Append(
            JournalEntry{Journal::Now(), pid, "device", "ReadMachineType", 0x10, 0x04, 0});
    };
    const auto pids = [&journal]
    {
        std::vector<JournalEntry> entries;
        const auto read = journal.ReadAll(entries);
        EXPECT_TRUE(read) << read.Error().Message();
        std::vector<long> found;
        for (const auto& e : entries)
            found.push_back(e.pid);
        return found;
    };
    append(1);
    std::filesystem::remove(path);
    append(2);
    EXPECT_EQ(pids(), std::vector<long>{2});
    const auto cleared = journal.Clear();
    ASSERT_TRUE(cleared) << cleared.Error().Message();
    append(3);
    EXPECT_EQ(pids(), std::vector<long>{3});
}
