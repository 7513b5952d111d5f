// The combo box, whole: the widget and its owner drawing (entries and the selection field drawn
// through the object's DrawItem, the dropped list sized from the template), the owner's choice
// told as CBN_SELCHANGE (MakeComboBox), the window text; and CComboBox.
#include "platform/user/dialogs/ComboBox.h"

#include "platform/user/dialogs/Accessibility.h"
#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/gdi/internal/GdiInternal.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/WindowWidget.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <initializer_list>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace platform
{
namespace
{
// The height of an entry of a list of entries of variable height, as its object measured it.
inline constexpr int kItemHeightRole = Qt::UserRole + 1;

class ComboWidget : public QComboBox, public WindowWidget
{
public:
    explicit ComboWidget(QWidget* parent, bool ownerDrawn);
    bool ownerDrawn;
    int itemHeight = -1;      // entries, -1: the style's own
    int selectionHeight = -1; // the selection field, -1: the style's own
    int droppedHeight = -1;   // the template's height: selection field and dropped list
    // Draws one entry (or the selection field, index -1) through the object's DrawItem, one call
    // per action, all into one device context.
    void DrawOwnerItem(QPainter& painter, const QRect& rect, int index,
                       std::initializer_list<UINT> actions, UINT state);
    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

class OwnerDrawDelegate : public QStyledItemDelegate
{
public:
    explicit OwnerDrawDelegate(ComboWidget* combo);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ComboWidget* combo_;
};

ComboWidget::ComboWidget(QWidget* parent, bool ownerDrawn)
    : QComboBox(parent), ownerDrawn(ownerDrawn)
{
    if (ownerDrawn)
        setItemDelegate(new OwnerDrawDelegate(this));
}

QSize ComboWidget::sizeHint() const
{
    QSize size = QComboBox::sizeHint();
    if (selectionHeight > 0)
        size.setHeight(selectionHeight + 6);
    return size;
}

QSize ComboWidget::minimumSizeHint() const
{
    QSize size = QComboBox::minimumSizeHint();
    if (selectionHeight > 0)
        size.setHeight(selectionHeight + 6);
    return size;
}

void ComboWidget::DrawOwnerItem(QPainter& painter, const QRect& rect, int index,
                                std::initializer_list<UINT> actions, UINT state)
{
    HWND__* record = Record(hwnd);
    auto* box = record ? dynamic_cast<CComboBox*>(record->wnd) : nullptr;
    if (box == nullptr || rect.isEmpty())
        return;
    // The entry draws into a device context of its own rectangle, as the original hands the
    // list's context with the entry's rectangle; every pass (the entry, then its focus) draws
    // into that one context, and what they drew is then shown in place. The context holds the
    // control's font and has the screen's pixel density, so the entry is as sharp as other text.
    // The device's density, or the scale of a picture the widget is rendered into.
    const QTransform toDevice = painter.deviceTransform();
    qreal ratio =
        painter.device() != nullptr ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
    if (toDevice.type() <= QTransform::TxScale)
        ratio = std::max(ratio, std::min(toDevice.m11(), toDevice.m22()));
    ratio = std::max<qreal>(1.0, ratio);
    QImage image((QSizeF(rect.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(palette().color(QPalette::Base));
    {
        ImageDC dc(image, font());
        const HWND self = hwnd;
        for (UINT action : actions)
        {
            if (!IsLiveWindow(self))
                return;
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_COMBOBOX;
            item.CtlID = static_cast<UINT>(record->id);
            item.itemID = static_cast<UINT>(index);
            item.itemAction = action;
            item.itemState = state;
            item.hwndItem = hwnd;
            item.hDC = dc.Handle();
            item.rcItem = RECT{0, 0, rect.width(), rect.height()};
            item.itemData = index >= 0 ? box->GetItemData(index) : 0;
            box->DrawItem(&item);
        }
    }
    painter.drawImage(rect.topLeft(), image);
}

void ComboWidget::paintEvent(QPaintEvent* event)
{
    if (!ownerDrawn)
    {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    UINT state = ODS_COMBOBOXEDIT;
    if (hasFocus())
        state |= ODS_SELECTED | ODS_FOCUS;
    if (!isEnabled())
        state |= ODS_DISABLED;
    if (hasFocus())
        DrawOwnerItem(painter, field, currentIndex(), {ODA_DRAWENTIRE, ODA_FOCUS}, state);
    else
        DrawOwnerItem(painter, field, currentIndex(), {ODA_DRAWENTIRE}, state);
}

void ComboWidget::showPopup()
{
    // The template's height is the dropped list's with the selection field: the list shows as
    // many whole entries as fit below the field, and scrolls to the others.
    if (droppedHeight > 0 && count() > 0)
    {
        int entry = itemHeight;
        const QVariant measured = itemData(0, kItemHeightRole);
        if (measured.isValid() && measured.toInt() > 0)
            entry = measured.toInt();
        if (entry <= 0)
            entry = fontMetrics().height();
        setMaxVisibleItems(std::max(1, (droppedHeight - height()) / entry));
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    QComboBox::showPopup();
}

void ComboWidget::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (IsLiveWindow(hwnd))
        Notify(hwnd, CBN_SETFOCUS);
}

OwnerDrawDelegate::OwnerDrawDelegate(ComboWidget* combo) : QStyledItemDelegate(combo), combo_(combo)
{
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    UINT state = 0;
    if (option.state & QStyle::State_Selected)
        state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus)
        state |= ODS_FOCUS;
    combo_->DrawOwnerItem(*painter, option.rect, index.row(), {ODA_DRAWENTIRE}, state);
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QVariant height = index.data(kItemHeightRole);
    if (height.isValid() && height.toInt() > 0)
        size.setHeight(height.toInt());
    else if (combo_->itemHeight > 0)
        size.setHeight(combo_->itemHeight);
    return size;
}
} // namespace

QWidget* MakeComboBox(const DialogItem& item, QWidget* parent, int droppedHeight)
{
    const bool ownerDrawn = (item.style & (CBS_OWNERDRAWVARIABLE | CBS_OWNERDRAWFIXED)) != 0;
    auto* combo = new ComboWidget(parent, ownerDrawn);
    combo->droppedHeight = droppedHeight;
    // The owner's choice tells the parent (CBN_SELCHANGE), once the widget is a window's; a
    // program's selection does not.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated),
                     [combo] { Notify(combo->hwnd, CBN_SELCHANGE); });
    return combo;
}
} // namespace platform

namespace
{
using platform::kItemHeightRole;
// The program's item data of an entry (SetItemData), beside the measured height.
constexpr int kItemDataRole = platform::kItemHeightRole + 1;

platform::ComboWidget* ComboOf(HWND hwnd)
{
    HWND__* record = platform::Record(hwnd);
    return record != nullptr ? dynamic_cast<platform::ComboWidget*>(record->widget.data())
                             : nullptr;
}

bool VariableHeight(HWND hwnd)
{
    HWND__* record = platform::Record(hwnd);
    return record != nullptr && (record->style & CBS_OWNERDRAWVARIABLE) != 0;
}

// A drop-down list's text is its selected entry's; the program cannot set it.
QString ComboText(HWND hwnd)
{
    platform::ComboWidget* combo = ComboOf(hwnd);
    return combo != nullptr ? combo->currentText() : QString();
}
} // namespace

namespace platform
{
WindowClassProcedures ComboBoxClass()
{
    return {.windowProc = &ControlWindowProc,
            .setText = [](HWND, const QString&) {},
            .text = &ComboText,
            .makeObject = []() -> std::unique_ptr<CWnd> { return std::make_unique<CComboBox>(); }};
}
} // namespace platform

CComboBox::CComboBox() = default;

int CComboBox::InsertString(int index, LPCSTR text)
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr)
        return CB_ERR;
    if (index < 0 || index > combo->count())
        index = combo->count();
    const QSignalBlocker quiet(combo);
    combo->insertItem(index, platform::ToQString(text));
    // Inserting into an empty list must not select the entry: the original leaves no selection.
    if (combo->count() == 1)
        combo->setCurrentIndex(-1);
    if (combo->ownerDrawn)
    {
        // The system asks the list for the height of each entry as it is added.
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_COMBOBOX;
        measure.CtlID = static_cast<UINT>(GetDlgCtrlID());
        measure.itemID = static_cast<UINT>(index);
        measure.itemHeight = static_cast<UINT>(combo->fontMetrics().height());
        MeasureItem(&measure);
        if (ComboOf(m_hWnd) == combo && index < combo->count())
            combo->setItemData(index, static_cast<int>(measure.itemHeight), kItemHeightRole);
    }
    return index;
}

int CComboBox::AddString(LPCSTR text)
{
    return InsertString(-1, text);
}

int CComboBox::DeleteString(UINT index)
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr || static_cast<int>(index) >= combo->count())
        return CB_ERR;
    const QSignalBlocker quiet(combo);
    combo->removeItem(static_cast<int>(index));
    return combo->count();
}

void CComboBox::ResetContent()
{
    if (platform::ComboWidget* combo = ComboOf(m_hWnd))
    {
        const QSignalBlocker quiet(combo);
        combo->clear();
    }
}

int CComboBox::GetCount() const
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    return combo != nullptr ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr || combo->currentIndex() < 0)
        return CB_ERR;
    return combo->currentIndex();
}

int CComboBox::SetCurSel(int index)
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr)
        return CB_ERR;
    // A program's selection is no notification (CBN_SELCHANGE is the owner's choice only).
    const QSignalBlocker quiet(combo);
    if (index < 0 || index >= combo->count())
    {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

int CComboBox::GetLBText(int index, CString& text) const
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr || index < 0 || index >= combo->count())
        return CB_ERR;
    text = CString(platform::ToAnsi(combo->itemText(index)));
    return text.GetLength();
}

int CComboBox::SetItemData(int index, std::uintptr_t data)
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr || index < 0 || index >= combo->count())
        return CB_ERR;
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data), kItemDataRole);
    return CB_OKAY;
}

std::uintptr_t CComboBox::GetItemData(int index) const
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr || index < 0 || index >= combo->count())
        return static_cast<std::uintptr_t>(CB_ERR);
    return static_cast<std::uintptr_t>(combo->itemData(index, kItemDataRole).toULongLong());
}

int CComboBox::SetItemHeight(int index, UINT height)
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr || height == 0 || height > 255)
        return CB_ERR;
    if (index < 0)
    {
        combo->selectionHeight = static_cast<int>(height);
        combo->updateGeometry();
        combo->resize(combo->width(), combo->sizeHint().height());
        return CB_OKAY;
    }
    if (VariableHeight(m_hWnd))
    {
        if (index >= combo->count())
            return CB_ERR;
        combo->setItemData(index, static_cast<int>(height), kItemHeightRole);
    }
    else
        combo->itemHeight = static_cast<int>(height);
    return CB_OKAY;
}

int CComboBox::GetItemHeight(int index) const
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr)
        return CB_ERR;
    if (index < 0)
        return combo->selectionHeight > 0 ? combo->selectionHeight : combo->height() - 6;
    if (index < combo->count())
    {
        const QVariant height = combo->itemData(index, kItemHeightRole);
        if (height.isValid())
            return height.toInt();
    }
    return combo->itemHeight > 0 ? combo->itemHeight : combo->fontMetrics().height();
}

int CComboBox::SetItemAccessibleName(int index, LPCSTR name)
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    if (combo == nullptr || index < -1 || index >= combo->count())
        return CB_ERR;
    const QString text = platform::ToQString(name != nullptr ? name : "");
    if (index < 0)
        combo->setProperty(platform::kNoSelectionNameProperty, text);
    else
        combo->setItemData(index, text, Qt::AccessibleTextRole);
    if (index == combo->currentIndex() && QAccessible::isActive())
    {
        QAccessibleEvent changed(combo, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    return CB_OKAY;
}

void CComboBox::ShowDropDown(BOOL show)
{
    if (platform::ComboWidget* combo = ComboOf(m_hWnd))
    {
        if (show)
            combo->showPopup();
        else
            combo->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const
{
    platform::ComboWidget* combo = ComboOf(m_hWnd);
    return combo != nullptr && combo->view() != nullptr && combo->view()->isVisible();
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}
