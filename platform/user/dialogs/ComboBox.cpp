#include "platform/user/dialogs/ComboBox.h"

#include "platform/user/dialogs/Accessibility.h"
#include "platform/user/dialogs/ControlClasses.h"
#include "platform/user/windows/Widgets.h"
#include "platform/user/windows/WindowRecord.h"

#include <QAbstractItemView>
#include <QAccessible>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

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

void CComboBox::DrawOwnerEntry(int index, LPDRAWITEMSTRUCT item)
{
    item->itemData = index >= 0 ? GetItemData(index) : 0;
    DrawItem(item);
}
