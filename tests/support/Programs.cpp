/*
 * Starts other programs for a test and reports what they did. Run goes through the shell and
 * waits, and the helpers that run kvlmachine are built on it, adding a test failure when the tool
 * fails. Process starts a program directly and leaves it running beside the test; it reaps its
 * child in Running, on which Ended, ExitCode and the destructor depend.
 */
#include "tests/support/Programs.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace kvltest
{
Result Run(const std::string& command)
{
    Result result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char chunk[512];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        result.output.append(chunk, n);
    const int status = pclose(pipe);
    // A shell that cannot find the command exits normally with 127, so that case shows as 127 and
    // not as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string MachineCommand(const std::string& arguments)
{
    return std::string(KVL_MACHINE_TOOL) + " " + arguments;
}

std::string Machine(const std::string& arguments)
{
    const Result result = Run(MachineCommand(arguments) + " 2>&1");
    if (result.status != 0)
        ADD_FAILURE() << "kvlmachine " << arguments << ": " << result.output;
    return result.output;
}

void FreshMachine()
{
    Machine("init --force");
    Machine("journal --clear");
}

std::string MachineTransport()
{
    const std::string status = Machine("status --json");
    // An exact text match, spacing included, against the tool's JSON. Output that has neither form
    // fails the test, and "ports" is still returned.
    if (status.find("\"device\": \"present\"") != std::string::npos)
        return "device";
    if (status.find("\"device\": \"absent\"") == std::string::npos)
        ADD_FAILURE() << "kvlmachine status --json names no device: " << status;
    return "ports";
}

void Boot(const std::string& password)
{
    // printf gets the password as an argument, not as its format, so a percent sign or a backslash
    // in it reaches the prompt unchanged.
    const Result result =
        Run("printf '%s\\n' " + Quote(password) + " | " + MachineCommand("boot") + " 2>&1");
    if (result.status != 0)
        ADD_FAILURE() << "kvlmachine boot with '" << password << "': " << result.output;
}

Process::Process(const std::string& program, const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        // The name keeps its '=' so that a setting HOMEPAGE=x does not replace HOME.
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& setting : extra)
            replaced = replaced || setting.rfind(name, 0) == 0;
        if (!replaced)
            env.push_back(text);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        pid_ = -1;
}

Process::~Process()
{
    if (Running())
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Process::Running()
{
    if (pid_ <= 0 || exited_)
        return false;
    // A child can be reaped only once; `exited_` records that, so later calls neither wait again
    // nor touch a process id that may have been reused.
    if (waitpid(pid_, &status_, WNOHANG) == pid_)
    {
        exited_ = true;
        return false;
    }
    return true;
}

bool Process::Ended(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (Running())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exited_;
}

int Process::ExitCode() const
{
    return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}
double ProcessorSeconds(pid_t pid)
{
    if (pid <= 0)
        return -1;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return -1;
    // The name (field 2) is in parentheses and may hold spaces; the fields after it are plain.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Starts behind ") ", at field 3. The sum of both times is in clock ticks: 150 user and 50
    // system at 100 ticks per second give 2.0.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // Fields 3 to 13, then utime (14) and stime (15).
    for (int i = 3; i <= 13 && fields >> field; ++i)
    {
    }
    if (!(fields >> user >> system))
        return -1;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
} // namespace kvltest
