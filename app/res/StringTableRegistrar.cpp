// The string table is in place before main, so that every window, from the first, finds its
// texts through LoadString.
#include "app/res/StringTable.h"
#include "platform/kernel/Resources.h"

namespace
{
struct StringTableRegistrar
{
    StringTableRegistrar()
    {
        for (const StringTableEntry& entry : StringTableEntries())
            platform::RegisterString(entry.id, entry.text);
    }
};

const StringTableRegistrar registrar;
} // namespace
