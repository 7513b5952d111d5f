// The kvlmachine commands. Each takes its arguments after the command word, writes data to
// standard output and errors to standard error, and returns the exit status.
#pragma once

#include "machine/ImageStore.h"

#include <string>
#include <vector>

namespace kvltool
{
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the image cannot be read or written, or bad values
inline constexpr int kExitUsage = 2;   // the command line is wrong
inline constexpr int kExitRefused = 3; // boot: the password is refused or missing

using Arguments = std::vector<std::string>;

int Init(machine::ImageStore& store, const Arguments& args);
int Status(machine::ImageStore& store, const Arguments& args);
int Boot(machine::ImageStore& store, const Arguments& args);
int Set(machine::ImageStore& store, const Arguments& args);
int Fault(machine::ImageStore& store, const Arguments& args);
int JournalCommand(machine::ImageStore& store, const Arguments& args);

// A byte given as decimal (leading zeros are decimal too: 010 is ten) or as 0x hex, with nothing
// around it; false when it is not a number from 0 to 255.
bool ParseByte(const std::string& text, std::uint8_t& value);
} // namespace kvltool
