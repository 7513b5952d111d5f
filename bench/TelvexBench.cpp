// One request round trip through Telvex and the emulated machine: a read, a write without a
// password (one durable image replace) and a write with one (the password hash as well), on
// both transports.
//
// The transport is fixed when a process starts, so the program runs itself once per
// transport, each time on a factory-fresh machine image in a folder of its own.
#include "app/firmware/Requests.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr const char* kTransportVariable = "KVL_BENCH_TRANSPORT";

struct BlockOwner
{
    BlockOwner() : block(AllocRequestBlock()) {}
    ~BlockOwner() { FreeRequestBlock(block); }
    SMIDEV_BLOCK* block;
};

void Read(benchmark::State& state)
{
    BlockOwner owner;
    BYTE status = 0;
    for (auto _ : state)
        if (!ReadBrandingStatus(nullptr, owner.block, status))
            state.SkipWithError("ReadBrandingStatus failed");
}

void WriteWithoutPassword(benchmark::State& state)
{
    BlockOwner owner;
    for (auto _ : state)
        if (!WriteBrandingStatus(nullptr, owner.block))
            state.SkipWithError("WriteBrandingStatus failed");
}

void WriteWithPassword(benchmark::State& state)
{
    BlockOwner owner;
    // A password of its own, so that every write is checked against a stored hash.
    if (!ChangePassword(nullptr, owner.block, "", "bench") &&
        !ChangePassword(nullptr, owner.block, "bench", "bench"))
    {
        state.SkipWithError("ChangePassword failed");
        return;
    }
    for (auto _ : state)
        if (!WritePasswordMode(nullptr, owner.block, "bench", 1))
            state.SkipWithError("WritePasswordMode failed");
}

int RunChild(const char* self, const std::string& transport, int argc, char** argv)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("telvex-bench-" + transport + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string image = (folder / "machine.img").string();
    const std::string init = std::string(KVL_MACHINE_TOOL) + " --image '" + image +
                             "' init --force" + (transport == "ports" ? " --no-device" : "") +
                             " >/dev/null";
    int result = 1;
    if (std::system(init.c_str()) == 0)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("KVL_MACHINE", image.c_str(), 1);
            setenv(kTransportVariable, transport.c_str(), 1);
            execv(self, argv);
            _exit(127);
        }
        int status = 0;
        if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
            result = WEXITSTATUS(status);
    }
    else
        std::fprintf(stderr, "telvex bench: could not make the machine image %s\n", image.c_str());
    std::filesystem::remove_all(folder);
    (void)argc;
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    const char* transport = std::getenv(kTransportVariable);
    if (transport == nullptr)
    {
        int failed = 0;
        for (const char* each : {"device", "ports"})
            failed |= RunChild("/proc/self/exe", each, argc, argv);
        return failed;
    }
    const std::string prefix = std::string("Telvex/") + transport + "/";
    benchmark::RegisterBenchmark((prefix + "ReadBrandingStatus").c_str(), Read);
    benchmark::RegisterBenchmark((prefix + "WriteBrandingStatus").c_str(), WriteWithoutPassword)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "WritePasswordMode").c_str(), WriteWithPassword)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
