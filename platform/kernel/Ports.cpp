// The port bus: handlers attached to port ranges, and the registers handed to them.
#include "platform/kernel/Ports.h"

#include <map>
#include <mutex>

namespace
{
struct Bus
{
    std::mutex lock;
    std::map<unsigned short, platform::PortHandler*> handlers;
};

Bus& TheBus()
{
    static Bus bus;
    return bus;
}

platform::PortHandler* HandlerFor(unsigned short port)
{
    std::lock_guard<std::mutex> guard(TheBus().lock);
    auto it = TheBus().handlers.find(port);
    return it == TheBus().handlers.end() ? nullptr : it->second;
}

thread_local platform::Registers t_registers;
} // namespace

int _outp(unsigned short port, int value)
{
    if (auto* handler = HandlerFor(port))
        handler->Write(port, static_cast<std::uint8_t>(value), t_registers);
    return value & 0xff;
}

int _inp(unsigned short port)
{
    if (auto* handler = HandlerFor(port))
        return handler->Read(port);
    return 0xff;
}

namespace platform
{
Registers& CurrentRegisters()
{
    return t_registers;
}

RegisterFrame::RegisterFrame() : saved_(t_registers) {}
RegisterFrame::~RegisterFrame()
{
    t_registers = saved_;
}

void IoDelay()
{
    // The handler has answered by the time the write returns, so the delay keeps only the order
    // of the original sequence: a few spin hints, not a sleep that would cost a timer tick.
    for (int i = 0; i < 8; ++i)
        __builtin_ia32_pause();
}

void AttachPortHandler(unsigned short first, unsigned short count, PortHandler* handler)
{
    std::lock_guard<std::mutex> guard(TheBus().lock);
    for (unsigned i = 0; i < count; ++i)
    {
        const auto port = static_cast<unsigned short>(first + i);
        if (handler)
            TheBus().handlers[port] = handler;
        else
            TheBus().handlers.erase(port);
    }
}

bool PortsReachable(unsigned short first, unsigned short count)
{
    std::lock_guard<std::mutex> guard(TheBus().lock);
    for (unsigned i = 0; i < count; ++i)
        if (!TheBus().handlers.count(static_cast<unsigned short>(first + i)))
            return false;
    return true;
}
} // namespace platform
