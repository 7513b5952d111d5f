// A session bus of the test's own (dbus-daemon), on which the accessibility bus starts when a
// program or the screen reader asks for it. Nothing of it outlives the test, however the test
// ends: the daemon is a child of the test's process, in a process group of its own, and the
// kernel stops it when that process ends (killed at its time-out included); the accessibility
// bus launcher leaves with the session bus it was started on, taking its own bus with it.
#pragma once

#include <sys/types.h>

#include <string>

namespace e2e
{
class SessionBus
{
public:
    // What the bus starts (the accessibility bus, its registry) opens the X display `display`;
    // none when it is "" (a Wayland session's).
    explicit SessionBus(const std::string& display);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // The bus's address (DBUS_SESSION_BUS_ADDRESS), or "" when it did not start (with why in
    // Error()).
    const std::string& Address() const { return address_; }
    const std::string& Error() const { return error_; }
    // The daemon's process id (its process group's too), or -1.
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string address_;
    std::string error_;
};
} // namespace e2e
