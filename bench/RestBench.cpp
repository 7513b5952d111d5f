// Every window of the program left alone for a while (5 s unless --rest MS says otherwise), on
// the display Qt is given: the WM_PAINT messages its windows receive and the processor time of
// this process and of the X server (XVFB_RUN_TEST_PID, set by scripts/xvfb-run-test) meanwhile.
// One line per window, for scripts/bench:
//   window="sheet" paints=0 process_ms=3.1 server_ms=0.0 rest_ms=5001.2 problem=""
#include "tests/support/AtRest.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    long restMs = 5000;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--rest") == 0 && i + 1 < argc)
            restMs = std::strtol(argv[++i], nullptr, 10);
    if (restMs <= 0)
    {
        std::fprintf(stderr, "usage: %s [--rest MILLISECONDS]\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    const char* server = std::getenv("XVFB_RUN_TEST_PID");
    const auto windows = kvltest::WindowsAtRest(std::chrono::milliseconds(restMs),
                                                server != nullptr ? std::atoi(server) : 0);
    int failed = 0;
    for (const kvltest::WindowAtRest& window : windows)
    {
        std::printf("window=\"%s\" paints=%d process_ms=%.1f server_ms=%.1f rest_ms=%.1f "
                    "problem=\"%s\"\n",
                    window.window.c_str(), window.paints, window.processSeconds * 1000,
                    window.serverSeconds < 0 ? -1.0 : window.serverSeconds * 1000,
                    window.restSeconds * 1000, window.problem.c_str());
        failed += window.problem.empty() ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
