// The SMI kernel device "\\.\KVLSMIDev": takes the 16-byte block request record or the 2-byte
// command record and answers one status byte, as the firmware's handler gives it.
#pragma once

#include "machine/Firmware.h"
#include "platform/kernel/Device.h"

namespace machine
{
inline constexpr const char* kDeviceName = "KVLSMIDev";

class SmiDevice : public platform::DeviceDriver
{
public:
    explicit SmiDevice(Firmware& firmware) : firmware_(firmware) {}

    BOOL Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned) override;

private:
    Firmware& firmware_;
};
} // namespace machine
