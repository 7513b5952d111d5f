// The multibyte string calls of the kernel library.
#include "platform/kernel/MbString.h"

#include <gtest/gtest.h>

namespace
{
// The password dialogs compare the two entries with it: byte by byte, unsigned, case counted.
TEST(MbString, MbscmpIsByteWiseAndCaseSensitive)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"Secret", "Secret", 0},
        {"Secret", "secret", -1},
        {"abc", "abc ", -1},
        {"abd", "abc", 1},
        {"", "", 0},
        {"\xE9", "z", 1}, // é after z: unsigned
    };
    for (const Case& c : cases)
    {
        const int r = _mbscmp(reinterpret_cast<const unsigned char*>(c.a),
                              reinterpret_cast<const unsigned char*>(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_EQ(_mbscmp(nullptr, reinterpret_cast<const unsigned char*>("a")), _NLSCMPERROR);
}
} // namespace
