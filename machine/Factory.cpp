#include "machine/Factory.h"

#include "machine/FallbackEncoding.h"

#include <sodium.h>

namespace machine
{
kvl::Result<> MakeFactoryState(const FactorySettings& settings, MachineState& state)
{
    if (!InitSecrets())
        return kvl::Failure("libsodium cannot start");
    MachineState s;
    s.machineType = settings.machineType;
    s.powerLossSupport = settings.powerLossSupport;
    s.devicePresent = settings.devicePresent;
    auto digits = settings.fallbackDigits.value_or(MakeFallbackDigits());
    for (char d : digits)
        if (d < '0' || d > '9')
        {
            sodium_memzero(digits.data(), digits.size());
            return kvl::Failure("the fall-back password must be twelve digits");
        }
    for (std::size_t i = 0; i < digits.size(); ++i)
        s.fallbackEncoded[i] = EncodeFallbackDigit(i, digits[i]);
    auto hash = HashPassword(std::string(digits.begin(), digits.end()), settings.cost);
    sodium_memzero(digits.data(), digits.size());
    if (!hash)
        return kvl::Failure("cannot hash the fall-back password (out of memory)",
                            hash.Error().Code());
    s.fallbackHash = std::move(*hash);
    state = std::move(s);
    return {};
}
} // namespace machine
