#include "app/firmware/OwnerRecord.h"

#include "platform/kernel/Text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The horizontal line of the text screen's character set: the rule is written in OEM directly.
constexpr char kRuleByte = '\xC4';
constexpr char kCarriageReturn = '\r';
constexpr const char* kLineEnd = "\r\n";

CString ToOem(const CString& ansi)
{
    std::string oem(static_cast<const char*>(ansi));
    CharToOemA(oem.c_str(), oem.data());
    return CString(oem);
}

CString ToAnsi(const char* oem, std::size_t length)
{
    std::string ansi(oem, length);
    OemToCharA(ansi.c_str(), ansi.data());
    return CString(ansi);
}
} // namespace

CString BuildOwnerRecord(BYTE colour, const CString& name, const CString& address,
                         const CString& telephone)
{
    const int width = std::max({name.GetLength(), address.GetLength(), telephone.GetLength()});
    const CString rule(kRuleByte, width);

    CString record(static_cast<char>(colour));
    record += rule;
    record += kLineEnd;
    for (const CString* field : {&name, &address, &telephone})
    {
        record += field->IsEmpty() ? CString(" ") : ToOem(*field);
        record += kLineEnd;
    }
    record += rule;
    return record;
}

OwnerDetails SplitOwnerRecord(const CString& record)
{
    OwnerDetails details;
    const char* text = record;
    const std::size_t length = std::strlen(text);
    if (length == 0)
        return details;

    details.colour = static_cast<BYTE>(text[0]);
    // The rest of the first line is the rule; its bytes are not looked at.
    std::size_t at = 1;
    while (at < length && text[at] != kCarriageReturn)
        ++at;

    for (CString* field : {&details.name, &details.address, &details.telephone})
    {
        if (at >= length)
            break;
        // Over the CR and the byte after it, taken to be the LF.
        at = std::min(at + 2, length);
        const std::size_t start = at;
        while (at < length && text[at] != kCarriageReturn)
            ++at;
        *field = ToAnsi(text + start, at - start);
    }
    return details;
}
