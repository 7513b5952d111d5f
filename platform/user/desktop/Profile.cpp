#include "platform/user/desktop/Profile.h"

#include "posix/PrivateGroup.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

namespace platform
{
namespace
{
std::string_view Trim(std::string_view s)
{
    const char* space = " \t\r";
    auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    auto last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

bool IsSection(std::string_view line, std::string_view& name)
{
    auto text = Trim(line);
    if (text.size() < 2 || text.front() != '[')
        return false;
    auto close = text.find(']');
    if (close == std::string_view::npos)
        return false;
    name = Trim(text.substr(1, close - 1));
    return true;
}

bool IsComment(std::string_view line)
{
    auto text = Trim(line);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

// Lines without their '\n'; a '\r' of CR LF text stays part of its line so that it is written
// back as it was.
struct IniLines
{
    std::vector<std::string> lines;
    bool finalNewline = false;

    explicit IniLines(const std::string& text)
    {
        std::size_t start = 0;
        while (start < text.size())
        {
            auto end = text.find('\n', start);
            if (end == std::string::npos)
            {
                lines.push_back(text.substr(start));
                return;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        finalNewline = !text.empty();
    }

    std::string Join() const
    {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            out += lines[i];
            if (i + 1 < lines.size() || finalNewline)
                out += '\n';
        }
        return out;
    }
};

// Where an entry stands: the section's header line and the entry's line (npos when absent), and
// the last line that belongs to the section (its header, an entry or a comment).
struct IniPlace
{
    std::size_t section = std::string::npos;
    std::size_t entry = std::string::npos;
    std::size_t lastOfSection = std::string::npos;
};

IniPlace Locate(const std::vector<std::string>& lines, const std::string& section,
                const std::string& entry, bool ignoreCase)
{
    IniPlace place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        std::string_view name;
        if (IsSection(lines[i], name))
        {
            if (inside)
                break;
            if (SameName(name, section, ignoreCase))
            {
                inside = true;
                place.section = place.lastOfSection = i;
            }
            continue;
        }
        if (!inside || Trim(lines[i]).empty())
            continue;
        place.lastOfSection = i;
        if (IsComment(lines[i]) || place.entry != std::string::npos)
            continue;
        std::string_view line = lines[i];
        auto equals = line.find('=');
        if (equals != std::string_view::npos &&
            SameName(Trim(line.substr(0, equals)), entry, ignoreCase))
            place.entry = i;
    }
    return place;
}

std::optional<long long> WholeNumber(std::string_view text)
{
    text = Trim(text);
    std::string digits(text);
    if (digits.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, 10);
    if (errno != 0 || end == digits.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

bool ValidName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string Folder(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Reason(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

bool MakeFolders(const std::string& folder, std::string& error)
{
    struct stat info
    {
    };
    if (stat(folder.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            return true;
        error = folder + ": not a folder";
        return false;
    }
    if (errno != ENOENT)
    {
        error = Reason(folder, errno);
        return false;
    }
    std::string parent = Folder(folder);
    if (parent != folder && !MakeFolders(parent, error))
        return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = Reason("cannot make folder " + folder, errno);
        return false;
    }
    return true;
}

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

// Holds an exclusive lock on a folder while a read-modify-write of a file in it runs, so that
// two processes writing different entries of one profile at once both keep their entry.
class FolderLock
{
public:
    explicit FolderLock(int folderFd) : m_fd(folderFd)
    {
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_UN);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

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

// Opens `folder` to work in it: it must belong to this user, and no other user may write in it,
// or another user could put a link where a file of this user's is written, or swap the file.
// -1 with the reason otherwise.
int OpenPrivateFolder(const std::string& folder, std::string& error)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        error = Reason("folder " + folder, errno);
        return -1;
    }
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0)
        error = Reason("folder " + folder, errno);
    else if (info.st_uid != geteuid())
        error = "folder " + folder + " belongs to another user (uid " +
                std::to_string(info.st_uid) + "); nothing written";
    else if ((info.st_mode & S_IWOTH) != 0)
        error = "folder " + folder + " may be written by other users; nothing written";
    else if ((info.st_mode & S_IWGRP) != 0 && !kvl::IsOwnPrivateGroup(info.st_gid))
        error = "folder " + folder + " may be written by its group; nothing written";
    else
        return fd;
    close(fd);
    return -1;
}

// Reads the whole of an open file, when it is a plain file of at most kMaxTextFileBytes (and
// closes it): `shown` is the path named in the reason.
std::optional<std::string> ReadOpenFile(int fd, const std::string& shown, std::string& error)
{
    Descriptor file(fd);
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        error = shown + ": not a plain file";
        return std::nullopt;
    }
    const auto tooLarge = [&](long long size)
    {
        error = shown + ": too large (" + std::to_string(size) + " bytes; at most " +
                std::to_string(kMaxTextFileBytes) + "), not read";
    };
    if (static_cast<unsigned long long>(info.st_size) > kMaxTextFileBytes)
    {
        tooLarge(static_cast<long long>(info.st_size));
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;)
    {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            error = Reason(shown, errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same bound.
        if (text.size() > kMaxTextFileBytes)
        {
            tooLarge(static_cast<long long>(text.size()));
            return std::nullopt;
        }
    }
    return text;
}

// Reads the file `name` of the open folder, when it is a plain file: a link is not followed, and
// a FIFO or device is refused without waiting on it. `shown` is the path named in the reason.
std::optional<std::string> ReadPlainFileAt(int folderFd, const std::string& name,
                                           const std::string& shown, bool& missing,
                                           std::string& error)
{
    missing = false;
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        missing = errno == ENOENT;
        error = errno == ELOOP ? shown + ": a symbolic link, not followed" : Reason(shown, errno);
        return std::nullopt;
    }
    return ReadOpenFile(fd, shown, error);
}

// Replaces the file `name` of the open folder (named `folder` in reasons) with contents, all or
// nothing: a temporary file made there (never through a link), written, flushed, renamed over
// the file, and the folder flushed. A link or anything but a plain file in the file's place is
// refused, and left as it is.
bool ReplaceAt(int folderFd, const std::string& folder, const std::string& name,
               const std::string& contents, std::string& error, Durability durability)
{
    const std::string path = folder + "/" + name;
    mode_t mode = 0600;
    struct stat info
    {
    };
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK(info.st_mode))
        {
            error = path + ": a symbolic link, not followed; nothing written";
            return false;
        }
        if (!S_ISREG(info.st_mode))
        {
            error = path + ": not a plain file; nothing written";
            return false;
        }
        mode = info.st_mode & 07777;
    }
    else if (errno != ENOENT)
    {
        error = Reason(path, errno);
        return false;
    }

    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = "." + name + ".";
        for (int i = 0; i < 6; ++i)
            temporary += letters[random() % (sizeof letters - 1)];
        fd = openat(folderFd, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        error = Reason("cannot write in " + folder, errno);
        return false;
    }
    bool written = fchmod(fd, mode) == 0 && WriteAll(fd, contents) &&
                   (durability == Durability::Volatile || fsync(fd) == 0);
    int why = errno;
    if (close(fd) != 0 && written)
    {
        written = false;
        why = errno;
    }
    if (!written || renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0)
    {
        if (written)
            why = errno;
        unlinkat(folderFd, temporary.c_str(), 0);
        error = Reason("cannot write " + path, why);
        return false;
    }
    // The rename is durable only once the folder itself reaches the disk.
    if (durability == Durability::Durable && fsync(folderFd) != 0)
    {
        error = Reason(path + " written, but its folder " + folder + " cannot be flushed", errno);
        return false;
    }
    return true;
}
} // namespace

bool SameName(std::string_view a, std::string_view b, bool ignoreCase)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = a[i], y = b[i];
        if (ignoreCase && x < 0x80 && y < 0x80)
        {
            x = static_cast<unsigned char>(std::tolower(x));
            y = static_cast<unsigned char>(std::tolower(y));
        }
        if (x != y)
            return false;
    }
    return true;
}

std::string ConfigHome()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
    {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "/";
    }
    return std::string(home) + "/.config";
}

std::string ProfilePath(const std::string& registryKey, const std::string& appName)
{
    if (!ValidName(registryKey) || !ValidName(appName))
        return {};
    return ConfigHome() + "/" + registryKey + "/" + appName + ".conf";
}

std::optional<std::string> IniValue(const std::string& text, const std::string& section,
                                    const std::string& entry, bool ignoreCase)
{
    IniLines ini(text);
    auto place = Locate(ini.lines, section, entry, ignoreCase);
    if (place.entry == std::string::npos)
        return std::nullopt;
    std::string_view line = ini.lines[place.entry];
    return std::string(Trim(line.substr(line.find('=') + 1)));
}

std::string WithIniValue(const std::string& text, const std::string& section,
                         const std::string& entry, const std::string& value, bool ignoreCase)
{
    IniLines ini(text);
    const bool crlf = text.find("\r\n") != std::string::npos;
    const std::string cr = crlf ? "\r" : "";
    auto place = Locate(ini.lines, section, entry, ignoreCase);
    if (place.entry != std::string::npos)
    {
        // Keep the key as it is spelt and spaced; only the value changes.
        std::string& line = ini.lines[place.entry];
        auto start = line.find('=') + 1;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        bool hadCr = !line.empty() && line.back() == '\r';
        line = line.substr(0, start) + value + (hadCr ? "\r" : "");
    }
    else if (place.section != std::string::npos)
    {
        ini.lines.insert(ini.lines.begin() + static_cast<long>(place.lastOfSection) + 1,
                         entry + "=" + value + cr);
    }
    else
    {
        ini.lines.push_back("[" + section + "]" + cr);
        ini.lines.push_back(entry + "=" + value + cr);
    }
    ini.finalNewline = ini.finalNewline || place.entry == std::string::npos;
    return ini.Join();
}

std::optional<std::string> ReadWholeFile(const std::string& path, bool& missing, std::string& error)
{
    missing = false;
    // O_NONBLOCK and the check after: a FIFO or a device in the file's place would otherwise hold
    // the program before its first window, waiting for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        missing = errno == ENOENT;
        error = Reason(path, errno);
        return std::nullopt;
    }
    return ReadOpenFile(fd, path, error);
}

bool ReplaceFileAtomically(const std::string& path, const std::string& contents, std::string& error,
                           Durability durability)
{
    const std::string folder = Folder(path);
    if (!MakeFolders(folder, error))
        return false;
    Descriptor folderFd(OpenPrivateFolder(folder, error));
    if (folderFd.fd < 0)
    {
        error = path + ": " + error;
        return false;
    }
    return ReplaceAt(folderFd.fd, folder, path.substr(path.rfind('/') + 1), contents, error,
                     durability);
}

int ReadProfileInt(const std::string& path, const std::string& section, const std::string& entry,
                   int defaultValue)
{
    if (path.empty())
        return defaultValue;
    bool missing = false;
    std::string error;
    auto text = ReadWholeFile(path, missing, error);
    if (!text)
        return defaultValue;
    auto value = IniValue(*text, section, entry, true);
    if (!value)
        return defaultValue;
    auto number = WholeNumber(*value);
    if (!number || *number < INT_MIN || *number > INT_MAX)
        return defaultValue;
    return static_cast<int>(*number);
}

bool WriteProfileInt(const std::string& path, const std::string& section, const std::string& entry,
                     int value)
{
    std::string error;
    return WriteProfileInt(path, section, entry, value, error);
}

bool WriteProfileInt(const std::string& path, const std::string& section, const std::string& entry,
                     int value, std::string& error)
{
    if (path.empty())
    {
        error = "profile: no profile file (the registry key or application name is not usable)";
        return false;
    }
    const std::string context = "profile " + path + ": ";
    // A reason that names the file already is said once.
    const auto said = [&](const std::string& why)
    { return why.rfind(path + ":", 0) == 0 ? "profile " + why : context + why; };
    auto unusable = [](const std::string& name, const char* forbidden)
    { return name.empty() || Trim(name) != name || name.find_first_of(forbidden) != name.npos; };
    if (unusable(section, "[]\r\n") || unusable(entry, "=[;#\r\n"))
    {
        error =
            context + "section \"" + section + "\", entry \"" + entry + "\" is not a usable name";
        return false;
    }
    std::string why;
    if (!MakeFolders(Folder(path), why))
    {
        error = said(why);
        return false;
    }
    const std::string folder = Folder(path);
    Descriptor folderFd(OpenPrivateFolder(folder, why));
    if (folderFd.fd < 0)
    {
        error = said(why);
        return false;
    }
    FolderLock lock(folderFd.fd);
    const std::string name = path.substr(path.rfind('/') + 1);
    bool missing = false;
    auto text = ReadPlainFileAt(folderFd.fd, name, path, missing, why);
    if (!text && !missing)
    {
        // A file that exists but cannot be read is never replaced: its other lines would be lost.
        error = said(why);
        return false;
    }
    const std::string old = text.value_or("");
    const std::string updated = WithIniValue(old, section, entry, std::to_string(value), true);
    if (text && updated == old)
        return true;
    if (!ReplaceAt(folderFd.fd, folder, name, updated, why, Durability::Durable))
    {
        error = said(why);
        return false;
    }
    return true;
}
} // namespace platform
