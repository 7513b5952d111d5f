#include "platform/user/dialogs/Button.h"

#include "platform/user/dialogs/ControlClasses.h"
#include "platform/user/windows/WindowRecord.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>

IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::CButton() = default;

namespace platform
{
namespace
{
// A push button, a radio button and a check box show their text beside them; a group box over
// its frame.
void SetButtonText(HWND hwnd, const QString& text)
{
    HWND__* record = Record(hwnd);
    QWidget* widget = record != nullptr ? record->widget.data() : nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
}

QString ButtonText(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    QWidget* widget = record != nullptr ? record->widget.data() : nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    return QString();
}
} // namespace

WindowClassProcedures ButtonClass()
{
    return {.windowProc = &ControlWindowProc,
            .setText = &SetButtonText,
            .text = &ButtonText,
            .makeObject = []() -> std::unique_ptr<CWnd> { return std::make_unique<CButton>(); }};
}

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
