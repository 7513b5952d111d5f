#include "platform/user/dialogs/Accessibility.h"

#include "platform/user/dialogs/internal/DialogBuilder.h"
#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/NonClient.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

#include <strings.h>

namespace platform
{
namespace
{
// The picture a window draws, read as text: one object, the window's lines.
class PictureAccessible : public QAccessibleInterface, public QAccessibleTextInterface
{
public:
    explicit PictureAccessible(QWidget* window) : window_(window) {}

    bool isValid() const override { return window_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return window_ ? QAccessible::queryAccessibleInterface(window_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? Lines() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!window_)
            return {};
        // The window's client area, inside the frame the layer may draw (NonClient.h).
        const QRect client = ClientRectOf(window_);
        return QRect(window_->mapToGlobal(client.topLeft()), client.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.multiLine = true;
        state.invisible = !window_ || !window_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : nullptr;
    }

    // The text is read, never edited or selected.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString lines = Lines();
        if (start < 0 || end < start)
            return {};
        return lines.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Lines().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

    QString Lines() const
    {
        return window_ ? window_->property(kAccessibleTextProperty).toString() : QString();
    }

private:
    QPointer<QWidget> window_;
};

HWND__* RecordOf(const QWidget* widget)
{
    return Record(HandleOfWidget(widget));
}

// A dialog, a sheet or a message box: named by its caption (the toolkit's way); a message box
// is an alert whose text is its description; a window with a picture text has the picture as
// one more child.
class WindowAccessible : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Dialog) {}
    ~WindowAccessible() override
    {
        if (pictureId_ != 0)
            QAccessible::deleteAccessibleInterface(pictureId_);
    }

    QAccessible::Role role() const override
    {
        const HWND__* record = RecordOf(widget());
        return record != nullptr && record->windowClass == WindowClass::MessageBox
                   ? QAccessible::AlertMessage
                   : QAccessible::Dialog;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description && role() == QAccessible::AlertMessage)
            if (auto* message = widget()->findChild<QLabel*>(QStringLiteral("message")))
                return message->text();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override
    {
        return QAccessibleWidget::childCount() + (HasPicture() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override
    {
        if (HasPicture() && index == QAccessibleWidget::childCount())
            return Picture();
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child != nullptr && pictureId_ != 0 && child == Picture())
            return HasPicture() ? QAccessibleWidget::childCount() : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

    bool HasPicture() const
    {
        return !widget()->property(kAccessibleTextProperty).toString().isEmpty();
    }
    QAccessibleInterface* Picture() const
    {
        if (pictureId_ == 0)
            pictureId_ = QAccessible::registerAccessibleInterface(new PictureAccessible(widget()));
        return QAccessible::accessibleInterface(pictureId_);
    }

private:
    mutable QAccessible::Id pictureId_ = 0;
};

// A drop-down list. On this desktop a combo box's name is what it shows (its label comes by the
// "labelled by" relation), as the toolkit does for its own; an owner-drawn entry shows what its
// owner named it, and the selection field with nothing selected what the owner named that.
class ComboAccessible : public QAccessibleWidget
{
public:
    explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    QString Shown() const
    {
        const int index = Combo()->currentIndex();
        if (index < 0)
            return Combo()->property(kNoSelectionNameProperty).toString();
        const QString name = Combo()->itemData(index, Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? Combo()->itemText(index) : name;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name || kind == QAccessible::Value)
        {
            const QString shown = Shown();
            if (!shown.isEmpty() || kind == QAccessible::Value)
                return shown;
        }
        return QAccessibleWidget::text(kind);
    }
    // The drop-down list is the one child; its entries are named by the model.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const bool open = Combo()->view()->isVisible();
        state.expandable = true;
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
        {
            if (Combo()->view()->isVisible())
                Combo()->hidePopup();
            else
                Combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A radio button of a group the layer keeps (its buttons are not exclusive by themselves, so
// the toolkit would take them for check boxes).
class RadioAccessible : public QAccessibleWidget
{
public:
    explicit RadioAccessible(QRadioButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }

    QRadioButton* Button() const { return static_cast<QRadioButton*>(widget()); }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return ControlText(ToAnsi(Button()->text()).c_str(), false);
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* LayerInterface(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return new ComboAccessible(combo);
    if (auto* radio = qobject_cast<QRadioButton*>(object))
        return new RadioAccessible(radio);
    if (auto* dialog = qobject_cast<QDialog*>(object))
        return new WindowAccessible(dialog);
    return nullptr;
}

bool IsTextStatic(const DialogItem& item)
{
    const DWORD type = item.style & SS_TYPEMASK;
    return strcasecmp(item.windowClass, "STATIC") == 0 && type != SS_ICON && type != SS_BITMAP &&
           item.text != nullptr && item.text[0] != '\0';
}

// A control whose window text is no name a person reads: an edit's text is its content, and a
// combo box has none.
bool NamedByLabel(const DialogItem& item)
{
    return strcasecmp(item.windowClass, "EDIT") == 0 ||
           strcasecmp(item.windowClass, "COMBOBOX") == 0;
}

bool IsPicture(const DialogItem& item)
{
    const DWORD type = item.style & SS_TYPEMASK;
    return strcasecmp(item.windowClass, "STATIC") == 0 &&
           (type == SS_ICON || type == SS_BITMAP || item.text == nullptr || item.text[0] == '\0');
}
} // namespace

void InstallAccessibility()
{
    if (QApplication::instance() == nullptr)
        return;
    QAccessible::removeFactory(&LayerInterface);
    QAccessible::installFactory(&LayerInterface);
}

void NameControlsByLabels(const DialogTemplate& tpl, const std::vector<QWidget*>& created)
{
    for (std::size_t index = 0; index < tpl.items.size() && index < created.size(); ++index)
    {
        if (!NamedByLabel(tpl.items[index]))
            continue;
        // The nearest static text before the control, over other unnamed controls and pictures;
        // a button or a group box between them ends the search.
        for (std::size_t before = index; before-- > 0;)
        {
            const DialogItem& item = tpl.items[before];
            if (IsTextStatic(item))
            {
                created[index]->setAccessibleName(ControlText(item.text, false));
                if (auto* label = qobject_cast<QLabel*>(created[before]); label && !label->buddy())
                    label->setBuddy(created[index]);
                break;
            }
            if (!NamedByLabel(item) && !IsPicture(item))
                break;
        }
    }
}
} // namespace platform

BOOL SetWindowAccessibleText(HWND hwnd, LPCSTR text)
{
    HWND__* record = platform::Record(hwnd);
    if (record == nullptr || !record->widget)
        return FALSE;
    QString lines = platform::ToQString(text != nullptr ? text : "");
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QWidget* widget = record->widget;
    if (widget->property(platform::kAccessibleTextProperty).toString() == lines)
        return TRUE;
    widget->setProperty(platform::kAccessibleTextProperty, lines);
    if (QAccessible::isActive())
    {
        // A reader that shows the window learns that its picture changed.
        if (auto* window = dynamic_cast<platform::WindowAccessible*>(
                QAccessible::queryAccessibleInterface(widget));
            window != nullptr && window->HasPicture())
        {
            QAccessibleEvent changed(window->Picture(), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
        QAccessibleEvent children(widget, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&children);
    }
    return TRUE;
}
