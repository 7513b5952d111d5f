#include "platform/user/windows/Wnd.h"

#include "platform/user/gdi/internal/GdiInternal.h"
#include "platform/user/desktop/internal/Help.h"
#include "platform/user/windows/internal/UpdateRegion.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/UpperWings.h"
#include "platform/user/windows/internal/WindowSurface.h"
#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/windows/internal/NonClient.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstring>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr)
        return;
    if (record->wnd == this && record->layerWnd == nullptr &&
        platform::IsControlClass(record->windowClass))
    {
        // A control object that goes before its control gives the control back to the layer.
        UnsubclassWindow();
        return;
    }
    platform::DestroyWindowRecord(m_hWnd);
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    HWND__* record = platform::Record(hWnd);
    return record != nullptr ? record->wnd : nullptr;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    HWND__* record = platform::Record(hWnd);
    if (record == nullptr || m_hWnd != nullptr)
        return FALSE;
    if (record->wnd != nullptr && record->layerWnd == nullptr && record->wnd != this)
        return FALSE; // already another object's window
    record->wnd = this;
    m_hWnd = hWnd;
    // The layer's stand-in object goes; its handle must not point at the window any more.
    if (record->layerWnd)
    {
        record->layerWnd->m_hWnd = nullptr;
        record->layerWnd.reset();
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (parent == nullptr)
        return FALSE;
    return SubclassWindow(platform::FindChild(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow()
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr || record->wnd != this)
        return nullptr;
    HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    record->wnd = nullptr;
    record->layerWnd.reset();
    // Give the control back a stand-in of its class, so it keeps working.
    platform::AttachLayerObject(record);
    return hwnd;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(platform::FindChild(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const
{
    HWND__* record = platform::Record(m_hWnd);
    return record != nullptr ? record->id : 0;
}

CWnd* CWnd::GetParent() const
{
    HWND__* record = platform::Record(m_hWnd);
    return record != nullptr ? FromHandle(record->parent) : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND__* record = platform::Record(m_hWnd);
    while (record != nullptr && record->parent != nullptr &&
           !platform::IsTopLevelClass(record->windowClass))
        record = platform::Record(record->parent);
    return record != nullptr ? record->wnd : nullptr;
}

void CWnd::SetWindowText(LPCSTR text)
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr || !record->widget)
        return;
    const QString value = platform::ToQString(text);
    if (const auto set = platform::ProceduresOf(record->windowClass).setText)
        set(m_hWnd, value);
    else
        record->widget->setWindowTitle(value); // a window's text is its caption
}

void CWnd::GetWindowText(CString& text) const
{
    HWND__* record = platform::Record(m_hWnd);
    text.Empty();
    if (record == nullptr || !record->widget)
        return;
    const auto get = platform::ProceduresOf(record->windowClass).text;
    text = CString(platform::ToAnsi(get ? get(m_hWnd) : record->widget->windowTitle()));
}

int CWnd::GetWindowText(LPSTR buffer, int maxCount) const
{
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    CString text;
    GetWindowText(text);
    const int count = std::min(text.GetLength(), maxCount - 1);
    std::memcpy(buffer, static_cast<const char*>(text), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

int CWnd::GetWindowTextLength() const
{
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemText(int id, LPCSTR text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return text.GetLength();
}

BOOL CWnd::ShowWindow(int command)
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr || !record->widget)
        return FALSE;
    QWidget* widget = record->widget;
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (command)
    {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        widget->showMinimized();
        break;
    default:
        if (widget->isMinimized())
            widget->showNormal();
        else
            widget->show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr || !record->widget)
        return FALSE;
    const BOOL wasDisabled = record->widget->isEnabled() ? FALSE : TRUE;
    record->widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    HWND__* record = platform::Record(m_hWnd);
    return record != nullptr && record->widget && record->widget->isEnabled();
}

BOOL CWnd::IsWindowVisible() const
{
    HWND__* record = platform::Record(m_hWnd);
    return record != nullptr && record->widget && record->widget->isVisible();
}

BOOL CWnd::IsIconic() const
{
    HWND__* record = platform::Record(m_hWnd);
    return record != nullptr && record->widget && record->widget->isWindow() &&
           record->widget->isMinimized();
}

CWnd* CWnd::SetFocus()
{
    CWnd* previous = GetFocus();
    HWND__* record = platform::Record(m_hWnd);
    if (record != nullptr && record->widget)
    {
        QWidget* window = record->widget->window();
        if (window->isVisible() && !window->isActiveWindow())
            platform::ActivateWhenShown(window);
        record->widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(platform::HandleOfWidget(platform::FocusWidget()));
}

void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    platform::InvalidateWindow(m_hWnd, rect, erase != FALSE);
}

namespace
{
bool Exposed(const QWidget* window)
{
    return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

// A window just shown can be painted only once the window system has mapped it, which it reports
// through the event loop. Until then a paint reaches nothing, and a program that holds the thread
// right after showing a window would leave it blank. So wait for the mapping, a second at most.
// The original's UpdateWindow dispatches nothing but the paint; here no input is handled and no
// timer fires meanwhile, but other queued events (posted messages among them) may run.
void WaitUntilExposed(QWidget* window)
{
    const QPointer<QWidget> guard(window);
    const QDeadlineTimer deadline(1000);
    while (guard && guard->isVisible() && !guard->isMinimized() && !Exposed(guard) &&
           !deadline.hasExpired())
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::X11ExcludeTimers);
        if (guard && !Exposed(guard))
            QThread::msleep(2);
    }
}
} // namespace

void CWnd::UpdateWindow()
{
    HWND__* record = platform::Record(m_hWnd);
    // Nothing to paint: no WM_PAINT, as on the original.
    if (record == nullptr || !record->widget || !record->widget->isVisible() ||
        !platform::NeedsPaint(m_hWnd))
        return;
    const HWND self = m_hWnd;
    const std::uint64_t serial = record->serial;
    const auto gone = [self, serial]
    {
        return !platform::IsLiveWindow(self) || self->serial != serial || !self->widget ||
               !self->widget->isVisible();
    };
    // Inside a paint (a page that has its picture control repaint from its own WM_PAINT) Qt
    // cannot paint another widget at once: the window paints into its surface now, and the
    // toolkit shows it with its next paint, which asks nothing more of the window.
    for (QWidget* widget = record->widget; widget != nullptr; widget = widget->parentWidget())
        if (widget->testAttribute(Qt::WA_WState_InPaintEvent))
        {
            platform::DispatchPaint(self);
            if (!gone())
                self->widget->update();
            return;
        }
    if (!Exposed(record->widget->window()))
    {
        WaitUntilExposed(record->widget->window());
        // The window may have gone while the events ran, or been painted meanwhile.
        if (gone() || !platform::NeedsPaint(self))
            return;
    }
    self->widget->repaint();
    // Where the toolkit painted nothing (a window the window system has not mapped within the
    // wait), the window still paints at once, and shows it when the toolkit next paints.
    if (!gone() && platform::NeedsPaint(self))
    {
        platform::DispatchPaint(self);
        if (!gone())
            self->widget->update();
    }
}

BOOL CWnd::RedrawWindow(LPCRECT rect, void*, UINT flags)
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(rect, (flags & RDW_ERASE) != 0 && (flags & RDW_NOERASE) == 0);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::PostTo(m_hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::SendTo(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::DestroyWindow()
{
    if (!platform::IsLiveWindow(m_hWnd))
        return FALSE;
    platform::DestroyWindowRecord(m_hWnd);
    return TRUE;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (rect == nullptr)
        return;
    *rect = RECT{0, 0, 0, 0};
    HWND__* record = platform::Record(m_hWnd);
    if (record != nullptr && record->widget)
    {
        // Without the frame the layer may draw round it (NonClient.h).
        const QRect client = platform::ClientRectOf(record->widget);
        *rect = RECT{0, 0, client.width(), client.height()};
    }
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (rect == nullptr)
        return;
    *rect = RECT{0, 0, 0, 0};
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr || !record->widget)
        return;
    QWidget* widget = record->widget;
    const QRect frame = widget->isWindow()
                            ? widget->frameGeometry()
                            : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *rect = RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr || !record->widget || !record->widget->isWindow())
        return;
    QWidget* widget = record->widget;
    QRect area;
    CWnd* owner = alternateOwner != nullptr ? alternateOwner : GetParent();
    HWND__* ownerRecord = owner != nullptr ? platform::Record(owner->m_hWnd) : nullptr;
    if (ownerRecord != nullptr && ownerRecord->widget && ownerRecord->widget->isVisible())
        area = ownerRecord->widget->window()->frameGeometry();
    else if (QScreen* screen =
                 widget->screen() ? widget->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    // The frame is what is centred, as on the original. The window system tells its size only
    // for a window that exists there, so a window not yet shown is created first (as showing it
    // would); where the frame is still unknown then, the window alone is centred.
    if (!widget->testAttribute(Qt::WA_WState_Created))
        widget->winId();
    QRect frame = widget->geometry();
    if (const QWindow* window = widget->windowHandle())
        frame = frame.marginsAdded(window->frameMargins());
    frame.moveCenter(area.center());
    // A top-level window's position is that of its frame.
    widget->move(frame.topLeft());
}

UINT CWnd::SetTimer(UINT id, UINT elapse, TIMERPROC)
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr || !record->widget)
        return 0;
    QTimer*& timer = record->timers[id];
    if (timer == nullptr)
    {
        timer = new QTimer(record->widget);
        HWND hwnd = m_hWnd;
        QObject::connect(timer, &QTimer::timeout,
                         [hwnd, id] { platform::SendTo(hwnd, WM_TIMER, id, 0); });
    }
    timer->start(static_cast<int>(std::min<UINT>(elapse, 0x7fffffffu)));
    return id == 0 ? 1 : id;
}

BOOL CWnd::KillTimer(UINT id)
{
    HWND__* record = platform::Record(m_hWnd);
    if (record == nullptr)
        return FALSE;
    auto found = record->timers.find(id);
    if (found == record->timers.end())
        return FALSE;
    found->second->stop();
    found->second->deleteLater();
    record->timers.erase(found);
    return TRUE;
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    return platform::ShowWindowMessageBox(this, text, caption, type);
}

void CWnd::WinHelp(DWORD data, UINT command)
{
    if (const platform::ApplicationLink* app = platform::Application())
        app->help(data, command);
    else if (command == HELP_CONTEXT)
        platform::ShowHelp(platform::DefaultHelpFile(), data);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    HWND__* record = platform::Record(m_hWnd);
    return record != nullptr ? record->icons[bigIcon ? ICON_BIG : ICON_SMALL] : nullptr;
}

CDC* CWnd::GetDC()
{
    if (!platform::IsLiveWindow(m_hWnd))
        return nullptr;
    auto* dc = new CDC;
    if (platform::AttachWindowDC(dc, m_hWnd) == nullptr)
    {
        delete dc;
        return nullptr;
    }
    return dc;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (dc == nullptr)
        return 0;
    delete dc;
    return 1;
}

LRESULT CWnd::Default()
{
    const platform::CurrentMessage* current = platform::CurrentMessageOf(this);
    if (current == nullptr)
        return 0;
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    platform::CurrentMessageScope scope(this, message, wParam, lParam);
    if (message == WM_COMMAND)
    {
        if (OnCommand(wParam, lParam))
            return 0;
        return DefWindowProc(message, wParam, lParam);
    }
    if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0))
        return entry->pfn(this, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::ClassWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return RouteCommand(LOWORD(wParam), HIWORD(wParam), wParam, lParam);
}

BOOL CWnd::RouteCommand(UINT id, UINT code, WPARAM wParam, LPARAM lParam)
{
    return OnCmdMsg(id, code, wParam, lParam);
}

void CWnd::PostNcDestroy() {}

void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnTimer(UINT)
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    return static_cast<BOOL>(Default());
}
HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(Default());
}

BOOL IsWindow(HWND hwnd)
{
    return platform::IsLiveWindow(hwnd) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::SendTo(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::PostTo(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}
