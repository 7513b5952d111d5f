/*
 * Provides the life cycle of a request block and the sending of it. A caller allocates one block,
 * has it filled and run as often as needed, and frees it at the end. The status that RunRequest
 * reports can then go to RefusedByFirmware, which separates a refusal from a failure on the way.
 */
#include "app/firmware/RequestBlock.h"

#include "bridge/TelvexApp.h"
#include "platform/kernel/Kernel.h"

#include <cstring>

SMIDEV_BLOCK* AllocRequestBlock()
{
    // GPTR gives fixed, zeroed memory, so the pointer itself is what GlobalFree takes.
    auto* block = static_cast<SMIDEV_BLOCK*>(GlobalAlloc(GPTR, sizeof(SMIDEV_BLOCK)));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block->szSignature, "KVLSMI", 7);
    block->szSignature[7] = '\0';
    return block;
}

void FreeRequestBlock(SMIDEV_BLOCK* block)
{
    if (block != nullptr)
        GlobalFree(block);
}

void PadPassword(CString& password)
{
    while (password.GetLength() < SMIDEV_PASSWORD_LENGTH)
        password += ' ';
}

BOOL RunRequest(HWND window, SMIDEV_BLOCK* block, BYTE* status)
{
    // This value stays in place when there is no block to send.
    BYTE result = TELVEX_STATUS_BAD_BLOCK;
    BOOL accepted = FALSE;
    if (block != nullptr)
    {
        CTelvexApp telvex;
        accepted = telvex.ProcessBlockCommand(window, 0, block, SMIDEV_BLOCK_SIZE);
        // The status is asked for only after a failure, as the library's callers always do.
        result = accepted ? 0 : telvex.GetLastError();
    }
    if (status != nullptr)
        *status = result;
    return accepted;
}

BOOL RefusedByFirmware(BYTE status)
{
    if (status <= TELVEX_STATUS_MAX_SUCCESS)
        return FALSE;
    // Being above the success range is not enough: 0x83 (131) is above 100, yet it means a missing
    // block and gives FALSE.
    switch (status)
    {
    case TELVEX_STATUS_NOT_INSTALLED:
    case TELVEX_STATUS_DEVICE_FAILED:
    case TELVEX_STATUS_NO_REPLY:
    case TELVEX_STATUS_BAD_BLOCK:
    case TELVEX_STATUS_NO_MEMORY:
    case TELVEX_STATUS_PORTS_UNREACHABLE:
        return FALSE;
    default:
        return TRUE;
    }
}
