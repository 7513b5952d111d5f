// The text conversions of the kernel library, at the boundary with the windowing system.
#include "platform/kernel/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The conversion at the widget boundary takes only well-formed UTF-8: a character has one
// form, the shortest, so an overlong form cannot smuggle a NUL or a letter past it.
TEST(Text, FromTheWindowingSystemConvertsOnlyWhenWellFormed)
{
    const struct
    {
        const char* name;
        const char* utf8;
        const char* ansi; // nullptr: refused
    } cases[] = {
        {"accented letter", "Ren\xC3\xA9", "Ren\xE9"},
        {"euro sign", "\xE2\x82\xAC", "\x80"},
        {"no Windows-1252 code", "\xC4\x80", nullptr},
        {"cut short", "a\xE2\x82", nullptr},
        {"overlong NUL", "a\xC0\x80", nullptr},
        {"overlong letter", "\xC1\x81", nullptr},
        {"overlong in three bytes", "\xE0\x81\x81", nullptr},
        {"overlong in four bytes", "\xF0\x80\x82\xAC", nullptr},
    };
    for (const auto& c : cases)
    {
        std::string ansi = "before";
        const bool converted = platform::Utf8ToAnsi(c.utf8, ansi);
        EXPECT_EQ(converted, c.ansi != nullptr) << c.name;
        EXPECT_EQ(ansi, c.ansi != nullptr ? c.ansi : "before") << c.name;
    }
}
} // namespace
