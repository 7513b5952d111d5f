// SplitOwnerRecord on any stored text: it must stop at the first NUL and never read past it,
// and building and splitting again must be stable.
#include "app/firmware/OwnerRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The text exactly as long as the input, so that a read past its end is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const OwnerDetails details = SplitOwnerRecord(CString(text));
    const std::size_t visible = std::strlen(text.c_str());
    for (const CString* field : {&details.name, &details.address, &details.telephone})
        if (static_cast<std::size_t>(field->GetLength()) > visible)
            std::abort();

    // Building a record from the split fields and splitting it again is stable after one round
    // (the first round may turn an empty field into one space and a character without an OEM
    // form into its substitute). Fields holding CR cannot be lines of a record; colour 0 would
    // end the record at once.
    if (details.colour == 0 || details.name.Find('\r') >= 0 || details.address.Find('\r') >= 0 ||
        details.telephone.Find('\r') >= 0)
        return 0;
    const auto round = [](const OwnerDetails& d)
    { return SplitOwnerRecord(BuildOwnerRecord(d.colour, d.name, d.address, d.telephone)); };
    const OwnerDetails once = round(details);
    const OwnerDetails twice = round(once);
    if (once.colour != details.colour || twice.colour != once.colour || twice.name != once.name ||
        twice.address != once.address || twice.telephone != once.telephone)
        std::abort();
    return 0;
}
