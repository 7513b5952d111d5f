// Every window of the program left alone. Each window is opened as the program opens it (the
// program's own classes, on the machine that KVL_MACHINE names); once it has shown, has been
// painted and is the active window, nothing touches it for `rest`, while the WM_PAINT messages
// that any window of the program receives are counted (through the layer's message observer)
// and the processor time of this process, and of the X server when its process is named, is
// taken. The end-to-end rest test and the rest benchmark share it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kvltest
{
struct WindowAtRest
{
    // "welcome", "reminder", "sheet", "sheet with the preview open", "new password",
    // "password prompt", "fall-back password", "progress".
    std::string window;
    // Empty when the window showed, was painted and became active in time; else what did not.
    std::string problem;
    int paints = 0;                   // WM_PAINT messages to any window during the rest
    std::vector<std::string> painted; // which windows received them
    double processSeconds = 0;        // this process's processor time during the rest
    double serverSeconds = -1;        // the X server's (-1: its process is not known)
    double restSeconds = 0;           // the rest as it lasted
    // The sheet with the preview open: WM_PAINT messages to the preview when, after the rest,
    // the owner changes the name and presses Update Preview (it paints when it is asked to).
    int previewPaintsOnRefresh = -1;
};

// `server`: the X server's process id, 0 when not known.
std::vector<WindowAtRest> WindowsAtRest(std::chrono::milliseconds rest, pid_t server = 0);
} // namespace kvltest
