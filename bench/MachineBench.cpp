// What one firmware request costs inside the machine, piece by piece: reading the image under
// its shared lock, the checksum, the atomic replace with its two fsyncs, the Argon2id hash and
// check, whole read and write requests through the SMI handler (with the journal), and the
// journal's trim and reading when it has grown far past its limit.
#include "machine/Firmware.h"
#include "machine/ImageFormat.h"
#include "machine/ImageStore.h"
#include "machine/Journal.h"
#include "machine/Secrets.h"
#include "machine/SmiBlock.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace
{
using Block = std::array<std::uint8_t, machine::kBlockSize>;

// A machine image in a private folder on the same file system as the user's state folder.
struct Bench
{
    Bench()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kvlmachine-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        store = std::make_unique<machine::ImageStore>(folder + "/machine.img");
        journal = std::make_unique<machine::Journal>(folder + "/machine.img.journal");
        firmware = std::make_unique<machine::Firmware>(*store, journal.get());
        machine::MachineState state;
        std::string error;
        if (store->Read(state, error) != machine::ImageStore::Outcome::Ok)
            std::abort();
    }
    ~Bench() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::unique_ptr<machine::ImageStore> store;
    std::unique_ptr<machine::Journal> journal;
    std::unique_ptr<machine::Firmware> firmware;
};

Block MakeBlock(machine::RequestKind kind, const char* password)
{
    Block block{};
    std::memcpy(block.data(), machine::kBlockSignature, sizeof machine::kBlockSignature);
    block[machine::kOffsetFunction] = machine::InfoOf(kind).function;
    block[machine::kOffsetSubFunction] = machine::InfoOf(kind).subFunction;
    block[machine::kOffsetDataLength + 1] = 0x08;
    if (password)
    {
        std::string padded(password);
        padded.resize(12, ' ');
        std::memcpy(block.data() + machine::kOffsetPassword, padded.c_str(), 13);
    }
    return block;
}

void ImageReadUnderSharedLock(benchmark::State& s)
{
    Bench bench;
    machine::MachineState state;
    std::string error;
    for (auto _ : s)
        benchmark::DoNotOptimize(bench.store->Read(state, error));
}
BENCHMARK(ImageReadUnderSharedLock);

void ImageChecksum(benchmark::State& s)
{
    Bench bench;
    machine::MachineState state;
    std::string error;
    bench.store->Read(state, error);
    const auto bytes = machine::SerializeImage(state);
    for (auto _ : s)
        benchmark::DoNotOptimize(machine::Checksum(bytes.data(), bytes.size()));
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * bytes.size()));
}
BENCHMARK(ImageChecksum);

void ImageAtomicReplaceWithFsync(benchmark::State& s)
{
    Bench bench;
    std::string error;
    std::uint8_t type = 0;
    for (auto _ : s)
        benchmark::DoNotOptimize(bench.store->Update(
            [&](machine::MachineState& state)
            {
                state.machineType = ++type;
                return true;
            },
            error));
}
BENCHMARK(ImageAtomicReplaceWithFsync)->Unit(benchmark::kMillisecond);

void Argon2idHash(benchmark::State& s)
{
    machine::InitSecrets();
    for (auto _ : s)
        benchmark::DoNotOptimize(
            machine::HashPassword("password    ", machine::PasswordCost::Interactive()));
}
BENCHMARK(Argon2idHash)->Unit(benchmark::kMillisecond);

void Argon2idVerify(benchmark::State& s)
{
    const std::string hash =
        machine::HashPassword("password    ", machine::PasswordCost::Interactive()).Value();
    for (auto _ : s)
        benchmark::DoNotOptimize(machine::VerifyPassword(hash, "password    "));
}
BENCHMARK(Argon2idVerify)->Unit(benchmark::kMillisecond);

void ReadRequestThroughHandler(benchmark::State& s)
{
    Bench bench;
    Block block = MakeBlock(machine::RequestKind::ReadBrandingStatus, nullptr);
    for (auto _ : s)
        benchmark::DoNotOptimize(
            bench.firmware->HandleBlock(block.data(), block.size(), machine::Transport::Device));
}
BENCHMARK(ReadRequestThroughHandler)->Unit(benchmark::kMicrosecond);

// A write without a password (the text before the first branding): lock, read, replace, journal.
void WriteRequestThroughHandler(benchmark::State& s)
{
    Bench bench;
    Block block = MakeBlock(machine::RequestKind::WriteBrandingText, nullptr);
    std::uint8_t n = 0;
    for (auto _ : s)
    {
        block[machine::kOffsetData] = static_cast<std::uint8_t>('A' + (++n % 26));
        benchmark::DoNotOptimize(
            bench.firmware->HandleBlock(block.data(), block.size(), machine::Transport::Device));
    }
}
BENCHMARK(WriteRequestThroughHandler)->Unit(benchmark::kMillisecond);

// A write that carries a password: the Argon2id check comes on top of the replace.
void PasswordWriteRequestThroughHandler(benchmark::State& s)
{
    Bench bench;
    Block change = MakeBlock(machine::RequestKind::ChangePassword, "");
    std::memcpy(change.data() + machine::kOffsetData, "secret      ", 13);
    if (bench.firmware->HandleBlock(change.data(), change.size(), machine::Transport::Device) != 0)
        std::abort();
    Block block = MakeBlock(machine::RequestKind::WritePasswordMode, "secret");
    std::uint8_t mode = 0;
    for (auto _ : s)
    {
        block[machine::kOffsetData] = mode ^= 1;
        benchmark::DoNotOptimize(
            bench.firmware->HandleBlock(block.data(), block.size(), machine::Transport::Device));
    }
}
BENCHMARK(PasswordWriteRequestThroughHandler)->Unit(benchmark::kMillisecond);
} // namespace

// A journal far past its limit: 2 GiB (sparse, so it costs no disk) with its newest lines at the
// end. The trim reads only the half it keeps, the reader a piece at a time: neither costs time or
// memory in proportion to the file. The counter is the process's peak resident size in MiB.
void HugeJournal(const std::string& path)
{
    std::filesystem::remove(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, off_t{2} << 30) != 0)
        std::abort();
    close(fd);
    machine::Journal journal(path);
    machine::JournalEntry entry{"2027-01-02T10:00:00.000Z", 1, "ports", "command", 1, 2, 0};
    for (int i = 0; i < 3000; ++i)
        journal.Append(entry);
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void JournalTrimOf2GiB(benchmark::State& s)
{
    Bench bench;
    const std::string path = bench.folder + "/machine.img.journal";
    for (auto _ : s)
    {
        s.PauseTiming();
        HugeJournal(path);
        s.ResumeTiming();
        if (!bench.journal->Trim())
            std::abort();
    }
    s.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(JournalTrimOf2GiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void JournalReadOf2GiB(benchmark::State& s)
{
    Bench bench;
    const std::string path = bench.folder + "/machine.img.journal";
    HugeJournal(path);
    for (auto _ : s)
    {
        std::size_t entries = 0;
        if (!bench.journal->ForEach([&](const machine::JournalEntry&) { ++entries; }))
            std::abort();
        benchmark::DoNotOptimize(entries);
    }
    s.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(JournalReadOf2GiB)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
