#include "platform/user/desktop/KeyboardLayout.h"

#include <algorithm>
#include <cstring>

namespace
{
// Handles are the layouts' own values: the US English one is the Windows handle of that layout
// (language 0x0409, layout 0x0409); the owner's own layout, which only the windowing system
// knows, has a value no Windows layout uses. Neither is HKL_PREV or HKL_NEXT.
const HKL kOwnLayout = reinterpret_cast<HKL>(static_cast<std::uintptr_t>(0xF0000000u));
const HKL kUsEnglishLayout = reinterpret_cast<HKL>(static_cast<std::uintptr_t>(0x04090409u));
constexpr const char* kUsEnglishId = "00000409";

// Layouts are a thread's own: the list's head is the thread's active layout.
thread_local std::vector<HKL> t_layouts{kOwnLayout};

std::vector<HKL>::iterator Find(HKL layout)
{
    return std::find(t_layouts.begin(), t_layouts.end(), layout);
}

bool SameId(LPCSTR a, LPCSTR b)
{
    if (std::strlen(a) != std::strlen(b))
        return false;
    for (std::size_t i = 0; a[i] != '\0'; ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) // hexadecimal digits, either case
            return false;
    return true;
}

// Moves the layout at `it` to the head: by rotation (the circular order stays) or by taking it
// out and putting it first.
void MakeHead(std::vector<HKL>::iterator it, bool reorder)
{
    if (reorder)
        std::rotate(t_layouts.begin(), it, it + 1);
    else
        std::rotate(t_layouts.begin(), it, t_layouts.end());
}

struct UsKey
{
    char plain;
    char shifted;
};

// The US English layout's character keys by scan code (set 1, which is also the Linux input
// code of these keys): the main block, the space bar and the extra key of 102-key keyboards.
// Keys that are not listed (keypad, editing keys) type the same on every layout.
constexpr UsKey UsKeyOf(UINT scanCode)
{
    constexpr const char* row1 = "1234567890-="; // 0x02..0x0D
    constexpr const char* row1s = "!@#$%^&*()_+";
    constexpr const char* row2 = "qwertyuiop[]"; // 0x10..0x1B
    constexpr const char* row2s = "QWERTYUIOP{}";
    constexpr const char* row3 = "asdfghjkl;'`"; // 0x1E..0x29
    constexpr const char* row3s = "ASDFGHJKL:\"~";
    constexpr const char* row4 = "\\zxcvbnm,./"; // 0x2B..0x35
    constexpr const char* row4s = "|ZXCVBNM<>?";
    if (scanCode >= 0x02 && scanCode <= 0x0D)
        return {row1[scanCode - 0x02], row1s[scanCode - 0x02]};
    if (scanCode >= 0x10 && scanCode <= 0x1B)
        return {row2[scanCode - 0x10], row2s[scanCode - 0x10]};
    if (scanCode >= 0x1E && scanCode <= 0x29)
        return {row3[scanCode - 0x1E], row3s[scanCode - 0x1E]};
    if (scanCode >= 0x2B && scanCode <= 0x35)
        return {row4[scanCode - 0x2B], row4s[scanCode - 0x2B]};
    if (scanCode == 0x39)
        return {' ', ' '};
    if (scanCode == 0x56)
        return {'\\', '|'};
    return {0, 0};
}
} // namespace

HKL LoadKeyboardLayoutA(LPCSTR layoutId, UINT flags)
{
    if (layoutId == nullptr || !SameId(layoutId, kUsEnglishId))
        return nullptr;
    auto it = Find(kUsEnglishLayout);
    if (it == t_layouts.end())
        it = t_layouts.insert(t_layouts.begin() + 1, kUsEnglishLayout);
    if (flags & (KLF_ACTIVATE | KLF_REORDER))
        MakeHead(it, (flags & KLF_REORDER) != 0);
    return kUsEnglishLayout;
}

HKL ActivateKeyboardLayout(HKL layout, UINT flags)
{
    const HKL previous = t_layouts.front();
    std::vector<HKL>::iterator it;
    if (layout == HKL_PREV)
        it = t_layouts.end() - 1;
    else if (layout == HKL_NEXT)
        it = t_layouts.size() > 1 ? t_layouts.begin() + 1 : t_layouts.begin();
    else
        it = Find(layout);
    if (it == t_layouts.end())
        return nullptr;
    MakeHead(it, (flags & KLF_REORDER) != 0);
    return previous;
}

BOOL UnloadKeyboardLayout(HKL layout)
{
    if (layout == kOwnLayout)
        return FALSE;
    const auto it = Find(layout);
    if (it == t_layouts.end())
        return FALSE;
    // Taking the head out leaves the next layout at the head: it becomes the active one.
    t_layouts.erase(it);
    return TRUE;
}

namespace platform
{
HKL OwnKeyboardLayout()
{
    return kOwnLayout;
}

HKL UsEnglishKeyboardLayout()
{
    return kUsEnglishLayout;
}

HKL ActiveKeyboardLayout()
{
    return t_layouts.front();
}

std::vector<HKL> LoadedKeyboardLayouts()
{
    return t_layouts;
}

bool CharacterOfActiveLayout(UINT scanCode, bool shift, bool capsLock, char32_t& character)
{
    if (t_layouts.front() != kUsEnglishLayout || scanCode == 0)
        return false;
    const UsKey key = UsKeyOf(scanCode);
    if (key.plain == 0)
        return false;
    // Caps Lock reverses Shift on the letter keys only, as the US English layout has it.
    const bool letter = key.plain >= 'a' && key.plain <= 'z';
    const bool upper = letter && capsLock ? !shift : shift;
    character = static_cast<unsigned char>(upper ? key.shifted : key.plain);
    return true;
}
} // namespace platform
