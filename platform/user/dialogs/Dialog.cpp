#include "platform/user/dialogs/Dialog.h"

#include "platform/user/dialogs/DataExchange.h"
#include "platform/user/dialogs/internal/DialogBuilder.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/windows/internal/UpperWings.h"
#include "platform/user/windows/internal/WindowWidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdio>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    if (platform::IsLiveWindow(m_hWnd))
        platform::DestroyWindowRecord(m_hWnd);
}

namespace
{
const platform::DialogTemplate* TemplateOrComplain(UINT id)
{
    const platform::DialogTemplate* tpl = platform::FindDialogTemplate(id);
    if (tpl == nullptr)
        std::fprintf(stderr, "dialog template %u: not in the program's resources\n", id);
    return tpl;
}

void FocusFirstTabStop(HWND dialog)
{
    if (HWND first = platform::FirstTabStop(dialog))
        if (CWnd* control = CWnd::FromHandle(first))
        {
            control->SetFocus();
            if (first->windowClass == platform::WindowClass::Edit)
                if (auto* edit = dynamic_cast<QLineEdit*>(first->widget.data()))
                    edit->selectAll();
        }
}
// The class library centres a dialog that its initialisation neither moved nor showed, when it
// has no owner or a disabled one (a modal dialog's owner always is), over the owner or the screen.
void CentreIfUnplaced(CDialog& dialog, const QPoint& placed, bool ownerless)
{
    HWND hwnd = dialog.m_hWnd;
    if (!ownerless || !platform::IsLiveWindow(hwnd) || !hwnd->widget)
        return;
    QWidget* frame = hwnd->widget;
    if (frame->isVisible() || frame->pos() != placed)
        return;
    dialog.CenterWindow();
}
// Puts a new top-level window beside `beside` on its screen, with the same frame: to its right,
// else to its left, else below or above it, so that it covers none of it. Where none of these
// has room, the one of them (kept on the screen) that covers the least of it. False when there
// is no window to go beside.
bool PlaceBeside(QWidget* frame, const QWidget* beside)
{
    if (beside == nullptr || beside->screen() == nullptr)
        return false;
    const QRect screen = beside->screen()->availableGeometry();
    const QRect other = beside->frameGeometry();
    const QRect client = beside->geometry();
    const QMargins margins(client.left() - other.left(), client.top() - other.top(),
                           other.right() - client.right(), other.bottom() - client.bottom());
    const QSize size = frame->size().grownBy(margins);
    const QPoint candidates[] = {
        {other.right() + 1, other.top()},
        {other.left() - size.width(), other.top()},
        {other.left(), other.bottom() + 1},
        {other.left(), other.top() - size.height()},
    };
    QPoint best;
    qint64 bestCovered = -1;
    for (QPoint at : candidates)
    {
        at.setX(std::clamp(at.x(), screen.left(),
                           std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - size.height())));
        const QRect covered = QRect(at, size).intersected(other);
        const qint64 area = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (bestCovered < 0 || area < bestCovered)
        {
            best = at;
            bestCovered = area;
        }
    }
    frame->move(best);
    return true;
}
} // namespace

int CDialog::DoModal()
{
    if (platform::IsLiveWindow(m_hWnd) || QApplication::instance() == nullptr)
        return -1;
    const platform::DialogTemplate* tpl = TemplateOrComplain(m_nIDTemplate);
    if (tpl == nullptr)
        return -1;
    platform::BuildDialog(*tpl, this, platform::WindowClass::Dialog,
                          platform::OwnerWidget(m_pParentWnd),
                          m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
    HWND hwnd = m_hWnd;
    m_endRequested = false;
    m_nModalResult = -1;
    const QPoint placed = hwnd->widget->pos();
    if (OnInitDialog())
        FocusFirstTabStop(hwnd);
    // A modal run disables the owner: the dialog is centred unless its initialisation placed it.
    CentreIfUnplaced(*this, placed, true);
    // EndDialog inside OnInitDialog ends the run before the window ever shows.
    if (!m_endRequested && platform::IsLiveWindow(hwnd))
        platform::RunModalLoop(hwnd, platform::WindowKind::Dialog, std::string(), 0);
    if (platform::IsLiveWindow(hwnd))
        platform::DestroyWindowRecord(hwnd);
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (platform::IsLiveWindow(m_hWnd) || QApplication::instance() == nullptr)
        return FALSE;
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    const platform::DialogTemplate* tpl = TemplateOrComplain(templateId);
    if (tpl == nullptr)
        return FALSE;
    // Without a parent, a modeless window is a top-level window of its own, as on the original
    // system: owned by no window (so neither kept above the active one nor hidden with it), with
    // a task-bar button of its own. It is placed once initialised: the program may move it; else
    // it goes beside the window that was active (where its template puts it when none was).
    const bool ownWindow = parent == nullptr;
    platform::BuildDialog(*tpl, this, platform::WindowClass::Dialog,
                          ownWindow ? nullptr : platform::OwnerWidget(parent),
                          ownWindow ? nullptr : parent->m_hWnd);
    HWND hwnd = m_hWnd;
    const QPointer<QWidget> active = ownWindow ? platform::OwnerWidget(nullptr) : nullptr;
    if (ownWindow)
        hwnd->widget->setAttribute(Qt::WA_Moved, false); // a move in OnInitDialog sets it again
    m_endRequested = false;
    const QPoint placed = hwnd->widget->pos();
    const BOOL focus = OnInitDialog();
    if (!platform::IsLiveWindow(hwnd))
        return FALSE;
    if (!ownWindow)
        CentreIfUnplaced(*this, placed,
                         !platform::IsLiveWindow(parent->m_hWnd) || !parent->m_hWnd->widget ||
                             !parent->m_hWnd->widget->isEnabled());
    else if (!hwnd->widget->testAttribute(Qt::WA_Moved) && !hwnd->widget->isVisible() &&
             !PlaceBeside(hwnd->widget, active.data()))
        hwnd->widget->move(placed);
    if (tpl->style & WS_VISIBLE)
    {
        QWidget* widget = hwnd->widget;
        widget->show();
        widget->raise();
        if (focus)
            FocusFirstTabStop(hwnd);
        // A modeless window is on screen, painted and active when Create returns: the program may
        // hold the thread next (a window that stands while a long call runs).
        const std::uint64_t serial = hwnd->serial;
        UpdateWindow();
        if (!platform::IsLiveWindow(hwnd) || hwnd->serial != serial)
            return FALSE;
        platform::ActivatePaintedWindow(hwnd->widget);
        platform::AnnounceModeless(hwnd, platform::WindowKind::Dialog);
    }
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_endRequested = true;
    platform::HideAndEndModal(m_hWnd);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (!platform::IsLiveWindow(m_hWnd))
        return FALSE;
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return exchange.Failed() ? FALSE : TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control == nullptr || !platform::IsLiveWindow(control->m_hWnd))
        return;
    control->SetFocus();
    if (auto* edit = dynamic_cast<QLineEdit*>(control->m_hWnd->widget.data()))
        edit->selectAll();
}

namespace
{
void MoveFocus(HWND dialog, int step)
{
    std::vector<HWND> stops;
    for (HWND child : platform::Children(dialog))
        if (platform::IsTabStop(child))
            stops.push_back(child);
    if (stops.empty())
        return;
    HWND focus = platform::HandleOfWidget(platform::FocusWidget());
    int at = -1;
    for (int i = 0; i < static_cast<int>(stops.size()); ++i)
        if (stops[static_cast<std::size_t>(i)] == focus)
            at = i;
    const int count = static_cast<int>(stops.size());
    const int next = at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
    if (CWnd* control = CWnd::FromHandle(stops[static_cast<std::size_t>(next)]))
        control->SetFocus();
}
} // namespace

void CDialog::NextDlgCtrl() const
{
    MoveFocus(m_hWnd, 1);
}

void CDialog::PrevDlgCtrl() const
{
    MoveFocus(m_hWnd, -1);
}

void CDialog::SetDefID(UINT id)
{
    for (HWND child : platform::Children(m_hWnd))
        if (auto* button = qobject_cast<QPushButton*>(child->widget.data()))
            button->setDefault(child->id == static_cast<int>(id));
}

DWORD CDialog::GetDefID() const
{
    for (HWND child : platform::Children(m_hWnd))
        if (auto* button = qobject_cast<QPushButton*>(child->widget.data());
            button && button->isDefault())
            return MAKELPARAM(child->id, 0x534B); // DC_HASDEFID in the high word
    return 0;
}

BOOL CDialog::RouteCommand(UINT id, UINT code, WPARAM wParam, LPARAM lParam)
{
    if (OnCmdMsg(id, code, wParam, lParam))
        return TRUE;
    // A command the dialog does not handle goes on to the application (ID_HELP: its help).
    if (code == 0 && id != IDOK && id != IDCANCEL)
        if (const platform::ApplicationLink* app = platform::Application())
            return app->command(id, code, wParam, lParam);
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CWnd::DefWindowProc(message, wParam, lParam);
}
