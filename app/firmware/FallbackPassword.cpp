/*
 * Undoes the per-position offsets of a fall-back password and tests whether a decoded text is made
 * of digits alone.
 */
#include "app/firmware/FallbackPassword.h"

#include <algorithm>
#include <cstring>

CString DecodeFallbackPassword(const CString& encoded)
{
    const int length = std::min(encoded.GetLength(), FALLBACK_PASSWORD_LENGTH);
    CString decoded = encoded.Left(length);
    // At position 0, 0x45 less 0x11 gives 0x34, the digit '4'.
    for (int i = 0; i < length; ++i)
        decoded.SetAt(i, static_cast<char>(static_cast<BYTE>(decoded[i]) - kFallbackOffsets[i]));
    return decoded;
}

BOOL IsFallbackPasswordText(const CString& decoded)
{
    // strchr also finds the terminating NUL, so a NUL is ruled out first. An empty text passes.
    for (int i = 0; i < decoded.GetLength(); ++i)
        if (decoded[i] == '\0' || std::strchr(FALLBACK_PASSWORD_CHARACTERS, decoded[i]) == nullptr)
            return FALSE;
    return TRUE;
}
