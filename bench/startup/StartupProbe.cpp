// Measures one start of a windowed program, from the outside: the time from exec until the X
// server maps the program's first top-level window, the CPU time the program's threads had used
// by then, and its peak resident memory.
//   startup_probe [--title T] [--settle MS] [--timeout MS] -- PROGRAM [ARG...]
// The probe watches the root window for MapNotify before it starts the program, so no poll
// interval blurs the figure. A window counts when it is a child of the root (a top-level
// window; Xvfb runs without a window manager that would reparent it), not override-redirect
// (menus, tooltips), and owned by the started process (_NET_WM_PID). With --title the first
// such window must carry that title, so a message box in place of the expected dialog is an
// error and not a figure.
// After the window is mapped the program runs for --settle milliseconds more (it paints its
// first frame), then gets SIGTERM; wait4 gives its peak resident set size, the same figure
// /usr/bin/time -v reports as "Maximum resident set size".
// Output, one line: map_us=... cpu_us=... maxrss_kb=... title="..."
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
long long NowMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

// CPU time of every live thread of the process, from the scheduler's own account (nanoseconds
// on a processor), so that a busy machine's waiting does not count.
long long ProcessCpuMicroseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr)
        return -1;
    long long total = 0;
    while (dirent* entry = readdir(folder))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = tasks + "/" + entry->d_name + "/schedstat";
        if (FILE* file = std::fopen(path.c_str(), "r"))
        {
            unsigned long long onCpu = 0;
            if (std::fscanf(file, "%llu", &onCpu) == 1)
                total += static_cast<long long>(onCpu / 1000);
            std::fclose(file);
        }
    }
    closedir(folder);
    return total;
}

bool WindowProperty(Display* display, Window window, const char* name, Atom type,
                    std::vector<unsigned char>& value)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                           &count, &remaining, &data) != Success ||
        data == nullptr)
        return false;
    const std::size_t bytes =
        count * static_cast<std::size_t>(format == 32 ? sizeof(long) : format / 8);
    value.assign(data, data + bytes);
    XFree(data);
    return actualType != None;
}

long WindowPid(Display* display, Window window)
{
    std::vector<unsigned char> value;
    if (!WindowProperty(display, window, "_NET_WM_PID", XA_CARDINAL, value) ||
        value.size() < sizeof(long))
        return -1;
    long pid = 0;
    std::memcpy(&pid, value.data(), sizeof pid);
    return pid;
}

std::string WindowTitle(Display* display, Window window)
{
    std::vector<unsigned char> value;
    if (WindowProperty(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False),
                       value))
        return std::string(value.begin(), value.end());
    if (WindowProperty(display, window, "WM_NAME", AnyPropertyType, value))
        return std::string(value.begin(), value.end());
    return {};
}

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0; // a window may be gone before its properties are read
}

void Usage()
{
    std::fprintf(
        stderr,
        "usage: startup_probe [--title T] [--settle MS] [--timeout MS] -- PROGRAM [ARG...]\n");
}
} // namespace

int main(int argc, char** argv)
{
    std::string title;
    bool wantTitle = false;
    long settleMs = 300;
    long timeoutMs = 20000;
    int first = 1;
    for (; first < argc; ++first)
    {
        const std::string option = argv[first];
        if (option == "--")
        {
            ++first;
            break;
        }
        if (first + 1 >= argc)
        {
            Usage();
            return 2;
        }
        if (option == "--title")
        {
            title = argv[++first];
            wantTitle = true;
        }
        else if (option == "--settle")
            settleMs = std::strtol(argv[++first], nullptr, 10);
        else if (option == "--timeout")
            timeoutMs = std::strtol(argv[++first], nullptr, 10);
        else
        {
            Usage();
            return 2;
        }
    }
    if (first >= argc)
    {
        Usage();
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "startup_probe: cannot open the X display \"%s\"\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const long long start = NowMicroseconds();
    const pid_t child = fork();
    if (child < 0)
    {
        std::perror("startup_probe: fork");
        return 2;
    }
    if (child == 0)
    {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "startup_probe: cannot run %s: %s\n", argv[first],
                     std::strerror(errno));
        _exit(127);
    }

    long long mapped = -1;
    long long cpu = -1;
    std::string shownTitle;
    std::string failure;
    const long long deadline = start + timeoutMs * 1000LL;
    while (mapped < 0 && failure.empty())
    {
        while (XPending(display) > 0 && mapped < 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.event != root || event.xmap.override_redirect)
                continue;
            const long long at = NowMicroseconds();
            const Window window = event.xmap.window;
            if (WindowPid(display, window) != child)
                continue;
            // Read the CPU account first: the program goes on running meanwhile.
            cpu = ProcessCpuMicroseconds(child);
            mapped = at;
            shownTitle = WindowTitle(display, window);
            if (wantTitle && shownTitle != title)
                failure = "the first window is \"" + shownTitle + "\", not \"" + title + "\"";
        }
        if (mapped >= 0)
            break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
        {
            failure = "the program ended before it showed a window";
            kill(child, 0);
            std::fprintf(stderr, "startup_probe: %s (%s %d)\n", failure.c_str(),
                         WIFEXITED(status) ? "exit status" : "signal",
                         WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
            return 1;
        }
        const long long now = NowMicroseconds();
        if (now >= deadline)
        {
            failure = "no window within the time-out";
            break;
        }
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, static_cast<int>(std::min<long long>(50, (deadline - now) / 1000 + 1)));
    }

    if (failure.empty() && settleMs > 0)
        usleep(static_cast<useconds_t>(settleMs * 1000));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
    {
        std::perror("startup_probe: wait4");
        return 2;
    }
    XCloseDisplay(display);
    if (!failure.empty())
    {
        std::fprintf(stderr, "startup_probe: %s: %s\n", argv[first], failure.c_str());
        return 1;
    }
    std::printf("map_us=%lld cpu_us=%lld maxrss_kb=%ld title=\"%s\"\n", mapped - start, cpu,
                usage.ru_maxrss, shownTitle.c_str());
    return 0;
}
