#include "platform/user/dialogs/DataExchange.h"

#include "platform/user/base/internal/LayerTexts.h"
#include "platform/user/dialogs/Button.h"
#include "platform/user/dialogs/internal/DialogBuilder.h"
#include "platform/user/dialogs/MessageBox.h"
#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/windows/internal/WindowRecord.h"

#include <QLineEdit>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
{
}

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = m_pDlgWnd != nullptr ? platform::FindChild(m_pDlgWnd->m_hWnd, id) : nullptr;
    if (control == nullptr)
        std::fprintf(stderr, "dialog %u: data exchange names control %d, which it does not have\n",
                     platform::Record(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr)
                         ? m_pDlgWnd->m_hWnd->templateId
                         : 0u,
                     id);
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    m_bFailed = TRUE;
    CWnd* control = CWnd::FromHandle(m_hWndLastControl);
    if (control == nullptr)
        return;
    control->SetFocus();
    if (m_bEditLastControl)
        if (auto* edit = dynamic_cast<QLineEdit*>(m_hWndLastControl->widget.data()))
            edit->selectAll();
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    if (pDX->Failed())
        return;
    CWnd* control = CWnd::FromHandle(pDX->PrepareEditCtrl(id));
    if (control == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    if (pDX->Failed())
        return;
    CWnd* control = CWnd::FromHandle(pDX->PrepareEditCtrl(id));
    if (control == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate)
    {
        control->SetWindowText(std::to_string(value).c_str());
        return;
    }
    CString text;
    control->GetWindowText(text);
    const char* begin = text;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == begin || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
    {
        AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = static_cast<int>(parsed);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars)
{
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
    {
        if (value.GetLength() > maxChars)
        {
            CString message;
            message.Format(platform::LayerText(AFX_IDP_PARSE_STRING_SIZE), maxChars);
            AfxMessageBox(message, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    }
    else if (pDX->m_bEditLastControl)
        platform::SetEditLimit(pDX->m_hWndLastControl, maxChars);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (pDX->Failed() || control.m_hWnd != nullptr)
        return;
    HWND hwnd = pDX->PrepareCtrl(id);
    if (hwnd != nullptr)
        control.SubclassWindow(hwnd);
}

namespace
{
// The radio buttons of the group that starts at `first`: up to the next control with WS_GROUP.
std::vector<HWND> RadioGroup(HWND dialog, HWND first)
{
    std::vector<HWND> group;
    bool inside = false;
    for (HWND child : platform::Children(dialog))
    {
        if (child == first)
            inside = true;
        else if (inside && (child->style & WS_GROUP))
            break;
        if (inside && child->windowClass == platform::WindowClass::Button &&
            (child->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            group.push_back(child);
    }
    return group;
}
} // namespace

void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    if (pDX->Failed())
        return;
    HWND first = pDX->PrepareCtrl(id);
    if (first == nullptr)
        return;
    const std::vector<HWND> group = RadioGroup(pDX->m_pDlgWnd->m_hWnd, first);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    for (std::size_t index = 0; index < group.size(); ++index)
    {
        if (pDX->m_bSaveAndValidate)
        {
            if (platform::ButtonCheck(group[index]) == BST_CHECKED)
                value = static_cast<int>(index);
        }
        else
            platform::SetButtonCheck(
                group[index], static_cast<int>(index) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    if (pDX->Failed())
        return;
    HWND button = pDX->PrepareCtrl(id);
    if (button == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = platform::ButtonCheck(button);
    else
        platform::SetButtonCheck(button, value);
}
