// One request round trip through Telvex and the emulated machine, on both transports: reads (a
// status byte, the owner details record), a write without a password (the record before the
// first branding: one durable image replace) and a write with one (the password check as well),
// next to the baselines the requests are held against: reading the image once under its lock,
// one atomic replace of it, and one Argon2id check.
//
// The transport is fixed when a process starts, so the program runs itself once per transport
// and scene, each time on a factory-fresh machine image in a folder of its own. Scenes:
//   fresh  a new machine: empty journal, no owner details
//   full   the journal just under its size bound and an owner record of three 78-character
//          lines, so that every read and write moves the largest image and journal there are
// KVL_BENCH_SCENES and KVL_BENCH_TRANSPORTS (space-separated) pick a subset.
#include "app/firmware/OwnerRecord.h"
#include "app/firmware/Requests.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kTransportVariable = "KVL_BENCH_TRANSPORT";
constexpr const char* kSceneVariable = "KVL_BENCH_SCENE";
// The machine's journal bound (machine::Journal::kDefaultLimit); the full scene stops this many
// bytes short of it so that the requests measured append without trimming, as nearly all do.
constexpr std::size_t kJournalBound = 256 * 1024;
constexpr std::size_t kJournalHeadroom = 16 * 1024;
constexpr int kLongField = 78;

struct BlockOwner
{
    BlockOwner() : block(AllocRequestBlock()) {}
    ~BlockOwner() { FreeRequestBlock(block); }
    SMIDEV_BLOCK* block;
};

std::string ImagePath()
{
    const char* image = std::getenv("KVL_MACHINE");
    return image ? image : "";
}

bool FullScene()
{
    const char* scene = std::getenv(kSceneVariable);
    return scene != nullptr && std::string(scene) == "full";
}

// The record the page would write: short lines on a fresh machine, 78 characters each in the
// full scene.
CString OwnerRecord(char variant)
{
    const int length = FullScene() ? kLongField : 12;
    const std::string line(static_cast<std::size_t>(length), variant);
    return BuildOwnerRecord(15, line.c_str(), line.c_str(), line.c_str());
}

void ReadStatus(benchmark::State& state)
{
    BlockOwner owner;
    BYTE status = 0;
    for (auto _ : state)
        if (!ReadBrandingStatus(nullptr, owner.block, status))
            state.SkipWithError("ReadBrandingStatus failed");
}

void ReadText(benchmark::State& state)
{
    BlockOwner owner;
    CString text;
    for (auto _ : state)
        if (!ReadBrandingText(nullptr, owner.block, text))
            state.SkipWithError("ReadBrandingText failed");
}

// Before the first branding the record is taken with any password, so this is the write without
// a password check; the text alternates so that every request replaces the image.
void WriteText(benchmark::State& state)
{
    BlockOwner owner;
    const CString records[2] = {OwnerRecord('A'), OwnerRecord('B')};
    unsigned n = 0;
    for (auto _ : state)
        if (!WriteBrandingText(nullptr, owner.block, "", records[++n & 1]))
            state.SkipWithError("WriteBrandingText failed");
}

// A write that carries the password: the check of its hash, then the replace. The mode
// alternates, since a request that changes nothing leaves the image alone.
void WriteMode(benchmark::State& state)
{
    BlockOwner owner;
    if (!ChangePassword(nullptr, owner.block, "", "bench") &&
        !ChangePassword(nullptr, owner.block, "bench", "bench"))
    {
        state.SkipWithError("ChangePassword failed");
        return;
    }
    BYTE mode = 0;
    for (auto _ : state)
        if (!WritePasswordMode(nullptr, owner.block, "bench", mode ^= 1))
            state.SkipWithError("WritePasswordMode failed");
}

// Baselines, on the same image in the same folder.

void LockOnly(benchmark::State& state)
{
    const std::string lockPath = ImagePath() + ".lock";
    for (auto _ : state)
    {
        const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        flock(fd, LOCK_SH);
        close(fd);
    }
}

void ImageReadUnderLock(benchmark::State& state)
{
    const std::string image = ImagePath();
    const std::string lockPath = image + ".lock";
    std::vector<char> bytes(64 * 1024);
    for (auto _ : state)
    {
        const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        flock(lock, LOCK_SH);
        const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st
        {
        };
        fstat(fd, &st);
        benchmark::DoNotOptimize(read(fd, bytes.data(), bytes.size()));
        close(fd);
        close(lock);
    }
}

std::string ImageBytes()
{
    std::ifstream in(ImagePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Temporary file, write, (fsync), rename, (fsync of the folder), under the exclusive lock: onto
// a copy beside the image, so the machine's own image is left as it is.
void AtomicReplace(benchmark::State& state, bool sync)
{
    const std::string image = ImagePath();
    const std::string folder = std::filesystem::path(image).parent_path().string();
    const std::string copy = image + ".copy";
    const std::string bytes = ImageBytes();
    for (auto _ : state)
    {
        const int lock = open((image + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        flock(lock, LOCK_EX);
        std::string temp = copy + ".tmp-XXXXXX";
        const int fd = mkstemp(temp.data());
        benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
        if (sync)
            fsync(fd);
        close(fd);
        rename(temp.c_str(), copy.c_str());
        if (sync)
        {
            const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            fsync(dir);
            close(dir);
        }
        close(lock);
    }
    std::filesystem::remove(copy);
}

void Argon2idVerify(benchmark::State& state)
{
    if (sodium_init() < 0)
    {
        state.SkipWithError("libsodium did not start");
        return;
    }
    // The machine keeps passwords with libsodium's interactive limits.
    char hash[crypto_pwhash_STRBYTES];
    const char password[] = "bench       ";
    if (crypto_pwhash_str(hash, password, 12, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    {
        state.SkipWithError("crypto_pwhash_str failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto_pwhash_str_verify(hash, password, 12));
}

// The full scene: the stored record of three 78-character lines, and a journal of well-formed
// lines just under its bound.
bool PrepareFullScene(const std::string& image)
{
    BlockOwner owner;
    if (!WriteBrandingText(nullptr, owner.block, "", OwnerRecord('Z')))
        return false;
    const std::string journal = image + ".journal";
    std::ofstream out(journal, std::ios::app);
    const std::string line = "2026-01-01T00:00:00.000Z pid=1 transport=device "
                             "request=ReadBrandingStatus function=0x10 subfunction=0x10 "
                             "status=0x00\n";
    for (std::uintmax_t size = std::filesystem::file_size(journal);
         size + line.size() < kJournalBound - kJournalHeadroom; size += line.size())
        out << line;
    return static_cast<bool>(out);
}

std::vector<std::string> Pick(const char* variable, std::vector<std::string> all)
{
    const char* given = std::getenv(variable);
    if (given == nullptr || *given == '\0')
        return all;
    std::vector<std::string> picked;
    std::istringstream words(given);
    for (std::string word; words >> word;)
        picked.push_back(word);
    return picked;
}

int RunChild(const std::string& transport, const std::string& scene, char** argv)
{
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("telvex-bench-" + transport + "-" + scene + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string image = (folder / "machine.img").string();
    const std::string init = std::string(KVL_MACHINE_TOOL) + " --image '" + image +
                             "' init --force" + (transport == "ports" ? " --no-device" : "") +
                             " >/dev/null";
    int result = 1;
    if (std::system(init.c_str()) == 0)
    {
        // Each run writes its own results file (--benchmark_out=F becomes F.SCENE-TRANSPORT).
        std::vector<std::string> arguments;
        for (char** each = argv; *each != nullptr; ++each)
        {
            std::string argument = *each;
            if (argument.rfind("--benchmark_out=", 0) == 0)
                argument += "." + scene + "-" + transport;
            arguments.push_back(argument);
        }
        std::vector<char*> childArgv;
        for (std::string& argument : arguments)
            childArgv.push_back(argument.data());
        childArgv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("KVL_MACHINE", image.c_str(), 1);
            setenv(kTransportVariable, transport.c_str(), 1);
            setenv(kSceneVariable, scene.c_str(), 1);
            execv("/proc/self/exe", childArgv.data());
            _exit(127);
        }
        int status = 0;
        if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
            result = WEXITSTATUS(status);
    }
    else
        std::fprintf(stderr, "telvex bench: could not make the machine image %s\n", image.c_str());
    std::filesystem::remove_all(folder);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    const char* transport = std::getenv(kTransportVariable);
    if (transport == nullptr)
    {
        int failed = 0;
        for (const std::string& scene : Pick("KVL_BENCH_SCENES", {"fresh", "full"}))
            for (const std::string& each : Pick("KVL_BENCH_TRANSPORTS", {"device", "ports"}))
                failed |= RunChild(each, scene, argv);
        return failed;
    }
    const std::string scene = FullScene() ? "full" : "fresh";
    if (FullScene() && !PrepareFullScene(ImagePath()))
    {
        std::fprintf(stderr, "telvex bench: could not prepare the full scene on %s\n",
                     ImagePath().c_str());
        return 1;
    }
    const std::string prefix = std::string("Telvex/") + scene + "/" + transport + "/";
    benchmark::RegisterBenchmark((prefix + "ReadBrandingStatus").c_str(), ReadStatus)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "ReadBrandingText").c_str(), ReadText)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "WriteBrandingText").c_str(), WriteText)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "WritePasswordMode").c_str(), WriteMode)
        ->Unit(benchmark::kMillisecond);
    // The baselines run in each process, beside its requests, so that each request is held
    // against file work measured under the same load.
    {
        const std::string base = std::string("Baseline/") + scene + "/" + transport + "/";
        benchmark::RegisterBenchmark((base + "LockOnly").c_str(), LockOnly)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "ImageReadUnderLock").c_str(), ImageReadUnderLock)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "AtomicReplaceNoSync").c_str(),
                                     [](benchmark::State& s) { AtomicReplace(s, false); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "AtomicReplace").c_str(),
                                     [](benchmark::State& s) { AtomicReplace(s, true); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "Argon2idVerify").c_str(), Argon2idVerify)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
