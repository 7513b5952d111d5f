#include "app/firmware/FallbackPassword.h"

#include <algorithm>

CString DecodeFallbackPassword(const CString& encoded)
{
    const int length = std::min(encoded.GetLength(), FALLBACK_PASSWORD_LENGTH);
    CString decoded = encoded.Left(length);
    for (int i = 0; i < length; ++i)
        decoded.SetAt(i, static_cast<char>(static_cast<BYTE>(decoded[i]) - kFallbackOffsets[i]));
    return decoded;
}
