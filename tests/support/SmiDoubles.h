// I/O doubles of the SMI device and the SMI ports: they record what reaches them, in order,
// and answer as a test tells them to.
#pragma once

#include "platform/kernel/Device.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Ports.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace telvex_test
{
struct DeviceCall
{
    DWORD code = 0;
    std::vector<BYTE> input;
    DWORD outSize = 0;
};

class RecordingSmiDevice : public platform::DeviceDriver
{
public:
    std::vector<DeviceCall> calls;
    BYTE reply = 0;
    bool refuse = false;     // the call itself fails
    bool replyEmpty = false; // the call succeeds without writing a status byte

    void Reset()
    {
        calls.clear();
        reply = 0;
        refuse = false;
        replyEmpty = false;
    }

    BOOL Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned) override
    {
        const auto* bytes = static_cast<const BYTE*>(in);
        calls.push_back(DeviceCall{code, std::vector<BYTE>(bytes, bytes + inSize), outSize});
        if (refuse)
            return FALSE;
        *returned = 0;
        if (!replyEmpty && outSize >= 1)
        {
            *static_cast<BYTE*>(out) = reply;
            *returned = 1;
        }
        return TRUE;
    }
};

// One port access as the bus saw it.
struct PortEvent
{
    char kind = 'W'; // 'W' write, 'R' read
    unsigned short port = 0;
    int value = 0; // the byte written, or the byte answered to a read
    platform::Registers registers{};

    friend bool operator==(const PortEvent& a, const PortEvent& b)
    {
        return a.kind == b.kind && a.port == b.port && a.value == b.value &&
               a.registers.esi == b.registers.esi && a.registers.ecx == b.registers.ecx &&
               a.registers.edi == b.registers.edi && a.registers.edx == b.registers.edx;
    }
    friend std::ostream& operator<<(std::ostream& out, const PortEvent& e)
    {
        out << std::hex << e.kind << " port 0x" << e.port << " value 0x" << e.value;
        if (e.kind == 'W')
            out << " esi 0x" << e.registers.esi << " ecx 0x" << e.registers.ecx << " edi 0x"
                << e.registers.edi << " edx 0x" << e.registers.edx;
        return out << std::dec;
    }
};

// Answers ports 0xB2 and 0xB3. A write of 0xF0 to 0xB2 is an SMI: `firmware`, when set, gets
// the block the registers point at (or nullptr when ESI/ECX name no live block) and returns
// the status that the next read of 0xB3 gives; otherwise the status is `status`.
class RecordingSmiPorts : public platform::PortHandler
{
public:
    std::vector<PortEvent> events;
    BYTE status = 0;
    std::function<BYTE(BYTE* block, const platform::Registers& registers)> firmware;

    RecordingSmiPorts() { platform::AttachPortHandler(0xB2, 2, this); }
    ~RecordingSmiPorts() override { platform::AttachPortHandler(0xB2, 2, nullptr); }
    RecordingSmiPorts(const RecordingSmiPorts&) = delete;
    RecordingSmiPorts& operator=(const RecordingSmiPorts&) = delete;

    void Write(unsigned short port, std::uint8_t value,
               const platform::Registers& registers) override
    {
        events.push_back(PortEvent{'W', port, value, registers});
        if (port == 0xB2 && value == 0xF0 && firmware)
        {
            auto* block =
                static_cast<BYTE*>(platform::MapCallerMemory(registers.esi, registers.ecx));
            answer_ = firmware(block, registers);
        }
        else
            answer_ = status;
    }
    std::uint8_t Read(unsigned short port) override
    {
        events.push_back(PortEvent{'R', port, answer_, {}});
        return answer_;
    }

private:
    BYTE answer_ = 0xFF;
};
} // namespace telvex_test
