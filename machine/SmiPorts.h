// The SMI ports: 0xB2 takes a command and raises the SMI, 0xB3 carries the data byte in and the
// status byte out. A block request is 0x80 on 0xB3, then 0xF0 on 0xB2 with the registers loaded
// (ESI block address, ECX block size, EDI the marker, EDX transfer size).
#pragma once

#include "machine/Firmware.h"
#include "platform/kernel/Ports.h"

#include <mutex>

namespace machine
{
class SmiPorts : public platform::PortHandler
{
public:
    explicit SmiPorts(Firmware& firmware) : firmware_(firmware) {}

    void Write(unsigned short port, std::uint8_t value,
               const platform::Registers& registers) override;
    std::uint8_t Read(unsigned short port) override;

private:
    Firmware& firmware_;
    std::mutex lock_;
    std::uint8_t data_ = 0;
    std::uint8_t status_ = 0;
    std::uint8_t command_ = 0;
};
} // namespace machine
