// The nine firmware requests. Each is one transaction on the caller's block: it writes only the
// fields it names and leaves every other byte as the allocation or an earlier request left it.
// Each returns TRUE when the firmware accepted the request; an output is set only then. A
// missing block fails at once, without reaching the library.
#pragma once

#include "app/firmware/RequestBlock.h"

// Subfunctions: the firmware item a request reads or writes.
#define SMIDEV_ITEM_MACHINE_TYPE 0x04
#define SMIDEV_ITEM_BRANDING_STATUS 0x10
#define SMIDEV_ITEM_PASSWORD 0x12
#define SMIDEV_ITEM_PASSWORD_MODE 0x20
#define SMIDEV_ITEM_BRANDING_TEXT 0x21
#define SMIDEV_ITEM_POWER_LOSS_SUPPORT 0x35

// The branding status byte of a branded machine.
#define SMIDEV_BRANDED 1

// What the Owner Details page puts into the data area before it reads the stored record, so
// that a firmware which leaves the area untouched hands this text back.
#define SMIDEV_UNINITIALISED_TEXT "Uninitialised Data"

BOOL ReadMachineType(HWND window, SMIDEV_BLOCK* block, BYTE& machineType);
BOOL ReadBrandingStatus(HWND window, SMIDEV_BLOCK* block, BYTE& status);
// Writes the status byte 1 (branded); the rest of the data area is left as it is.
BOOL WriteBrandingStatus(HWND window, SMIDEV_BLOCK* block);
// Passwords travel padded to 12 characters. A password of more than 12 characters cannot be
// held by the firmware: the request fails and the block is not touched. `status`, when given,
// receives the status byte as RunRequest gives it; a request that was not sent gets the
// library's "no block" code, since nothing reached the firmware.
BOOL ChangePassword(HWND window, SMIDEV_BLOCK* block, const CString& current,
                    const CString& newPassword, BYTE* status = nullptr);
BOOL ReadPasswordMode(HWND window, SMIDEV_BLOCK* block, BYTE& mode);
BOOL WritePasswordMode(HWND window, SMIDEV_BLOCK* block, const CString& password, BYTE mode);
// The text of the data area up to its NUL, at most the whole 2048 bytes.
BOOL ReadBrandingText(HWND window, SMIDEV_BLOCK* block, CString& text);
// As ReadBrandingText, with `prefill` and its NUL put into the data area first. A prefill that
// does not fit the data area fails the request without touching the block.
BOOL ReadBrandingTextPrefilled(HWND window, SMIDEV_BLOCK* block, const CString& prefill,
                               CString& text);
// `text` with its NUL into the data area. A text that does not fit (2047 characters at most) or
// holds a NUL of its own would reach the firmware cut short: the request fails untouched.
BOOL WriteBrandingText(HWND window, SMIDEV_BLOCK* block, const CString& password,
                       const CString& text);
BOOL ReadPowerLossSupport(HWND window, SMIDEV_BLOCK* block, BYTE& support);
