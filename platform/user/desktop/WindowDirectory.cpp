#include "platform/user/desktop/WindowDirectory.h"

#include "platform/user/desktop/IniText.h"
#include "platform/user/desktop/internal/RuntimeFolder.h"
#include "platform/user/desktop/internal/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace
{
struct Published
{
    std::string id;
    int lockFd;
};

struct Windows
{
    std::mutex lock;
    std::map<int, Published> published;
    int nextToken = 1;
};

Windows& OwnWindows()
{
    static Windows windows;
    return windows;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A title is replaced by renaming a complete file over it, so a finder reads either the old or
// the new title, never half of one. Nothing is flushed to the disk: the runtime folder ends with
// the session, and every shown window would otherwise wait for two flushes.
bool WriteTitle(const std::string& folder, const std::string& id, const std::string& title)
{
    return platform::ReplaceFileAtomically(folder + "/" + id + ".title", title,
                                           platform::Durability::Volatile)
        .Ok();
}

// The lock file is locked before it gets its name, so no finder ever sees it free while its
// window lives.
int CreateLock(const std::string& folder, const std::string& id)
{
    const std::string temporary = folder + "/." + id + ".lock.tmp";
    int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        rename(temporary.c_str(), (folder + "/" + id + ".lock").c_str()) != 0)
    {
        unlink(temporary.c_str());
        close(fd);
        return -1;
    }
    return fd;
}

void RemoveEntry(const std::string& folder, const std::string& id)
{
    unlink((folder + "/" + id + ".title").c_str());
    unlink((folder + "/" + id + ".lock").c_str());
}

// Ids start with the publisher's process id; the id also carries the time of publishing, so an id
// is never used twice even when process ids come round again.
std::string NewId(int token)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::to_string(getpid()) + "-" + std::to_string(token) + "-" +
           std::to_string(now.tv_sec) + std::to_string(now.tv_nsec);
}

bool ProcessGone(const std::string& name)
{
    // name is ".<pid>-...": a temporary file of a publisher that may have died while writing.
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + 1, &end, 10);
    return pid > 0 && end != nullptr && *end == '-' && kill(static_cast<pid_t>(pid), 0) != 0 &&
           errno == ESRCH;
}

enum class EntryState
{
    Live,
    Stale,
    Unknown
};

EntryState LockState(const std::string& lockPath)
{
    int fd = open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return EntryState::Unknown;
    EntryState state = EntryState::Unknown;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0)
        state = EntryState::Stale;
    else if (errno == EWOULDBLOCK)
        state = EntryState::Live;
    close(fd);
    return state;
}

// What FindWindowA hands back: non-null, and nothing that could be mistaken for a window of this
// process.
char foreignWindow;
} // namespace

namespace platform
{
kvl::Result<std::string> WindowDirectoryFolder()
{
    auto runtime = PrivateRuntimeFolder();
    if (!runtime)
        return runtime;
    const std::string folder = *runtime + "/korvel-windows";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return kvl::Failure::FromErrno(folder);
    // Only a folder of our own, closed to others, may hold our windows.
    if (auto checked = CheckPrivateFolder(folder); !checked)
        return std::move(checked).Error();
    return folder;
}

int PublishWindow(const std::string& ansiTitle)
{
    const auto found = WindowDirectoryFolder();
    if (!found)
    {
        // Said once: without the folder no other program finds this one's windows (a second
        // start of the program does not see the first).
        static std::once_flag said;
        std::call_once(said,
                       [&found] {
                           std::fprintf(stderr, "windows cannot be published: %s\n",
                                        found.Error().Message().c_str());
                       });
        return 0;
    }
    const std::string& folder = *found;
    auto& windows = OwnWindows();
    std::lock_guard<std::mutex> guard(windows.lock);
    const int token = windows.nextToken;
    const std::string id = NewId(token);
    int fd = CreateLock(folder, id);
    if (fd < 0)
        return 0;
    if (!WriteTitle(folder, id, ansiTitle))
    {
        RemoveEntry(folder, id);
        close(fd);
        return 0;
    }
    ++windows.nextToken;
    windows.published[token] = Published{id, fd};
    return token;
}

void UpdatePublishedWindow(int token, const std::string& ansiTitle)
{
    const auto folder = WindowDirectoryFolder();
    auto& windows = OwnWindows();
    std::lock_guard<std::mutex> guard(windows.lock);
    auto found = windows.published.find(token);
    if (found == windows.published.end() || !folder)
        return;
    WriteTitle(*folder, found->second.id, ansiTitle);
}

void WithdrawWindow(int token)
{
    const auto folder = WindowDirectoryFolder();
    auto& windows = OwnWindows();
    std::lock_guard<std::mutex> guard(windows.lock);
    auto found = windows.published.find(token);
    if (found == windows.published.end())
        return;
    if (folder)
        RemoveEntry(*folder, found->second.id);
    close(found->second.lockFd);
    windows.published.erase(found);
}
} // namespace platform

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    if (className != nullptr && !platform::SameName(className, platform::kDialogClassName, true))
        return nullptr;
    const auto directory = platform::WindowDirectoryFolder();
    if (!directory)
        return nullptr;
    const std::string& folder = *directory;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return nullptr;
    bool found = false;
    while (dirent* item = readdir(dir))
    {
        const std::string name = item->d_name;
        const std::string path = folder + "/" + name;
        if (name[0] == '.')
        {
            if (ProcessGone(name))
                unlink(path.c_str());
            continue;
        }
        if (EndsWith(name, ".title"))
        {
            // A title is written only after its lock exists and removed before it, so a title
            // alone was left by a finder or a window that stopped half-way.
            const std::string lock = path.substr(0, path.size() - 6) + ".lock";
            if (access(lock.c_str(), F_OK) != 0 && errno == ENOENT)
                unlink(path.c_str());
            continue;
        }
        if (found || !EndsWith(name, ".lock"))
            continue;
        const std::string id = name.substr(0, name.size() - 5);
        const EntryState state = LockState(path);
        if (state == EntryState::Stale)
            RemoveEntry(folder, id);
        if (state == EntryState::Live)
            if (auto title = platform::ReadWholeFile(folder + "/" + id + ".title"))
                found = windowName == nullptr || *title == windowName;
    }
    closedir(dir);
    return found ? reinterpret_cast<HWND>(&foreignWindow) : nullptr;
}
