#include "platform/user/desktop/Registry.h"

#include "platform/user/desktop/IniText.h"
#include "platform/user/desktop/Profile.h"
#include "platform/user/desktop/internal/TextFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace
{
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kDesktopGroup = "Desktop Entry";

struct OpenKey
{
    std::vector<std::string> folders; // the autostart folders in the desktop's order
    REGSAM access;
};

struct Keys
{
    std::mutex lock;
    std::set<OpenKey*> open;
};

Keys& OpenKeys()
{
    static Keys keys;
    return keys;
}

thread_local std::string lastError;

LONG Fail(LONG code, const std::string& why)
{
    lastError = why;
    return code;
}

// A desktop entry file is valid only when its first group is [Desktop Entry].
bool StartsWithDesktopGroup(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        return line.compare(first, std::string::npos, "[Desktop Entry]") == 0 ||
               line.compare(first, std::string::npos, "[Desktop Entry]\r") == 0;
    }
    return false;
}

// The user's own entry holds Hidden=true: the desktop then starts no entry of that name.
bool UserEntryHidden(const std::string& entry)
{
    auto text = platform::ReadWholeFile(entry);
    return text && StartsWithDesktopGroup(*text) &&
           platform::IniValue(*text, kDesktopGroup, "Hidden", false) == "true";
}

// Hides the system entry `name` for this user with the override the desktop reads first. An
// override the user already has keeps its lines; a new one starts from the system entry, as the
// desktop's own "turn off" does, so it stays a complete entry.
LONG HideForUser(const std::string& name, const std::string& systemEntry)
{
    const std::string override = platform::ConfigHome() + "/autostart/" + name + ".desktop";
    auto read = platform::ReadWholeFile(override);
    if (!read && read.Error().Code() != ENOENT)
        return Fail(ERROR_ACCESS_DENIED, "autostart override " + read.Error().Message());
    std::optional<std::string> text;
    if (read)
        text = *read;
    if (!text || !StartsWithDesktopGroup(*text))
    {
        if (!text)
            if (auto system = platform::ReadWholeFile(systemEntry))
                text = *system;
        if (!text || !StartsWithDesktopGroup(*text))
            text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n";
    }
    if (platform::IniValue(*text, kDesktopGroup, "Hidden", false) == "true")
        return ERROR_SUCCESS;
    if (auto replaced = platform::ReplaceFileAtomically(
            override, platform::WithIniValue(*text, kDesktopGroup, "Hidden", "true", false));
        !replaced)
        return Fail(ERROR_ACCESS_DENIED, "autostart override: " + replaced.Error().Message());
    return ERROR_SUCCESS;
}
} // namespace

namespace platform
{
std::vector<std::string> AutostartFolders()
{
    std::vector<std::string> folders{ConfigHome() + "/autostart"};
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string all = dirs != nullptr ? dirs : "";
    std::size_t start = 0;
    while (start <= all.size())
    {
        const std::size_t end = std::min(all.find(':', start), all.size());
        const std::string folder = all.substr(start, end - start);
        // Relative entries are invalid and ignored, as the base directory rules say.
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder + "/autostart");
        start = end + 1;
    }
    if (folders.size() == 1)
        folders.push_back("/etc/xdg/autostart");
    return folders;
}

std::string RegistryError()
{
    return lastError;
}
} // namespace platform

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result)
{
    lastError.clear();
    if (result == nullptr || options != 0)
        return Fail(ERROR_INVALID_PARAMETER, "RegOpenKeyExA: no result or unknown options");
    *result = nullptr;
    if (key != HKEY_LOCAL_MACHINE || subKey == nullptr ||
        !platform::SameName(subKey, kRunKey, true))
        return Fail(ERROR_FILE_NOT_FOUND, "no such key");
    const std::vector<std::string> folders = platform::AutostartFolders();
    const bool anyFolder =
        std::any_of(folders.begin(), folders.end(),
                    [](const std::string& folder)
                    {
                        struct stat info
                        {
                        };
                        return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
                    });
    if (!anyFolder)
        return Fail(ERROR_FILE_NOT_FOUND, "Run key: no autostart folder exists (" +
                                              folders.front() + ", " + folders.back() + "...)");
    auto* opened = new OpenKey{folders, desired};
    auto& keys = OpenKeys();
    std::lock_guard<std::mutex> guard(keys.lock);
    keys.open.insert(opened);
    *result = reinterpret_cast<HKEY>(opened);
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    lastError.clear();
    OpenKey opened;
    {
        auto& keys = OpenKeys();
        std::lock_guard<std::mutex> guard(keys.lock);
        auto found = keys.open.find(reinterpret_cast<OpenKey*>(key));
        if (found == keys.open.end())
            return Fail(ERROR_INVALID_HANDLE, "RegDeleteValueA: the key is not open");
        opened = **found;
    }
    if ((opened.access & KEY_SET_VALUE) == 0)
        return Fail(ERROR_ACCESS_DENIED, "Run key: opened without KEY_SET_VALUE");
    const std::string name = valueName != nullptr ? valueName : "";
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return Fail(ERROR_INVALID_PARAMETER, "Run key: \"" + name + "\" is not a value name");

    // The desktop starts the first file of that name in its order of folders, the user's own
    // first. Every system entry is removed, since each one that goes lets the next one win; one
    // the user may not remove is hidden for the user, which hides every other one as well. The
    // user's own entry goes last, so that it can become that override with its lines kept.
    const std::string userEntry = opened.folders.front() + "/" + name + ".desktop";
    struct stat info
    {
    };
    const bool userHas = lstat(userEntry.c_str(), &info) == 0;
    if (userHas && UserEntryHidden(userEntry))
        return ERROR_SUCCESS; // the desktop starts no entry of that name already
    bool found = userHas;
    for (std::size_t i = 1; i < opened.folders.size(); ++i)
    {
        const std::string entry = opened.folders[i] + "/" + name + ".desktop";
        if (lstat(entry.c_str(), &info) != 0)
        {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            return Fail(ERROR_ACCESS_DENIED, "Run key: " + entry + ": " + std::strerror(errno));
        }
        found = true;
        if (unlink(entry.c_str()) == 0)
            continue;
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return HideForUser(name, entry);
        return Fail(ERROR_ACCESS_DENIED,
                    "Run key: cannot remove " + entry + ": " + std::strerror(errno));
    }
    if (!found)
        return Fail(ERROR_FILE_NOT_FOUND, "Run key: no entry " + name + ".desktop in " +
                                              opened.folders.front() + " or the system folders");
    if (userHas && unlink(userEntry.c_str()) != 0)
        return Fail(ERROR_ACCESS_DENIED,
                    "Run key: cannot remove " + userEntry + ": " + std::strerror(errno));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    lastError.clear();
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    auto& keys = OpenKeys();
    std::lock_guard<std::mutex> guard(keys.lock);
    auto found = keys.open.find(reinterpret_cast<OpenKey*>(key));
    if (found == keys.open.end())
        return Fail(ERROR_INVALID_HANDLE, "RegCloseKey: the key is not open");
    delete *found;
    keys.open.erase(found);
    return ERROR_SUCCESS;
}
