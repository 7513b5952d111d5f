#include "machine/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace machine
{
namespace
{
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

// A group made for one user alone (the user private groups of Debian and others): it bears the
// user's name and lists no members, so its write permission reaches nobody else.
bool IsOwnPrivateGroup(gid_t group)
{
    const passwd* user = getpwuid(geteuid());
    if (user == nullptr || user->pw_gid != group)
        return false;
    const std::string name = user->pw_name;
    const ::group* entry = getgrgid(group);
    return entry != nullptr && name == entry->gr_name &&
           (entry->gr_mem == nullptr || entry->gr_mem[0] == nullptr);
}
} // namespace

bool WriteAll(int fd, const void* bytes, std::size_t size)
{
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t w = write(fd, p, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        size -= static_cast<std::size_t>(w);
    }
    return true;
}

std::string ReadAllFrom(int fd)
{
    std::string text;
    char buffer[8192];
    if (lseek(fd, 0, SEEK_SET) != 0)
        return text;
    for (;;)
    {
        const ssize_t r = read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(r));
    }
    return text;
}

void LockDescriptor(int fd, int operation)
{
    while (flock(fd, operation) != 0 && errno == EINTR)
    {
    }
}

int OpenPlainFile(const std::string& path, int flags, mode_t mode, std::string& why,
                  struct stat* info)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    // It changes nothing for a plain file.
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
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
    else if ((st.st_mode & S_IWGRP) != 0 && !IsOwnPrivateGroup(st.st_gid))
        why = "folder " + folder + " may be written by its group";
    else
        return true;
    errno = EPERM;
    return false;
}

bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size, bool sync,
                 std::string& why)
{
    const std::string folder = FolderOf(path);
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
    {
        why = "cannot write in folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes, size);
    if (ok && sync)
        ok = fsync(fd) == 0;
    const int saved = errno;
    ok = close(fd) == 0 && ok;
    if (!ok)
    {
        unlink(temp.c_str());
        why = "cannot write " + temp + ": " + std::strerror(saved);
        return false;
    }
    if (const char* hook = std::getenv(kCrashHookVariable);
        hook != nullptr && std::strcmp(hook, "before-rename") == 0)
        _exit(kCrashHookExitCode);
    if (rename(temp.c_str(), path.c_str()) != 0)
    {
        const int error = errno;
        unlink(temp.c_str());
        why = "cannot replace: " + std::string(std::strerror(error));
        return false;
    }
    if (sync)
    {
        // The rename is durable only once the folder's entry is.
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0)
        {
            fsync(dir);
            close(dir);
        }
    }
    // Under the writers' exclusive lock no other replace is under way, so any temporary file
    // of this name left in the folder is from a writer that died before its rename.
    if (DIR* dir = opendir(folder.c_str()))
    {
        const std::string prefix = BaseOf(path) + ".tmp-";
        while (const dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                unlinkat(dirfd(dir), entry->d_name, 0);
        closedir(dir);
    }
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
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}
} // namespace machine
