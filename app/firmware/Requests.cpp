/*
 * Turns each firmware item into one fill-and-send of the caller's block. A request checks its
 * arguments, sets the codes, then the password field, then any data, and hands the block to
 * RunRequest. The checks come before the first write, so a rejected call cannot leave a
 * half-filled block. A read finds its answer in the same data area that was sent, which is why one
 * block serves one request at a time.
 */
#include "app/firmware/Requests.h"

#include <cstring>

namespace
{
bool FitsPassword(const CString& password)
{
    // strlen stops at the first NUL, so a text of 5 characters with a NUL in third place counts 2
    // against 5 and is refused. An empty password passes.
    return password.GetLength() <= SMIDEV_PASSWORD_LENGTH &&
           std::strlen(password) == static_cast<std::size_t>(password.GetLength());
}

// A text that goes into the data area whole, with its NUL.
bool FitsData(const CString& text)
{
    // Strictly less, to leave room for the NUL: 2047 characters and the NUL fill the 2048 bytes
    // exactly.
    return text.GetLength() < SMIDEV_DATA_SIZE &&
           std::strlen(text) == static_cast<std::size_t>(text.GetLength());
}

void SetCodes(SMIDEV_BLOCK* block, BYTE function, BYTE item)
{
    block->byFunction = function;
    block->bySubFunction = item;
    // The length covers the whole data area, even when a request uses one byte of it.
    block->wDataLength = SMIDEV_DATA_SIZE;
    block->wReserved = 0;
}

// Only the first byte: the rest of the field keeps what an earlier request left there.
void SetNoPassword(SMIDEV_BLOCK* block)
{
    block->szPassword[0] = '\0';
}

// Expects a password that passed FitsPassword: PadPassword does not shorten, so a longer one would
// be copied without its NUL. Four characters get eight spaces, and 13 bytes go into the field of
// 16. An empty password becomes twelve spaces, which differs from the zero first byte of
// SetNoPassword.
void SetPassword(SMIDEV_BLOCK* block, const CString& password)
{
    CString padded = password;
    PadPassword(padded);
    std::memcpy(block->szPassword, static_cast<const char*>(padded), SMIDEV_PASSWORD_LENGTH + 1);
}

// Has no bound of its own: the caller must make sure that the text and its NUL fit the data area.
void SetText(SMIDEV_BLOCK* block, const CString& text)
{
    std::memcpy(block->abData, static_cast<const char*>(text),
                static_cast<std::size_t>(text.GetLength()) + 1);
}

BOOL ReadByte(HWND window, SMIDEV_BLOCK* block, BYTE item, BYTE& value)
{
    if (block == nullptr)
        return FALSE;
    SetCodes(block, SMIDEV_FUNCTION_READ, item);
    SetNoPassword(block);
    if (!RunRequest(window, block))
        return FALSE;
    value = block->abData[0];
    return TRUE;
}

BOOL ReadText(HWND window, SMIDEV_BLOCK* block, const CString* prefill, CString& text)
{
    if (block == nullptr || (prefill != nullptr && !FitsData(*prefill)))
        return FALSE;
    SetCodes(block, SMIDEV_FUNCTION_READ, SMIDEV_ITEM_BRANDING_TEXT);
    SetNoPassword(block);
    if (prefill != nullptr)
        SetText(block, *prefill);
    if (!RunRequest(window, block))
        return FALSE;
    // A firmware that fills the whole area leaves no NUL: the text is then all 2048 bytes.
    const void* end = std::memchr(block->abData, '\0', SMIDEV_DATA_SIZE);
    const auto length = end ? static_cast<const BYTE*>(end) - block->abData : SMIDEV_DATA_SIZE;
    // The explicit length means the copy needs no NUL at the end of the area; a NUL in the first
    // byte gives an empty text.
    text = CString(reinterpret_cast<const char*>(block->abData), static_cast<int>(length));
    return TRUE;
}
} // namespace

BOOL ReadMachineType(HWND window, SMIDEV_BLOCK* block, BYTE& machineType)
{
    return ReadByte(window, block, SMIDEV_ITEM_MACHINE_TYPE, machineType);
}

BOOL ReadBrandingStatus(HWND window, SMIDEV_BLOCK* block, BYTE& status)
{
    return ReadByte(window, block, SMIDEV_ITEM_BRANDING_STATUS, status);
}

BOOL WriteBrandingStatus(HWND window, SMIDEV_BLOCK* block)
{
    if (block == nullptr)
        return FALSE;
    SetCodes(block, SMIDEV_FUNCTION_WRITE, SMIDEV_ITEM_BRANDING_STATUS);
    SetNoPassword(block);
    block->abData[0] = SMIDEV_BRANDED;
    return RunRequest(window, block);
}

BOOL ChangePassword(HWND window, SMIDEV_BLOCK* block, const CString& current,
                    const CString& newPassword, BYTE* status)
{
    if (block == nullptr || !FitsPassword(current) || !FitsPassword(newPassword))
        return RunRequest(window, nullptr, status); // not sent: fails as a missing block does
    SetCodes(block, SMIDEV_FUNCTION_WRITE, SMIDEV_ITEM_PASSWORD);
    // The current password travels in the password field, the new one in the data area, both
    // padded alike.
    SetPassword(block, current);
    CString padded = newPassword;
    PadPassword(padded);
    SetText(block, padded);
    return RunRequest(window, block, status);
}

BOOL ReadPasswordMode(HWND window, SMIDEV_BLOCK* block, BYTE& mode)
{
    return ReadByte(window, block, SMIDEV_ITEM_PASSWORD_MODE, mode);
}

BOOL WritePasswordMode(HWND window, SMIDEV_BLOCK* block, const CString& password, BYTE mode)
{
    if (block == nullptr || !FitsPassword(password))
        return FALSE;
    SetCodes(block, SMIDEV_FUNCTION_WRITE, SMIDEV_ITEM_PASSWORD_MODE);
    SetPassword(block, password);
    block->abData[0] = mode;
    return RunRequest(window, block);
}

BOOL ReadBrandingText(HWND window, SMIDEV_BLOCK* block, CString& text)
{
    // Without a prefill the data area goes out as it stands, so a reply that leaves it untouched
    // gives back what an earlier request put there.
    return ReadText(window, block, nullptr, text);
}

BOOL ReadBrandingTextPrefilled(HWND window, SMIDEV_BLOCK* block, const CString& prefill,
                               CString& text)
{
    return ReadText(window, block, &prefill, text);
}

BOOL WriteBrandingText(HWND window, SMIDEV_BLOCK* block, const CString& password,
                       const CString& text)
{
    if (block == nullptr || !FitsPassword(password) || !FitsData(text))
        return FALSE;
    SetCodes(block, SMIDEV_FUNCTION_WRITE, SMIDEV_ITEM_BRANDING_TEXT);
    SetPassword(block, password);
    // Bytes of an earlier, longer text may remain after the new NUL; ReadText stops at the first
    // NUL and does not see them.
    SetText(block, text);
    return RunRequest(window, block);
}

BOOL ReadPowerLossSupport(HWND window, SMIDEV_BLOCK* block, BYTE& support)
{
    return ReadByte(window, block, SMIDEV_ITEM_POWER_LOSS_SUPPORT, support);
}
