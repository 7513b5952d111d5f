#include "tests/e2e/SessionBus.h"

#include "tests/support/Programs.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

extern char** environ;

namespace e2e
{
SessionBus::SessionBus(const std::string& display)
{
    const kvltest::Result found = kvltest::Run("command -v dbus-daemon");
    const std::string program = found.output.substr(0, found.output.find('\n'));
    if (found.status != 0 || program.empty())
    {
        error_ = "dbus-daemon is not installed";
        return;
    }
    // Everything the child needs is made before the fork: after it, only calls that are safe
    // in the child of a process with threads.
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0)
            env.emplace_back(*entry);
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int address[2];
    if (pipe(address) != 0)
    {
        error_ = "no pipe";
        return;
    }
    const std::string print = "--print-address=" + std::to_string(address[1]);
    const char* argv[] = {program.c_str(), "--session", "--nofork", print.c_str(), nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Stopped when the thread that started it (the test's main thread) ends with its
        // process; a parent already gone would not send the signal.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        setpgid(0, 0);
        close(address[0]);
        execve(argv[0], const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    close(address[1]);
    if (pid < 0)
    {
        close(address[0]);
        error_ = "cannot start dbus-daemon";
        return;
    }
    pid_ = pid;
    setpgid(pid, pid); // also here: the group exists before anything is stopped through it
    // The daemon writes its address, one line, once it listens.
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until)
    {
        pollfd ready{address[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = read(address[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        line.append(chunk, static_cast<std::size_t>(n));
    }
    close(address[0]);
    if (line.find('\n') == std::string::npos)
    {
        error_ = "dbus-daemon gave no address: " + line;
        return;
    }
    address_ = line.substr(0, line.find('\n'));
}

SessionBus::~SessionBus()
{
    if (pid_ <= 0)
        return;
    // The daemon and what it started in its group (the accessibility bus launcher and its bus).
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}
} // namespace e2e
