// The device namespace seam: drivers register named devices; CreateFileA and DeviceIoControl
// reach them. A driver is whatever a machine module registers at process start.
#pragma once

#include "platform/kernel/Win32Types.h"

#include <memory>
#include <string>

namespace platform
{
class DeviceDriver
{
public:
    virtual ~DeviceDriver() = default;
    // One I/O control request. Returns FALSE when the driver refuses the call itself (unknown
    // code, bad input length); otherwise fills `out` (at most outSize bytes), sets *returned to the
    // number of bytes written and returns TRUE.
    virtual BOOL Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* returned) = 0;
};

// Registers `driver` under `name` (without the "\\.\" prefix). Replaces an earlier driver of the
// same name; handles opened on the earlier one then fail their calls.
void RegisterDevice(const std::string& name, std::shared_ptr<DeviceDriver> driver);
void UnregisterDevice(const std::string& name);
bool DeviceRegistered(const std::string& name);
} // namespace platform
