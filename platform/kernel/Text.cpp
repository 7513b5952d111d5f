// Windows-1252 ("ANSI") and code page 437 ("OEM") by table, one byte per character.
#include "platform/kernel/Text.h"

#include <array>
#include <cstring>

namespace
{
// Windows-1252 0x80..0x9F; 0 marks the five undefined codes. 0xA0..0xFF equal Latin-1.
constexpr std::array<char32_t, 32> kAnsiHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code page 437, 0x80..0xFF.
constexpr std::array<char32_t, 128> kOemHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Below 0x20 the text screen draws symbols, not controls; two of them are Windows-1252
// characters too, which the system's conversion puts there and takes back: the pilcrow at 0x14
// and the section sign at 0x15. The other control codes stay codes.
constexpr unsigned char kOemPilcrow = 0x14;
constexpr unsigned char kOemSection = 0x15;
constexpr char32_t kPilcrow = 0x00B6;
constexpr char32_t kSection = 0x00A7;

char32_t OemCodePoint(unsigned char c)
{
    if (c == kOemPilcrow)
        return kPilcrow;
    if (c == kOemSection)
        return kSection;
    return c < 0x80 ? c : kOemHigh[c - 0x80];
}

bool OemFromCodePoint(char32_t cp, unsigned char& out)
{
    if (cp == kPilcrow || cp == kSection)
    {
        out = cp == kPilcrow ? kOemPilcrow : kOemSection;
        return true;
    }
    if (cp < 0x80)
    {
        out = static_cast<unsigned char>(cp);
        return true;
    }
    for (std::size_t i = 0; i < kOemHigh.size(); ++i)
        if (kOemHigh[i] == cp)
        {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    return false;
}

// The near form of a Windows-1252 character that code page 437 lacks, as the system's own
// conversion gives it: a letter without its accent or mark (a with tilde -> a, A with grave ->
// A, O with stroke -> O), typographic quotes and dashes as their plain forms. A character with none
// (the euro sign, per mille, dagger, trade mark...) is not listed and becomes '?'.
struct NearForm
{
    char32_t cp;
    char form;
};
constexpr NearForm kNearForms[] = {
    // Letters with a mark that the OEM page lacks.
    {0x00C0, 'A'},
    {0x00C1, 'A'},
    {0x00C2, 'A'},
    {0x00C3, 'A'},
    {0x00C8, 'E'},
    {0x00CA, 'E'},
    {0x00CB, 'E'},
    {0x00CC, 'I'},
    {0x00CD, 'I'},
    {0x00CE, 'I'},
    {0x00CF, 'I'},
    {0x00D0, 'D'},
    {0x00D2, 'O'},
    {0x00D3, 'O'},
    {0x00D4, 'O'},
    {0x00D5, 'O'},
    {0x00D8, 'O'},
    {0x00D9, 'U'},
    {0x00DA, 'U'},
    {0x00DB, 'U'},
    {0x00DD, 'Y'},
    {0x00E3, 'a'},
    {0x00F0, 'd'},
    {0x00F5, 'o'},
    {0x00F8, 'o'},
    {0x00FD, 'y'},
    {0x0160, 'S'},
    {0x0161, 's'},
    {0x017D, 'Z'},
    {0x017E, 'z'},
    {0x0178, 'Y'},
    // Punctuation and marks with a plain form.
    {0x00A6, '|'},
    {0x00AD, '-'},
    {0x00B4, '\''},
    {0x00B8, ','},
    {0x00D7, 'x'},
    {0x02C6, '^'},
    {0x02DC, '~'},
    {0x201A, ','},
    {0x201E, '"'},
    {0x2018, '\''},
    {0x2019, '\''},
    {0x201C, '"'},
    {0x201D, '"'},
    {0x2013, '-'},
    {0x2014, '-'},
    {0x2039, '<'},
    {0x203A, '>'}};

bool NearOemForm(char32_t cp, unsigned char& out)
{
    for (const NearForm& near : kNearForms)
        if (near.cp == cp)
        {
            out = static_cast<unsigned char>(near.form);
            return true;
        }
    return false;
}

// Best fit for OEM line-drawing and block characters that ANSI lacks, as the system's own
// conversion does: lines become '-' and '|', corners and crossings '+'.
unsigned char AnsiBestFit(char32_t cp)
{
    if (cp == 0x2500 || cp == 0x2550)
        return '-';
    if (cp == 0x2502 || cp == 0x2551)
        return '|';
    if (cp >= 0x2500 && cp <= 0x257F)
        return '+';
    return '?';
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

namespace platform
{
char32_t AnsiCodePoint(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F)
        return kAnsiHigh[c - 0x80];
    return c;
}

bool AnsiFromCodePoint(char32_t cp, unsigned char& out)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    {
        out = static_cast<unsigned char>(cp);
        return true;
    }
    for (std::size_t i = 0; i < kAnsiHigh.size(); ++i)
        if (kAnsiHigh[i] != 0 && kAnsiHigh[i] == cp)
        {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    return false;
}

std::string AnsiToUtf8(const std::string& ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (unsigned char c : ansi)
    {
        char32_t cp = AnsiCodePoint(c);
        AppendUtf8(out, cp == 0 ? U'\uFFFD' : cp);
    }
    return out;
}

std::string OemToUtf8(const std::string& oem)
{
    std::string out;
    out.reserve(oem.size());
    for (unsigned char c : oem)
        AppendUtf8(out, OemCodePoint(c));
    return out;
}

bool Utf8ToAnsi(const std::string& utf8, std::string& ansi)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size())
    {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int extra;
        if (c < 0x80)
        {
            cp = c;
            extra = 0;
        }
        else if ((c & 0xE0) == 0xC0)
        {
            cp = c & 0x1F;
            extra = 1;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            cp = c & 0x0F;
            extra = 2;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            cp = c & 0x07;
            extra = 3;
        }
        else
            return false;
        if (i + static_cast<std::size_t>(extra) >= utf8.size() && extra != 0)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            unsigned char cc = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // An overlong form ("C0 80" for NUL, "C1 81" for 'A') is not UTF-8: the character has
        // one form, the shortest.
        static constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kShortest[extra])
            return false;
        unsigned char byte;
        if (!AnsiFromCodePoint(cp, byte))
            return false;
        out += static_cast<char>(byte);
        i += static_cast<std::size_t>(extra) + 1;
    }
    ansi = std::move(out);
    return true;
}
} // namespace platform

BOOL CharToOemA(LPCSTR source, LPSTR destination)
{
    if (source == nullptr || destination == nullptr)
        return FALSE;
    const std::size_t n = std::strlen(source);
    for (std::size_t i = 0; i <= n; ++i)
    {
        unsigned char c = static_cast<unsigned char>(source[i]);
        unsigned char oem = '?';
        char32_t cp = platform::AnsiCodePoint(c);
        if (cp != 0 && !OemFromCodePoint(cp, oem))
            NearOemForm(cp, oem);
        destination[i] = static_cast<char>(c == 0 ? 0 : oem);
    }
    return TRUE;
}

BOOL OemToCharA(LPCSTR source, LPSTR destination)
{
    if (source == nullptr || destination == nullptr)
        return FALSE;
    const std::size_t n = std::strlen(source);
    for (std::size_t i = 0; i <= n; ++i)
    {
        unsigned char c = static_cast<unsigned char>(source[i]);
        char32_t cp = OemCodePoint(c);
        unsigned char ansi;
        if (!platform::AnsiFromCodePoint(cp, ansi))
            ansi = AnsiBestFit(cp);
        destination[i] = static_cast<char>(ansi);
    }
    return TRUE;
}
