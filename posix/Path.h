// The parts of a file's path, as the platform and the machine name the folder a file is written
// in. Plain text: nothing is looked up on the disk.
#pragma once

#include <string>

namespace kvl
{
// The folder part of `path`: "/" for a file at the root, "." for a bare name.
inline std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of `path`, after its last '/'.
inline std::string BaseOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace kvl
