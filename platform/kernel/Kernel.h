// Win32 kernel calls: memory, the device namespace, the sound of a refused key.
// Each call keeps the original's contract where the program relies on it; deliberate
// differences are noted at the call and in platform/SURFACE.md.
#pragma once

#include "platform/kernel/Win32Types.h"

// GlobalAlloc: only GMEM_FIXED with or without GMEM_ZEROINIT. The handle is the address, and
// every address lies below 4 GiB, so 32-bit address fields of device records carry it unchanged.
// Returns nullptr when memory is exhausted.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// GlobalFree: returns nullptr on success, the handle when it was not a live allocation.
HGLOBAL GlobalFree(HGLOBAL mem);

// CreateFileA: only names of the device namespace ("\\.\NAME") open; anything else fails with
// INVALID_HANDLE_VALUE. A device opened without sharing cannot be opened a second time until
// the first handle is closed.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, void* security, DWORD creation,
                   DWORD flags, HANDLE templateFile);
// DeviceIoControl: hands the input to the device's driver and lets it fill the output.
// FALSE when the handle is not an open device or the driver refuses the call.
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, void* overlapped);
BOOL CloseHandle(HANDLE handle);

// Beep: frequency and duration are ignored (as on Windows 95); rings the terminal bell stand-in,
// which tests observe through platform::BeepCount().
BOOL Beep(DWORD frequency, DWORD duration);

namespace platform
{
// Number of Beep calls in this process (for tests of refused keys).
unsigned BeepCount();

// Test seam: the next `count` GlobalAlloc calls fail as if memory were exhausted.
void FailNextGlobalAllocs(int count);

// For drivers: the process memory of a live GlobalAlloc block that covers [address, address +
// length), or nullptr when the range is not inside one. A driver reads a caller's buffer only
// through this, the way a kernel driver probes a user buffer before it touches it.
void* MapCallerMemory(std::uint32_t address, std::size_t length);
} // namespace platform
