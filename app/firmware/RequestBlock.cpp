#include "app/firmware/RequestBlock.h"

#include "bridge/TelvexApp.h"
#include "platform/kernel/Kernel.h"

#include <cstring>

SMIDEV_BLOCK* AllocRequestBlock()
{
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

BOOL RunRequest(HWND window, SMIDEV_BLOCK* block)
{
    if (block == nullptr)
        return FALSE;
    CTelvexApp telvex;
    if (telvex.ProcessBlockCommand(window, 0, block, SMIDEV_BLOCK_SIZE))
        return TRUE;
    // The status is asked for as the library's callers always do, and then dropped: the
    // program shows no status code and keeps none.
    (void)telvex.GetLastError();
    return FALSE;
}
