#include "machine/MachineState.h"

namespace machine
{
std::uint8_t MachineState::FaultFor(RequestKind kind) const
{
    for (const auto& f : faults)
        if (f.kind == kind)
            return f.status;
    return 0;
}
} // namespace machine
