#include "platform/user/windows/internal/NonClient.h"

#include "platform/user/base/DialogTemplate.h"
#include "platform/user/base/internal/LayerTexts.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/WindowWidget.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace platform
{
namespace
{
// The period's caption colours: active and inactive caption, and their texts.
const QColor kActiveCaption(0, 0, 128);
const QColor kInactiveCaption(128, 128, 128);
const QColor kActiveCaptionText(255, 255, 255);
const QColor kInactiveCaptionText(192, 192, 192);

const char kFrameName[] = "kvlNonClientFrame";

std::optional<bool>& Decision()
{
    static std::optional<bool> draws;
    return draws;
}

// Whether the compositor the toolkit talks to frames windows itself: it then offers the
// decoration manager (xdg-decoration), through which the toolkit asks for server-side frames.
// Asked on a connection of our own to the same compositor, whose globals are the ones every
// client sees; where it cannot be asked, the compositor is left to frame the windows, as before.
bool CompositorOffersFrames()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return true;
    bool offered = false;
    static const wl_registry_listener listener{
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t)
        {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    const bool answered = registry != nullptr &&
                          wl_registry_add_listener(registry, &listener, &offered) == 0 &&
                          wl_display_roundtrip(display) >= 0;
    if (registry != nullptr)
        wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered || !answered;
}

// Draws a raised edge of two lines round `rect`: `outer` colours the top and left of the outer
// line, `outerShadow` its bottom and right; the inner line likewise.
void DrawEdge(QPainter& painter, QRect rect, const QColor& outer, const QColor& outerShadow,
              const QColor& inner, const QColor& innerShadow)
{
    const auto frame = [&painter](QRect r, const QColor& light, const QColor& shadow)
    {
        painter.fillRect(r.left(), r.top(), r.width() - 1, 1, light);
        painter.fillRect(r.left(), r.top(), 1, r.height() - 1, light);
        painter.fillRect(r.left(), r.bottom(), r.width(), 1, shadow);
        painter.fillRect(r.right(), r.top(), 1, r.height(), shadow);
    };
    frame(rect, outer, outerShadow);
    frame(rect.adjusted(1, 1, -1, -1), inner, innerShadow);
}

// A box of the title bar: a small raised button with its glyph, pressed by the mouse alone.
class CaptionBox : public QAbstractButton
{
public:
    CaptionBox(WPARAM command, QWidget* parent) : QAbstractButton(parent), command_(command)
    {
        setFocusPolicy(Qt::NoFocus);
        const UINT name = command == SC_CLOSE      ? IDS_LAYER_CLOSE
                          : command == SC_MINIMIZE ? IDS_LAYER_MINIMIZE
                                                   : IDS_LAYER_MAXIMIZE;
        setAccessibleName(ToQString(LayerText(name)));
        connect(this, &QAbstractButton::clicked, this,
                [this]
                {
                    if (HWND hwnd = HandleOfWidget(window()))
                        SendTo(hwnd, WM_SYSCOMMAND, command_, 0);
                });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colours = palette();
        const QRect all = rect();
        painter.fillRect(all, colours.color(QPalette::Button));
        const bool down = isDown();
        if (down)
            DrawEdge(painter, all, colours.color(QPalette::Shadow), colours.color(QPalette::Light),
                     colours.color(QPalette::Dark), colours.color(QPalette::Button));
        else
            DrawEdge(painter, all, colours.color(QPalette::Light), colours.color(QPalette::Shadow),
                     colours.color(QPalette::Button), colours.color(QPalette::Dark));
        // The glyph, in the middle of the face (one pixel lower and to the right while down).
        const QColor ink = colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         QPalette::ButtonText);
        const int x = all.width() / 2 - 4 + (down ? 1 : 0);
        const int y = all.height() / 2 - 4 + (down ? 1 : 0);
        if (command_ == SC_CLOSE)
        {
            // Two strokes of two pixels, corner to corner of an 8 x 7 field.
            for (int step = 0; step < 7; ++step)
            {
                painter.fillRect(x + step, y + step, 2, 1, ink);
                painter.fillRect(x + 6 - step, y + step, 2, 1, ink);
            }
        }
        else if (command_ == SC_MINIMIZE)
            painter.fillRect(x + 1, y + 6, 6, 2, ink);
        else
        {
            painter.fillRect(x, y, 9, 2, ink);
            painter.fillRect(x, y, 1, 8, ink);
            painter.fillRect(x + 8, y, 1, 8, ink);
            painter.fillRect(x, y + 7, 9, 1, ink);
        }
    }

private:
    WPARAM command_;
};

// The title bar: the caption colour, the small icon, the caption; a press on it moves the window
// (the window system's own move, the only one a Wayland client has).
class CaptionBar : public QWidget
{
public:
    CaptionBar(QWidget* window, DWORD style) : QWidget(window), style_(style)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (style & WS_SYSMENU)
        {
            if (style & WS_MINIMIZEBOX)
                minimize_ = new CaptionBox(SC_MINIMIZE, this);
            if (style & WS_MAXIMIZEBOX)
                maximize_ = new CaptionBox(SC_MAXIMIZE, this);
            close_ = new CaptionBox(SC_CLOSE, this);
        }
    }

    // Follows the window's size.
    void Place()
    {
        const CaptionLayout layout = LayOutCaption(window()->size(), style_);
        setGeometry(layout.bar);
        const QPoint origin = layout.bar.topLeft();
        const auto place = [&origin](QWidget* box, const QRect& rect)
        {
            if (box != nullptr)
                box->setGeometry(rect.translated(-origin));
        };
        place(minimize_, layout.minimize);
        place(maximize_, layout.maximize);
        place(close_, layout.close);
        text_ = layout.text.translated(-origin);
        icon_ = layout.icon.translated(-origin);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool active = window()->isActiveWindow();
        painter.fillRect(rect(), active ? kActiveCaption : kInactiveCaption);
        if (!icon_.isEmpty())
            window()->windowIcon().paint(&painter, icon_);
        QFont bold = window()->font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(active ? kActiveCaptionText : kInactiveCaptionText);
        const QString caption = painter.fontMetrics().elidedText(window()->windowTitle(),
                                                                 Qt::ElideRight, text_.width());
        painter.drawText(text_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
        {
            QWidget::mousePressEvent(event);
            return;
        }
        event->accept();
        if (icon_.contains(event->position().toPoint()))
        {
            // The icon is the system menu; it opens below the title bar, at the window's left.
            ShowSystemMenu(window(), QPoint(kFrameWidth, kFrameWidth + kCaptionHeight - 1));
            return;
        }
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // A double click on the system menu's icon closes the window, as the original's does.
        if (event->button() == Qt::LeftButton && icon_.contains(event->position().toPoint()))
        {
            event->accept();
            if (HWND hwnd = HandleOfWidget(window()))
                SendTo(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        }
        QWidget::mouseDoubleClickEvent(event);
    }

private:
    DWORD style_;
    QRect text_, icon_;
    CaptionBox* minimize_ = nullptr;
    CaptionBox* maximize_ = nullptr;
    CaptionBox* close_ = nullptr;
};

// A screen reader meets the title bar as the original's: a title bar named by the caption, with
// its boxes as buttons.
QAccessibleInterface* CaptionAccessible(const QString&, QObject* object)
{
    if (auto* bar = dynamic_cast<CaptionBar*>(object))
        return new QAccessibleWidget(bar, QAccessible::TitleBar);
    return nullptr;
}

// What a window with the layer's frame holds: its style, its title bar and client area; it keeps
// them in place and paints the border.
class NonClientFrame : public QObject
{
public:
    NonClientFrame(QWidget* window, DWORD style) : QObject(window), window_(window), style_(style)
    {
        setObjectName(QString::fromLatin1(kFrameName));
        if ((style & WS_CAPTION) == WS_CAPTION)
        {
            bar_ = new CaptionBar(window, style);
            bar_->setAccessibleName(window->windowTitle());
        }
        window->installEventFilter(this);
        Place();
        if ((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU))
        {
            // Alt+Space opens the system menu, below the title bar at the window's left.
            auto* keys = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), window);
            keys->setContext(Qt::WindowShortcut);
            connect(keys, &QShortcut::activated, window,
                    [window]
                    { ShowSystemMenu(window, QPoint(kFrameWidth, kFrameWidth + kCaptionHeight)); });
        }
    }

    DWORD Style() const { return style_; }

    QWidget* Client()
    {
        if (client_ == nullptr)
        {
            client_ = new QWidget(window_);
            client_->setObjectName(QStringLiteral("kvlClientArea"));
            Place();
        }
        return client_;
    }

    void Place()
    {
        if (bar_ != nullptr)
            bar_->Place();
        if (client_ != nullptr)
            client_->setGeometry(ClientRect());
    }

    QRect ClientRect() const { return window_->rect().marginsRemoved(NonClientMargins(style_)); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type())
        {
        case QEvent::Resize:
            Place();
            break;
        case QEvent::Paint:
            PaintBorder();
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::WindowIconChange:
            if (bar_ != nullptr)
                bar_->update();
            break;
        case QEvent::WindowTitleChange:
            if (bar_ != nullptr)
            {
                bar_->setAccessibleName(window_->windowTitle());
                bar_->update();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Before the window paints its client area: the border, and the line below the caption.
    void PaintBorder()
    {
        QPainter painter(window_);
        const QPalette& colours = window_->palette();
        const QRect all = window_->rect();
        DrawEdge(painter, all, colours.color(QPalette::Button), colours.color(QPalette::Shadow),
                 colours.color(QPalette::Light), colours.color(QPalette::Dark));
        const QRect inside = all.adjusted(2, 2, -2, -2);
        painter.setPen(colours.color(QPalette::Button));
        painter.drawRect(inside.adjusted(0, 0, -1, -1));
        if (bar_ != nullptr)
            painter.fillRect(kFrameWidth, kFrameWidth + kCaptionHeight - 1,
                             all.width() - 2 * kFrameWidth, 1, colours.color(QPalette::Button));
    }

    QWidget* window_;
    DWORD style_;
    CaptionBar* bar_ = nullptr;
    QWidget* client_ = nullptr;
};

NonClientFrame* FrameOf(const QWidget* widget)
{
    if (widget == nullptr || !widget->isWindow())
        return nullptr;
    return dynamic_cast<NonClientFrame*>(
        widget->findChild<QObject*>(QString::fromLatin1(kFrameName), Qt::FindDirectChildrenOnly));
}
} // namespace

QMargins NonClientMargins(DWORD style)
{
    const int top = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    return QMargins(kFrameWidth, kFrameWidth + top, kFrameWidth, kFrameWidth);
}

CaptionLayout LayOutCaption(QSize window, DWORD style)
{
    CaptionLayout layout;
    if ((style & WS_CAPTION) != WS_CAPTION)
        return layout;
    // The coloured rows; the caption's last row is the face colour below them.
    layout.bar = QRect(kFrameWidth, kFrameWidth, std::max(0, window.width() - 2 * kFrameWidth),
                       kCaptionHeight - 1);
    const int boxTop = layout.bar.top() + (layout.bar.height() - kCaptionBoxSize.height() + 1) / 2;
    int right = layout.bar.right() - 1; // the last column a box may take
    int textLeft = layout.bar.left() + 2;
    if (style & WS_SYSMENU)
    {
        layout.icon = QRect(QPoint(layout.bar.left() + 1,
                                   layout.bar.top() + (layout.bar.height() - kSmallIcon) / 2),
                            QSize(kSmallIcon, kSmallIcon));
        textLeft = layout.icon.right() + 3;
        const auto box = [&right, boxTop]
        {
            const QRect rect(QPoint(right - kCaptionBoxSize.width() + 1, boxTop), kCaptionBoxSize);
            right = rect.left() - 1;
            return rect;
        };
        layout.close = box();
        // The pair stands two pixels apart from the close box, the two boxes side by side.
        if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
            right -= 2;
        if (style & WS_MAXIMIZEBOX)
            layout.maximize = box();
        if (style & WS_MINIMIZEBOX)
            layout.minimize = box();
    }
    layout.text = QRect(QPoint(textLeft, layout.bar.top()),
                        QPoint(std::max(textLeft, right - 2), layout.bar.bottom()));
    return layout;
}

int NonClientHitTest(QSize window, DWORD style, QPoint point)
{
    if (!QRect(QPoint(0, 0), window).contains(point))
        return HTNOWHERE;
    if (QRect(QPoint(0, 0), window).marginsRemoved(NonClientMargins(style)).contains(point))
        return HTCLIENT;
    const CaptionLayout layout = LayOutCaption(window, style);
    if (layout.close.contains(point))
        return HTCLOSE;
    if (layout.maximize.contains(point))
        return HTMAXBUTTON;
    if (layout.minimize.contains(point))
        return HTMINBUTTON;
    if (layout.icon.contains(point))
        return HTSYSMENU;
    // The caption's rows, its last one too, up to the border.
    if (!layout.bar.isEmpty() &&
        QRect(layout.bar.topLeft(), QSize(layout.bar.width(), kCaptionHeight)).contains(point))
        return HTCAPTION;
    return HTBORDER;
}

bool LayerDrawsFrames()
{
    std::optional<bool>& draws = Decision();
    if (!draws)
    {
        const QString platform = QGuiApplication::platformName();
        draws = platform.startsWith(QLatin1String("wayland")) && !CompositorOffersFrames();
    }
    return *draws;
}

void SetLayerDrawsFrames(bool draws)
{
    Decision() = draws;
}

void AddNonClientArea(QWidget* window, DWORD style)
{
    if (window == nullptr || !window->isWindow() || FrameOf(window) != nullptr ||
        !LayerDrawsFrames())
        return;
    static const bool installed = []
    {
        QAccessible::installFactory(&CaptionAccessible);
        return true;
    }();
    (void)installed;
    // The window system draws no frame: the toolkit drops the frameless hint beside any hint of
    // a title bar, so those go (the title bar is the layer's now).
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    // Layouts of the window keep to its client area.
    window->setContentsMargins(NonClientMargins(style));
    new NonClientFrame(window, style);
}

bool HasNonClientArea(const QWidget* widget)
{
    return FrameOf(widget) != nullptr;
}

QWidget* ClientAreaOf(QWidget* widget)
{
    NonClientFrame* frame = FrameOf(widget);
    return frame != nullptr ? frame->Client() : widget;
}

QRect ClientRectOf(const QWidget* widget)
{
    if (widget == nullptr)
        return {};
    NonClientFrame* frame = FrameOf(widget);
    return frame != nullptr ? frame->ClientRect() : widget->rect();
}

void SetClientSize(QWidget* window, QSize size)
{
    NonClientFrame* frame = FrameOf(window);
    if (frame == nullptr)
    {
        window->setFixedSize(size);
        return;
    }
    window->setFixedSize(size.grownBy(NonClientMargins(frame->Style())));
    frame->Place();
}

void ShowSystemMenu(QWidget* window, QPoint at)
{
    NonClientFrame* frame = FrameOf(window);
    HWND hwnd = HandleOfWidget(window);
    if (frame == nullptr || hwnd == nullptr || !(frame->Style() & WS_SYSMENU))
        return;
    const DWORD style = frame->Style();
    auto* menu = new QMenu(window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A popup takes no font from its owner: the menu speaks the window's (the system's) font.
    menu->setFont(window->font());
    const auto item = [menu, hwnd](UINT text, WPARAM command, bool enabled, const char* keys)
    {
        QString label = ToQString(LayerText(text));
        if (keys != nullptr)
            label += QLatin1Char('\t') + QLatin1String(keys);
        QAction* action = menu->addAction(label);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu,
                         [hwnd, command]
                         {
                             if (IsLiveWindow(hwnd))
                                 SendTo(hwnd, WM_SYSCOMMAND, command, 0);
                         });
    };
    const bool boxes = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    const Qt::WindowStates state = window->windowState();
    if (boxes)
        item(IDS_LAYER_MENU_RESTORE, SC_RESTORE,
             (state & (Qt::WindowMinimized | Qt::WindowMaximized)) != 0, nullptr);
    item(IDS_LAYER_MENU_MOVE, SC_MOVE, !(state & Qt::WindowMaximized), nullptr);
    if (boxes)
    {
        item(IDS_LAYER_MENU_MINIMIZE, SC_MINIMIZE,
             (style & WS_MINIMIZEBOX) && !(state & Qt::WindowMinimized), nullptr);
        item(IDS_LAYER_MENU_MAXIMIZE, SC_MAXIMIZE,
             (style & WS_MAXIMIZEBOX) && !(state & Qt::WindowMaximized), nullptr);
    }
    menu->addSeparator();
    item(IDS_LAYER_MENU_CLOSE, SC_CLOSE, true, "Alt+F4");
    menu->popup(window->mapToGlobal(at));
}

LRESULT DefaultSysCommand(HWND hwnd, WPARAM command)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget || !record->widget->isWindow())
        return 0;
    QWidget* window = record->widget;
    switch (command & 0xFFF0u)
    {
    case SC_CLOSE:
        return SendTo(hwnd, WM_CLOSE, 0, 0);
    case SC_MOVE:
        if (QWindow* handle = window->windowHandle())
            handle->startSystemMove();
        break;
    case SC_MINIMIZE:
        window->showMinimized();
        break;
    case SC_MAXIMIZE:
        window->showMaximized();
        break;
    case SC_RESTORE:
        window->showNormal();
        break;
    default:
        break;
    }
    return 0;
}
} // namespace platform
