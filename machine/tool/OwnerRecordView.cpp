#include "machine/tool/OwnerRecordView.h"

#include "platform/kernel/Text.h"

#include <cstdio>

namespace kvltool
{
OwnerRecordFields SplitRecordFields(const std::string& record)
{
    OwnerRecordFields fields;
    if (record.empty())
        return fields;
    fields.colour = static_cast<std::uint8_t>(record[0]);
    std::size_t at = record.find('\r', 1);
    for (std::string* field : {&fields.name, &fields.address, &fields.telephone})
    {
        if (at == std::string::npos || at + 2 > record.size())
            break;
        at += 2; // the CR and the LF after it
        const std::size_t end = record.find('\r', at);
        *field = record.substr(at, end == std::string::npos ? end : end - at);
        at = end;
    }
    return fields;
}

OwnerRecordView ViewRecord(const std::string& record)
{
    OwnerRecordView view;
    for (const char c : record)
    {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        view.rawHex += hex;
    }
    if (record.empty())
        return view;
    const OwnerRecordFields fields = SplitRecordFields(record);
    view.colour = fields.colour;
    view.name = platform::OemToUtf8(fields.name);
    view.address = platform::OemToUtf8(fields.address);
    view.telephone = platform::OemToUtf8(fields.telephone);

    std::size_t start = 1;
    while (start <= record.size())
    {
        std::size_t end = record.find("\r\n", start);
        if (end == std::string::npos)
            end = record.size();
        view.lines.push_back(platform::OemToUtf8(record.substr(start, end - start)));
        start = end + 2;
    }
    return view;
}

std::string ShownOnTerminal(std::string_view utf8, std::size_t columns)
{
    std::string out;
    std::size_t used = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80)
        {
            out += utf8[i]; // the rest of a character already counted
            continue;
        }
        const bool control = c < 0x20 || c == 0x7F;
        const std::size_t width = control ? 4 : 1;
        if (used + width > columns)
            break;
        used += width;
        if (control)
        {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
        else
            out += utf8[i];
    }
    return out;
}
} // namespace kvltool
