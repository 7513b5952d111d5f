// Loading the machine module: at process start the platform loads the emulated machine as a
// driver, the way an operating system loads the driver of a device it finds. The driver loader
// (libkvldriverloader.so) does it as it is attached to the process, so only a process that links
// it, directly or through libTelvex.so, loads a machine; the kernel library itself loads nothing.
//
// A machine module is a shared object exporting
//     extern "C" int  KvlDriverEntry(const char* imagePath); // 0 on success
//     extern "C" void KvlDriverUnload(void);
// imagePath is the value of KVL_MACHINE, or nullptr for the machine's default image.
// KVL_MACHINE=none loads nothing: no device opens and the SMI ports do not answer.
// KVL_MACHINE_MODULE names the module file; by default it is libkvlmachine-driver.so beside the
// platform's own libraries (the loader's folder).
#pragma once

#include <string>

namespace platform
{
bool MachineModuleLoaded();
// Why the module is not loaded ("" when it is, or when KVL_MACHINE=none asked for no machine).
std::string MachineModuleError();
} // namespace platform

extern "C" typedef int (*KvlDriverEntryFn)(const char* imagePath);
extern "C" typedef void (*KvlDriverUnloadFn)(void);
