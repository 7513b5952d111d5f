// The machine module's entry points: the platform loads this module at process start and calls
// KvlDriverEntry, as an operating system starts the driver of a device it finds.
#include "machine/Firmware.h"
#include "machine/ImageStore.h"
#include "machine/Journal.h"
#include "machine/SmiBlock.h"
#include "machine/SmiDevice.h"
#include "machine/SmiPorts.h"
#include "machine/Status.h"
#include "platform/kernel/Device.h"
#include "platform/kernel/Ports.h"

#include <cstdio>
#include <memory>

namespace
{
struct Machine
{
    Machine(const std::string& path, const machine::ImageStore::Options& options)
        : store(path, options), journal(path + ".journal"), firmware(store, &journal),
          ports(firmware)
    {
    }
    machine::ImageStore store;
    machine::Journal journal;
    machine::Firmware firmware;
    machine::SmiPorts ports;
};

// A plain pointer, not a static owner: the platform unloads the driver from its own exit
// handler, which runs after this module's static objects are gone, and a static owner would
// then free the machine a second time.
Machine* g_machine = nullptr;
} // namespace

extern "C" __attribute__((visibility("default"))) int KvlDriverEntry(const char* imagePath)
{
    if (g_machine)
        return 0;
    std::string path;
    std::string error;
    machine::ImageStore::Options options;
    if (imagePath != nullptr && *imagePath != '\0')
        path = imagePath;
    else if (auto found = machine::DefaultImagePath(&options.makeFolders); found)
        path = *found;
    else
    {
        std::fprintf(stderr, "kvlmachine: %s\n", found.Error().Message().c_str());
        return 1;
    }
    g_machine = new Machine(path, options);
    machine::MachineState state;
    const bool usable = g_machine->store.Read(state, error) == machine::ImageStore::Outcome::Ok;
    // An unusable image still gets its device, so that every request meets the machine's own
    // "image unusable" status rather than a missing device.
    if (!usable || state.devicePresent)
        platform::RegisterDevice(machine::kDeviceName,
                                 std::make_shared<machine::SmiDevice>(g_machine->firmware));
    platform::AttachPortHandler(machine::kPortCommand, 2, &g_machine->ports);
    if (!usable)
    {
        std::fprintf(stderr, "kvlmachine: %s; every firmware request fails (status 0x%02X)\n",
                     error.c_str(), machine::kStatusImageUnusable);
        return 1;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) void KvlDriverUnload(void)
{
    if (!g_machine)
        return;
    platform::AttachPortHandler(machine::kPortCommand, 2, nullptr);
    platform::UnregisterDevice(machine::kDeviceName);
    // Unload comes at process exit, when no request is under way; handles still open on the
    // device fail their calls from here on, so nothing reaches the firmware after this.
    delete g_machine;
    g_machine = nullptr;
}
