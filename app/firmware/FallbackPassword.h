// The fall-back password as the firmware hands it out before the first branding: its twelve
// characters each moved up by the offset of their position. The offsets are the firmware's;
// the machine's encoder uses the same table.
#pragma once

#include "platform/kernel/CString.h"
#include "platform/kernel/Win32Types.h"

#include <array>

#define FALLBACK_PASSWORD_LENGTH 12

inline constexpr std::array<BYTE, FALLBACK_PASSWORD_LENGTH> kFallbackOffsets = {
    0x11, 0x23, 0x05, 0x37, 0x19, 0x2B, 0x0D, 0x3F, 0x21, 0x13, 0x07, 0x29};

// The characters the firmware draws a fall-back password from: it is twelve random digits.
#define FALLBACK_PASSWORD_CHARACTERS "0123456789"

// Decodes the first twelve characters of `encoded` (arithmetic modulo 256). A shorter value
// gives as many characters as it has; characters after the twelfth are not part of the result.
CString DecodeFallbackPassword(const CString& encoded);

// TRUE when every character of a decoded value is one a fall-back password is made of. Once the
// details are written, the firmware has withdrawn the fall-back password and ReadBrandingText
// hands out the stored owner record instead: decoded, that is no fall-back password at all.
BOOL IsFallbackPasswordText(const CString& decoded);
