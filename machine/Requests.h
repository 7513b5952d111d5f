// The nine requests the firmware answers, by function and subfunction, with the names the tool
// and the fault table use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace machine
{
enum class RequestKind : std::uint8_t
{
    ReadMachineType,
    ReadBrandingStatus,
    WriteBrandingStatus,
    ChangePassword,
    ReadPasswordMode,
    WritePasswordMode,
    ReadBrandingText,
    WriteBrandingText,
    ReadPowerLossSupport,
};
inline constexpr std::size_t kRequestKindCount = 9;

struct RequestInfo
{
    RequestKind kind;
    std::string_view name;
    std::uint8_t function;
    std::uint8_t subFunction;
};

const RequestInfo& InfoOf(RequestKind kind);
std::optional<RequestKind> KindOf(std::uint8_t function, std::uint8_t subFunction);
std::optional<RequestKind> KindNamed(std::string_view name);
// Every request's name, comma-separated, for error messages.
std::string RequestNames();
} // namespace machine
