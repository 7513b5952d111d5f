// CTelvexApp: one request to the firmware's SMI handler, through the SMI device or, where the
// device could not be opened when the library was attached, through the SMI ports.
#pragma once

#include "platform/kernel/Win32Types.h"

#define TELVEX_API __attribute__((visibility("default")))

struct SMIDEV_BLOCK;
class CFile;

// The device the library opens at process attach, and the one I/O control code it sends there:
// device type 0x9C40, function 0x900, buffered, read and write access. The device tells a block
// request (16-byte record) from a two-byte command by the input length.
#define TELVEX_DEVICE_NAME "\\\\.\\KVLSMIDev"
#define IOCTL_SMI_REQUEST 0x9C40E400u

// SMI command port and data/status port of the port transport.
#define TELVEX_SMI_COMMAND_PORT 0xB2
#define TELVEX_SMI_STATUS_PORT 0xB3

// Status bytes. 0 to 100 is success; above 100 is failure. The firmware's and the device's own
// failures pass through unchanged; these are the library's own.
#define TELVEX_STATUS_MAX_SUCCESS 100
#define TELVEX_STATUS_NOT_INSTALLED 0x80     // InstallationCheck failed; nothing sent
#define TELVEX_STATUS_DEVICE_FAILED 0x81     // the DeviceIoControl call itself failed
#define TELVEX_STATUS_NO_REPLY 0x82          // the device call succeeded but returned no status
#define TELVEX_STATUS_BAD_BLOCK 0x83         // no block, or its address does not fit 32 bits
#define TELVEX_STATUS_NO_MEMORY 0x8E         // the transfer buffer could not be allocated
#define TELVEX_STATUS_PORTS_UNREACHABLE 0x8F // no SMI device and no SMI ports; nothing sent

// A plain class: no base, no virtual functions, and the fields in the order and widths of the
// 32-bit original, so that the object's layout stays what the program was built against.
class TELVEX_API CTelvexApp
{
public:
    CTelvexApp();
    ~CTelvexApp();
    // One object owns one transfer buffer: a copy would release it twice.
    CTelvexApp(const CTelvexApp&) = delete;
    CTelvexApp& operator=(const CTelvexApp&) = delete;

    // Runs one block request. The window and the int are not used. TRUE when the status is 100
    // or less; otherwise FALSE, and GetLastError returns the status.
    BOOL ProcessBlockCommand(HWND window, int reserved, SMIDEV_BLOCK* block, WORD blockSize);
    BYTE GetLastError();
    // Sends the two-byte command {command, value}; returns the status byte.
    BYTE Execute(BYTE command, BYTE value);
    BOOL InstallationCheck();
    BOOL InitInstance();
    void WriteBufferToDisk(CFile& file);

private:
    BYTE ExecuteBlock(SMIDEV_BLOCK* block, DWORD blockSize);
    BYTE ProgressCommand();

    DWORD m_hTransfer;  // memory handle of the transfer buffer (an address below 4 GiB)
    DWORD m_pTransfer;  // its address as the device sees it; 0 while there is none
    BYTE m_byLastError; // status of the last failed block request; 0 after a success
    DWORD m_dwSmallTransfer;
    DWORD m_dwLargeTransfer;
    DWORD m_dwTransferSize; // transfer buffer size of the current block request

    friend struct TelvexAppLayout;
};
