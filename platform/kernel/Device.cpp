// The device namespace: named drivers, and the handles CreateFileA gives out for them.
#include "platform/kernel/Device.h"
#include "platform/kernel/Kernel.h"

#include <map>
#include <mutex>
#include <string_view>

namespace
{
struct OpenDevice
{
    std::string name;
    std::weak_ptr<platform::DeviceDriver> driver;
    bool exclusive;
};

struct Namespace
{
    std::mutex lock;
    std::map<std::string, std::shared_ptr<platform::DeviceDriver>> drivers;
    std::map<std::uintptr_t, OpenDevice> handles;
    std::uintptr_t next = 0x100;
};

Namespace& Ns()
{
    static Namespace ns;
    return ns;
}

constexpr std::string_view kDevicePrefix = "\\\\.\\";
} // namespace

namespace platform
{
void RegisterDevice(const std::string& name, std::shared_ptr<DeviceDriver> driver)
{
    std::lock_guard<std::mutex> guard(Ns().lock);
    Ns().drivers[name] = std::move(driver);
}

void UnregisterDevice(const std::string& name)
{
    std::lock_guard<std::mutex> guard(Ns().lock);
    Ns().drivers.erase(name);
}

bool DeviceRegistered(const std::string& name)
{
    std::lock_guard<std::mutex> guard(Ns().lock);
    return Ns().drivers.count(name) != 0;
}
} // namespace platform

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, void* security, DWORD creation,
                   DWORD flags, HANDLE templateFile)
{
    (void)access;
    (void)security;
    (void)flags;
    (void)templateFile;
    if (name == nullptr || creation != OPEN_EXISTING)
        return INVALID_HANDLE_VALUE;
    std::string_view full(name);
    if (full.substr(0, kDevicePrefix.size()) != kDevicePrefix)
        return INVALID_HANDLE_VALUE;
    std::string device(full.substr(kDevicePrefix.size()));

    auto& ns = Ns();
    std::lock_guard<std::mutex> guard(ns.lock);
    auto it = ns.drivers.find(device);
    if (it == ns.drivers.end())
        return INVALID_HANDLE_VALUE;
    for (const auto& [h, open] : ns.handles)
    {
        (void)h;
        if (open.name == device && (open.exclusive || shareMode == 0))
            return INVALID_HANDLE_VALUE; // a sharing violation
    }
    const std::uintptr_t handle = ns.next++;
    ns.handles[handle] = OpenDevice{device, it->second, shareMode == 0};
    return reinterpret_cast<HANDLE>(handle);
}

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, void* overlapped)
{
    (void)overlapped;
    std::shared_ptr<platform::DeviceDriver> driver;
    {
        auto& ns = Ns();
        std::lock_guard<std::mutex> guard(ns.lock);
        auto it = ns.handles.find(reinterpret_cast<std::uintptr_t>(device));
        if (it == ns.handles.end())
            return FALSE;
        driver = it->second.driver.lock();
        // A driver replaced or removed since the open no longer answers this handle.
        auto current = ns.drivers.find(it->second.name);
        if (!driver || current == ns.drivers.end() || current->second != driver)
            return FALSE;
    }
    DWORD written = 0;
    BOOL ok = driver->Control(code, in, inSize, out, outSize, &written);
    if (returned)
        *returned = ok ? written : 0;
    return ok;
}

BOOL CloseHandle(HANDLE handle)
{
    auto& ns = Ns();
    std::lock_guard<std::mutex> guard(ns.lock);
    return ns.handles.erase(reinterpret_cast<std::uintptr_t>(handle)) ? TRUE : FALSE;
}
