#include "machine/Status.h"

#include <cstdio>

namespace machine
{
std::string StatusName(std::uint8_t status)
{
    switch (status)
    {
    case kStatusSuccess:
        return "success";
    case kStatusBadSignature:
        return "bad signature";
    case kStatusUnknownRequest:
        return "unknown request";
    case kStatusWrongPassword:
        return "wrong password";
    case kStatusValueNotAllowed:
        return "value not allowed";
    case kStatusImageUnusable:
        return "image unusable";
    case kStatusBadBlock:
        return "bad block";
    case kStatusWriteFailed:
        return "write failed";
    default:
        break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "status 0x%02X", status);
    return text;
}
} // namespace machine
