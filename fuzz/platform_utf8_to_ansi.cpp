// Any bytes as UTF-8 text from the windowing system, converted to Windows-1252 for the program's
// strings: a text is taken only when it is well-formed UTF-8 (no overlong forms) whose every
// character has a Windows-1252 code, and then it converts back to exactly the same bytes; a text
// refused leaves the result untouched. In the other direction every Windows-1252 text with
// defined codes goes to UTF-8 and back unchanged.
#include "platform/kernel/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::string ansi = "unchanged";
    if (platform::Utf8ToAnsi(bytes, ansi))
    {
        // A NUL ends a text of the program, so it has no way back (it shows as U+FFFD).
        if (ansi.size() > bytes.size() ||
            (bytes.find('\0') == std::string::npos && platform::AnsiToUtf8(ansi) != bytes))
            std::abort();
    }
    else if (ansi != "unchanged")
        std::abort();

    // NUL and the five undefined codes have no character of their own (they show as U+FFFD).
    bool defined = true;
    for (const unsigned char c : bytes)
        defined = defined && platform::AnsiCodePoint(c) != 0;
    std::string back;
    if (defined && (!platform::Utf8ToAnsi(platform::AnsiToUtf8(bytes), back) || back != bytes))
        std::abort();
    return 0;
}
