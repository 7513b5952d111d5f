#include "machine/tool/Json.h"

#include <cstdio>

namespace kvltool
{
namespace
{
// The length of the well-formed UTF-8 sequence at the start of `text` (1 to 4), or 0 when it
// does not start with one (a stray byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}
} // namespace

std::string JsonString(std::string_view utf8)
{
    std::string out = "\"";
    for (std::size_t at = 0; at < utf8.size();)
    {
        const char c = utf8[at];
        const auto u = static_cast<unsigned char>(c);
        const std::size_t length = SequenceLength(utf8.substr(at));
        if (length == 0)
        {
            // JSON text is Unicode: a byte that is not UTF-8 (a file name in another encoding)
            // stands as the replacement character, so that the output stays valid JSON.
            out += "\\ufffd";
            ++at;
            continue;
        }
        if (length > 1)
        {
            out.append(utf8.substr(at, length));
            at += length;
            continue;
        }
        ++at;
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                out += escaped;
            }
            else
                out += c;
        }
    }
    out += '"';
    return out;
}
} // namespace kvltool
