/*
 * Turns the messages a test asked for into lines of text while the object lives. The constructor
 * hooks the platform's message observer, which drops other message numbers and passes the rest to
 * Describe; the destructor sets the observer to null, not back to an earlier one. Describe keeps
 * only the parameters that matter for the message and falls back to raw hex.
 */
#include "tests/support/MessageRecorder.h"

#include "platform/user/windows/WindowEvents.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "tests/support/WindowName.h"

#include <cstdio>

namespace kvltest
{
namespace
{
std::string NotificationName(UINT code)
{
    switch (code)
    {
    case BN_CLICKED:
        return "BN_CLICKED";
    case EN_CHANGE:
        return "EN_CHANGE";
    case EN_SETFOCUS:
        return "EN_SETFOCUS";
    case EN_KILLFOCUS:
        return "EN_KILLFOCUS";
    case CBN_SELCHANGE:
        return "CBN_SELCHANGE";
    case CBN_SETFOCUS:
        return "CBN_SETFOCUS";
    default:
        return "code " + std::to_string(code);
    }
}

std::string Hex(std::uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
    return text;
}
} // namespace

MessageRecorder::MessageRecorder(std::set<UINT> messages) : messages_(std::move(messages))
{
    // The callback holds this object's address, so it must be unhooked before the members go.
    platform::SetMessageObserver(
        [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (messages_.count(message) != 0)
                lines_.push_back(Describe(hwnd, message, wParam, lParam));
        });
}

MessageRecorder::~MessageRecorder()
{
    platform::SetMessageObserver(nullptr);
}

std::string MessageRecorder::Describe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::string window = WindowName(hwnd);
    switch (message)
    {
    case WM_COMMAND:
        // The high word is the notification code and the low word the control id: 0x030003E8 gives
        // "EN_CHANGE 1000".
        return window + " WM_COMMAND " + NotificationName(HIWORD(wParam)) + " " +
               std::to_string(LOWORD(wParam));
    case WM_CHAR:
        // The mask drops the scan code and keeps the key flags: lParam 0x201E0001 gives flags
        // 0x2000, the Alt bit.
        return window + " WM_CHAR " + Hex(wParam) + " flags " + Hex(HIWORD(lParam) & 0xff00u);
    case WM_TIMER:
        return window + " WM_TIMER " + std::to_string(wParam);
    case WM_CLOSE:
        return window + " WM_CLOSE";
    case WM_PAINT:
        return window + " WM_PAINT";
    case WM_SETFOCUS:
        return window + " WM_SETFOCUS";
    case WM_KILLFOCUS:
        return window + " WM_KILLFOCUS";
    case WM_HELP:
        return window + " WM_HELP";
    case WM_DESTROY:
        return window + " WM_DESTROY";
    default:
        return window + " message " + Hex(message) + " " + Hex(wParam) + " " +
               Hex(static_cast<std::uintptr_t>(lParam));
    }
}
} // namespace kvltest
