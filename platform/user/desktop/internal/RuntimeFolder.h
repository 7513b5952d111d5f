// The user's runtime folder, where the files of a session live that only this user's programs
// may see: the window directory and the help viewer's socket. It is $XDG_RUNTIME_DIR when that is
// a folder of this user's closed to everyone else; else a folder of the user's own under the
// cache folder ($XDG_CACHE_HOME, default ~/.cache), korvel-runtime-HOST, made closed to others.
// Never a shared folder such as /tmp: any name there could be taken first by another user, whose
// folder or socket the programs would then trust. Header-only, so that the help viewer, which
// links nothing of the windows layer, uses the same folder.
#pragma once

#include "posix/Failure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform
{
// Whether `folder` is a real folder (not a link) of this user that no one else may enter.
inline kvl::Result<> CheckPrivateFolder(const std::string& folder)
{
    struct stat info
    {
    };
    if (lstat(folder.c_str(), &info) != 0)
        return kvl::Failure::FromErrno(folder);
    if (!S_ISDIR(info.st_mode))
        return kvl::Failure(folder + ": not a folder", ENOTDIR);
    if (info.st_uid != geteuid())
        return kvl::Failure(
            folder + ": belongs to another user (uid " + std::to_string(info.st_uid) + ")", EPERM);
    if ((info.st_mode & 077) != 0)
        return kvl::Failure(folder + ": open to other users", EPERM);
    return {};
}

// The runtime folder, or the reason (naming the folder) when there is none to be had.
inline kvl::Result<std::string> PrivateRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && CheckPrivateFolder(runtime))
        return std::string(runtime);
    std::string base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        base = cache;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.cache";
    else
        return kvl::Failure("no runtime folder: XDG_RUNTIME_DIR is not a private folder of this "
                            "user, and neither XDG_CACHE_HOME nor HOME names a folder for one");
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::strcpy(host, "localhost");
    // The cache folder and its parents are made as the user's own (0700) where missing.
    for (std::size_t slash = base.find('/', 1); slash != std::string::npos;
         slash = base.find('/', slash + 1))
        mkdir(base.substr(0, slash).c_str(), 0700);
    mkdir(base.c_str(), 0700);
    const std::string folder = base + "/korvel-runtime-" + host;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return kvl::Failure::FromErrno("runtime folder " + folder);
    if (auto checked = CheckPrivateFolder(folder); !checked)
        return kvl::Failure("runtime folder " + checked.Error().Message() + "; not used",
                            checked.Error().Code());
    return folder;
}
} // namespace platform
