#include "platform/user/Registry.h"

#include "platform/user/Profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace
{
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kDesktopGroup = "Desktop Entry";

struct OpenKey
{
    std::string folder;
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

// Hides the system entry `name` for this user with the override the desktop reads first. An
// override the user already has keeps its lines; a new one starts from the system entry, as the
// desktop's own "turn off" does, so it stays a complete entry.
LONG HideForUser(const std::string& name, const std::string& systemEntry)
{
    const std::string override = platform::ConfigHome() + "/autostart/" + name + ".desktop";
    bool missing = false;
    std::string why;
    auto text = platform::ReadWholeFile(override, missing, why);
    if (!text && !missing)
        return Fail(ERROR_ACCESS_DENIED, "autostart override " + why);
    if (!text || !StartsWithDesktopGroup(*text))
    {
        if (!text)
            text = platform::ReadWholeFile(systemEntry, missing, why);
        if (!text || !StartsWithDesktopGroup(*text))
            text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n";
    }
    if (platform::IniValue(*text, kDesktopGroup, "Hidden", false) == "true")
        return ERROR_SUCCESS;
    if (!platform::ReplaceFileAtomically(
            override, platform::WithIniValue(*text, kDesktopGroup, "Hidden", "true", false), why))
        return Fail(ERROR_ACCESS_DENIED, "autostart override: " + why);
    return ERROR_SUCCESS;
}
} // namespace

namespace platform
{
std::string AutostartFolder()
{
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string first;
    if (dirs != nullptr)
    {
        std::string all(dirs);
        first = all.substr(0, all.find(':'));
    }
    if (first.empty() || first[0] != '/')
        first = "/etc/xdg";
    return first + "/autostart";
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
    const std::string folder = platform::AutostartFolder();
    struct stat info
    {
    };
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Fail(ERROR_FILE_NOT_FOUND,
                    "Run key: autostart folder " + folder + " does not exist");
    auto* opened = new OpenKey{folder, desired};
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

    const std::string entry = opened.folder + "/" + name + ".desktop";
    struct stat info
    {
    };
    if (lstat(entry.c_str(), &info) != 0)
    {
        if (errno == ENOENT)
            return Fail(ERROR_FILE_NOT_FOUND, "Run key: no entry " + entry);
        return Fail(ERROR_ACCESS_DENIED, "Run key: " + entry + ": " + std::strerror(errno));
    }
    if (unlink(entry.c_str()) == 0)
        return ERROR_SUCCESS;
    if (errno == EACCES || errno == EPERM || errno == EROFS)
        return HideForUser(name, entry);
    return Fail(ERROR_ACCESS_DENIED,
                "Run key: cannot remove " + entry + ": " + std::strerror(errno));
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
