#include "platform/kernel/Kernel.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace
{
std::atomic<unsigned> g_beeps{0};
}

BOOL Beep(DWORD frequency, DWORD duration)
{
    (void)frequency;
    (void)duration;
    g_beeps.fetch_add(1);
    // The speaker of the original is the terminal bell here, when there is a terminal.
    if (isatty(STDERR_FILENO))
    {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
    return TRUE;
}

namespace platform
{
unsigned BeepCount()
{
    return g_beeps.load();
}
} // namespace platform
