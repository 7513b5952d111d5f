#include "platform/user/dialogs/PropertySheet.h"

#include "platform/user/base/internal/LayerTexts.h"
#include "platform/user/dialogs/Accessibility.h"
#include "platform/user/dialogs/internal/DialogBuilder.h"
#include "platform/user/dialogs/internal/DialogUnits.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/windows/internal/UpperWings.h"
#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/dialogs/internal/DialogFrame.h"
#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/windows/internal/NonClient.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>

// ---- page ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage()
{
    Construct(0, 0);
}

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
{
    Construct(templateId, captionId);
}

CPropertyPage::~CPropertyPage()
{
    if (m_pSheet != nullptr)
        std::erase(m_pSheet->m_pages, this);
}

void CPropertyPage::Construct(UINT templateId, UINT captionId)
{
    m_nIDTemplate = templateId;
    m_psp.dwSize = sizeof(PROPSHEETPAGE);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = MAKEINTRESOURCE(templateId);
    if (captionId != 0)
    {
        CString caption;
        caption.LoadString(captionId);
        m_psp.pszTitle = static_cast<const char*>(caption);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

// A page's OK and Cancel are notices from the sheet; the sheet ends itself.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed)
{
    if (m_pSheet == nullptr)
        return;
    if (CWnd* apply = m_pSheet->GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(changed);
}

BOOL CPropertyPage::RouteCommand(UINT id, UINT code, WPARAM wParam, LPARAM lParam)
{
    if (OnCmdMsg(id, code, wParam, lParam))
        return TRUE;
    // The page's unhandled commands (its Help) go on to the sheet.
    if (code == 0 && id != IDOK && id != IDCANCEL && m_pSheet != nullptr &&
        platform::IsLiveWindow(m_pSheet->m_hWnd))
    {
        m_pSheet->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return TRUE;
    }
    return FALSE;
}

LRESULT CPropertyPage::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CDialog::DefWindowProc(message, wParam, lParam);
}

// ---- sheet ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet()
{
    m_psh = PROPSHEETHEADER{sizeof(PROPSHEETHEADER), PSH_DEFAULT, 0};
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), m_strCaption(caption)
{
    m_psh = PROPSHEETHEADER{sizeof(PROPSHEETHEADER), PSH_DEFAULT, selectPage};
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) : m_pParentWnd(parent)
{
    m_strCaption.LoadString(captionId);
    m_psh = PROPSHEETHEADER{sizeof(PROPSHEETHEADER), PSH_DEFAULT, selectPage};
}

CPropertySheet::~CPropertySheet()
{
    if (platform::IsLiveWindow(m_hWnd))
        platform::DestroyWindowRecord(m_hWnd);
    for (CPropertyPage* page : m_pages)
        page->m_pSheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (page == nullptr)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
}

int CPropertySheet::GetPageCount() const
{
    return static_cast<int>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)]
                                                : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_nActivePage);
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (GetPage(index) == nullptr)
        return FALSE;
    m_nActivePage = index;
    if (HWND__* record = platform::Record(m_hWnd))
        if (auto* tabs = record->widget->findChild<QTabWidget*>())
            tabs->setCurrentIndex(index);
    return TRUE;
}

void CPropertySheet::SetTitle(LPCSTR caption)
{
    m_strCaption = caption;
    if (platform::IsLiveWindow(m_hWnd))
        SetWindowText(caption);
}

namespace
{
UINT PageTemplateId(const CPropertyPage& page)
{
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(page.m_psp.pszTemplate) & 0xffffu);
}
} // namespace

int CPropertySheet::DoModal()
{
    if (platform::IsLiveWindow(m_hWnd) || QApplication::instance() == nullptr || m_pages.empty())
        return -1;
    std::vector<const platform::DialogTemplate*> templates;
    for (CPropertyPage* page : m_pages)
    {
        const platform::DialogTemplate* tpl = platform::FindDialogTemplate(PageTemplateId(*page));
        if (tpl == nullptr)
        {
            std::fprintf(stderr, "property page template %u: not in the program's resources\n",
                         PageTemplateId(*page));
            return -1;
        }
        templates.push_back(tpl);
    }

    // The sheet's measures come from its first page's font, as the original takes them.
    platform::InstallAccessibility();
    const QFont font = platform::DialogFont(templates[0]->fontFace, templates[0]->pointSize);
    const platform::BaseUnits units = platform::DialogBaseUnits(font);
    constexpr DWORD sheetStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    auto* frame = platform::MakeDialogFrame(platform::OwnerWidget(m_pParentWnd), sheetStyle);
    frame->setFont(font);
    frame->setWindowTitle(platform::ToQString(static_cast<const char*>(m_strCaption)));
    HWND sheet = platform::CreateWindowRecord(platform::WindowClass::Sheet, frame, this,
                                              m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, 0,
                                              sheetStyle, 0);

    const QRect margin = platform::DialogRectToPixels(units, 7, 7, 50, 14); // margin, button size
    const int gap = platform::MulDiv(4, units.x, 4);
    QWidget* area = platform::ClientAreaOf(frame); // the parent of the tabs and buttons
    auto* tabs = new QTabWidget(area);
    tabs->setFocusPolicy(Qt::NoFocus);
    QSize pageSize(0, 0);
    for (std::size_t index = 0; index < m_pages.size(); ++index)
    {
        CPropertyPage* page = m_pages[index];
        auto* holder = new QWidget;
        HWND pageHandle = platform::BuildDialog(*templates[index], page,
                                                platform::WindowClass::Page, holder, sheet);
        QWidget* pageWidget = pageHandle->widget;
        pageWidget->move(0, 0);
        pageSize = pageSize.expandedTo(pageWidget->size());
        holder->setMinimumSize(pageWidget->size());
        const char* title = (page->m_psp.dwFlags & PSP_USETITLE)
                                ? static_cast<const char*>(page->m_psp.pszTitle)
                                : templates[index]->caption;
        tabs->addTab(holder, platform::ControlText(title, true));
    }
    tabs->move(margin.left(), margin.top());
    tabs->resize(tabs->sizeHint().expandedTo(pageSize));

    struct ButtonSpec
    {
        int id;
        const char* text;
        bool shown;
    };
    const ButtonSpec buttons[] = {
        {IDOK, platform::LayerText(IDS_LAYER_OK), true},
        {IDCANCEL, platform::LayerText(IDS_LAYER_CANCEL), true},
        {ID_APPLY_NOW, platform::LayerText(IDS_LAYER_APPLY), !(m_psh.dwFlags & PSH_NOAPPLYNOW)},
        {ID_HELP, platform::LayerText(IDS_LAYER_HELP), (m_psh.dwFlags & PSH_HASHELP) != 0}};
    const int buttonsTop = tabs->geometry().bottom() + 1 + margin.top();
    int count = 0;
    for (const ButtonSpec& spec : buttons)
        count += spec.shown ? 1 : 0;
    int x = tabs->geometry().right() + 1 - count * margin.width() - (count - 1) * gap;
    for (const ButtonSpec& spec : buttons)
    {
        if (!spec.shown)
            continue;
        QPushButton* button =
            platform::MakePushButton(platform::ToQString(spec.text), area, spec.id == IDOK);
        button->setGeometry(x, buttonsTop, margin.width(), margin.height());
        button->setEnabled(spec.id != ID_APPLY_NOW);
        x += margin.width() + gap;
        platform::CreateWindowRecord(
            platform::WindowClass::Button, button, nullptr, sheet, spec.id,
            WS_TABSTOP | (spec.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0);
    }
    platform::SetClientSize(frame, QSize(tabs->geometry().right() + 1 + margin.left(),
                                         buttonsTop + margin.height() + margin.top()));

    m_endRequested = false;
    m_nModalResult = -1;
    const QPoint placed = frame->pos();
    m_nActivePage = m_psh.nStartPage < m_pages.size() ? static_cast<int>(m_psh.nStartPage) : 0;
    tabs->setCurrentIndex(m_nActivePage);
    // Each page initialises as the sheet is created.
    for (CPropertyPage* page : m_pages)
        if (platform::IsLiveWindow(page->m_hWnd) && page->OnInitDialog())
            if (page == GetActivePage())
                if (HWND first = platform::FirstTabStop(page->m_hWnd))
                    CWnd::FromHandle(first)->SetFocus();
    if (CPropertyPage* active = GetActivePage())
        active->OnSetActive();
    // Centred over its owner or the screen as a modal dialog is, unless a page placed it (left
    // to the toolkit, its guess at the frame put it off centre on X11).
    if (!m_endRequested && platform::IsLiveWindow(sheet) && !frame->isVisible() &&
        frame->pos() == placed)
        CenterWindow();
    if (!m_endRequested && platform::IsLiveWindow(sheet))
        platform::RunModalLoop(sheet, platform::WindowKind::PropertySheet, std::string(), 0);
    if (platform::IsLiveWindow(sheet))
        platform::DestroyWindowRecord(sheet);
    return m_nModalResult;
}

void CPropertySheet::EndDialog(int result)
{
    m_nModalResult = result;
    m_endRequested = true;
    platform::HideAndEndModal(m_hWnd);
}

BOOL CPropertySheet::ApplyPages()
{
    for (CPropertyPage* page : m_pages)
        if (platform::IsLiveWindow(page->m_hWnd) && !page->OnKillActive())
            return FALSE;
    for (CPropertyPage* page : m_pages)
        if (platform::IsLiveWindow(page->m_hWnd))
            page->OnOK();
    return TRUE;
}

BOOL CPropertySheet::RouteCommand(UINT id, UINT code, WPARAM wParam, LPARAM lParam)
{
    if (OnCmdMsg(id, code, wParam, lParam))
        return TRUE;
    if (code == 0 && id != IDOK && id != IDCANCEL && id != ID_APPLY_NOW)
        if (const platform::ApplicationLink* app = platform::Application())
            return app->command(id, code, wParam, lParam);
    return FALSE;
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == 0)
    {
        switch (LOWORD(wParam))
        {
        case IDOK:
            if (ApplyPages())
                EndDialog(IDOK);
            return 0;
        case IDCANCEL:
            for (CPropertyPage* page : m_pages)
                if (platform::IsLiveWindow(page->m_hWnd))
                    page->OnCancel();
            EndDialog(IDCANCEL);
            return 0;
        case ID_APPLY_NOW:
            if (ApplyPages())
                if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
                    apply->EnableWindow(FALSE);
            return 0;
        default:
            break;
        }
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
