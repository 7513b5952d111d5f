// The program's entry: the class library's start-up runs the static application object.
#include "platform/user/application/WinApp.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // The program handles passwords, as a password program does: for its whole life no core
    // file of it is written (a crash would otherwise leave its memory on the disk) and no other
    // process of the user may attach to it or read its memory. Both before anything else runs.
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        std::perror("prctl(PR_SET_DUMPABLE)");
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0)
        std::perror("setrlimit(RLIMIT_CORE)");
    return platform::RunApplication(argc, argv);
}
