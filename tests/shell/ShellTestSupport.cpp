#include "tests/shell/ShellTestSupport.h"

#include "platform/user/Profile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace shelltest
{
std::string ProfileFile()
{
    return platform::ProfilePath("Korvel", "Branding");
}

std::optional<std::string> ProfileText()
{
    std::ifstream in(ProfileFile(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void SetFirstBoot(std::optional<int> value)
{
    std::filesystem::remove(ProfileFile());
    if (value)
    {
        ASSERT_TRUE(platform::WriteProfileInt(ProfileFile(), "Options", "FirstBoot", *value));
    }
}

std::optional<int> FirstBoot()
{
    constexpr int kMissing = -12345;
    const int value = platform::ReadProfileInt(ProfileFile(), "Options", "FirstBoot", kMissing);
    if (value == kMissing)
        return std::nullopt;
    return value;
}

namespace
{
// Runs `command`; fails the test when it fails. Returns its output.
std::string Run(const std::string& command, const std::string& what)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char chunk[512];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    if (pclose(pipe) != 0)
        ADD_FAILURE() << "kvlmachine " << what << ": " << output;
    return output;
}
} // namespace

std::string Machine(const std::string& arguments)
{
    return Run(std::string(KVL_MACHINE_TOOL) + " " + arguments + " 2>&1", arguments);
}

void Boot(const std::string& password)
{
    Run("printf '%s\\n' '" + password + "' | " + KVL_MACHINE_TOOL + " boot 2>&1",
        "boot with '" + password + "'");
}

int StatusQueries()
{
    const std::string journal = Machine("journal --json");
    const std::string needle = "\"request\": \"ReadBrandingStatus\"";
    int count = 0;
    for (auto at = journal.find(needle); at != std::string::npos; at = journal.find(needle, at + 1))
        ++count;
    return count;
}

Process::Process(const std::string& program, const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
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
} // namespace shelltest
