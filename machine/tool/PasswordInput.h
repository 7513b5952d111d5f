// The password as the power-on screen takes it, at its own prompt: typed at the terminal without
// echo, or one line of standard input when that is not a terminal. Never from the command line,
// where every user of the machine could read it.
#pragma once

#include "posix/Failure.h"

#include <string>

namespace kvltool
{
enum class PasswordInput
{
    Read,
    Ended, // the input ended before a line began
};

// Reads one line (without its line end) from standard input. On a terminal, echo is off while
// the line is typed and is put back afterwards, also when a signal ends the process meanwhile.
// A failure when standard input cannot be read.
kvl::Result<PasswordInput> ReadPassword(std::string& password);
} // namespace kvltool
