// The string table is in place before main, so that every window, from the first, finds its
// texts through LoadString: English with its neutral strings, the firmware's lines of the
// power-on screen (neutral: the firmware shows them in every language), then each translation.
#include "app/res/StringTable.h"
#include "app/res/Translations.h"
#include "platform/kernel/Resources.h"
#include "poweron/FirmwareStrings.h"

#include <cstdio>
#include <string>

namespace
{
struct StringTableRegistrar
{
    StringTableRegistrar()
    {
        for (const StringTableEntry& entry : StringTableEntries())
            platform::RegisterString(entry.id, entry.text,
                                     entry.neutral ? platform::Language::Neutral
                                                   : platform::Language::English);
        for (const FirmwareString& entry : FirmwareStrings())
            platform::RegisterString(entry.id, entry.text, platform::Language::Neutral);
        for (const Translation& translation : {GermanTranslation(), FrenchTranslation()})
            for (const StringTableEntry& entry : translation.strings)
            {
                std::string error;
                if (const char* ansi = TranslatedString(entry, error))
                    platform::RegisterString(entry.id, ansi, translation.language);
                else
                    std::fprintf(stderr, "branding: %s resources: %s\n",
                                 platform::LanguageTag(translation.language), error.c_str());
            }
    }
};

const StringTableRegistrar registrar;
} // namespace
