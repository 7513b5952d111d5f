#include "machine/Requests.h"

#include "machine/SmiBlock.h"

#include <array>

namespace machine
{
namespace
{
constexpr std::array<RequestInfo, kRequestKindCount> kRequests = {{
    {RequestKind::ReadMachineType, "ReadMachineType", kFunctionRead, 0x04},
    {RequestKind::ReadBrandingStatus, "ReadBrandingStatus", kFunctionRead, 0x10},
    {RequestKind::WriteBrandingStatus, "WriteBrandingStatus", kFunctionWrite, 0x10},
    {RequestKind::ChangePassword, "ChangePassword", kFunctionWrite, 0x12},
    {RequestKind::ReadPasswordMode, "ReadPasswordMode", kFunctionRead, 0x20},
    {RequestKind::WritePasswordMode, "WritePasswordMode", kFunctionWrite, 0x20},
    {RequestKind::ReadBrandingText, "ReadBrandingText", kFunctionRead, 0x21},
    {RequestKind::WriteBrandingText, "WriteBrandingText", kFunctionWrite, 0x21},
    {RequestKind::ReadPowerLossSupport, "ReadPowerLossSupport", kFunctionRead, 0x35},
}};

constexpr bool TableInKindOrder()
{
    for (std::size_t i = 0; i < kRequests.size(); ++i)
        if (static_cast<std::size_t>(kRequests[i].kind) != i)
            return false;
    return true;
}
static_assert(TableInKindOrder());
} // namespace

const RequestInfo& InfoOf(RequestKind kind)
{
    return kRequests[static_cast<std::size_t>(kind)];
}

std::optional<RequestKind> KindOf(std::uint8_t function, std::uint8_t subFunction)
{
    for (const auto& r : kRequests)
        if (r.function == function && r.subFunction == subFunction)
            return r.kind;
    return std::nullopt;
}

std::optional<RequestKind> KindNamed(std::string_view name)
{
    for (const auto& r : kRequests)
        if (r.name == name)
            return r.kind;
    return std::nullopt;
}

std::string RequestNames()
{
    std::string names;
    for (const auto& r : kRequests)
    {
        if (!names.empty())
            names += ", ";
        names += r.name;
    }
    return names;
}
} // namespace machine
