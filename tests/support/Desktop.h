// Small helpers of the desktop services' tests, shared with the machine's, the password and the
// sheet tests: whole files, a user whom permission bits stop, and what the help viewer double
// recorded.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <chrono>
#include <string>
#include <vector>

namespace desktoptest
{
std::string Slurp(const std::filesystem::path& path);
// Writes text as the whole file, making its folders.
void Spill(const std::filesystem::path& path, const std::string& text);

// Tests often run as root, whom permission bits do not stop, so there a checked step runs in a
// child process under the unprivileged uid 65534.
// The uid and gid `RunUnprivileged` runs its step under.
uid_t UnprivilegedUid();
gid_t UnprivilegedGid();

// Gives path (a file or folder) to that user, so the step may write there. It fails the test,
// naming the folder, when that user cannot reach path at all (a folder on the way that is closed
// to others): the step would then fail for that reason and not for the one it checks.
void HandOver(const std::string& path);

// A folder for the files of an unprivileged step, reachable by that user: `HOME/name` where the
// test's home is reachable, else (root with the checkout in a closed folder, such as /root) a
// fresh private folder in the system's temporary area, open for passing through, removed when
// the test program ends.
std::filesystem::path ReachableFolder(const std::string& name);

// Runs step under that user and returns its result. Under root the step runs in a forked child:
// it can report only through its result and through files.
bool RunUnprivileged(const std::function<bool()>& step);
// The requests the help viewer double (tests/support/help-viewer-double) has recorded, as
// "FILE CONTEXT" lines, once there are at least `count` of them or `limit` has passed.
std::vector<std::string> HelpRequests(std::size_t count,
                                      std::chrono::milliseconds limit = std::chrono::seconds(10));
} // namespace desktoptest
