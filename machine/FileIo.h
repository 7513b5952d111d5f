// The few POSIX file steps the image and the journal share: whole writes, whole reads, advisory
// locks that survive signals, opening only plain files, the check of the folder the machine keeps
// its files in, and the atomic replace of a file. Every call of the machine that changes what
// the disk holds (a file or folder made, written, truncated, synced, renamed or removed) is made
// here, so that a test can see them all (DiskHook).
#pragma once

#include "posix/Failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace machine
{
// One call that changes what the disk holds, as a DiskHook sees it.
enum class DiskCallKind
{
    Create,     // a file made (path, file)
    MakeFolder, // a folder made (path, file)
    Write,      // bytes written to a file (file, offset, bytes)
    Truncate,   // a file cut to a length (file, offset: the new length)
    SyncFile,   // fsync of a file (file)
    OpenFolder, // a folder opened to be synced later (path); changes nothing
    SyncFolder, // fsync of a folder (path, file)
    Rename,     // path renamed to target (file: the file renamed)
    Remove,     // path removed
    Read,       // a read of a file (file, offset); changes nothing: Before only, so that a test
                // can fail it
};

struct DiskCall
{
    explicit DiskCall(DiskCallKind kind_, std::string path_ = {}, std::string target_ = {},
                      ino_t file_ = 0)
        : kind(kind_), path(std::move(path_)), target(std::move(target_)), file(file_)
    {
    }

    DiskCallKind kind;
    std::string path;
    std::string target;
    ino_t file = 0; // the inode of the file or folder concerned
    off_t offset = 0;
    std::string_view bytes;
};

// Test hook: sees every call of the list above, before it is made and after it succeeded. Set it
// only while no other thread of the process uses the machine's files. The inodes and offsets are
// looked up only while a hook is set.
class DiskHook
{
public:
    // What Before returns to leave a sync out: it reports success without being made. A power-cut
    // test leaves one out to show that it notices.
    static constexpr int kLeaveOut = -1;

    virtual ~DiskHook() = default;
    // 0 to make the call; an errno to fail it with that error, unmade; kLeaveOut to leave out a
    // sync (any other call is made all the same).
    virtual int Before(const DiskCall& call) = 0;
    // Only for a call that was made and succeeded.
    virtual void After(const DiskCall& call) = 0;
};
// Sets the hook (nullptr: none).
void SetDiskHook(DiskHook* hook);

// Every call below that can fail returns a kvl::Result: the failure's code is the errno of the
// system call that failed (or the one a DiskHook failed it with), and its message says why. The
// message of the four plain steps is the system's text alone, for the caller to put in context.

// Writes all `size` bytes, retrying short writes and interruptions.
kvl::Result<> WriteAll(int fd, const void* bytes, std::size_t size);
// Appends `size` bytes to a file opened with O_APPEND in one write() (retried only when
// interrupted before it wrote anything), so that the kernel places them whole at the end even
// when other processes append at the same time. A failure when not all was written.
kvl::Result<> AppendOnce(int fd, const void* bytes, std::size_t size);
// fsync.
kvl::Result<> SyncFile(int fd);
// ftruncate.
kvl::Result<> TruncateFile(int fd, off_t length);
// Makes the folder `path` (mkdir). When `sync`, its parent is synced afterwards: the new folder's
// entry in its parent lasts through a power cut only then. A folder made meanwhile by another
// process counts as made (and its parent is synced all the same).
kvl::Result<> MakeFolder(const std::string& path, mode_t mode, bool sync);
// Reads from `offset` to the end of the file, at most `limit` bytes, into `out`. A failed read is
// a failure, never taken for the end of the file.
kvl::Result<> ReadFrom(int fd, off_t offset, std::size_t limit, std::string& out);
// flock, retried when a signal interrupts it.
void LockDescriptor(int fd, int operation);

// Opens `path` only when it is a plain file: a symbolic link is not followed and a FIFO, device
// or folder is refused before anything could wait on it. The descriptor, or the failure with the
// open's errno as its code (ENOENT for a missing file; EINVAL for a file that is not plain).
// `info`, when given, receives the file's fstat. With `folder` (an open descriptor of the path's
// folder, not AT_FDCWD), the file is opened by its name in that folder: the path is not resolved
// again.
kvl::Result<int> OpenPlainFile(const std::string& path, int flags, mode_t mode,
                               struct stat* info = nullptr, int folder = AT_FDCWD);

// Whether the machine may keep its files in `folder`: it must be a folder of this user that no
// other user may write into (a group that is the user's own private group does not count), or
// another user could put a link or a FIFO where the machine opens its files. The failure's code
// is ENOENT or ENOTDIR when the folder does not exist, EPERM when it may not be used.
kvl::Result<> CheckMachineFolder(const std::string& folder);

// Replaces `path` with `size` bytes, all or nothing: a temporary file beside it (PATH.tmp-XXXXXX,
// mode 0600), written, synced when `sync`, renamed over `path`, and the folder synced (opened
// before the rename, so that a folder that cannot be synced fails the replace before it is made).
// Succeeds only once the new file lasts through a power cut (when `sync`). A failed sync of the
// folder after the rename is a failure too, though the new file may already be in place: after a
// power cut the folder may hold either file. Call it only under the exclusive lock of the
// folder's writers: it also removes the temporary files of writers that died before their rename.
// With `folder` (an open descriptor of the path's folder), every step is made relative to that
// folder (openat, renameat, unlinkat): the path is not resolved again.
kvl::Result<> ReplaceFile(const std::string& path, const void* bytes, std::size_t size, bool sync,
                          int folder = AT_FDCWD);

// Holds an flock for the life of the object and closes the descriptor (which releases the
// lock); a descriptor of -1 holds nothing.
class FileLock
{
public:
    FileLock() = default;
    FileLock(int fd, int operation);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    bool Held() const { return fd_ >= 0; }
    // The machine's folder, opened once when the lock was taken (and checked), for the files in
    // it to be opened relative to it; closed with the lock. -1 when none was kept.
    int Folder() const { return folder_; }
    void KeepFolder(int fd);
    // Gives up the folder's descriptor without closing it.
    int ReleaseFolder() { return std::exchange(folder_, -1); }

private:
    int fd_ = -1;
    int folder_ = -1;
};
} // namespace machine
