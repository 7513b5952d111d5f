// A Wayland client of the project's own that leaks one block on purpose: under the sanitizers the
// Wayland end-to-end test runs it beside the program, to show that a leak of ours on the
// compositor is reported whatever the suppression file says of the toolkit's and drivers'.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace
{
// The only pointer to the block, dropped before the program ends.
int* volatile g_block = nullptr;
} // namespace

int main(int argc, char** argv)
{
    // As the program's windows are: software buffers, no toolkit title bar.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    QApplication application(argc, argv);
    QWidget window;
    window.resize(120, 80);
    window.show();
    QTimer::singleShot(300, &application, &QApplication::quit);
    QApplication::exec();
    g_block = new int[32]{1};
    g_block = nullptr;
    return EXIT_SUCCESS;
}
