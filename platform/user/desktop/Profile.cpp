#include "platform/user/desktop/Profile.h"

#include "platform/user/desktop/IniText.h"
#include "platform/user/desktop/internal/TextFile.h"
#include "posix/Path.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform
{
namespace
{
std::optional<long long> WholeNumber(std::string_view text)
{
    text = TrimIniSpace(text);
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

} // namespace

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

int ReadProfileInt(const std::string& path, const std::string& section, const std::string& entry,
                   int defaultValue)
{
    if (path.empty())
        return defaultValue;
    auto text = ReadWholeFile(path);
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

kvl::Result<> WriteProfileInt(const std::string& path, const std::string& section,
                              const std::string& entry, int value)
{
    if (path.empty())
        return kvl::Failure(
            "profile: no profile file (the registry key or application name is not usable)");
    const std::string context = "profile " + path + ": ";
    // A reason that names the file already is said once.
    const auto said = [&](kvl::Failure failure)
    {
        const bool named = failure.Message().rfind(path + ":", 0) == 0;
        return std::move(failure).Within(named ? "profile " : context);
    };
    auto unusable = [](const std::string& name, const char* forbidden)
    {
        return name.empty() || TrimIniSpace(name) != name ||
               name.find_first_of(forbidden) != name.npos;
    };
    if (unusable(section, "[]\r\n") || unusable(entry, "=[;#\r\n"))
        return kvl::Failure(context + "section \"" + section + "\", entry \"" + entry +
                            "\" is not a usable name");
    const std::string folder = kvl::FolderOf(path);
    if (auto made = MakeFolders(folder); !made)
        return said(std::move(made).Error());
    auto opened = PrivateFolder::Open(folder);
    if (!opened)
        return said(std::move(opened).Error());
    opened->Lock();
    const std::string name = kvl::BaseOf(path);
    auto text = opened->Read(name, path);
    if (!text && text.Error().Code() != ENOENT)
    {
        // A file that exists but cannot be read is never replaced: its other lines would be lost.
        return said(std::move(text).Error());
    }
    const std::string old = text ? *text : "";
    const std::string updated = WithIniValue(old, section, entry, std::to_string(value), true);
    if (text && updated == old)
        return {};
    if (auto replaced = opened->Replace(name, updated, Durability::Durable); !replaced)
        return said(std::move(replaced).Error());
    return {};
}
} // namespace platform
