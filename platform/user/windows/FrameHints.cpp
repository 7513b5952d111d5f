/*
 * Turns a window's style bits into Motif hints and stores them on its X11 window, where the window
 * manager reads which frame parts and functions to offer. MotifHintsFor is a pure mapping from
 * style to hints; ApplyFrameHints sends its result to the X server, and does nothing without X11
 * or for a widget that is not a window.
 */
#include "platform/user/windows/internal/FrameHints.h"

#include "platform/user/base/DialogTemplate.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform
{
namespace
{
// The Motif hints' bits, as Motif's window manager defined them and X11 window managers read them.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionResize = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kFunctionMinimize = 1u << 3;
constexpr std::uint32_t kFunctionMaximize = 1u << 4;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorBorder = 1u << 1;
constexpr std::uint32_t kDecorResizeHandle = 1u << 2;
constexpr std::uint32_t kDecorTitle = 1u << 3;
constexpr std::uint32_t kDecorMenu = 1u << 4;
constexpr std::uint32_t kDecorMinimize = 1u << 5;
constexpr std::uint32_t kDecorMaximize = 1u << 6;
} // namespace

// A style of WS_CAPTION, WS_SYSMENU and WS_MINIMIZEBOX gives move, minimize and close (4 + 8 + 32
// = 44) as functions, and border, title, menu and minimize (2 + 8 + 16 + 32 = 58) as decorations.
MotifHints MotifHintsFor(DWORD style)
{
    // Both flags are set from the start, so a zero in either field means "none" and not
    // "unspecified".
    MotifHints hints{kHintsFunctions | kHintsDecorations, 0, 0, 0, 0};
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be present; a plain
    // border alone is no caption.
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    if (caption)
    {
        hints.functions |= kFunctionMove;
        hints.decorations |= kDecorTitle;
    }
    if (caption || (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0)
        hints.decorations |= kDecorBorder;
    if (style & WS_THICKFRAME)
    {
        hints.functions |= kFunctionResize;
        hints.decorations |= kDecorResizeHandle;
    }
    // The boxes come with the system menu, as the toolkit's frame flags give them.
    if (caption && (style & WS_SYSMENU))
    {
        hints.functions |= kFunctionClose;
        hints.decorations |= kDecorMenu;
        if (style & WS_MINIMIZEBOX)
        {
            hints.functions |= kFunctionMinimize;
            hints.decorations |= kDecorMinimize;
        }
        if (style & WS_MAXIMIZEBOX)
        {
            hints.functions |= kFunctionMaximize;
            hints.decorations |= kDecorMaximize;
        }
    }
    return hints;
}

void ApplyFrameHints(QWidget* window, DWORD style)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || window == nullptr || !window->isWindow())
        return;
    xcb_connection_t* connection = x11->connection();
    if (connection == nullptr)
        return;
    // Asks the server once, waiting for its reply, and keeps the answer for later calls, even a
    // failed one. The reply belongs to the caller and is released with free.
    static const xcb_atom_t atom = [connection]
    {
        static const char name[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    }();
    if (atom == XCB_ATOM_NONE)
        return;
    const MotifHints hints = MotifHintsFor(style);
    const std::uint32_t words[5] = {hints.flags, hints.functions, hints.decorations,
                                    hints.inputMode, hints.status};
    // The property's type is the same atom as its name, and it holds five 32-bit items in the
    // order of `words`. Calling winId creates the native window if there is none yet.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), atom, atom, 32, 5, words);
    // xcb buffers its requests, so without the flush the hints could wait until something else is
    // sent.
    xcb_flush(connection);
}
} // namespace platform
