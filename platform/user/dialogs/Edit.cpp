#include "platform/user/dialogs/Edit.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/user/dialogs/ControlClasses.h"
#include "platform/user/dialogs/DialogBuilder.h"
#include "platform/user/windows/Widgets.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace platform
{
namespace
{
EditWidget* EditOf(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    return record != nullptr ? dynamic_cast<EditWidget*>(record->widget.data()) : nullptr;
}

// WM_CHAR: a typed character goes in where the cursor stands (replacing the selection); a
// backspace takes the character before it.
void EditChar(EditWidget* edit, UINT ch)
{
    if (edit->isReadOnly())
    {
        Beep(0, 0);
        return;
    }
    if (ch == '\b')
    {
        edit->backspace();
        return;
    }
    const char32_t cp = AnsiCodePoint(static_cast<unsigned char>(ch));
    if (cp == 0 || ch < 0x20)
        return;
    // At the limit the control refuses the character with a beep, as the original does.
    const int kept = static_cast<int>(edit->text().size() - edit->selectedText().size());
    if (kept >= edit->limit)
    {
        Beep(0, 0);
        return;
    }
    edit->insert(QString::fromUcs4(&cp, 1));
}

// The edit's window procedure: typed characters, and the focus told to the parent.
LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CHAR:
        if (EditWidget* edit = EditOf(hwnd))
            EditChar(edit, static_cast<UINT>(wParam));
        return 0;
    case WM_SETFOCUS:
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    default:
        return ControlWindowProc(hwnd, message, wParam, lParam);
    }
}

void SetEditText(HWND hwnd, const QString& text)
{
    EditWidget* edit = EditOf(hwnd);
    if (edit == nullptr)
        return;
    const bool same = edit->text() == text;
    edit->SetTextAsProgram(text);
    // A new text is a change even when it reads the same, as for the original control.
    if (same)
        Notify(hwnd, EN_CHANGE);
}

QString EditText(HWND hwnd)
{
    EditWidget* edit = EditOf(hwnd);
    return edit != nullptr ? edit->text() : QString();
}

void WipeEdit(HWND hwnd)
{
    EditWidget* edit = EditOf(hwnd);
    if (edit == nullptr)
        return;
    // The edit's text and the text it lays out to draw (its own copy: the toolkit makes one to
    // replace characters it cannot draw), and the text as last accepted.
    WipeStoredText(edit->text());
    WipeStoredText(edit->displayText());
    WipeStoredText(edit->accepted);
    edit->accepted.clear();
    edit->clear();
}
} // namespace

WindowClassProcedures EditClass()
{
    return {.windowProc = &EditWindowProc,
            .setText = &SetEditText,
            .text = &EditText,
            .wipeText = &WipeEdit,
            .makeObject = []() -> std::unique_ptr<CWnd> { return std::make_unique<CEdit>(); }};
}
} // namespace platform

using platform::EditOf;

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
