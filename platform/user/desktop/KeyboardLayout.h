// Keyboard layouts of a thread. Each thread keeps a circular list of loaded layouts whose head is
// the active one; at first the list holds only the owner's own layout, which is whatever the
// windowing system's keyboard map gives. "00000409" (US English) is the one layout that can be
// loaded besides. While it is active, an edit control of the thread takes the character of a
// key from its physical position (the scan code) by the US English layout, with Shift and Caps
// Lock, so a text typed here is the text the same keys give on a US English keyboard, whatever
// the owner's map. Where the windowing system gives no scan code, the typed text passes
// unchanged.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <vector>

// LoadKeyboardLayoutA flags
#define KLF_ACTIVATE 0x00000001u
#define KLF_REORDER 0x00000008u

// ActivateKeyboardLayout's relative handles: the layout before or after the active one in the
// thread's circular list. HKL_PREV is the empty handle, so an empty handle passed to
// ActivateKeyboardLayout asks for the previous layout.
#define HKL_PREV (reinterpret_cast<HKL>(static_cast<std::uintptr_t>(0)))
#define HKL_NEXT (reinterpret_cast<HKL>(static_cast<std::uintptr_t>(1)))

// Loads the layout named by its eight-digit identifier into the thread's list, right after the
// active layout, unless it is loaded already. KLF_ACTIVATE makes it active by rotating the list
// (the order stays); KLF_REORDER moves it to the head. Returns its handle, or nullptr when the
// identifier names no layout that can be loaded (only "00000409").
HKL LoadKeyboardLayoutA(LPCSTR layoutId, UINT flags);
// Makes `layout` (a loaded layout, HKL_PREV or HKL_NEXT) the active layout of the thread: without
// KLF_REORDER the list is rotated so that it is at the head, with KLF_REORDER it is moved to the
// head. Returns the layout that was active before, or nullptr (nothing changed) when `layout` is
// not loaded.
HKL ActivateKeyboardLayout(HKL layout, UINT flags);
// Removes a loaded layout from the thread's list; when it was active, the next one becomes
// active. FALSE when it is not loaded, and for the owner's own layout, which belongs to the
// windowing system and stays.
BOOL UnloadKeyboardLayout(HKL layout);

namespace platform
{
// The owner's own layout (the windowing system's keyboard map) and the US English layout.
HKL OwnKeyboardLayout();
HKL UsEnglishKeyboardLayout();
// The thread's active layout (what GetKeyboardLayout(0) gives on the original) and its whole
// list, head first.
HKL ActiveKeyboardLayout();
std::vector<HKL> LoadedKeyboardLayouts();
// What a character key types by the thread's active layout. True, with `character` set, when
// that layout decides it: the US English layout is active and `scanCode` is one of its
// character keys. False leaves the windowing system's text to stand.
bool CharacterOfActiveLayout(UINT scanCode, bool shift, bool capsLock, char32_t& character);
} // namespace platform
