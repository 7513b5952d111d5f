#include "bridge/TelvexApp.h"
#include "bridge/SmiDevice.h"

#include "platform/kernel/File.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Ports.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The object's layout is part of the library's interface: the program was built against these
// offsets.
struct TelvexAppLayout
{
    static_assert(offsetof(CTelvexApp, m_hTransfer) == 0);
    static_assert(offsetof(CTelvexApp, m_pTransfer) == 4);
    static_assert(offsetof(CTelvexApp, m_byLastError) == 8);
    static_assert(offsetof(CTelvexApp, m_dwSmallTransfer) == 12);
    static_assert(offsetof(CTelvexApp, m_dwLargeTransfer) == 16);
    static_assert(offsetof(CTelvexApp, m_dwTransferSize) == 20);
    static_assert(sizeof(CTelvexApp) == 24);
};

namespace
{
// Offset of the function byte in a request block: the only byte of the block the library reads.
constexpr std::size_t kFunctionOffset = 8;

constexpr BYTE kPortBlockPrelude = 0x80;
constexpr BYTE kPortBlockRequest = 0xF0;
constexpr BYTE kProgressCommand = 0xF7;

// Transfer buffer of each function code from 0x10 to 0x22; every other code has none.
enum class Transfer : BYTE
{
    None,
    Small,
    Large
};
constexpr BYTE kFirstTableFunction = 0x10;
constexpr std::array<Transfer, 19> kTransferTable = {
    Transfer::Small, Transfer::Small, Transfer::Small,                 // 0x10 .. 0x12
    Transfer::None,  Transfer::None,  Transfer::None,  Transfer::None, // 0x13 .. 0x16
    Transfer::None,  Transfer::None,  Transfer::None,  Transfer::None, // 0x17 .. 0x1A
    Transfer::None,  Transfer::None,  Transfer::None,  Transfer::None, // 0x1B .. 0x1E
    Transfer::None,                                                    // 0x1F
    Transfer::Large, Transfer::Large, Transfer::Large};                // 0x20 .. 0x22

Transfer TransferFor(BYTE function)
{
    const std::size_t index = static_cast<std::size_t>(function) - kFirstTableFunction;
    if (function < kFirstTableFunction || index >= kTransferTable.size())
        return Transfer::None;
    return kTransferTable[index];
}

// The device's records carry 32-bit addresses; a pointer above 4 GiB would arrive truncated and
// point at some other memory, so such a pointer is never sent.
bool FitsRecord(const void* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer) <= UINT32_MAX;
}

void PutDword(BYTE* at, DWORD value)
{
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
    at[2] = static_cast<BYTE>(value >> 16);
    at[3] = static_cast<BYTE>(value >> 24);
}

void FreeTransfer(DWORD handle)
{
    GlobalFree(reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(handle)));
}

// One I/O control request to the SMI device with a one-byte status reply.
BYTE SendToDevice(BYTE* record, DWORD length)
{
    BYTE reply = 0;
    DWORD returned = 0;
    if (!DeviceIoControl(g_hSmiDevice, IOCTL_SMI_REQUEST, record, length, &reply, sizeof reply,
                         &returned, nullptr))
        return TELVEX_STATUS_DEVICE_FAILED;
    // A call that succeeds without a status byte has told nothing; it is not a success.
    if (returned == 0)
        return TELVEX_STATUS_NO_REPLY;
    return reply;
}

// Where the system does not let this process reach the SMI ports there is nobody to raise an
// SMI with; a raw sequence would read an idle bus, so nothing is sent at all.
bool SmiPortsReachable()
{
    return platform::PortsReachable(TELVEX_SMI_COMMAND_PORT, 2);
}
} // namespace

// Every field starts at zero, not only the two that a request reads first: the destructor and
// GetLastError must never see an indeterminate value.
CTelvexApp::CTelvexApp()
    : m_hTransfer(0), m_pTransfer(0), m_byLastError(0), m_dwSmallTransfer(0), m_dwLargeTransfer(0),
      m_dwTransferSize(0)
{
}

CTelvexApp::~CTelvexApp()
{
    if (m_pTransfer != 0)
        FreeTransfer(m_hTransfer);
}

BOOL CTelvexApp::ProcessBlockCommand(HWND window, int reserved, SMIDEV_BLOCK* block, WORD blockSize)
{
    (void)window;
    (void)reserved;
    m_byLastError = ExecuteBlock(block, blockSize);
    if (m_byLastError > TELVEX_STATUS_MAX_SUCCESS)
        return FALSE;
    m_byLastError = 0;
    return TRUE;
}

BYTE CTelvexApp::GetLastError()
{
    return m_byLastError;
}

BOOL CTelvexApp::InstallationCheck()
{
    m_dwSmallTransfer = 0x8000;
    m_dwLargeTransfer = 0x20000;
    return TRUE;
}

BOOL CTelvexApp::InitInstance()
{
    return TRUE;
}

void CTelvexApp::WriteBufferToDisk(CFile& file)
{
    (void)file;
}

BYTE CTelvexApp::ExecuteBlock(SMIDEV_BLOCK* block, DWORD blockSize)
{
    if (!InstallationCheck())
        return TELVEX_STATUS_NOT_INSTALLED;
    if (block == nullptr || !FitsRecord(block))
        return TELVEX_STATUS_BAD_BLOCK;

    const BYTE function = reinterpret_cast<const BYTE*>(block)[kFunctionOffset];
    switch (TransferFor(function))
    {
    case Transfer::None:
        m_dwTransferSize = 0;
        break;
    case Transfer::Small:
        m_dwTransferSize = m_dwSmallTransfer;
        break;
    case Transfer::Large:
        m_dwTransferSize = m_dwLargeTransfer;
        break;
    }
    if (m_dwTransferSize != 0)
    {
        HGLOBAL buffer = GlobalAlloc(GPTR, m_dwTransferSize);
        if (buffer != nullptr && !FitsRecord(buffer))
        {
            GlobalFree(buffer);
            buffer = nullptr;
        }
        if (buffer == nullptr)
            return TELVEX_STATUS_NO_MEMORY;
        if (m_pTransfer != 0)
            FreeTransfer(m_hTransfer);
        m_hTransfer = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(buffer));
        m_pTransfer = m_hTransfer;
    }
    const auto blockAddress = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(block));

    if (g_hSmiDevice != INVALID_HANDLE_VALUE)
    {
        std::array<BYTE, 16> record{};
        PutDword(&record[0], blockAddress);
        PutDword(&record[4], blockSize);
        PutDword(&record[8], m_pTransfer);
        PutDword(&record[12], m_dwTransferSize);
        return SendToDevice(record.data(), static_cast<DWORD>(record.size()));
    }

    if (!SmiPortsReachable())
        return TELVEX_STATUS_PORTS_UNREACHABLE;
    platform::RegisterFrame saved;
    _outp(TELVEX_SMI_STATUS_PORT, kPortBlockPrelude);
    platform::Registers& registers = platform::CurrentRegisters();
    registers.esi = blockAddress;
    registers.ecx = blockSize;
    registers.edi = static_cast<std::uint32_t>(KVL_SMI_MARKER);
    registers.edx = m_dwTransferSize; // the transfer buffer's address does not travel this way
    _outp(TELVEX_SMI_COMMAND_PORT, kPortBlockRequest);
    platform::IoDelay();
    return static_cast<BYTE>(_inp(TELVEX_SMI_STATUS_PORT));
}

BYTE CTelvexApp::Execute(BYTE command, BYTE value)
{
    if (g_hSmiDevice != INVALID_HANDLE_VALUE)
    {
        std::array<BYTE, 2> record = {command, value};
        return SendToDevice(record.data(), static_cast<DWORD>(record.size()));
    }
    if (!SmiPortsReachable())
        return TELVEX_STATUS_PORTS_UNREACHABLE;
    _outp(TELVEX_SMI_STATUS_PORT, value);
    _outp(TELVEX_SMI_COMMAND_PORT, command);
    return static_cast<BYTE>(_inp(TELVEX_SMI_STATUS_PORT));
}

BYTE CTelvexApp::ProgressCommand()
{
    return Execute(kProgressCommand, 0);
}
