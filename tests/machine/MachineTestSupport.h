// Small fixtures for the machine's tests: a private folder per test, request blocks filled the
// way the program fills them, and whole-file reads for before/after comparisons.
#pragma once

#include "machine/FileIo.h"
#include "machine/ImageStore.h"
#include "machine/Requests.h"
#include "machine/SmiBlock.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace machinetest
{
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kvlmachine-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Store options whose factory-fresh image hashes its fall-back password at the minimum cost:
// tests that are not about the hash need not pay for it.
inline machine::ImageStore::Options FastFactory()
{
    machine::ImageStore::Options options;
    options.factory.cost = machine::PasswordCost::Minimum();
    return options;
}

using Block = std::array<std::uint8_t, machine::kBlockSize>;

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The block's frame and request codes, as every request of the program sets them.
inline void Frame(std::uint8_t* block, machine::RequestKind kind)
{
    std::memcpy(block, machine::kBlockSignature, sizeof machine::kBlockSignature);
    const auto& info = machine::InfoOf(kind);
    block[machine::kOffsetFunction] = info.function;
    block[machine::kOffsetSubFunction] = info.subFunction;
    block[machine::kOffsetDataLength] = 0x00;
    block[machine::kOffsetDataLength + 1] = 0x08;
    block[14] = 0;
    block[15] = 0;
}

// The password field: the text padded to 12 with spaces and a NUL, or empty when `password` is
// null (first byte 0, the rest left as it was).
inline void SetPassword(std::uint8_t* block, const char* password)
{
    if (password == nullptr)
    {
        block[machine::kOffsetPassword] = 0;
        return;
    }
    std::string padded(password);
    if (padded.size() < 12)
        padded.resize(12, ' ');
    std::memcpy(block + machine::kOffsetPassword, padded.c_str(), padded.size() + 1);
}

inline void SetText(std::uint8_t* block, const std::string& text)
{
    std::memcpy(block + machine::kOffsetData, text.c_str(), text.size() + 1);
}

inline Block MakeBlock(machine::RequestKind kind, const char* password = nullptr)
{
    Block block{};
    Frame(block.data(), kind);
    SetPassword(block.data(), password);
    return block;
}

// The crash tests' way to die mid-write: installed in a forked child, it ends the process
// (_exit(kCrashExitCode)) when a replace is about to rename its temporary file over the file,
// which is then written and synced.
inline constexpr int kCrashExitCode = 86;

class CrashBeforeRename : public machine::DiskHook
{
public:
    int Before(const machine::DiskCall& call) override
    {
        if (call.kind == machine::DiskCallKind::Rename)
            _exit(kCrashExitCode);
        return 0;
    }
    void After(const machine::DiskCall&) override {}
};

// Installs CrashBeforeRename for the rest of the (child) process's life.
inline void CrashBeforeTheNextRename()
{
    static CrashBeforeRename hook;
    machine::SetDiskHook(&hook);
}
} // namespace machinetest
