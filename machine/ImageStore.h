// The machine image on disk, shared by every process that runs the machine.
//
// Readers take a shared lock, writers an exclusive one, both on a lock file beside the image
// (the image itself is replaced by rename, so it cannot carry the lock). A write reads the
// current image under the lock, changes it, writes a temporary file in the same folder, syncs
// it, renames it over the image and syncs the folder: a crash leaves either the old image or the
// new one, whole. An image that cannot be read is never overwritten, except by Create with force.
#pragma once

#include "machine/Factory.h"
#include "machine/MachineState.h"

#include <functional>
#include <string>

namespace machine
{
// The image path: KVL_MACHINE when it is set (and not "none"), otherwise
// $XDG_STATE_HOME/korvel/machine.img (default ~/.local/state). False with the reason when there
// is none (KVL_MACHINE=none, or neither XDG_STATE_HOME nor HOME set).
bool DefaultImagePath(std::string& path, std::string& error);

// Test hook: KVL_MACHINE_TEST_CRASH=before-rename makes a write end the process (_exit) after
// the temporary file is written and synced and before it is renamed over the image.
inline constexpr const char* kCrashHookVariable = "KVL_MACHINE_TEST_CRASH";
inline constexpr int kCrashHookExitCode = 86;

class ImageStore
{
public:
    struct Options
    {
        // fsync of the file and the folder; only the fuzzers turn it off.
        bool sync = true;
        FactorySettings factory;
    };

    enum class Outcome
    {
        Ok,
        Unusable,    // the image exists but cannot be read or understood; left as it is
        WriteFailed, // the change could not be stored; the previous image is unchanged
    };

    explicit ImageStore(std::string path);
    ImageStore(std::string path, Options options);

    const std::string& Path() const { return path_; }

    // Reads the image under a shared lock; makes a factory-fresh one first when it is missing.
    Outcome Read(MachineState& state, std::string& error);
    // Under an exclusive lock: reads the current image (factory-fresh when missing), lets
    // `change` alter it and, when `change` returns true, replaces the image with the result.
    Outcome Update(const std::function<bool(MachineState&)>& change, std::string& error);
    // Writes `state` as a new image; an existing one, usable or not, only with `force`.
    Outcome Create(const MachineState& state, bool force, std::string& error);

private:
    enum class Load
    {
        Ok,
        Missing,
        Unusable
    };
    Load LoadFile(MachineState& state, std::string& error) const;
    bool Replace(const MachineState& state, std::string& error) const;
    bool EnsureFolder(std::string& error) const;
    int OpenLockFile(bool forWrite, std::string& error) const;
    // Makes the folder and opens the lock file for a write; -1 (with the reason) on failure.
    int PrepareWrite(std::string& error) const;
    std::string Context(const std::string& why) const;

    std::string path_;
    std::string folder_;
    Options options_;
};
} // namespace machine
