// The few POSIX file steps the image and the journal share: whole writes, whole reads, advisory
// locks that survive signals, opening only plain files, the check of the folder the machine keeps
// its files in, and the atomic replace of a file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace machine
{
// Test hook: KVL_MACHINE_TEST_CRASH=before-rename makes a replace end the process (_exit) after
// the temporary file is written and synced and before it is renamed over the file.
inline constexpr const char* kCrashHookVariable = "KVL_MACHINE_TEST_CRASH";
inline constexpr int kCrashHookExitCode = 86;

// Writes all `size` bytes, retrying short writes and interruptions.
bool WriteAll(int fd, const void* bytes, std::size_t size);
// Reads from offset 0 to the end.
std::string ReadAllFrom(int fd);
// flock, retried when a signal interrupts it.
void LockDescriptor(int fd, int operation);

// Opens `path` only when it is a plain file: a symbolic link is not followed and a FIFO, device
// or folder is refused before anything could wait on it. -1 on failure, with errno kept (ENOENT
// for a missing file) and the reason in `why`. `info`, when given, receives the file's fstat.
int OpenPlainFile(const std::string& path, int flags, mode_t mode, std::string& why,
                  struct stat* info = nullptr);

// Whether the machine may keep its files in `folder`: it must be a folder of this user that no
// other user may write into (a group that is the user's own private group does not count), or
// another user could put a link or a FIFO where the machine opens its files. False with the
// reason otherwise (errno ENOENT or ENOTDIR when the folder does not exist).
bool CheckMachineFolder(const std::string& folder, std::string& why);

// Replaces `path` with `size` bytes, all or nothing: a temporary file beside it (PATH.tmp-XXXXXX,
// mode 0600), written, synced when `sync`, renamed over `path`, and the folder synced. Call it
// only under the exclusive lock of the folder's writers: it also removes the temporary files of
// writers that died before their rename.
bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size, bool sync,
                 std::string& why);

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

private:
    int fd_ = -1;
};
} // namespace machine
