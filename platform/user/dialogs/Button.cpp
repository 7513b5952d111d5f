// The button control, whole: the radio button's widget (arrow keys move the focus and the check
// round its group) and the group's tab stop; push buttons, check boxes and group boxes as a
// template makes them (MakeButton), each click told as BN_CLICKED; the window text; and CButton.
#include "platform/user/dialogs/Button.h"

#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/dialogs/internal/DialogBuilder.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/WindowWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::CButton() = default;

namespace platform
{
namespace
{
// An automatic radio button of a group: the arrow keys move focus and check together.
class RadioWidget : public QRadioButton, public WindowWidget
{
public:
    RadioWidget(const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

RadioWidget::RadioWidget(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

void RadioWidget::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    int step = 0;
    if (mods == Qt::NoModifier)
        switch (event->key())
        {
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        default:
            break;
        }
    QButtonGroup* buttons = group();
    if (step == 0 || buttons == nullptr)
    {
        QRadioButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // The dialog manager's arrow keys: the next button of the group that can take the focus,
    // round the group; an automatic radio button is pressed as the focus reaches it, so focus
    // and check move together and the dialog hears BN_CLICKED.
    const QList<QAbstractButton*> members = buttons->buttons();
    const int count = static_cast<int>(members.size());
    const int at = static_cast<int>(members.indexOf(this));
    for (int n = 1; n < count; ++n)
    {
        QAbstractButton* next = members[((at + step * n) % count + count) % count];
        if (!next->isEnabled() || next->isHidden())
            continue;
        next->setFocus(Qt::TabFocusReason);
        if (!next->isChecked())
            next->click();
        return;
    }
}

// A button tells its parent of a click (BN_CLICKED), once the widget is a window's.
void TellClicks(QAbstractButton* button)
{
    QObject::connect(button, &QAbstractButton::clicked,
                     [button] { Notify(HandleOfWidget(button), BN_CLICKED); });
}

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

bool IsPushButton(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || record->windowClass != WindowClass::Button)
        return false;
    const DWORD kind = record->style & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

QWidget* MakeButton(const DialogItem& item, QWidget* parent)
{
    const DWORD kind = item.style & BS_TYPEMASK;
    if (kind == BS_GROUPBOX)
    {
        auto* box = new QGroupBox(ControlText(item.text, false), parent);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX)
    {
        auto* box = new QCheckBox(ControlText(item.text, true), parent);
        TellClicks(box);
        return box;
    }
    return MakePushButton(ControlText(item.text, true), parent, kind == BS_DEFPUSHBUTTON);
}

QPushButton* MakePushButton(const QString& text, QWidget* parent, bool isDefault)
{
    auto* button = new QPushButton(text, parent);
    // The dialog manager's default frame: heavy on the default push button, and on a push button
    // while it has the focus.
    button->setAutoDefault(true);
    button->setDefault(isDefault);
    TellClicks(button);
    return button;
}

QAbstractButton* MakeRadioButton(const DialogItem& item, QWidget* parent)
{
    auto* radio = new RadioWidget(ControlText(item.text, true), parent);
    // The group's exclusion is the builder's button group, which knows the template's groups.
    radio->setAutoExclusive(false);
    TellClicks(radio);
    return radio;
}

void RadioGroupTabStop(QButtonGroup* group, QAbstractButton* tabStop)
{
    // Tab reaches a radio group at its checked button (the group's own tab stop while none is
    // checked): that button alone is in the keyboard's tab order.
    QAbstractButton* checked = group->checkedButton();
    QAbstractButton* target =
        checked != nullptr && checked->isEnabled() && !checked->isHidden() ? checked : tabStop;
    for (QAbstractButton* button : group->buttons())
        button->setFocusPolicy(button == target ? Qt::StrongFocus : Qt::ClickFocus);
}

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
