// What the suites share to run programs from a test: a command through the shell with its output,
// a program started as a process of its own, and the test's emulated machine through kvlmachine
// (the image named by KVL_MACHINE, which the test's own folder holds).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kvltest
{
struct Result
{
    int status;         // the exit status; -1 when the command did not run or a signal ended it
    std::string output; // its standard output
};
// Runs `command` through the shell.
Result Run(const std::string& command);
// `text` as one word of a shell command (single-quoted).
std::string Quote(const std::string& text);

// The command line of kvlmachine with `arguments`.
std::string MachineCommand(const std::string& arguments);
// Runs kvlmachine with `arguments`; its output, standard error included. Fails the test when the
// tool fails.
std::string Machine(const std::string& arguments);
// A factory-fresh machine image with an empty journal.
void FreshMachine();
// The way every request of a test's process reaches its machine: "device" when the image has
// the SMI device, which the library opens when it is attached; "ports" only when it has not.
std::string MachineTransport();
// Starts the machine with `kvlmachine boot`, `password` typed at its prompt (one line of its
// standard input); fails the test when the machine does not start.
void Boot(const std::string& password);

// The processor time (user and system) that the process `pid` has used so far, in seconds, from
// /proc; -1 when it cannot be read (the process is gone).
double ProcessorSeconds(pid_t pid);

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
    pid_t Pid() const { return pid_; }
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
} // namespace kvltest
