#include "machine/FileIo.h"

#include "posix/Path.h"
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

// The hook's answer before a call: 0 to make it, DiskHook::kLeaveOut, or an errno to fail it.
int Ask(DiskHook* hook, const DiskCall& call)
{
    return hook != nullptr ? hook->Before(call) : 0;
}

// The failure of a call that failed with `code`, saying only the system's text.
kvl::Failure Failed(int code)
{
    return kvl::Failure::FromErrno("", code);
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

// The name by which `path` is opened relative to `folder`: the path itself for AT_FDCWD, else its
// last part (the folder is the path's own, opened once).
const char* NameIn(int folder, const std::string& path)
{
    if (folder == AT_FDCWD)
        return path.c_str();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

// A folder opened to be synced (the open folder `at` itself, when one is given).
kvl::Result<int> OpenFolder(const std::string& folder, int at = AT_FDCWD)
{
    if (const int answer = Ask(Hook(), DiskCall{DiskCallKind::OpenFolder, folder}); answer > 0)
        return Failed(answer);
    const int fd = at != AT_FDCWD ? openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failed(errno);
    return fd;
}

// fsync of a file or a folder.
kvl::Result<> Sync(int fd, DiskCall call)
{
    DiskHook* hook = Hook();
    if (hook != nullptr)
        call.file = InodeOf(fd);
    if (const int answer = Ask(hook, call))
    {
        if (answer == DiskHook::kLeaveOut)
            return {};
        return Failed(answer);
    }
    if (fsync(fd) != 0)
        return Failed(errno);
    if (hook != nullptr)
        hook->After(call);
    return {};
}

kvl::Result<> SyncFolder(int fd, const std::string& folder)
{
    return Sync(fd, DiskCall{DiskCallKind::SyncFolder, folder});
}

// Opens and syncs a folder.
kvl::Result<> SyncFolderAt(const std::string& folder)
{
    kvl::Result<> synced;
    if (auto fd = OpenFolder(folder))
    {
        synced = SyncFolder(*fd, folder);
        close(*fd);
    }
    else
        synced = std::move(fd.Error());
    return std::move(synced).Within("cannot sync folder " + folder + ": ");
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

kvl::Result<> WriteAll(int fd, const void* bytes, std::size_t size)
{
    DiskHook* hook = Hook();
    DiskCall call{DiskCallKind::Write};
    if (hook != nullptr)
    {
        call.file = InodeOf(fd);
        call.offset = lseek(fd, 0, SEEK_CUR);
        call.bytes = std::string_view(static_cast<const char*>(bytes), size);
        if (const int answer = Ask(hook, call); answer > 0)
            return Failed(answer);
    }
    const auto* p = static_cast<const char*>(bytes);
    std::size_t left = size;
    while (left > 0)
    {
        const ssize_t w = write(fd, p, left);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return Failed(errno);
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    if (hook != nullptr)
        hook->After(call);
    return {};
}

kvl::Result<> AppendOnce(int fd, const void* bytes, std::size_t size)
{
    DiskHook* hook = Hook();
    DiskCall call{DiskCallKind::Write};
    if (hook != nullptr)
    {
        call.file = InodeOf(fd);
        call.bytes = std::string_view(static_cast<const char*>(bytes), size);
        if (const int answer = Ask(hook, call); answer > 0)
            return Failed(answer);
    }
    ssize_t written;
    do
        written = write(fd, bytes, size);
    while (written < 0 && errno == EINTR);
    if (written <= 0)
        return Failed(errno);
    if (hook != nullptr)
    {
        call.offset = StartOfLastWrite(fd, static_cast<std::size_t>(written));
        call.bytes = call.bytes.substr(0, static_cast<std::size_t>(written));
        hook->After(call);
    }
    if (static_cast<std::size_t>(written) != size)
        return kvl::Failure("cut short after " + std::to_string(written) + " of " +
                            std::to_string(size) + " bytes");
    return {};
}

kvl::Result<> SyncFile(int fd)
{
    return Sync(fd, DiskCall{DiskCallKind::SyncFile});
}

kvl::Result<> TruncateFile(int fd, off_t length)
{
    DiskHook* hook = Hook();
    DiskCall call{DiskCallKind::Truncate};
    if (hook != nullptr)
    {
        call.file = InodeOf(fd);
        call.offset = length;
        if (const int answer = Ask(hook, call); answer > 0)
            return Failed(answer);
    }
    if (ftruncate(fd, length) != 0)
        return Failed(errno);
    if (hook != nullptr)
        hook->After(call);
    return {};
}

kvl::Result<> MakeFolder(const std::string& path, mode_t mode, bool sync)
{
    DiskHook* hook = Hook();
    DiskCall call{DiskCallKind::MakeFolder, path};
    int answer = Ask(hook, call);
    if (answer <= 0 && mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        answer = errno;
    if (answer > 0)
        return kvl::Failure::FromErrno("cannot create folder " + path, answer);
    if (hook != nullptr)
    {
        call.file = InodeAt(path);
        hook->After(call);
    }
    // The folder's entry is in its parent, which a power cut may lose until the parent is synced.
    if (!sync)
        return {};
    return SyncFolderAt(kvl::FolderOf(path));
}

kvl::Result<> ReadFrom(int fd, off_t offset, std::size_t limit, std::string& out)
{
    out.clear();
    DiskHook* hook = Hook();
    char buffer[64 * 1024];
    while (out.size() < limit)
    {
        const off_t at = offset + static_cast<off_t>(out.size());
        DiskCall call{DiskCallKind::Read, {}, {}, hook != nullptr ? InodeOf(fd) : 0};
        call.offset = at;
        const int answer = Ask(hook, call);
        if (answer == EINTR)
            continue;
        if (answer > 0)
            return kvl::Failure::FromErrno("cannot read", answer);
        const ssize_t r = pread(fd, buffer, std::min(sizeof buffer, limit - out.size()), at);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return kvl::Failure::FromErrno("cannot read", errno);
        if (r == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(r));
    }
    return {};
}

void LockDescriptor(int fd, int operation)
{
    while (flock(fd, operation) != 0 && errno == EINTR)
    {
    }
}

kvl::Result<int> OpenPlainFile(const std::string& path, int flags, mode_t mode, struct stat* info,
                               int folder)
{
    const char* name = NameIn(folder, path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    // It changes nothing for a plain file.
    flags |= O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
    int error = 0;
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
            error = Ask(hook, call);
            if (error <= 0)
            {
                error = 0;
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
        if (error == 0)
            error = errno;
        if (error == ELOOP)
            return kvl::Failure("a symbolic link, not a plain file", ELOOP);
        return Failed(error);
    }
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return kvl::Failure("not a plain file", EINVAL);
    }
    if (info != nullptr)
        *info = st;
    return fd;
}

namespace
{
// Whether the entries of a folder with `st` are safe from other users: it belongs to this user or
// to root, and no one else may rename or replace what it holds (a folder others may write in is
// safe only with the sticky bit, which keeps each entry its owner's).
kvl::Result<> FolderHoldsSafely(const std::string& folder, const struct stat& st)
{
    std::string why;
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
        return {};
    return kvl::Failure(why, EPERM);
}

// Walks `folder` from the root as the kernel resolves it, links included: every folder on the
// way and every link followed must be this user's or root's, and no folder may let another user
// swap what it holds. A link of another user's in /tmp, or a folder open to others on the way,
// would let that user move the machine's folder elsewhere between two opens.
kvl::Result<> CheckFolderPath(const std::string& folder)
{
    std::string pending = folder;
    if (pending.empty() || pending[0] != '/')
    {
        char* cwd = getcwd(nullptr, 0);
        if (cwd == nullptr)
            return kvl::Failure::FromErrno("the working folder");
        pending = std::string(cwd) + "/" + pending;
        std::free(cwd);
    }
    std::string resolved; // the real path walked so far ("" for the root)
    int links = 0;
    struct stat st
    {
    };
    if (lstat("/", &st) != 0)
        return kvl::Failure::FromErrno("folder /");
    if (auto safe = FolderHoldsSafely("/", st); !safe)
        return safe;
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
            return kvl::Failure::FromErrno("folder " + next);
        if (S_ISLNK(st.st_mode))
        {
            if (st.st_uid != geteuid() && st.st_uid != 0)
                return kvl::Failure("link " + next + " on the way belongs to another user (uid " +
                                        std::to_string(st.st_uid) +
                                        "), who could point it elsewhere",
                                    EPERM);
            if (++links > 40)
                return kvl::Failure::FromErrno("folder " + folder, ELOOP);
            std::string target(PATH_MAX, '\0');
            const ssize_t n = readlink(next.c_str(), target.data(), target.size());
            if (n < 0)
                return kvl::Failure::FromErrno("link " + next);
            target.resize(static_cast<std::size_t>(n));
            if (!target.empty() && target[0] == '/')
                resolved.clear();
            pending = target + "/" + pending.substr(at);
            at = 0;
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return kvl::Failure(next + " is not a folder", ENOTDIR);
        if (auto safe = FolderHoldsSafely(next, st); !safe)
            return safe;
        resolved = next;
    }
    return {};
}
} // namespace

kvl::Result<> CheckMachineFolder(const std::string& folder)
{
    struct stat st
    {
    };
    if (stat(folder.c_str(), &st) != 0)
    {
        if (errno == ENOENT)
            return kvl::Failure("folder " + folder + " does not exist", ENOENT);
        return kvl::Failure::FromErrno("folder " + folder);
    }
    std::string why;
    if (!S_ISDIR(st.st_mode))
        why = folder + " is not a folder";
    else if (st.st_uid != geteuid())
        why =
            "folder " + folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    else if ((st.st_mode & S_IWOTH) != 0)
        why = "folder " + folder + " may be written by other users";
    else if ((st.st_mode & S_IWGRP) != 0 && !kvl::IsOwnPrivateGroup(st.st_gid))
        why = "folder " + folder + " may be written by its group";
    else if (auto path = CheckFolderPath(folder); !path)
        return kvl::Failure(path.Error().Message(), EPERM);
    else
        return {};
    return kvl::Failure(why, EPERM);
}

kvl::Result<> ReplaceFile(const std::string& path, const void* bytes, std::size_t size, bool sync,
                          int at)
{
    const std::string folder = kvl::FolderOf(path);
    DiskHook* hook = Hook();
    // The temporary file: a new name beside the file (PATH.tmp-XXXXXX), made only when nothing
    // has it, never through a link.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string temp;
    DiskCall create{DiskCallKind::Create};
    int fd = -1;
    int error = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temp = path + ".tmp-";
        for (int i = 0; i < 6; ++i)
            temp += kLetters[random() % (sizeof kLetters - 1)];
        create.path = temp;
        if (const int answer = Ask(hook, create); answer > 0)
        {
            error = answer;
            break;
        }
        fd = openat(at, NameIn(at, temp), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        error = fd < 0 ? errno : 0;
        if (fd < 0 && error != EEXIST)
            break;
    }
    if (fd < 0)
        return kvl::Failure::FromErrno("cannot write in folder " + folder, error);
    const ino_t file = hook != nullptr ? InodeOf(fd) : 0;
    if (hook != nullptr)
    {
        create.file = file;
        hook->After(create);
    }
    kvl::Result<> written = fchmod(fd, 0600) == 0 ? WriteAll(fd, bytes, size) : Failed(errno);
    if (written && sync)
        written = SyncFile(fd);
    if (close(fd) != 0 && written)
        written = Failed(errno);
    if (!written)
    {
        Remove(temp, at);
        return std::move(written).Within("cannot write " + temp + ": ");
    }
    // The folder is opened before the rename: one that cannot be synced fails the replace while
    // the old file is still in place.
    int folderFd = -1;
    if (sync)
    {
        auto opened = OpenFolder(folder, at);
        if (!opened)
        {
            Remove(temp, at);
            return std::move(opened.Error())
                .Within("cannot open folder " + folder + " to sync it: ");
        }
        folderFd = *opened;
    }
    const DiskCall rename{DiskCallKind::Rename, temp, path, file};
    error = Ask(hook, rename);
    if (error <= 0)
        error = renameat(at, NameIn(at, temp), at, NameIn(at, path)) != 0 ? errno : 0;
    if (error > 0)
    {
        if (folderFd >= 0)
            close(folderFd);
        Remove(temp, at);
        return kvl::Failure::FromErrno("cannot replace", error);
    }
    if (hook != nullptr)
        hook->After(rename);
    if (sync)
    {
        // The rename lasts through a power cut only once the folder's entry does.
        auto synced = SyncFolder(folderFd, folder);
        close(folderFd);
        if (!synced)
            return std::move(synced).Within("cannot sync folder " + folder +
                                            " after the rename (the change may not last): ");
    }
    // Under the writers' exclusive lock no other replace is under way, so any temporary file
    // of this name left in the folder is from a writer that died before its rename.
    const int listing = at == AT_FDCWD ? open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                       : openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr)
    {
        const std::string prefix = kvl::BaseOf(path) + ".tmp-";
        while (const dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                Remove(folder + "/" + entry->d_name, at);
        closedir(dir);
    }
    else if (listing >= 0)
        close(listing);
    return {};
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
