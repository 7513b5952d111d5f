// How the tests name a window in a recorded message: its kind ("dialog", "sheet", "page",
// "message box"), or a control's id.
#pragma once

#include "platform/user/windows/internal/WindowRecord.h"

#include <string>

namespace kvltest
{
inline std::string WindowName(HWND hwnd)
{
    HWND__* record = platform::Record(hwnd);
    if (record == nullptr)
        return "(gone)";
    switch (record->windowClass)
    {
    case platform::WindowClass::Dialog:
        return "dialog";
    case platform::WindowClass::Sheet:
        return "sheet";
    case platform::WindowClass::Page:
        return "page";
    case platform::WindowClass::MessageBox:
        return "message box";
    default:
        return std::to_string(record->id);
    }
}
} // namespace kvltest
