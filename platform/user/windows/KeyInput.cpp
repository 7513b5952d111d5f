#include "platform/user/windows/KeyInput.h"

#include "platform/user/desktop/KeyboardLayout.h"

#include <QKeyEvent>

namespace
{
// X11's modifier bit for ISO_Level3_Shift (AltGr) in the native key state.
constexpr quint32 kX11Mod5 = 0x80;
// X11's Caps Lock bit in the native key state.
constexpr quint32 kX11Lock = 0x02;
} // namespace

namespace platform
{
TypedKey TranslateKey(const QKeyEvent& event)
{
    TypedKey key{};
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool altGr = (mods & Qt::GroupSwitchModifier) != 0 ||
                       (event.nativeModifiers() & kX11Mod5) != 0 ||
                       ((mods & Qt::AltModifier) && (mods & Qt::ControlModifier));
    key.altHeld = altGr || (mods & Qt::AltModifier) != 0;
    key.plainAlt = (mods & Qt::AltModifier) && !altGr;
    key.scanCode = event.nativeScanCode() > 8 ? event.nativeScanCode() - 8 : 0; // X keycode
    key.autoRepeat = event.isAutoRepeat();
    if (event.key() == Qt::Key_Backspace && !(mods & Qt::ControlModifier))
    {
        key.characters.assign(1, U'\b');
        return key;
    }
    // Control characters (Ctrl+C and the like) are the edit's shortcuts, not text.
    if ((mods & Qt::ControlModifier) && !altGr)
        return key;
    // A layout loaded by the program decides the character from the physical key. The US
    // English layout has no AltGr, so there any ALT with a character key is plain ALT.
    char32_t byLayout = 0;
    if (CharacterOfActiveLayout(key.scanCode, (mods & Qt::ShiftModifier) != 0,
                                (event.nativeModifiers() & kX11Lock) != 0, byLayout))
    {
        key.characters = std::u32string(1, byLayout);
        key.plainAlt = key.altHeld;
        return key;
    }
    for (char32_t cp : event.text().toUcs4())
        if (cp >= 0x20 && cp != 0x7f)
            key.characters.push_back(cp);
    return key;
}

UINT CharKeyFlags(const TypedKey& key)
{
    UINT flags = key.scanCode & 0xffu;
    if (key.altHeld)
        flags |= KF_ALTDOWN;
    if (key.autoRepeat)
        flags |= KF_REPEAT;
    return flags;
}
} // namespace platform
