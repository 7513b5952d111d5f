// The non-client area the layer draws itself where no window manager or compositor frames the
// windows (a Wayland compositor that offers no server-side decorations, as GNOME's): a title bar
// of the period (caption colours, the window's small icon, the caption, and only the boxes the
// window's styles give) and a thin raised border around the client area, on a frameless window.
//
// The client area is a child widget of the top-level window that covers all of it but the frame;
// the window's controls are its children, so their positions are client coordinates, as the
// program gives them. The window stays one top-level widget: modality, activation and focus are
// the toolkit's as before. Where the layer draws no frame, the client area is the window itself
// and nothing here changes a thing.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The non-client hit-test codes (WM_NCHITTEST) and system commands (WM_SYSCOMMAND) the layer's
// frame uses.
#ifndef HTNOWHERE
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTBORDER 18
#define HTCLOSE 20
#endif
#ifndef SC_CLOSE
#define SC_MOVE 0xF010u
#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_CLOSE 0xF060u
#define SC_RESTORE 0xF120u
#endif

namespace platform
{
// The frame's measures in the window's pixels: a fixed dialog frame of two raised edges and a
// line of the face colour, and a caption of 18 rows (its last one the face colour) with boxes of
// 16 x 14 and a 16 x 16 icon.
inline constexpr int kFrameWidth = 3;
inline constexpr int kCaptionHeight = 18;
inline constexpr QSize kCaptionBoxSize{16, 14};
inline constexpr int kSmallIcon = 16;

// The frame around the client area of a window of `style`: the border on every side and the
// caption above, with WS_CAPTION.
QMargins NonClientMargins(DWORD style);

// Where the parts of the title bar are in a window of `window` size and `style` (window
// coordinates); an empty rectangle for a part the style does not give. The system menu (the
// icon) and the close box come with WS_SYSMENU, the minimise and maximise boxes with theirs on a
// window that has a system menu; a window without WS_CAPTION has no title bar at all.
struct CaptionLayout
{
    QRect bar;  // the caption's coloured rows
    QRect icon; // the small icon: the system menu
    QRect text; // where the caption's text goes
    QRect minimize, maximize, close;
};
CaptionLayout LayOutCaption(QSize window, DWORD style);

// What a point of the window is (HTCLIENT, HTCAPTION, HTSYSMENU, HTMINBUTTON, HTMAXBUTTON,
// HTCLOSE, HTBORDER; HTNOWHERE outside), as the original's default WM_NCHITTEST tells.
int NonClientHitTest(QSize window, DWORD style, QPoint point);

// Whether the layer draws the frames of its top-level windows: on Wayland where the compositor
// offers no server-side decorations. Decided once, at the first window.
bool LayerDrawsFrames();
// Tests decide it for themselves (the offscreen platform has no compositor to ask).
void SetLayerDrawsFrames(bool draws);

// Gives the new top-level `window` of `style` the layer's frame when the layer draws frames (it
// then has no frame of the window system's); nothing otherwise.
void AddNonClientArea(QWidget* window, DWORD style);
// Whether `widget` is a window with the layer's frame.
bool HasNonClientArea(const QWidget* widget);
// The widget whose coordinates are the window's client coordinates, which parents the window's
// controls: the client area of a window with the layer's frame, else the widget itself.
QWidget* ClientAreaOf(QWidget* widget);
// The client rectangle of `widget` in its own coordinates (all of it without the layer's frame).
QRect ClientRectOf(const QWidget* widget);
// Makes the client area of a fixed-size window `size`; the window grows by its frame.
void SetClientSize(QWidget* window, QSize size);

// The system menu of a window with the layer's frame (its icon pressed, or Alt+Space): restore,
// move, minimise and maximise as the styles give them, and close; each item sends its
// WM_SYSCOMMAND. `at` is where it opens, in the window's coordinates.
void ShowSystemMenu(QWidget* window, QPoint at);

// The default processing of WM_SYSCOMMAND: close asks the window (WM_CLOSE), move is the window
// system's own move, minimise, maximise and restore change the window's state.
LRESULT DefaultSysCommand(HWND hwnd, WPARAM command);
} // namespace platform
