// The owner details record as a person reads it: the colour byte, the three fields and the
// screen lines, from code page 437 into UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvltool
{
struct OwnerRecordView
{
    std::uint8_t colour = 15;
    std::string name; // UTF-8
    std::string address;
    std::string telephone;
    std::vector<std::string> lines; // every line after the colour byte, UTF-8
    std::string rawHex;
};

// The colour byte and the three fields as the record holds them (code page 437).
struct OwnerRecordFields
{
    std::uint8_t colour = 15;
    std::string name;
    std::string address;
    std::string telephone;
};

// Splits the way the program does: the first byte is the colour, the rest of the first line is
// the rule, then one field per line up to its CR; a text that ends early leaves the later fields
// empty. Nothing past the text's end is read.
OwnerRecordFields SplitRecordFields(const std::string& record);
// The same, with the fields and the screen lines in UTF-8 and the record in hex.
OwnerRecordView ViewRecord(const std::string& record);

// The text as a terminal may be given it: each control character (below 0x20, and 0x7F), which
// the terminal would obey (move, clear, retitle), shown as \xHH instead; cut to `columns`
// characters.
std::string ShownOnTerminal(std::string_view utf8, std::size_t columns = std::string_view::npos);
} // namespace kvltool
