#include "machine/Factory.h"

#include "machine/FallbackEncoding.h"

#include <sodium.h>

namespace machine
{
bool MakeFactoryState(const FactorySettings& settings, MachineState& state, std::string& error)
{
    if (!InitSecrets())
    {
        error = "libsodium cannot start";
        return false;
    }
    MachineState s;
    s.machineType = settings.machineType;
    s.powerLossSupport = settings.powerLossSupport;
    s.devicePresent = settings.devicePresent;
    auto digits = settings.fallbackDigits.value_or(MakeFallbackDigits());
    for (char d : digits)
        if (d < '0' || d > '9')
        {
            sodium_memzero(digits.data(), digits.size());
            error = "the fall-back password must be twelve digits";
            return false;
        }
    for (std::size_t i = 0; i < digits.size(); ++i)
        s.fallbackEncoded[i] = EncodeFallbackDigit(i, digits[i]);
    s.fallbackHash = HashPassword(std::string(digits.begin(), digits.end()), settings.cost);
    sodium_memzero(digits.data(), digits.size());
    if (s.fallbackHash.empty())
    {
        error = "cannot hash the fall-back password (out of memory)";
        return false;
    }
    state = std::move(s);
    return true;
}
} // namespace machine
