// What the layer tells an observer in the same process (the scenario driver of the UI tests, the
// screenshot tool): each window as it shows, and each message as a window's procedure gets it.
// One observer of each kind at a time; setting nullptr removes it.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <functional>
#include <string>
#include <vector>

class CWnd;

namespace platform
{
enum class WindowKind
{
    Dialog,        // a CDialog from its template (modal or modeless)
    PropertySheet, // a CPropertySheet
    MessageBox     // AfxMessageBox / CWnd::MessageBox
};

struct ShownWindow
{
    WindowKind kind;
    HWND hwnd;
    CWnd* wnd;
    UINT templateId;     // 0 for message boxes and sheets
    std::string caption; // ANSI, as the window shows it
    std::string text;    // message boxes: the message (ANSI)
    UINT type;           // message boxes: the MB_* type
    bool modal;
};

// Called from inside the window's modal run (its nested event loop), once the window is shown
// and ready for input; for a modeless window, from the event loop right after it shows. The
// observer may act on the window (type, click, close) and may open further windows.
using WindowShownObserver = std::function<void(const ShownWindow&)>;
void SetWindowShownObserver(WindowShownObserver observer);

// Called for every message a window's procedure receives, before its message map.
using MessageObserver = std::function<void(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)>;
void SetMessageObserver(MessageObserver observer);

// The caption of a window as shown (ANSI).
std::string WindowCaption(HWND hwnd);
// Every window of the layer that exists and is visible, top-level ones only, oldest first.
std::vector<HWND> TopLevelWindows();
} // namespace platform
