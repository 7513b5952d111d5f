// Inside the layer: what a key press types into an edit control. This is where the thread's
// keyboard layout decides the characters of a physical key; until a layout other than the
// owner's own is active, the windowing system's text passes unchanged.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <string>

class QKeyEvent;

namespace platform
{
struct TypedKey
{
    std::u32string characters; // empty: the key types nothing (an editing or navigation key)
    bool altHeld;              // ALT down, which includes AltGr (reported as Ctrl+Alt)
    bool plainAlt;             // ALT without Ctrl or AltGr: a mnemonic, not a character
    UINT scanCode;             // 0 when the windowing system gives none
    bool autoRepeat;
};
TypedKey TranslateKey(const QKeyEvent& event);
// The key flags of WM_CHAR for a typed key (high word of the key data).
UINT CharKeyFlags(const TypedKey& key);
} // namespace platform
