// What the shell's tests share: the per-user profile of the program, and the emulated machine as
// the kvlmachine tool sees it (the image named by KVL_MACHINE, which the test's own folder holds).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace shelltest
{
// $XDG_CONFIG_HOME/Korvel/Branding.conf.
std::string ProfileFile();
// The whole file, or nullopt when it does not exist.
std::optional<std::string> ProfileText();
// Sets [Options] FirstBoot, or removes the file for nullopt.
void SetFirstBoot(std::optional<int> value);
// FirstBoot as the file holds it; nullopt when the file or the entry is missing.
std::optional<int> FirstBoot();

// Runs kvlmachine with these arguments; fails the test when it fails. Returns its output.
std::string Machine(const std::string& arguments);
// Starts the machine with `kvlmachine boot`, `password` typed at its prompt (one line of its
// standard input); fails the test when the machine does not start.
void Boot(const std::string& password);
// How many ReadBrandingStatus requests the machine's journal holds.
int StatusQueries();

// A program started as a process of its own, with this test's environment and `extra` settings
// (NAME=VALUE, replacing the same names); killed if it still runs when the object goes.
class Process
{
public:
    explicit Process(const std::string& program, const std::vector<std::string>& extra = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool Started() const { return pid_ > 0; }
    bool Running();
    // False when it still runs after `limit`.
    bool Ended(std::chrono::milliseconds limit);
    // The exit status; -1 while running or when a signal ended it.
    int ExitCode() const;

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};
} // namespace shelltest
