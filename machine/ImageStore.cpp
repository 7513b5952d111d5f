#include "machine/ImageStore.h"

#include "machine/FileIo.h"
#include "machine/ImageFormat.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace machine
{
namespace
{
std::string Why(int error)
{
    return std::strerror(error);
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
} // namespace

bool DefaultImagePath(std::string& path, std::string& error)
{
    const char* named = std::getenv("KVL_MACHINE");
    if (named != nullptr && std::strcmp(named, "none") == 0)
    {
        error = "no machine (KVL_MACHINE=none)";
        return false;
    }
    if (named != nullptr && *named != '\0')
    {
        path = named;
        return true;
    }
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state != nullptr && *state == '/')
        folder = state;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = std::string(home) + "/.local/state";
    else
    {
        error =
            "no place for the machine image: neither KVL_MACHINE, XDG_STATE_HOME nor HOME is set";
        return false;
    }
    path = folder + "/korvel/machine.img";
    return true;
}

ImageStore::ImageStore(std::string path) : ImageStore(std::move(path), Options{}) {}

ImageStore::ImageStore(std::string path, Options options)
    : path_(std::move(path)), folder_(FolderOf(path_)), options_(options)
{
}

std::string ImageStore::Context(const std::string& why) const
{
    return "machine image " + path_ + ": " + why;
}

bool ImageStore::EnsureFolder(std::string& error) const
{
    // Creates each missing folder of the path, private to the user, as the state folder should be.
    std::string partial;
    std::size_t at = 0;
    while (at != std::string::npos)
    {
        const auto next = folder_.find('/', at + 1);
        partial = folder_.substr(0, next);
        at = next;
        if (partial.empty() || partial == "/" || partial == "." || partial == "..")
            continue;
        struct stat st
        {
        };
        if (stat(partial.c_str(), &st) == 0)
        {
            if (!S_ISDIR(st.st_mode))
            {
                error = Context("cannot create folder " + folder_ + ": " + partial +
                                " is not a folder");
                return false;
            }
            continue;
        }
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
        {
            error = Context("cannot create folder " + partial + ": " + Why(errno));
            return false;
        }
    }
    return true;
}

int ImageStore::OpenLockFile(bool forWrite, std::string& error) const
{
    const std::string lockPath = path_ + ".lock";
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC); // flock works on a read-only descriptor
    if (fd < 0 && forWrite)
        error = Context("cannot open lock file " + lockPath + ": " + Why(errno));
    return fd;
}

int ImageStore::PrepareWrite(std::string& error) const
{
    return EnsureFolder(error) ? OpenLockFile(true, error) : -1;
}

ImageStore::Load ImageStore::LoadFile(MachineState& state, std::string& error) const
{
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return Load::Missing;
        error = Context("cannot open: " + Why(errno));
        return Load::Unusable;
    }
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        error = Context("not a regular file");
        return Load::Unusable;
    }
    const std::size_t limit = kImageHeaderSize + kImageMaxSize + kImageChecksumSize;
    if (static_cast<std::size_t>(st.st_size) > limit)
    {
        close(fd);
        error = Context("too large (" + std::to_string(st.st_size) + " bytes)");
        return Load::Unusable;
    }
    // Under the lock the image is only ever replaced, never changed in place, so its size is
    // known: one read takes it (a shorter file is a truncated image, which the parser refuses).
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size())
    {
        const ssize_t r =
            pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    close(fd);
    bytes.resize(got);
    std::string why;
    if (!ParseImage(bytes, state, why))
    {
        error = Context(why);
        return Load::Unusable;
    }
    return Load::Ok;
}

bool ImageStore::Replace(const MachineState& state, std::string& error) const
{
    const auto bytes = SerializeImage(state);
    std::string temp = path_ + ".tmp-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
    {
        error = Context("cannot write in folder " + folder_ + ": " + Why(errno));
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes.data(), bytes.size());
    if (ok && options_.sync)
        ok = fsync(fd) == 0;
    const int saved = errno;
    ok = close(fd) == 0 && ok;
    if (!ok)
    {
        unlink(temp.c_str());
        error = Context("cannot write " + temp + ": " + Why(saved));
        return false;
    }
    if (const char* hook = std::getenv(kCrashHookVariable);
        hook != nullptr && std::strcmp(hook, "before-rename") == 0)
        _exit(kCrashHookExitCode);
    if (rename(temp.c_str(), path_.c_str()) != 0)
    {
        const int why = errno;
        unlink(temp.c_str());
        error = Context("cannot replace: " + Why(why));
        return false;
    }
    if (options_.sync)
    {
        // The rename is durable only once the folder's entry is.
        const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0)
        {
            fsync(dir);
            close(dir);
        }
    }
    // Under the exclusive lock no other write is under way, so any temporary file left in the
    // folder is from a writer that died before its rename.
    if (DIR* dir = opendir(folder_.c_str()))
    {
        const std::string prefix = BaseOf(path_) + ".tmp-";
        while (const dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                unlinkat(dirfd(dir), entry->d_name, 0);
        closedir(dir);
    }
    return true;
}

ImageStore::Outcome ImageStore::Read(MachineState& state, std::string& error)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        {
            std::string ignored;
            FileLock lock(OpenLockFile(false, ignored), LOCK_SH);
            switch (LoadFile(state, error))
            {
            case Load::Ok:
                return Outcome::Ok;
            case Load::Unusable:
                return Outcome::Unusable;
            case Load::Missing:
                break;
            }
        }
        // First use: make the image under the exclusive lock (another process may be making it
        // at the same moment; the lock lets only the first one write).
        if (Update([](MachineState&) { return false; }, error) != Outcome::Ok)
            return Outcome::Unusable;
    }
    error = Context("disappeared while it was being read");
    return Outcome::Unusable;
}

ImageStore::Outcome ImageStore::Update(const std::function<bool(MachineState&)>& change,
                                       std::string& error)
{
    const int lockFd = PrepareWrite(error);
    if (lockFd < 0)
        return Outcome::WriteFailed;
    FileLock lock(lockFd, LOCK_EX);
    MachineState state;
    bool write = false;
    switch (LoadFile(state, error))
    {
    case Load::Ok:
        break;
    case Load::Unusable:
        return Outcome::Unusable;
    case Load::Missing:
    {
        std::string why;
        if (!MakeFactoryState(options_.factory, state, why))
        {
            error = Context(why);
            return Outcome::WriteFailed;
        }
        write = true;
        break;
    }
    }
    write = change(state) || write;
    if (write && !Replace(state, error))
        return Outcome::WriteFailed;
    return Outcome::Ok;
}

ImageStore::Outcome ImageStore::Create(const MachineState& state, bool force, std::string& error)
{
    const int lockFd = PrepareWrite(error);
    if (lockFd < 0)
        return Outcome::WriteFailed;
    FileLock lock(lockFd, LOCK_EX);
    struct stat st
    {
    };
    if (!force && lstat(path_.c_str(), &st) == 0)
    {
        error = Context("already exists (use --force to replace it)");
        return Outcome::WriteFailed;
    }
    return Replace(state, error) ? Outcome::Ok : Outcome::WriteFailed;
}
} // namespace machine
