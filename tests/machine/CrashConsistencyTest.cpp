// Writers killed at random moments, and writers at work at once: the image and the journal stay
// whole. A kill lands anywhere: inside an image replace, inside a journal trim, between them.
#include "machine/Firmware.h"
#include "machine/ImageStore.h"
#include "machine/Journal.h"
#include "machine/Status.h"
#include "tests/machine/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <vector>

using namespace machine;
using machinetest::MakeBlock;
using machinetest::ReadBytes;
using machinetest::TempFolder;

namespace
{
constexpr std::size_t kJournalLimit = 2048; // a trim every dozen requests or so

// A machine as a process of the program has it; fsync is off, as a kill (unlike a power cut)
// does not depend on it.
struct Machine
{
    explicit Machine(const std::string& image)
        : store(image, Options()), journal(image + ".journal", kJournalLimit, false),
          firmware(store, &journal, Firmware::Options{PasswordCost::Minimum()})
    {
    }
    static ImageStore::Options Options()
    {
        auto options = machinetest::FastFactory();
        options.sync = false;
        return options;
    }
    ImageStore store;
    Journal journal;
    Firmware firmware;
};

std::string StateText(long n)
{
    return "state " + std::to_string(n);
}

// The journal as it lies on disk: every line whole, and how many there are.
::testing::AssertionResult WholeJournal(const std::string& text, std::size_t& lines)
{
    lines = 0;
    if (!text.empty() && text.back() != '\n')
        return ::testing::AssertionFailure()
               << "the last line is cut: " << text.substr(text.rfind('\n') + 1);
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto end = text.find('\n', at);
        // An empty line holds nothing torn: a process that opens the journal while another's
        // line is half copied in may take it for a torn end and start its own line anew.
        if (end == at)
        {
            ++at;
            continue;
        }
        JournalEntry entry;
        if (!Journal::ParseLine(text.substr(at, end - at), entry))
            return ::testing::AssertionFailure()
                   << "a line is not whole: " << text.substr(at, end - at);
        ++lines;
        at = end + 1;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(CrashConsistency, KilledWritersLeaveAWholeImageAndAWholeJournal)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    std::string error;
    ASSERT_EQ(Machine(image).store.Update(
                  [](MachineState& s)
                  {
                      s.textWritten = true;
                      s.brandingText = StateText(0);
                      return true;
                  },
                  error),
              ImageStore::Outcome::Ok);
    const auto seed =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    long stored = 0;             // the state the image holds
    bool journalTrimmed = false; // the journal has been past its limit once
    // At least kKills kills; on a loaded machine a writer gets little done between two of them,
    // so the loop goes on (up to kMostKills) until the kills have landed among enough writes and
    // after the journal's first trim.
    constexpr int kKills = 150;
    constexpr int kMostKills = 1200;
    const auto covered = [&] { return journalTrimmed && stored > kKills / 2; };
    constexpr useconds_t kLongestPause = 64000;
    useconds_t pause = 500; // the shortest life of a writer
    for (int kill = 0; kill < kMostKills && (kill < kKills || !covered()); ++kill)
    {
        int announce[2];
        ASSERT_EQ(pipe(announce), 0);
        const pid_t writer = fork();
        if (writer == 0)
        {
            close(announce[0]);
            Machine machine(image);
            auto block = MakeBlock(RequestKind::WriteBrandingText, "");
            for (long n = stored + 1;; ++n)
            {
                // Said before the write begins: once it is said, the image holds n - 1 or n.
                if (write(announce[1], &n, sizeof n) != sizeof n)
                    _exit(2);
                machinetest::SetText(block.data(), StateText(n));
                if (machine.firmware.HandleBlock(block.data(), block.size(), Transport::Device) !=
                    kStatusSuccess)
                    _exit(1);
            }
        }
        close(announce[1]);
        usleep(pause + rng() % 8000);
        ::kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        long announced = stored, n = 0;
        while (read(announce[0], &n, sizeof n) == sizeof n)
            announced = n;
        close(announce[0]);

        MachineState state;
        ASSERT_EQ(ImageStore(image, Machine::Options()).Read(state, error), ImageStore::Outcome::Ok)
            << "kill " << kill << ": " << error;
        const bool old = state.brandingText == StateText(announced - 1);
        const bool fresh = state.brandingText == StateText(announced);
        ASSERT_TRUE(old || fresh) << "kill " << kill << ": the image holds '" << state.brandingText
                                  << "', the writer was at " << announced;
        // A writer killed before it finished one write (a slow start: a loaded machine, the
        // sanitizers) gets a longer life next time, so the kills still land among the writes.
        const long before = stored;
        stored = fresh ? announced : announced - 1;
        if (stored == before && pause < kLongestPause)
            pause *= 2;

        const std::string journal = ReadBytes(image + ".journal");
        std::size_t lines = 0;
        ASSERT_TRUE(WholeJournal(journal, lines)) << "kill " << kill;
        // A trim keeps the newest half: once the journal has been trimmed it never holds less,
        // however the writer died.
        if (journalTrimmed)
        {
            ASSERT_GE(journal.size(), kJournalLimit / 2 - 200)
                << "kill " << kill << ": the journal lost its lines";
        }
        journalTrimmed = journalTrimmed || journal.size() >= kJournalLimit / 2;
    }
    EXPECT_TRUE(journalTrimmed) << "no kill came after a trim; the journal holds "
                                << ReadBytes(image + ".journal").size() << " bytes after " << stored
                                << " writes";
    EXPECT_GT(stored, kKills / 2) << "too few writes between the kills to land inside one";
}

// The journal needs no lock of its own: appends run under the request's shared lock, the trim
// under the exclusive one. Several processes appending while trims replace the file lose no line:
// each process's lines that remain are an unbroken run up to its last.
TEST(CrashConsistency, ConcurrentAppendersAndTrimsLoseNoLine)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    std::string error;
    ASSERT_EQ(Machine(image).store.Update([](MachineState&) { return true; }, error),
              ImageStore::Outcome::Ok);
    constexpr int kWriters = 4;
    constexpr int kLines = 600;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) < 0) // all start when the pipe closes
                _exit(2);
            Machine machine(image);
            for (int line = 0; line < kLines; ++line)
            {
                // A read request and a command, alternately: the two ways a line is journaled.
                if (line % 2 == 0)
                {
                    auto block = MakeBlock(RequestKind::ReadMachineType);
                    machine.firmware.HandleBlock(block.data(), block.size(), Transport::Device);
                }
                machine.firmware.HandleCommand(kCommandProgress, static_cast<std::uint8_t>(line),
                                               Transport::Ports);
            }
            _exit(0);
        }
        writers.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    for (const pid_t pid : writers)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string text = ReadBytes(image + ".journal");
    std::size_t lines = 0;
    ASSERT_TRUE(WholeJournal(text, lines));
    std::vector<JournalEntry> entries;
    const auto read = Journal(image + ".journal").ReadAll(entries);
    ASSERT_TRUE(read) << read.Error().Message();
    std::map<long, std::vector<int>> byWriter; // the command values, in the journal's order
    for (const auto& entry : entries)
        if (entry.request == "command")
            byWriter[entry.pid].push_back(entry.subFunction);
    ASSERT_FALSE(byWriter.empty());
    for (const auto& [pid, values] : byWriter)
    {
        for (std::size_t i = 1; i < values.size(); ++i)
            ASSERT_EQ(values[i], (values[i - 1] + 1) % 256)
                << "writer " << pid << " lost a line after its value " << values[i - 1];
        EXPECT_EQ(values.back(), (kLines - 1) % 256) << "writer " << pid << " lost its last lines";
    }
}
