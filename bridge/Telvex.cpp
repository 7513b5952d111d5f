// The library's entry point: process attach registers the library with the class library and
// opens the SMI device; process detach closes it.
#include "bridge/SmiDevice.h"
#include "bridge/TelvexApp.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Module.h"

#include <dlfcn.h>

HANDLE g_hSmiDevice = INVALID_HANDLE_VALUE;

namespace
{
AFX_EXTENSION_MODULE TelvexDLL = {FALSE, nullptr, nullptr};

HINSTANCE OwnInstance()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnInstance), &info) == 0)
        return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}
} // namespace

// Reports success in every case: a machine without the device is served through the ports.
extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
    {
        AfxInitExtensionModule(TelvexDLL, instance);
        new CDynLinkLibrary(TelvexDLL); // owned by the class library's chain until detach
        g_hSmiDevice = CreateFileA(TELVEX_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    }
    else if (reason == DLL_PROCESS_DETACH)
    {
        if (g_hSmiDevice != INVALID_HANDLE_VALUE)
            CloseHandle(g_hSmiDevice);
        g_hSmiDevice = INVALID_HANDLE_VALUE;
        AfxTermExtensionModule(TelvexDLL);
    }
    return TRUE;
}

namespace
{
// Attach and detach as the loader would call the entry point. A static object rather than a
// constructor/destructor function pair: its destructor is queued after the platform's own
// static objects that the attach created, so detach runs while the device namespace still
// exists, at exit and at an unload alike.
struct ProcessAttachment
{
    ProcessAttachment() { DllMain(OwnInstance(), DLL_PROCESS_ATTACH, nullptr); }
    ~ProcessAttachment() { DllMain(OwnInstance(), DLL_PROCESS_DETACH, nullptr); }
};

ProcessAttachment g_attachment;
} // namespace
