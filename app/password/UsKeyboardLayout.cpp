/*
 * Wraps the Win32 layout calls around one handle that the caller keeps, null when nothing is
 * loaded.
 */
#include "app/password/UsKeyboardLayout.h"

#include "platform/user/desktop/KeyboardLayout.h"

namespace
{
constexpr WORD kUsEnglish = 0x0409;
}

HKL LoadUsKeyboardLayout()
{
    CString layoutId;
    layoutId.Format("%08X", kUsEnglish);
    return LoadKeyboardLayoutA(layoutId, KLF_ACTIVATE);
}

void ReactivateUsKeyboardLayout(HKL usLayout)
{
    if (usLayout != nullptr)
        ActivateKeyboardLayout(usLayout, 0);
}

void RestoreKeyboardLayout(HKL& usLayout)
{
    if (usLayout == nullptr)
        return;
    // Comes before the unload, so the thread leaves the layout first.
    ActivateKeyboardLayout(HKL_PREV, KLF_REORDER);
    UnloadKeyboardLayout(usLayout);
    usLayout = nullptr;
}
