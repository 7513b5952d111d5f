#include "platform/user/dialogs/Edit.h"

#include "platform/user/dialogs/DialogBuilder.h"
#include "platform/user/windows/Widgets.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace
{
platform::EditWidget* EditOf(HWND hwnd)
{
    HWND__* record = platform::Record(hwnd);
    return record != nullptr ? dynamic_cast<platform::EditWidget*>(record->widget.data()) : nullptr;
}
} // namespace

CEdit::CEdit() = default;

void CEdit::LimitText(int maxChars)
{
    platform::SetEditLimit(m_hWnd, maxChars);
}

UINT CEdit::GetLimitText() const
{
    platform::EditWidget* edit = EditOf(m_hWnd);
    return edit != nullptr ? static_cast<UINT>(edit->limit) : 0;
}

void CEdit::SetSel(int start, int end, BOOL)
{
    platform::EditWidget* edit = EditOf(m_hWnd);
    if (edit == nullptr)
        return;
    const int length = static_cast<int>(edit->text().size());
    if (start < 0)
    {
        edit->deselect();
        return;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(start, length);
    if (end < start)
        std::swap(start, end);
    edit->setSelection(start, end - start);
}

void CEdit::SetSel(DWORD selection, BOOL noScroll)
{
    SetSel(static_cast<short>(LOWORD(selection)), static_cast<short>(HIWORD(selection)), noScroll);
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    platform::EditWidget* edit = EditOf(m_hWnd);
    if (edit == nullptr)
        return;
    if (edit->hasSelectedText())
    {
        start = edit->selectionStart();
        end = start + static_cast<int>(edit->selectedText().size());
    }
    else
        start = end = edit->cursorPosition();
}

DWORD CEdit::GetSel() const
{
    int start = 0, end = 0;
    GetSel(start, end);
    return static_cast<DWORD>(MAKELPARAM(start, end));
}

void CEdit::ReplaceSel(LPCSTR text, BOOL)
{
    if (platform::EditWidget* edit = EditOf(m_hWnd))
        edit->InsertAsProgram(platform::ToQString(text));
}

void CEdit::Clear()
{
    if (platform::EditWidget* edit = EditOf(m_hWnd); edit && edit->hasSelectedText())
        edit->del();
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    platform::EditWidget* edit = EditOf(m_hWnd);
    if (edit == nullptr)
        return FALSE;
    edit->setReadOnly(readOnly != FALSE);
    return TRUE;
}
