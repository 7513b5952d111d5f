#include "platform/user/dialogs/Button.h"

#include "platform/user/windows/WindowRecord.h"

#include <QAbstractButton>
#include <QButtonGroup>

IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::CButton() = default;

namespace platform
{
void SetButtonCheck(HWND hwnd, int check)
{
    HWND__* record = Record(hwnd);
    auto* button =
        record != nullptr ? qobject_cast<QAbstractButton*>(record->widget.data()) : nullptr;
    if (button == nullptr || !button->isCheckable())
        return;
    // An exclusive group refuses to uncheck its checked button; the original lets a program
    // leave a radio group with none checked.
    QButtonGroup* group = button->group();
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive && check == BST_UNCHECKED)
        group->setExclusive(false);
    button->setChecked(check == BST_CHECKED);
    if (exclusive && check == BST_UNCHECKED)
        group->setExclusive(true);
}

int ButtonCheck(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    auto* button =
        record != nullptr ? qobject_cast<QAbstractButton*>(record->widget.data()) : nullptr;
    return button != nullptr && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
} // namespace platform

void CButton::SetCheck(int check)
{
    platform::SetButtonCheck(m_hWnd, check);
}

int CButton::GetCheck() const
{
    return platform::ButtonCheck(m_hWnd);
}
