#include "platform/kernel/Driver.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct ModuleState
{
    void* handle = nullptr;
    std::string error;
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}

std::string OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    std::string path(info.dli_fname);
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Runs when the driver loader is attached to the process: after the kernel library it needs,
// before libTelvex.so (which needs the loader) and before the program's own static objects are
// constructed, so that Telvex's attach and the program's first firmware request find the machine.
__attribute__((constructor)) void LoadMachineModule()
{
    const char* image = std::getenv("KVL_MACHINE");
    if (image != nullptr && std::strcmp(image, "none") == 0)
        return;
    if (image != nullptr && *image == '\0')
        image = nullptr;
    const char* named = std::getenv("KVL_MACHINE_MODULE");
    std::string module = named && *named ? named : OwnFolder() + "/libkvlmachine-driver.so";
    auto& state = State();
    state.handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (state.handle == nullptr)
    {
        const char* why = dlerror();
        state.error = "machine module " + module + ": " + (why ? why : "cannot be loaded");
        std::fprintf(stderr, "platform: %s\n", state.error.c_str());
        return;
    }
    auto entry = reinterpret_cast<KvlDriverEntryFn>(dlsym(state.handle, "KvlDriverEntry"));
    if (entry == nullptr)
    {
        state.error = "machine module " + module + ": no KvlDriverEntry";
        std::fprintf(stderr, "platform: %s\n", state.error.c_str());
        dlclose(state.handle);
        state.handle = nullptr;
        return;
    }
    if (entry(image) != 0)
    {
        // The module has said why on standard error; it stays loaded so that its ports and
        // device, if it registered them, answer with the machine's own failure statuses.
        state.error = "machine module " + module + ": the machine did not start";
    }
}

__attribute__((destructor)) void UnloadMachineModule()
{
    auto& state = State();
    if (state.handle == nullptr)
        return;
    if (auto unload = reinterpret_cast<KvlDriverUnloadFn>(dlsym(state.handle, "KvlDriverUnload")))
        unload();
    // The module is not closed: objects it registered may still be referenced during exit.
}
} // namespace

namespace platform
{
bool MachineModuleLoaded()
{
    return State().handle != nullptr;
}

std::string MachineModuleError()
{
    return State().error;
}
} // namespace platform
