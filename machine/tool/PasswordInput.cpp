#include "machine/tool/PasswordInput.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kvltool
{
namespace
{
// No password is longer than 12 characters; a longer line is kept only far enough to be refused.
constexpr std::size_t kKeep = 256;

termios savedTerminal;
volatile std::sig_atomic_t echoOff = 0;

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal that ends the process while echo is off puts the terminal back first.
void RestoreAndReraise(int signal)
{
    if (echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

kvl::Result<PasswordInput> ReadLine(int fd, std::string& line)
{
    line.clear();
    bool any = false;
    for (;;)
    {
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return kvl::Failure::FromErrno("standard input");
        if (n == 0)
            return any ? PasswordInput::Read : PasswordInput::Ended;
        any = true;
        if (c == '\n')
            break;
        if (line.size() < kKeep)
            line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return PasswordInput::Read;
}
} // namespace

kvl::Result<PasswordInput> ReadPassword(std::string& password)
{
    if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
        return ReadLine(STDIN_FILENO, password);

    struct sigaction restore
    {
    };
    restore.sa_handler = RestoreAndReraise;
    sigemptyset(&restore.sa_mask);
    struct sigaction previous[std::size(kSignals)];
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &restore, &previous[i]);

    termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    // TCSANOW, not TCSAFLUSH: what was typed ahead of the prompt still counts.
    echoOff = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    auto result = ReadLine(STDIN_FILENO, password);
    if (echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    echoOff = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    return result;
}
} // namespace kvltool
