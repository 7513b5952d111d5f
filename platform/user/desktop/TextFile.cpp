/*
 * Reads small files within a size bound and replaces them by writing a temporary file and renaming
 * it into place. A replacement by path makes the missing folders, opens the folder, checks its
 * owner and write permissions, and then works through that descriptor, so the folder checked is
 * the folder written in. Reads by path and by name share one reader that works on an open
 * descriptor. The folder's descriptor also carries the lock: neither reading nor replacing takes
 * it, so a caller that reads, changes and replaces must lock first.
 */
#include "platform/user/desktop/internal/TextFile.h"

#include "posix/Path.h"
#include "posix/PrivateGroup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

namespace platform
{
namespace
{

// One write may take only part of the data, so the loop goes on from where the last one stopped:
// of 10 bytes with 4 taken, the next call starts at offset 4 with 6 left. A signal is no failure,
// and a result of 0 ends the loop rather than letting it spin.
bool WriteAll(int fd, const std::string& contents)
{
    std::size_t done = 0;
    while (done < contents.size())
    {
        ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A descriptor closed when the object goes.
struct Descriptor
{
    int fd = -1;
    explicit Descriptor(int fd_) : fd(fd_) {}
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Reads the whole of an open file, when it is a plain file of at most kMaxTextFileBytes (and
// closes it): `shown` is the path named in the reason.
kvl::Result<std::string> ReadOpenFile(int fd, const std::string& shown)
{
    // Owns fd from here on, so each return below closes it and the caller must not.
    Descriptor file(fd);
    struct stat info
    {
    };
    // Asks the descriptor, not the path, so the file checked is the one read even if the name is
    // given to another file meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return kvl::Failure(shown + ": not a plain file", EINVAL);
    const auto tooLarge = [&](long long size)
    {
        return kvl::Failure(shown + ": too large (" + std::to_string(size) + " bytes; at most " +
                                std::to_string(kMaxTextFileBytes) + "), not read",
                            EFBIG);
    };
    // Refuses by the reported size before reading anything. The bound itself is allowed: 1048576
    // bytes pass, 1048577 do not.
    if (static_cast<unsigned long long>(info.st_size) > kMaxTextFileBytes)
        return tooLarge(static_cast<long long>(info.st_size));
    std::string text;
    // The bound is tested after each append, so text never holds more than the bound plus one
    // buffer.
    char buffer[4096];
    for (;;)
    {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return kvl::Failure::FromErrno(shown);
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same bound.
        if (text.size() > kMaxTextFileBytes)
            return tooLarge(static_cast<long long>(text.size()));
    }
    return text;
}

// Replaces the file `name` of the open folder (named `folder` in reasons) with contents, all or
// nothing: a temporary file made there (never through a link), written, flushed, renamed over
// the file, and the folder flushed. A link or anything but a plain file in the file's place is
// refused, and left as it is.
kvl::Result<> ReplaceAt(int folderFd, const std::string& folder, const std::string& name,
                        const std::string& contents, Durability durability)
{
    const std::string path = folder + "/" + name;
    // For a new file; an existing file's own permissions take its place below.
    mode_t mode = 0600;
    struct stat info
    {
    };
    // Looks at the entry itself, not at what a link points to. Of the errors, ENOENT alone means a
    // new file; another one ends the replacement before anything is made.
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK(info.st_mode))
            return kvl::Failure(path + ": a symbolic link, not followed; nothing written", ELOOP);
        if (!S_ISREG(info.st_mode))
            return kvl::Failure(path + ": not a plain file; nothing written", EINVAL);
        // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
        mode = info.st_mode & 07777;
    }
    else if (errno != ENOENT)
        return kvl::Failure::FromErrno(path);

    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string temporary;
    int fd = -1;
    // A name already taken (EEXIST) leads to another try, up to 100. Any other error would come
    // back with every name, so it ends the loop with errno still set for the message.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = "." + name + ".";
        // sizeof counts the closing NUL, so the subtraction leaves the 62 letters and digits,
        // indexes 0 to 61.
        for (int i = 0; i < 6; ++i)
            temporary += letters[random() % (sizeof letters - 1)];
        fd = openat(folderFd, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return kvl::Failure::FromErrno("cannot write in " + folder);
    // The umask can take bits from the mode given to openat but not from fchmod, so the old
    // permissions are set here. The data is flushed before the rename; otherwise a power loss
    // could leave the new name on a file whose contents never reached the disk.
    bool written = fchmod(fd, mode) == 0 && WriteAll(fd, contents) &&
                   (durability == Durability::Volatile || fsync(fd) == 0);
    // Saved at once, because close and unlinkat may change errno.
    int why = errno;
    // close can report a late write error. It counts only when nothing failed earlier, so the
    // first reason is the one reported.
    if (close(fd) != 0 && written)
    {
        written = false;
        why = errno;
    }
    // The rename is tried only after a complete write, so on either failure the old file is still
    // whole under its name.
    if (!written || renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0)
    {
        // written is still true here only when the rename was what failed.
        if (written)
            why = errno;
        unlinkat(folderFd, temporary.c_str(), 0);
        return kvl::Failure::FromErrno("cannot write " + path, why);
    }
    // The rename is durable only once the folder itself reaches the disk.
    if (durability == Durability::Durable && fsync(folderFd) != 0)
        return kvl::Failure::FromErrno(path + " written, but its folder " + folder +
                                       " cannot be flushed");
    return {};
}
} // namespace

// Works up to the nearest existing folder, then makes the missing ones on the way back: with only
// /a present, /a/b/c makes /a/b first and then /a/b/c. A folder that exists keeps its mode.
kvl::Result<> MakeFolders(const std::string& folder)
{
    struct stat info
    {
    };
    if (stat(folder.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            return {};
        return kvl::Failure(folder + ": not a folder", ENOTDIR);
    }
    if (errno != ENOENT)
        return kvl::Failure::FromErrno(folder);
    std::string parent = kvl::FolderOf(folder);
    // A folder that is its own parent ends the recursion.
    if (parent != folder)
        if (auto made = MakeFolders(parent); !made)
            return made;
    // EEXIST is accepted because another process may make the folder between the stat and this
    // call.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return kvl::Failure::FromErrno("cannot make folder " + folder);
    return {};
}

kvl::Result<PrivateFolder> PrivateFolder::Open(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return kvl::Failure::FromErrno("folder " + folder);
    // Takes the descriptor before the checks, so a refusal below closes it.
    PrivateFolder opened(folder, fd);
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0)
        return kvl::Failure::FromErrno("folder " + folder);
    if (info.st_uid != geteuid())
        return kvl::Failure("folder " + folder + " belongs to another user (uid " +
                                std::to_string(info.st_uid) + "); nothing written",
                            EPERM);
    if ((info.st_mode & S_IWOTH) != 0)
        return kvl::Failure("folder " + folder + " may be written by other users; nothing written",
                            EPERM);
    // Mode 0755 passes without a look at the group, 0775 passes only when the group is the user's
    // own private one, and 0777 has already been refused above.
    if ((info.st_mode & S_IWGRP) != 0 && !kvl::IsOwnPrivateGroup(info.st_gid))
        return kvl::Failure("folder " + folder + " may be written by its group; nothing written",
                            EPERM);
    return opened;
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::exchange(other.fd_, -1))
{
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
    if (this != &other)
    {
        // Closes the folder held so far, which gives up its lock too. Without the self-assignment
        // test this would close the very descriptor to be kept.
        if (fd_ >= 0)
            close(fd_);
        folder_ = std::move(other.folder_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

PrivateFolder::~PrivateFolder()
{
    // Closing the descriptor also gives up the lock.
    if (fd_ >= 0)
        close(fd_);
}

// Waits until the lock is free, starting again after a signal. The lock belongs to this one
// opening of the folder, so a second PrivateFolder on the same folder waits even within one
// process.
void PrivateFolder::Lock()
{
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR)
    {
    }
}

kvl::Result<std::string> PrivateFolder::Read(const std::string& name,
                                             const std::string& shown) const
{
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer;
    // ReadOpenFile then refuses it as not a plain file.
    const int fd = openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ELOOP)
            return kvl::Failure(shown + ": a symbolic link, not followed", ELOOP);
        return kvl::Failure::FromErrno(shown);
    }
    return ReadOpenFile(fd, shown);
}

kvl::Result<> PrivateFolder::Replace(const std::string& name, const std::string& contents,
                                     Durability durability) const
{
    return ReplaceAt(fd_, folder_, name, contents, durability);
}

kvl::Result<std::string> ReadWholeFile(const std::string& path)
{
    // O_NONBLOCK and the check after: a FIFO or a device in the file's place would otherwise hold
    // the program before its first window, waiting for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kvl::Failure::FromErrno(path);
    return ReadOpenFile(fd, path);
}

kvl::Result<> ReplaceFileAtomically(const std::string& path, const std::string& contents,
                                    Durability durability)
{
    const std::string folder = kvl::FolderOf(path);
    if (auto made = MakeFolders(folder); !made)
        return made;
    // A refusal comes before any file is touched and gets the wanted path put in front of its
    // reason. The descriptor closes when this function returns.
    auto opened = PrivateFolder::Open(folder);
    if (!opened)
        return std::move(opened.Error()).Within(path + ": ");
    return opened->Replace(kvl::BaseOf(path), contents, durability);
}
} // namespace platform
