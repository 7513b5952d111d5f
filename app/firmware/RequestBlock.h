// The request block that carries every firmware request, and the steps of one transaction.
#pragma once

#include "platform/kernel/CString.h"
#include "platform/kernel/Win32Types.h"

#include <bit>
#include <cstddef>

#define SMIDEV_BLOCK_SIZE 2080
#define SMIDEV_DATA_SIZE 2048
// A password in a block: exactly this many characters, then a NUL.
#define SMIDEV_PASSWORD_LENGTH 12

#define SMIDEV_FUNCTION_READ 0x10
#define SMIDEV_FUNCTION_WRITE 0x11

// Multi-byte fields are little-endian, which the firmware reads in place.
static_assert(std::endian::native == std::endian::little);

struct SMIDEV_BLOCK
{
    char szSignature[8]; // "KVLSMI", two zero bytes; written once, at allocation
    BYTE byFunction;     // SMIDEV_FUNCTION_READ or SMIDEV_FUNCTION_WRITE
    BYTE byReserved1;
    BYTE bySubFunction; // the firmware item
    BYTE byReserved2;
    WORD wDataLength; // SMIDEV_DATA_SIZE
    WORD wReserved;
    char szPassword[16]; // 12 characters and a NUL, or empty (first byte 0)
    BYTE abData[SMIDEV_DATA_SIZE];
};

static_assert(sizeof(SMIDEV_BLOCK) == SMIDEV_BLOCK_SIZE);
static_assert(offsetof(SMIDEV_BLOCK, szSignature) == 0);
static_assert(offsetof(SMIDEV_BLOCK, byFunction) == 8);
static_assert(offsetof(SMIDEV_BLOCK, byReserved1) == 9);
static_assert(offsetof(SMIDEV_BLOCK, bySubFunction) == 10);
static_assert(offsetof(SMIDEV_BLOCK, byReserved2) == 11);
static_assert(offsetof(SMIDEV_BLOCK, wDataLength) == 12);
static_assert(offsetof(SMIDEV_BLOCK, wReserved) == 14);
static_assert(offsetof(SMIDEV_BLOCK, szPassword) == 16);
static_assert(offsetof(SMIDEV_BLOCK, abData) == 32);

// A new zero-filled block with its signature written, or nullptr when memory is exhausted.
SMIDEV_BLOCK* AllocRequestBlock();
// Releases a block from AllocRequestBlock; nullptr is allowed (an owner without a block).
void FreeRequestBlock(SMIDEV_BLOCK* block);

// Appends spaces until the text has 12 characters; a longer text is left as it is.
void PadPassword(CString& password);

// Sends the block through a fresh CTelvexApp: TRUE when the firmware accepted the request.
// A missing block fails without reaching the library. `status`, when given, receives the
// request's status byte: 0 on success, the library's GetLastError on failure, and the library's
// own "no block" code (0x83) for a missing block.
BOOL RunRequest(HWND window, SMIDEV_BLOCK* block, BYTE* status = nullptr);

// TRUE when a failed request's status is the firmware's own answer (above 100, and none of the
// codes the library uses for a request that did not reach the firmware or whose answer was
// lost): the firmware got the request and said no. Any other failure is one of transport.
BOOL RefusedByFirmware(BYTE status);
