// The process-wide SMI device handle: opened when the library is attached to the process,
// closed when it is detached, INVALID_HANDLE_VALUE when the device did not open. Every request
// tests it to choose its transport.
#pragma once

#include "platform/kernel/Win32Types.h"

extern HANDLE g_hSmiDevice;
