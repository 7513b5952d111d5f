// Any bytes as one line of the journal (a person or another program may have edited the file):
// the parser takes or refuses it without reading out of bounds, and a line it takes is written
// back by the formatter as a line that parses to the same entry.
#include "machine/Journal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
bool Same(const machine::JournalEntry& a, const machine::JournalEntry& b)
{
    return a.time == b.time && a.pid == b.pid && a.transport == b.transport &&
           a.request == b.request && a.function == b.function && a.subFunction == b.subFunction &&
           a.status == b.status;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    machine::JournalEntry entry;
    if (!machine::Journal::ParseLine(line, entry))
        return 0;
    std::string again = machine::Journal::FormatLine(entry);
    if (!again.empty() && again.back() == '\n')
        again.pop_back();
    machine::JournalEntry back;
    if (!machine::Journal::ParseLine(again, back) || !Same(back, entry))
        std::abort();
    return 0;
}
