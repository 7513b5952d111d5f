// Byte port I/O over the port bus, with the hand-over of the general registers that an SMI
// handler reads when a port write raises it.
#pragma once

#include "platform/kernel/Win32Types.h"

#include <cstdint>

// _outp / _inp: write or read one byte on an I/O port. A port nobody answers reads 0xFF (an
// idle bus), and a write to it goes nowhere.
int _outp(unsigned short port, int value);
int _inp(unsigned short port);

namespace platform
{
// The general registers a port handler sees when a write reaches it.
struct Registers
{
    std::uint32_t esi = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edi = 0;
    std::uint32_t edx = 0;
};

// The registers of the calling thread, as the next _outp hands them to the port's handler.
Registers& CurrentRegisters();

// Saves the calling thread's registers on construction and restores them on destruction
// (the save and restore around a raw port sequence).
class RegisterFrame
{
public:
    RegisterFrame();
    ~RegisterFrame();
    RegisterFrame(const RegisterFrame&) = delete;
    RegisterFrame& operator=(const RegisterFrame&) = delete;

private:
    Registers saved_;
};

// A short I/O delay between a port write and the read of its answer.
void IoDelay();

class PortHandler
{
public:
    virtual ~PortHandler() = default;
    virtual void Write(unsigned short port, std::uint8_t value, const Registers& registers) = 0;
    virtual std::uint8_t Read(unsigned short port) = 0;
};

// Attaches `handler` to ports [first, first + count); nullptr detaches.
void AttachPortHandler(unsigned short first, unsigned short count, PortHandler* handler);
// The stand-in for asking the system for access to ports (ioperm): true when every port of the
// range has a handler, so a raw port sequence will reach something.
bool PortsReachable(unsigned short first, unsigned short count);
} // namespace platform
