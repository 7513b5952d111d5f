#include "machine/FileIo.h"

#include "posix/PrivateGroup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

namespace machine
{
namespace
{
std::atomic<DiskHook*> g_hook{nullptr};

DiskHook* Hook()
{
    return g_hook.load(std::memory_order_acquire);
}

// The hook's answer before a call: 0 to make it, DiskHook::kLeaveOut, or an errno (also set in
// errno) to fail it.
int Ask(DiskHook* hook, const DiskCall& call)
{
    if (hook == nullptr)
        return 0;
    const int answer = hook->Before(call);
    if (answer > 0)
        errno = answer;
    return answer;
}

ino_t InodeOf(int fd)
{
    struct stat st
    {
    };
    return fstat(fd, &st) == 0 ? st.st_ino : 0;
}

ino_t InodeAt(const std::string& path)
{
    struct stat st
    {
    };
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Where the last `written` bytes written through `fd` began.
off_t StartOfLastWrite(int fd, std::size_t written)
{
    return lseek(fd, 0, SEEK_CUR) - static_cast<off_t>(written);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name by which `path` is opened relative to `folder`: the path itself for AT_FDCWD, else its
// last part (the folder is the path's own, opened once).
const char* NameIn(int folder, const std::string& path)
{
    if (folder == AT_FDCWD)
        return path.c_str();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

// A folder opened to be synced (the open folder `at` itself, when one is given); -1 with errno
// set.
int OpenFolder(const std::string& folder, int at = AT_FDCWD)
{
    if (Ask(Hook(), DiskCall{DiskCallKind::OpenFolder, folder}) > 0)
        return -1;
    if (at != AT_FDCWD)
        return openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// fsync of a file or a folder.
bool Sync(int fd, DiskCall call)
{
    DiskHook* hook = Hook();
    if (hook != nullptr)
        call.file = InodeOf(fd);
    if (const int answer = Ask(hook, call))
        return answer == DiskHook::kLeaveOut;
    if (fsync(fd) != 0)
        return false;
    if (hook != nullptr)
        hook->After(call);
    return true;
}

bool SyncFolder(int fd, const std::string& folder)
{
    return Sync(fd, DiskCall{DiskCallKind::SyncFolder, folder});
}

// Opens and syncs a folder; false with the reason.
bool SyncFolderAt(const std::string& folder, std::string& why)
{
    const int fd = OpenFolder(folder);
    bool ok = fd >= 0 && SyncFolder(fd, folder);
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (!ok)
        why = "cannot sync folder " + folder + ": " + std::strerror(error);
    return ok;
}

// unlink, for a file whose removal need not last.
void Remove(const std::string& path, int at = AT_FDCWD)
{
    DiskHook* hook = Hook();
    const DiskCall call{DiskCallKind::Remove, path};
    if (Ask(hook, call) > 0)
        return;
    if (unlinkat(at, NameIn(at, path), 0) == 0 && hook != nullptr)
        hook->After(call);
}
} // namespace

void SetDiskHook(DiskHook* hook)
{
    g_hook.store(hook, std::memory_order_release);
}

bool WriteAll(int fd, const void* bytes, std::size_t size)
{
    DiskHook* hook = Hook();
    DiskCall call{DiskCallKind::Write};
    if (hook != nullptr)
    {
        call.file = InodeOf(fd);
        call.offset = lseek(fd, 0, SEEK_CUR);
        call.bytes = std::string_view(static_cast<const char*>(bytes), size);
        if (Ask(hook, call) > 0)
            return false;
    }
    const auto* p = static_cast<const char*>(bytes);
    std::size_t left = size;
    while (left > 0)
    {
        const ssize_t w = write(fd, p, left);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    if (hook != nullptr)
        hook->After(call);
    return true;
}

bool AppendOnce(int fd, const void* bytes, std::size_t size)
{
    DiskHook* hook = Hook();
    DiskCall call{DiskCallKind::Write};
    if (hook != nullptr)
    {
        call.file = InodeOf(fd);
        call.bytes = std::string_view(static_cast<const char*>(bytes), size);
        if (Ask(hook, call) > 0)
            return false;
    }
    ssize_t written;
    do
        written = write(fd, bytes, size);
    while (written < 0 && errno == EINTR);
    if (written <= 0)
        return false;
    if (hook != nullptr)
    {
        call.offset = StartOfLastWrite(fd, static_cast<std::size_t>(written));
        call.bytes = call.bytes.substr(0, static_cast<std::size_t>(written));
        hook->After(call);
    }
    return static_cast<std::size_t>(written) == size;
}

bool SyncFile(int fd)
{
    return Sync(fd, DiskCall{DiskCallKind::SyncFile});
}

bool TruncateFile(int fd, off_t length)
{
    DiskHook* hook = Hook();
    DiskCall call{DiskCallKind::Truncate};
    if (hook != nullptr)
    {
        call.file = InodeOf(fd);
        call.offset = length;
        if (Ask(hook, call) > 0)
            return false;
    }
    if (ftruncate(fd, length) != 0)
        return false;
    if (hook != nullptr)
        hook->After(call);
    return true;
}

bool MakeFolder(const std::string& path, mode_t mode, bool sync, std::string& why)
{
    DiskHook* hook = Hook();
    DiskCall call{DiskCallKind::MakeFolder, path};
    if (Ask(hook, call) > 0 || (mkdir(path.c_str(), mode) != 0 && errno != EEXIST))
    {
        why = "cannot create folder " + path + ": " + std::strerror(errno);
        return false;
    }
    if (hook != nullptr)
    {
        call.file = InodeAt(path);
        hook->After(call);
    }
    // The folder's entry is in its parent, which a power cut may lose until the parent is synced.
    return !sync || SyncFolderAt(FolderOf(path), why);
}

bool ReadFrom(int fd, off_t offset, std::size_t limit, std::string& out, std::string& why)
{
    out.clear();
    DiskHook* hook = Hook();
    char buffer[64 * 1024];
    while (out.size() < limit)
    {
        const off_t at = offset + static_cast<off_t>(out.size());
        DiskCall call{DiskCallKind::Read, {}, {}, hook != nullptr ? InodeOf(fd) : 0};
        call.offset = at;
        ssize_t r = -1;
        if (Ask(hook, call) <= 0)
            r = pread(fd, buffer, std::min(sizeof buffer, limit - out.size()), at);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
        {
            why = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        if (r == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(r));
    }
    return true;
}

void LockDescriptor(int fd, int operation)
{
    while (flock(fd, operation) != 0 && errno == EINTR)
    {
    }
}

int OpenPlainFile(const std::string& path, int flags, mode_t mode, std::string& why,
                  struct stat* info, int folder)
{
    const char* name = NameIn(folder, path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    // It changes nothing for a plain file.
    flags |= O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
    DiskHook* hook = Hook();
    if (hook != nullptr && (flags & O_CREAT) != 0)
    {
        // With a hook, a file this call makes is told apart from one that was there.
        const bool exclusive = (flags & O_EXCL) != 0;
        if (!exclusive)
            fd = openat(folder, name, flags & ~O_CREAT, mode);
        if (exclusive || (fd < 0 && errno == ENOENT))
        {
            DiskCall call{DiskCallKind::Create, path};
            if (Ask(hook, call) <= 0)
            {
                fd = openat(folder, name, flags | O_EXCL, mode);
                if (fd >= 0)
                {
                    call.file = InodeOf(fd);
                    hook->After(call);
                }
            }
        }
    }
    else
        fd = openat(folder, name, flags, mode);
    if (fd < 0)
    {
        const int error = errno;
        why = error == ELOOP ? "a symbolic link, not a plain file" : std::strerror(error);
        errno = error;
        return -1;
    }
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        why = "not a plain file";
        errno = EINVAL;
        return -1;
    }
    if (info != nullptr)
        *info = st;
    return fd;
}

namespace
{
// Whether the entries of a folder with `st` are safe from other users: it belongs to this user or
// to root, and no one else may rename or replace what it holds (a folder others may write in is
// safe only with the sticky bit, which keeps each entry its owner's). False with the reason.
bool FolderHoldsSafely(const std::string& folder, const struct stat& st, std::string& why)
{
    if (st.st_uid != geteuid() && st.st_uid != 0)
        why = "folder " + folder + " on the way belongs to another user (uid " +
              std::to_string(st.st_uid) + "), who could put another folder in its place";
    else if ((st.st_mode & S_ISVTX) == 0 && (st.st_mode & S_IWOTH) != 0)
        why = "folder " + folder + " on the way may be written by other users, who could put " +
              "another folder in its place";
    else if ((st.st_mode & S_ISVTX) == 0 && (st.st_mode & S_IWGRP) != 0 && st.st_gid != 0 &&
             !kvl::IsOwnPrivateGroup(st.st_gid))
        why = "folder " + folder + " on the way may be written by its group (gid " +
              std::to_string(st.st_gid) + "), who could put another folder in its place";
    else
        return true;
    return false;
}

// Walks `folder` from the root as the kernel resolves it, links included: every folder on the
// way and every link followed must be this user's or root's, and no folder may let another user
// swap what it holds. A link of another user's in /tmp, or a folder open to others on the way,
// would let that user move the machine's folder elsewhere between two opens.
bool CheckFolderPath(const std::string& folder, std::string& why)
{
    std::string pending = folder;
    if (pending.empty() || pending[0] != '/')
    {
        char* cwd = getcwd(nullptr, 0);
        if (cwd == nullptr)
        {
            why = std::string("the working folder: ") + std::strerror(errno);
            return false;
        }
        pending = std::string(cwd) + "/" + pending;
        std::free(cwd);
    }
    std::string resolved; // the real path walked so far ("" for the root)
    int links = 0;
    struct stat st
    {
    };
    if (lstat("/", &st) != 0)
    {
        why = std::string("folder /: ") + std::strerror(errno);
        return false;
    }
    if (!FolderHoldsSafely("/", st, why))
        return false;
    std::size_t at = 0;
    while (at < pending.size())
    {
        while (at < pending.size() && pending[at] == '/')
            ++at;
        if (at >= pending.size())
            break;
        const std::size_t end = std::min(pending.find('/', at), pending.size());
        const std::string name = pending.substr(at, end - at);
        at = end;
        if (name == ".")
            continue;
        if (name == "..")
        {
            resolved = resolved.substr(0, resolved.rfind('/'));
            continue;
        }
        const std::string next = resolved + "/" + name;
        if (lstat(next.c_str(), &st) != 0)
        {
            why = "folder " + next + ": " + std::strerror(errno);
            return false;
        }
        if (S_ISLNK(st.st_mode))
        {
            if (st.st_uid != geteuid() && st.st_uid != 0)
            {
                why = "link " + next + " on the way belongs to another user (uid " +
                      std::to_string(st.st_uid) + "), who could point it elsewhere";
                return false;
            }
            if (++links > 40)
            {
                why = "folder " + folder + ": " + std::strerror(ELOOP);
                return false;
            }
            std::string target(PATH_MAX, '\0');
            const ssize_t n = readlink(next.c_str(), target.data(), target.size());
            if (n < 0)
            {
                why = "link " + next + ": " + std::strerror(errno);
                return false;
            }
            target.resize(static_cast<std::size_t>(n));
            if (!target.empty() && target[0] == '/')
                resolved.clear();
            pending = target + "/" + pending.substr(at);
            at = 0;
            continue;
        }
        if (!S_ISDIR(st.st_mode))
        {
            why = next + " is not a folder";
            return false;
        }
        if (!FolderHoldsSafely(next, st, why))
            return false;
        resolved = next;
    }
    return true;
}
} // namespace

bool CheckMachineFolder(const std::string& folder, std::string& why)
{
    struct stat st
    {
    };
    if (stat(folder.c_str(), &st) != 0)
    {
        const int error = errno;
        why = error == ENOENT ? "folder " + folder + " does not exist"
                              : "folder " + folder + ": " + std::strerror(error);
        errno = error;
        return false;
    }
    if (!S_ISDIR(st.st_mode))
        why = folder + " is not a folder";
    else if (st.st_uid != geteuid())
        why =
            "folder " + folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    else if ((st.st_mode & S_IWOTH) != 0)
        why = "folder " + folder + " may be written by other users";
    else if ((st.st_mode & S_IWGRP) != 0 && !kvl::IsOwnPrivateGroup(st.st_gid))
        why = "folder " + folder + " may be written by its group";
    else if (CheckFolderPath(folder, why))
        return true;
    errno = EPERM;
    return false;
}

bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size, bool sync,
                 std::string& why, int at)
{
    const std::string folder = FolderOf(path);
    DiskHook* hook = Hook();
    // The temporary file: a new name beside the file (PATH.tmp-XXXXXX), made only when nothing
    // has it, never through a link.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string temp;
    DiskCall create{DiskCallKind::Create};
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temp = path + ".tmp-";
        for (int i = 0; i < 6; ++i)
            temp += kLetters[random() % (sizeof kLetters - 1)];
        create.path = temp;
        if (Ask(hook, create) > 0)
            break;
        fd = openat(at, NameIn(at, temp), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        why = "cannot write in folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    const ino_t file = hook != nullptr ? InodeOf(fd) : 0;
    if (hook != nullptr)
    {
        create.file = file;
        hook->After(create);
    }
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes, size);
    if (ok && sync)
        ok = SyncFile(fd);
    int error = errno;
    ok = close(fd) == 0 && ok;
    // The folder is opened before the rename: one that cannot be synced fails the replace while
    // the old file is still in place.
    const int folderFd = ok && sync ? OpenFolder(folder, at) : -1;
    if (!ok || (sync && folderFd < 0))
    {
        if (ok)
        {
            error = errno;
            why = "cannot open folder " + folder + " to sync it: " + std::strerror(error);
        }
        else
            why = "cannot write " + temp + ": " + std::strerror(error);
        Remove(temp, at);
        return false;
    }
    const DiskCall rename{DiskCallKind::Rename, temp, path, file};
    if (Ask(hook, rename) > 0 || renameat(at, NameIn(at, temp), at, NameIn(at, path)) != 0)
    {
        error = errno;
        if (folderFd >= 0)
            close(folderFd);
        Remove(temp, at);
        why = "cannot replace: " + std::string(std::strerror(error));
        return false;
    }
    if (hook != nullptr)
        hook->After(rename);
    if (sync)
    {
        // The rename lasts through a power cut only once the folder's entry does.
        const bool synced = SyncFolder(folderFd, folder);
        error = errno;
        close(folderFd);
        if (!synced)
        {
            why = "cannot sync folder " + folder +
                  " after the rename (the change may not last): " + std::strerror(error);
            return false;
        }
    }
    // Under the writers' exclusive lock no other replace is under way, so any temporary file
    // of this name left in the folder is from a writer that died before its rename.
    const int listing = at == AT_FDCWD ? open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                       : openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr)
    {
        const std::string prefix = BaseOf(path) + ".tmp-";
        while (const dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                Remove(folder + "/" + entry->d_name, at);
        closedir(dir);
    }
    else if (listing >= 0)
        close(listing);
    return true;
}

FileLock::FileLock(int fd, int operation) : fd_(fd)
{
    if (fd_ >= 0)
        LockDescriptor(fd_, operation);
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        close(fd_);
    if (folder_ >= 0)
        close(folder_);
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_(std::exchange(other.folder_, -1))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other)
    {
        if (fd_ >= 0)
            close(fd_);
        if (folder_ >= 0)
            close(folder_);
        fd_ = std::exchange(other.fd_, -1);
        folder_ = std::exchange(other.folder_, -1);
    }
    return *this;
}

void FileLock::KeepFolder(int fd)
{
    if (folder_ >= 0)
        close(folder_);
    folder_ = fd;
}
} // namespace machine
