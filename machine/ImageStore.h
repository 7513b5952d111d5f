// The machine image on disk, shared by every process that runs the machine.
//
// Readers take a shared lock, writers an exclusive one, both on a lock file beside the image
// (the image itself is replaced by rename, so it cannot carry the lock). A write reads the
// current image under the lock, changes it, writes a temporary file in the same folder, syncs
// it, renames it over the image and syncs the folder: a crash or a power cut leaves either the
// old image or the new one, whole, and a write that reports success lasts through a power cut.
// An image that cannot be read is never overwritten, except by Create with force.
//
// The lock is the machine's, not only the image's: the journal beside the image is appended to
// under whichever lock the request holds and trimmed or cleared only under the exclusive one.
//
// Nothing is opened in a folder that another user owns or may write into, no link is followed
// to the image, the lock file or the journal, and a FIFO or other special file in their place is
// refused before anything could wait on it.
#pragma once

#include "machine/Factory.h"
#include "machine/FileIo.h"
#include "machine/MachineState.h"

#include <functional>
#include <string>

namespace machine
{
// The image path: KVL_MACHINE when it is set (and not "none"), otherwise
// $XDG_STATE_HOME/korvel/machine.img (default ~/.local/state). A failure when there is none
// (KVL_MACHINE=none, or neither XDG_STATE_HOME nor HOME set). `standardPlace`, when given, tells
// whether the path is the default one, the only place whose folders the machine makes itself.
kvl::Result<std::string> DefaultImagePath(bool* standardPlace = nullptr);

class ImageStore
{
public:
    struct Options
    {
        // fsync of the file, of the folder and of each new folder's parent; only the fuzzers and
        // tests of killed processes (not of power cuts) turn it off.
        bool sync = true;
        // Make the image's missing folders (mode 0700). Only for the default place: a path a
        // person names is taken as given, and a folder it lacks is an error.
        bool makeFolders = false;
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

    // Runs while the lock of a Read or Update is still held, with its outcome; not called when
    // the lock could not be taken. (A reader without a lock file in a folder it may not write
    // into holds none, and no writer or trim can be at work there.)
    using WhileLocked = std::function<void(Outcome)>;

    // Reads the image under a shared lock; makes a factory-fresh one first when it is missing.
    Outcome Read(MachineState& state, std::string& error, const WhileLocked& whileLocked = {});
    // Under an exclusive lock: reads the current image (factory-fresh when missing), lets
    // `change` alter it and, when `change` returns true, replaces the image with the result.
    Outcome Update(const std::function<bool(MachineState&)>& change, std::string& error,
                   const WhileLocked& whileLocked = {});
    // Writes `state` as a new image; an existing one, usable or not, only with `force`.
    Outcome Create(const MachineState& state, bool force, std::string& error);
    // Runs `use` under the machine's lock, shared or exclusive, without touching the image (the
    // journal's reads, trims and clearing). A failure when the lock cannot be had; a shared one
    // may be no lock at all, as for Read.
    kvl::Result<> WithLock(bool exclusive, const std::function<void()>& use);
    // Whether the machine's folder may be used (as every lock checks it), for a reader of the
    // journal that takes no lock.
    kvl::Result<> CheckFolder() const;

private:
    enum class Load
    {
        Ok,
        Missing,
        Unusable
    };
    // `folder`: the machine's folder as the lock opened it (FileLock::Folder).
    Load LoadFile(MachineState& state, std::string& error, int folder) const;
    bool Replace(const MachineState& state, std::string& error, int folder) const;
    // Makes the missing folders of the image's path (mode 0700), each synced into its parent.
    bool EnsureFolder(std::string& error) const;
    // Takes the machine's lock. A reader in a folder it may not write into, where no lock file
    // exists yet, goes on without one (`lock` holds nothing): only the folder's owner, who may
    // not write there either, could be writing.
    bool Lock(bool exclusive, FileLock& lock, std::string& error) const;
    std::string Context(const std::string& why) const;

    std::string path_;
    std::string folder_;
    Options options_;
};
} // namespace machine
