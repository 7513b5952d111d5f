// The desktop's small text files (the profile, the autostart entries, the window titles): a
// whole file read within a bound, and a file replaced all or nothing, never through a link nor in
// a folder that another user may write in.
#pragma once

#include "posix/Failure.h"

#include <cstddef>
#include <string>

namespace platform
{
// The largest profile, desktop entry or window title read: far more than any of them holds, so
// that a huge file in their place is refused at once rather than read into memory.
inline constexpr std::size_t kMaxTextFileBytes = 1024 * 1024;

// Reads a whole file. A failure when it cannot be read, is not a plain file (a FIFO or device is
// refused without waiting on it) or is larger than kMaxTextFileBytes (the message says so); the
// failure's code is ENOENT when the file does not exist.
kvl::Result<std::string> ReadWholeFile(const std::string& path);

// Replaces the file at path with contents: the folders are made (0700), a temporary file in the
// same folder is written and flushed, then renamed over the old one, and the folder is flushed
// (a flush that fails is a failure). The folder must belong to this user and be closed to other
// users' writes; a symbolic link or anything but a plain file at path is refused and left as it
// is, so that no one else can make this user's write land elsewhere. Keeps the old file's
// permissions; a new file is readable by its owner only.
// Durability::Volatile leaves out both flushes, for files that do not outlive the session (the
// runtime folder): the replacement is still atomic, only not made to survive a power loss.
enum class Durability
{
    Durable,
    Volatile
};
kvl::Result<> ReplaceFileAtomically(const std::string& path, const std::string& contents,
                                    Durability durability = Durability::Durable);

// Makes `folder` and its missing parents (mode 0700).
kvl::Result<> MakeFolders(const std::string& folder);

// A folder of this user's that no other user may write in, opened once: its files are read and
// replaced by their name in it, so the path is not resolved again between the read and the
// replace of one change.
class PrivateFolder
{
public:
    // Opens `folder`: it must belong to this user, and no other user may write in it (the user's
    // own private group aside), or another user could put a link where a file of this user's is
    // written, or swap the file.
    static kvl::Result<PrivateFolder> Open(const std::string& folder);

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // Takes an exclusive lock on the folder, held until it is closed, so that two processes that
    // read, change and replace files in it at once take turns.
    void Lock();
    // Reads the file `name` when it is a plain file (a link is not followed), as ReadWholeFile
    // does; `shown` is the path its failures name.
    kvl::Result<std::string> Read(const std::string& name, const std::string& shown) const;
    // Replaces the file `name` as ReplaceFileAtomically does.
    kvl::Result<> Replace(const std::string& name, const std::string& contents,
                          Durability durability) const;

private:
    PrivateFolder(std::string folder, int fd) : folder_(std::move(folder)), fd_(fd) {}

    std::string folder_;
    int fd_ = -1;
};
} // namespace platform
