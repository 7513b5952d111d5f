#include "platform/user/dialogs/internal/DialogBuilder.h"

#include "platform/user/dialogs/Accessibility.h"
#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/dialogs/internal/DialogFrame.h"
#include "platform/user/dialogs/internal/DialogUnits.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/windows/internal/NonClient.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <cstring>
#include <strings.h>
#include <utility>

namespace platform
{
QString ControlText(const char* ansi, bool mnemonics)
{
    const QString text = ToQString(ansi);
    if (mnemonics)
        return text;
    // Without a buddy Qt would show '&' itself: keep the letters, drop the marks.
    QString plain;
    for (int i = 0; i < text.size(); ++i)
    {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        plain += text[i];
    }
    return plain;
}

QWidget* OwnerWidget(CWnd* owner)
{
    if (owner != nullptr)
        if (HWND__* record = Record(owner->m_hWnd); record != nullptr && record->widget)
            return record->widget->window();
    // No owner given: the program's active window, as the class library takes it, so that the new
    // window stays above it and is the popup that the active window hands activation on to.
    // While the program is not the active application, the window of the innermost modal run.
    if (QWidget* active = QApplication::activeWindow();
        active != nullptr && active->isVisible() && HandleOfWidget(active) != nullptr)
        return active;
    if (HWND__* record = Record(ActiveModalWindow()); record != nullptr && record->widget)
        return record->widget->window();
    return nullptr;
}

bool IsTabStop(HWND control)
{
    if (control == nullptr || !control->widget || !control->widget->isEnabled() ||
        control->widget->isHidden())
        return false;
    // A radio group's tab stop is its checked button, whatever the template marked.
    if (auto* radio = qobject_cast<QRadioButton*>(control->widget.data()); radio && radio->group())
        return (radio->focusPolicy() & Qt::TabFocus) != 0;
    return (control->style & WS_TABSTOP) != 0;
}

HWND FirstTabStop(HWND dialog)
{
    for (HWND child : Children(dialog))
        if (IsTabStop(child))
            return child;
    return nullptr;
}

HWND BuildDialog(const DialogTemplate& tpl, CWnd* wnd, WindowClass cls, QWidget* qtParent,
                 HWND owner)
{
    InstallAccessibility();
    const QFont font = DialogFont(tpl.fontFace, tpl.pointSize);
    const BaseUnits units = DialogBaseUnits(font);

    QWidget* frame = nullptr;
    if (cls == WindowClass::Page)
        frame = new PageWidget(qtParent);
    else
    {
        frame = MakeDialogFrame(qtParent, tpl.style);
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    frame->setFont(font);
    const QRect client = DialogRectToPixels(units, tpl.x, tpl.y, tpl.cx, tpl.cy);
    // The template's size is the client area's; the window grows by its frame.
    SetClientSize(frame, client.size());
    QWidget* area = ClientAreaOf(frame); // the controls' parent: client coordinates
    if (cls != WindowClass::Page)
    {
        // Centred dialogs and owned ones are placed by the window system when shown.
        if (!(tpl.style & DS_CENTER) && qtParent == nullptr)
            frame->move(client.topLeft());
    }
    frame->setWindowTitle(ToQString(tpl.caption));
    if (cls == WindowClass::Page)
        frame->setAccessibleName(ToQString(tpl.caption)); // a page is no window: no caption
    HWND dialog = CreateWindowRecord(cls, frame, wnd, owner, 0, tpl.style, tpl.id);

    QWidget* previousFocusable = nullptr;
    QButtonGroup* radioGroup = nullptr;
    // Each group of automatic radio buttons with the button the template makes its tab stop.
    std::vector<std::pair<QButtonGroup*, QAbstractButton*>> radioGroups;
    std::vector<std::pair<QLabel*, std::size_t>> labels; // label, index of its item
    std::vector<QWidget*> created;

    for (std::size_t index = 0; index < tpl.items.size(); ++index)
    {
        const DialogItem& item = tpl.items[index];
        const QRect rect = DialogRectToPixels(units, item.x, item.y, item.cx, item.cy);
        const DWORD kind = item.style & BS_TYPEMASK;
        QWidget* control = nullptr;
        WindowClass controlClass = WindowClass::Static;
        const bool startsGroup = (item.style & WS_GROUP) != 0;
        if (startsGroup)
            radioGroup = nullptr;

        if (strcasecmp(item.windowClass, "BUTTON") == 0)
        {
            controlClass = WindowClass::Button;
            if (kind == BS_AUTORADIOBUTTON)
            {
                QAbstractButton* radio = MakeRadioButton(item, area);
                if (radioGroup == nullptr)
                {
                    radioGroup = new QButtonGroup(frame);
                    radioGroup->setExclusive(true);
                    radioGroups.emplace_back(radioGroup, nullptr);
                }
                if ((item.style & WS_TABSTOP) && radioGroups.back().second == nullptr)
                    radioGroups.back().second = radio;
                radioGroup->addButton(radio);
                control = radio;
            }
            else
                control = MakeButton(item, area);
        }
        else if (strcasecmp(item.windowClass, "EDIT") == 0)
        {
            controlClass = WindowClass::Edit;
            control = MakeEdit(item, area);
        }
        else if (strcasecmp(item.windowClass, "COMBOBOX") == 0)
        {
            controlClass = WindowClass::ComboBox;
            control = MakeComboBox(item, area, rect.height());
        }
        else
        {
            controlClass = WindowClass::Static;
            QLabel* label = MakeStatic(item, area);
            if (HasMnemonicText(item))
                labels.emplace_back(label, index);
            control = label;
        }

        // Icons and bitmaps size their control to the picture, as on the original system: to its
        // size in pixels of the dialog, which a picture of a denser form covers with more device
        // pixels.
        QRect placed = rect;
        if (auto* label = qobject_cast<QLabel*>(control); label && !label->pixmap().isNull())
            placed.setSize(label->pixmap().deviceIndependentSize().toSize());
        if (controlClass == WindowClass::ComboBox)
            placed.setHeight(control->sizeHint().height());
        control->setGeometry(placed);
        if (item.style & WS_DISABLED)
            control->setEnabled(false);
        if (controlClass == WindowClass::Edit || controlClass == WindowClass::ComboBox ||
            (controlClass == WindowClass::Button && kind != BS_GROUPBOX))
        {
            control->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
            if (previousFocusable != nullptr)
                QWidget::setTabOrder(previousFocusable, control);
            previousFocusable = control;
        }
        // The control's window; from here its widget's signals are the notifications the
        // parent's message map names (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE).
        CreateWindowRecord(controlClass, control, nullptr, dialog, item.id, item.style, 0);
        if (auto* box = qobject_cast<QGroupBox*>(control))
            box->lower();
        created.push_back(control);
    }

    for (auto& [group, tabStop] : radioGroups)
    {
        if (tabStop == nullptr)
            tabStop = group->buttons().front();
        RadioGroupTabStop(group, tabStop);
        QObject::connect(group, &QButtonGroup::buttonToggled,
                         [group, tabStop] { RadioGroupTabStop(group, tabStop); });
    }

    // A label's mnemonic moves the focus to the control after it in the template.
    for (auto& [label, index] : labels)
    {
        QWidget* buddy = nullptr;
        for (std::size_t next = index + 1; next < created.size() && buddy == nullptr; ++next)
            if (created[next]->focusPolicy() != Qt::NoFocus)
                buddy = created[next];
        label->setText(ControlText(tpl.items[index].text, buddy != nullptr));
        if (buddy != nullptr)
            label->setBuddy(buddy);
    }
    NameControlsByLabels(tpl, created);
    return dialog;
}
} // namespace platform
