#include "machine/ImageStore.h"

#include "machine/FileIo.h"
#include "machine/ImageFormat.h"
#include "posix/Path.h"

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
kvl::Result<std::string> DefaultImagePath(bool* standardPlace)
{
    if (standardPlace != nullptr)
        *standardPlace = false;
    const char* named = std::getenv("KVL_MACHINE");
    if (named != nullptr && std::strcmp(named, "none") == 0)
        return kvl::Failure("no machine (KVL_MACHINE=none)");
    if (named != nullptr && *named != '\0')
        return std::string(named);
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state != nullptr && *state == '/')
        folder = state;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = std::string(home) + "/.local/state";
    else
        return kvl::Failure(
            "no place for the machine image: neither KVL_MACHINE, XDG_STATE_HOME nor HOME is set");
    if (standardPlace != nullptr)
        *standardPlace = true;
    return folder + "/korvel/machine.img";
}

ImageStore::ImageStore(std::string path) : ImageStore(std::move(path), Options{}) {}

ImageStore::ImageStore(std::string path, Options options)
    : path_(std::move(path)), folder_(kvl::FolderOf(path_)), options_(options)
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
        // Each new folder is made durable in its parent before anything goes into it: a power
        // cut could otherwise take the folder, and the image written in it, away.
        if (auto made = MakeFolder(partial, 0700, options_.sync); !made)
        {
            error = Context(made.Error().Message());
            return false;
        }
    }
    return true;
}

bool ImageStore::Lock(bool exclusive, FileLock& lock, std::string& error) const
{
    if (auto checked = CheckMachineFolder(folder_); !checked)
    {
        // Only the default place gets its missing folders made (EnsureFolder says which part of
        // the path is in the way).
        const int code = checked.Error().Code();
        if ((code != ENOENT && code != ENOTDIR) || !options_.makeFolders)
        {
            error = Context(checked.Error().Message());
            return false;
        }
        if (!EnsureFolder(error))
            return false;
        if (auto again = CheckMachineFolder(folder_); !again)
        {
            error = Context(again.Error().Message());
            return false;
        }
    }
    // The folder is opened once, and is the one just checked (the same inode as the path names
    // after the check): the lock file, the image and its temporary files are all opened, made
    // and renamed relative to it, so the path is not resolved again during the operation.
    const int folderFd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat opened
    {
    }, named{};
    if (folderFd < 0 || fstat(folderFd, &opened) != 0 || stat(folder_.c_str(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
    {
        const int failure = errno;
        if (folderFd >= 0)
            close(folderFd);
        error = Context("folder " + folder_ +
                        (folderFd < 0 ? ": " + std::string(std::strerror(failure))
                                      : " changed while it was checked"));
        return false;
    }
    FileLock held;
    held.KeepFolder(folderFd);
    const std::string lockPath = path_ + ".lock";
    auto lockFile = OpenPlainFile(lockPath, O_RDWR | O_CREAT, 0600, nullptr, folderFd);
    if (const int code = lockFile ? 0 : lockFile.Error().Code();
        code == EACCES || code == EROFS || code == EPERM)
    {
        // flock works on a read-only descriptor, so a lock file that is there serves readers
        // and writers alike. When there is none, the first reason is the one to report.
        auto again = OpenPlainFile(lockPath, O_RDONLY, 0, nullptr, folderFd);
        const bool missing = !again && again.Error().Code() == ENOENT;
        if (missing && !exclusive)
        {
            lock = std::move(held);
            return true;
        }
        if (!missing)
            lockFile = std::move(again);
    }
    if (!lockFile)
    {
        error = Context("cannot open lock file " + lockPath + ": " + lockFile.Error().Message());
        return false;
    }
    lock = FileLock(*lockFile, exclusive ? LOCK_EX : LOCK_SH);
    lock.KeepFolder(held.ReleaseFolder());
    return true;
}

ImageStore::Load ImageStore::LoadFile(MachineState& state, std::string& error, int folder) const
{
    struct stat st
    {
    };
    const auto opened = OpenPlainFile(path_, O_RDONLY, 0, &st, folder);
    if (!opened)
    {
        if (opened.Error().Code() == ENOENT)
            return Load::Missing;
        error = Context(opened.Error().Message());
        return Load::Unusable;
    }
    const int fd = *opened;
    const std::size_t limit = kImageHeaderSize + kImageMaxSize + kImageChecksumSize;
    if (static_cast<std::size_t>(st.st_size) > limit)
    {
        close(fd);
        error = Context("too large (" + std::to_string(st.st_size) + " bytes)");
        return Load::Unusable;
    }
    // Under the lock the image is only ever replaced, never changed in place, so its size is
    // known: one read takes it (a shorter file is a truncated image, which the parser refuses).
    // A read that fails is said as such, never taken for a short or empty image.
    std::string text;
    const auto read = ReadFrom(fd, 0, static_cast<std::size_t>(st.st_size), text);
    close(fd);
    if (!read)
    {
        error = Context(read.Error().Message());
        return Load::Unusable;
    }
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (auto parsed = ParseImage(bytes, state); !parsed)
    {
        error = Context(parsed.Error().Message());
        return Load::Unusable;
    }
    return Load::Ok;
}

bool ImageStore::Replace(const MachineState& state, std::string& error, int folder) const
{
    const auto bytes = SerializeImage(state);
    if (auto replaced = ReplaceFile(path_, bytes.data(), bytes.size(), options_.sync, folder);
        !replaced)
    {
        error = Context(replaced.Error().Message());
        return false;
    }
    return true;
}

ImageStore::Outcome ImageStore::Read(MachineState& state, std::string& error,
                                     const WhileLocked& whileLocked)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        {
            FileLock lock;
            if (!Lock(false, lock, error))
                return Outcome::Unusable;
            const Load load = LoadFile(state, error, lock.Folder());
            if (load != Load::Missing)
            {
                const Outcome outcome = load == Load::Ok ? Outcome::Ok : Outcome::Unusable;
                if (whileLocked)
                    whileLocked(outcome);
                return outcome;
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
                                       std::string& error, const WhileLocked& whileLocked)
{
    FileLock lock;
    if (!Lock(true, lock, error))
        return Outcome::WriteFailed;
    const auto done = [&](Outcome outcome)
    {
        if (whileLocked)
            whileLocked(outcome);
        return outcome;
    };
    MachineState state;
    bool write = false;
    switch (LoadFile(state, error, lock.Folder()))
    {
    case Load::Ok:
        break;
    case Load::Unusable:
        return done(Outcome::Unusable);
    case Load::Missing:
    {
        if (auto made = MakeFactoryState(options_.factory, state); !made)
        {
            error = Context(made.Error().Message());
            return done(Outcome::WriteFailed);
        }
        write = true;
        break;
    }
    }
    write = change(state) || write;
    if (write && !Replace(state, error, lock.Folder()))
        return done(Outcome::WriteFailed);
    return done(Outcome::Ok);
}

ImageStore::Outcome ImageStore::Create(const MachineState& state, bool force, std::string& error)
{
    FileLock lock;
    if (!Lock(true, lock, error))
        return Outcome::WriteFailed;
    struct stat st
    {
    };
    if (!force && lstat(path_.c_str(), &st) == 0)
    {
        error = Context("already exists (use --force to replace it)");
        return Outcome::WriteFailed;
    }
    return Replace(state, error, lock.Folder()) ? Outcome::Ok : Outcome::WriteFailed;
}

kvl::Result<> ImageStore::CheckFolder() const
{
    return CheckMachineFolder(folder_).Within(Context(""));
}

kvl::Result<> ImageStore::WithLock(bool exclusive, const std::function<void()>& use)
{
    FileLock lock;
    std::string error;
    if (!Lock(exclusive, lock, error))
        return kvl::Failure(error);
    use();
    return {};
}
} // namespace machine
