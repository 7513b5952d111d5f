/*
 * Gives tests whole-file reading and writing, a way to run a step that permission bits really
 * stop, and the recorded help requests. As root, a test takes a folder from ReachableFolder,
 * passes it to HandOver and then calls RunUnprivileged, which drops to the other uid in a child;
 * under any other user no owner changes and the step runs in this process. One walk over the
 * parent folders serves both the choice of folder and the check in HandOver. A temporary root,
 * once made, is kept in a global and reused.
 */
#include "tests/support/Desktop.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace desktoptest
{
namespace
{
const uid_t kNobody = 65534;

// The first of path's folders, from the root down, that the unprivileged user may not pass
// through, or an empty path.
std::filesystem::path ClosedFolderOnTheWay(const std::filesystem::path& path)
{
    if (geteuid() != 0)
        return {};
    std::filesystem::path folder;
    // For /root/a/b this tests /, /root and /root/a; the last component itself is not tested.
    for (const auto& part : std::filesystem::absolute(path).parent_path())
    {
        folder /= part;
        struct stat info
        {
        };
        // The walk ends without a finding at a folder that cannot be examined, so a path whose
        // tail is not made yet counts as reachable.
        if (stat(folder.c_str(), &info) != 0)
            break;
        // Just one set of bits decides, as in the kernel: an owner without the x bit is stopped
        // even when others may pass.
        const bool passes = info.st_uid == kNobody   ? (info.st_mode & S_IXUSR) != 0
                            : info.st_gid == kNobody ? (info.st_mode & S_IXGRP) != 0
                                                     : (info.st_mode & S_IXOTH) != 0;
        if (!passes)
            return folder;
    }
    return {};
}

std::filesystem::path g_reachableRoot;

void RemoveReachableRoot()
{
    std::error_code ignored;
    // The error_code overload does not report a failed removal by throwing, which would end the
    // program inside an exit handler.
    std::filesystem::remove_all(g_reachableRoot, ignored);
}
} // namespace

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Spill(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

uid_t UnprivilegedUid()
{
    return geteuid() == 0 ? kNobody : geteuid();
}

gid_t UnprivilegedGid()
{
    return geteuid() == 0 ? kNobody : getegid();
}

void HandOver(const std::string& path)
{
    if (geteuid() == 0)
    {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
        const std::filesystem::path closed = ClosedFolderOnTheWay(path);
        EXPECT_TRUE(closed.empty()) << "uid " << kNobody << " cannot reach " << path << ": "
                                    << closed << " is closed to it (use ReachableFolder)";
    }
}

std::filesystem::path ReachableFolder(const std::string& name)
{
    const char* home = std::getenv("HOME");
    // The name is appended before the walk so that HOME itself is among the folders tested.
    if (home != nullptr && ClosedFolderOnTheWay(std::filesystem::path(home) / name).empty())
        return std::filesystem::path(home) / name;
    if (g_reachableRoot.empty())
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/kvl-unprivileged.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
        {
            ADD_FAILURE() << "no temporary folder for the unprivileged user: " << pattern << ": "
                          << std::strerror(errno);
            return std::filesystem::path(home != nullptr ? home : "/nonexistent") / name;
        }
        // mkdtemp makes the folder with mode 0700; 0711 lets the other user pass through it but
        // not list it.
        chmod(pattern.c_str(), 0711);
        g_reachableRoot = pattern;
        std::atexit(RemoveReachableRoot);
    }
    return g_reachableRoot / name;
}

bool RunUnprivileged(const std::function<bool()>& step)
{
    if (geteuid() != 0)
        return step();
    pid_t child = fork();
    if (child == 0)
    {
        // The groups go first, because after setuid the child no longer has the right to change
        // them.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(3);
        // _exit skips the exit handlers inherited from the parent; RemoveReachableRoot would
        // otherwise delete files the parent still needs.
        _exit(step() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 3)
        << "could not become uid " << kNobody;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
std::vector<std::string> HelpRequests(std::size_t count, std::chrono::milliseconds limit)
{
    const char* record = std::getenv("KVL_HELP_RECORD");
    std::vector<std::string> lines;
    if (record == nullptr)
    {
        ADD_FAILURE() << "KVL_HELP_RECORD is not set";
        return lines;
    }
    // The viewer is started detached: its record arrives a little after the request.
    const auto until = std::chrono::steady_clock::now() + limit;
    do
    {
        // Each round reads the file from its start, so lines kept from the last round would count
        // twice.
        lines.clear();
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return lines;
}
} // namespace desktoptest
