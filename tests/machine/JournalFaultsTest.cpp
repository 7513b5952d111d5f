// What a failing disk does to the journal and the image's reads: a short append (a full disk),
// a read that fails part-way (EIO), a journal of any size, a name that is not UTF-8, a writer
// holding the lock. Nothing is lost or glued together, a failed read is never taken for the end
// of a file, and the reader never waits.
#include "machine/FileIo.h"
#include "machine/ImageStore.h"
#include "machine/Journal.h"
#include "machine/tool/Commands.h"
#include "machine/tool/Json.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/Programs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace machine;
using machinetest::ReadBytes;
using machinetest::TempFolder;

namespace
{
JournalEntry Entry(long pid, std::uint8_t status = 0)
{
    JournalEntry e;
    e.time = "2027-01-02T10:00:00.000Z";
    e.pid = pid;
    e.transport = "ports";
    e.request = "command";
    e.function = 0x01;
    e.subFunction = 0x02;
    e.status = status;
    return e;
}

std::vector<long> Pids(const std::string& path)
{
    Journal journal(path);
    std::vector<JournalEntry> entries;
    const auto read = journal.ReadAll(entries);
    EXPECT_TRUE(read) << read.Error().Message();
    std::vector<long> pids;
    for (const auto& e : entries)
        pids.push_back(e.pid);
    return pids;
}

// Fails every read after the first `allowed` with EIO while it lives.
class FailingReads : public DiskHook
{
public:
    explicit FailingReads(int allowed) : allowed_(allowed) { SetDiskHook(this); }
    ~FailingReads() override { SetDiskHook(nullptr); }
    int Before(const DiskCall& call) override
    {
        return call.kind == DiskCallKind::Read && allowed_-- <= 0 ? EIO : 0;
    }
    void After(const DiskCall&) override {}

private:
    int allowed_;
};

// A full disk cuts one append short in a process that stays up (the file-size limit stands for
// it): that process's next line starts on a line of its own, so only the cut line is lost.
TEST(JournalFaults, AShortAppendNeverSwallowsTheNextLine)
{
    TempFolder tmp;
    const std::string path = tmp / "machine.img.journal";
    const pid_t child = fork();
    if (child == 0)
    {
        Journal journal(path);
        journal.Append(Entry(1));
        struct stat st
        {
        };
        stat(path.c_str(), &st);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t was = limit.rlim_cur;
        limit.rlim_cur = static_cast<rlim_t>(st.st_size) + 10;
        setrlimit(RLIMIT_FSIZE, &limit);
        journal.Append(Entry(2)); // cut after 10 bytes
        limit.rlim_cur = was;
        setrlimit(RLIMIT_FSIZE, &limit);
        journal.Append(Entry(3));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Pids(path), (std::vector<long>{1, 3})) << ReadBytes(path);
}

// A read that fails part-way is a failure: the trim keeps the journal as it is (it would have
// replaced it with a middle part, the newest lines lost), the reader and `journal --json` fail
// rather than give a part as the whole, and the image's read says it could not read.
TEST(JournalFaults, AReadThatFailsPartWayIsAFailureNotTheEnd)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    ImageStore store(image, machinetest::FastFactory());
    std::string error;
    MachineState state;
    ASSERT_EQ(store.Update([](MachineState&) { return true; }, error), ImageStore::Outcome::Ok)
        << error;
    const std::string path = image + ".journal";
    {
        Journal journal(path);
        for (long pid = 1; journal.Append(Entry(pid)) == false; ++pid)
        {
        }
    }
    const std::string before = ReadBytes(path);
    ASSERT_GT(before.size(), Journal::kDefaultLimit);
    {
        FailingReads hook(1);
        Journal journal(path);
        const auto trimmed = journal.Trim();
        EXPECT_FALSE(trimmed);
        error = trimmed ? "" : trimmed.Error().Message();
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
    }
    EXPECT_EQ(ReadBytes(path), before) << "the journal is kept whole";
    {
        FailingReads hook(1);
        std::vector<JournalEntry> entries;
        const auto read = Journal(path).ReadAll(entries);
        EXPECT_FALSE(read);
        error = read ? "" : read.Error().Message();
        EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
        EXPECT_EQ(kvltool::JournalCommand(store, {"--json"}), kvltool::kExitFailed);
    }
    {
        FailingReads hook(0);
        error.clear();
        EXPECT_EQ(store.Read(state, error), ImageStore::Outcome::Unusable);
        EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
        EXPECT_EQ(error.find("empty"), std::string::npos) << error;
    }
    // Without the fault all of it reads, and the trim keeps the newest lines.
    const std::vector<long> all = Pids(path);
    Journal journal(path);
    const auto trimmed = journal.Trim();
    EXPECT_TRUE(trimmed) << trimmed.Error().Message();
    const std::vector<long> kept = Pids(path);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), all.back());
    EXPECT_EQ(kept.back() - kept.front() + 1, static_cast<long>(kept.size()));
}

TEST(JournalFaults, JsonStringsAreValidWhateverTheBytes)
{
    struct Row
    {
        const char* name;
        std::string text;
        std::string json;
    };
    const Row rows[] = {
        {"plain", "a/b", "\"a/b\""},
        {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"stray byte", "m\xff.img", "\"m\\ufffd.img\""},
        {"cut sequence", "a\xc3", "\"a\\ufffd\""},
        {"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"controls", std::string("\"\\\n\x01\x7f", 5), "\"\\\"\\\\\\n\\u0001\\u007f\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(kvltool::JsonString(row.text), row.json) << row.name;
}

// `kvlmachine journal` reads while a writer holds the machine's lock.
TEST(JournalFaults, TheJournalIsReadWithoutWaitingForAWriter)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    ImageStore store(image, machinetest::FastFactory());
    std::string error;
    ASSERT_EQ(store.Update([](MachineState&) { return true; }, error), ImageStore::Outcome::Ok)
        << error;
    Journal(image + ".journal").Append(Entry(4242));
    const int lock = open((image + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const kvltest::Result result =
        kvltest::Run("KVL_MACHINE=" + kvltest::Quote(image) + " timeout 10 " +
                     kvltest::MachineCommand("journal --json") + " 2>&1");
    close(lock);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("\"pid\": 4242"), std::string::npos) << result.output;
}
} // namespace

namespace
{
// Records where each read of a file starts.
class ReadRecorder : public DiskHook
{
public:
    ReadRecorder() { SetDiskHook(this); }
    ~ReadRecorder() override { SetDiskHook(nullptr); }
    int Before(const DiskCall& call) override
    {
        if (call.kind == DiskCallKind::Read)
            offsets.push_back(call.offset);
        return 0;
    }
    void After(const DiskCall&) override {}
    std::vector<off_t> offsets;
};

// A journal far past its limit (sparse: a gigabyte costs no disk) is trimmed by reading only the
// newest half it keeps, not the whole file, and keeps its newest lines.
TEST(JournalFaults, TheTrimReadsOnlyTheTailItKeeps)
{
    TempFolder tmp;
    const std::string path = tmp / "machine.img.journal";
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
        close(fd);
    }
    {
        Journal journal(path);
        for (long pid = 1; pid <= 3000; ++pid)
            journal.Append(Entry(pid));
    }
    const auto size = static_cast<off_t>(std::filesystem::file_size(path));
    std::string error;
    {
        ReadRecorder reads;
        Journal journal(path);
        const auto trimmed = journal.Trim();
        EXPECT_TRUE(trimmed) << trimmed.Error().Message();
        ASSERT_FALSE(reads.offsets.empty()) << "the trim's reads pass the disk hook";
        for (const off_t at : reads.offsets)
            EXPECT_GE(at, size - static_cast<off_t>(Journal::kDefaultLimit)) << "read at " << at;
    }
    EXPECT_LE(std::filesystem::file_size(path), Journal::kDefaultLimit);
    const std::vector<long> kept = Pids(path);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), 3000);
}
} // namespace
