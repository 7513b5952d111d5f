#include "platform/user/windows/Widgets.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/user/gdi/GdiInternal.h"
#include "platform/user/windows/FrameHints.h"
#include "platform/user/windows/KeyInput.h"
#include "platform/user/windows/ModalLoop.h"
#include "platform/user/windows/NonClient.h"
#include "platform/user/gdi/ResourceLoad.h"
#include "platform/user/windows/UpdateRegion.h"
#include "platform/user/windows/WindowRecord.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace platform
{
HWND HandleOfWidget(const QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    const QVariant handle = widget->property(kHandleProperty);
    if (!handle.isValid())
        return nullptr;
    HWND hwnd = reinterpret_cast<HWND>(handle.value<quintptr>());
    HWND__* record = Record(hwnd);
    return record != nullptr && record->widget == widget ? hwnd : nullptr;
}

HWND WindowOf(const QWidget* widget)
{
    return HandleOfWidget(widget);
}

bool OwnedBy(const QWidget* window, const QWidget* ancestor)
{
    for (const QWidget* w = window; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr)
        if (w == ancestor)
            return true;
    return false;
}

QWidget* FocusWidget()
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || (focus != nullptr && OwnedBy(focus->window(), modal)))
        return focus;
    // A modal window has the focus from the moment it shows, as on the original; the window
    // system activates it a little later, and until then Qt still names the control of the window
    // below (or none).
    return modal->focusWidget();
}

void PaintWindow(QWidget* widget, HWND hwnd)
{
    // WM_PAINT only for what the window itself has left to paint; otherwise the toolkit paints
    // the widget for reasons of its own, and the window shows what it painted last.
    DispatchPaint(hwnd);
    HWND__* record = Record(hwnd);
    if (record != nullptr && record->surface)
    {
        QPainter painter(widget);
        painter.drawImage(ClientRectOf(widget).topLeft(), *record->surface);
    }
}

// ---- dialogs -------------------------------------------------------------------------------

Qt::WindowFlags FrameFlags(DWORD style)
{
    // Without the customize hint, the toolkit would ask for every box of its default frame.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU)
    {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

DialogWidget::DialogWidget(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // A window shows the program's icon in its title bar and on the task bar until the program
    // gives it one of its own (WM_SETICON).
    setWindowIcon(IconOfHandle(ProgramIcon()));
}

namespace
{
bool IsPushButton(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || record->windowClass != WindowClass::Button)
        return false;
    const DWORD kind = record->style & 0x0Fu;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

// The default push button of a dialog: the one Qt shows as default.
HWND DefaultButton(HWND dialog)
{
    for (HWND child : Children(dialog))
        if (IsPushButton(child))
            if (auto* button = qobject_cast<QPushButton*>(child->widget.data());
                button && button->isDefault())
                return child;
    return nullptr;
}
} // namespace

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    const HWND self = hwnd;
    if (!IsLiveWindow(self))
    {
        QWidget::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The key came to this window, so the control it concerns is this window's focus.
    HWND focus = HandleOfWidget(focusWidget());
    switch (event->key())
    {
    case Qt::Key_Escape:
        if (mods == Qt::NoModifier)
        {
            SendTo(self, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(FindChild(self, IDCANCEL)));
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier)
        {
            // A focused push button is pressed by Enter; otherwise the default button; a dialog
            // without one gets IDOK.
            HWND button = focus != nullptr && IsPushButton(focus) ? focus : DefaultButton(self);
            if (button == nullptr)
                SendTo(self, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            else if (button->widget && button->widget->isEnabled())
                Notify(button, BN_CLICKED);
            return;
        }
        break;
    case Qt::Key_F1:
    {
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        HWND target = focus != nullptr ? focus : self;
        info.iCtrlId = Record(target)->id;
        info.hItemHandle = target;
        info.dwContextId = 0;
        SendTo(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    case Qt::Key_F4:
        if (mods == Qt::AltModifier)
        {
            SendTo(self, WM_CLOSE, 0, 0);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    if (closingByLayer || !IsLiveWindow(hwnd))
    {
        event->accept();
        return;
    }
    // The close box asks the window (WM_CLOSE); only the window decides whether it goes.
    event->ignore();
    SendTo(hwnd, WM_CLOSE, 0, 0);
}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    PaintWindow(this, hwnd);
}

void DialogWidget::showEvent(QShowEvent* event)
{
    // Before the window is mapped: the window manager reads what the frame offers then.
    if (HWND__* record = Record(hwnd); record != nullptr && !event->spontaneous())
        ApplyFrameHints(this, record->style);
    QDialog::showEvent(event);
    UpdateWindowPublication(hwnd);
}

void DialogWidget::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    UpdateWindowPublication(hwnd);
}

bool DialogWidget::event(QEvent* event)
{
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowTitleChange)
        UpdateWindowPublication(hwnd);
    else if (event->type() == QEvent::WindowActivate)
        HandOnActivation(hwnd);
    else if (event->type() == QEvent::WindowStateChange)
        KeepFixedFrame();
    return result;
}

void DialogWidget::KeepFixedFrame()
{
    // A frame that cannot be sized keeps its size: a maximise or full screen that a title bar or
    // window menu offered anyway (the toolkit's own title bar on GNOME's Wayland, icewm's full
    // screen) is undone, as the original offers neither to such a window.
    HWND__* record = Record(hwnd);
    if (record == nullptr || (record->style & WS_THICKFRAME) != 0)
        return;
    Qt::WindowStates refused = Qt::WindowFullScreen;
    if (!(record->style & WS_MAXIMIZEBOX))
        refused |= Qt::WindowMaximized;
    if (windowState() & refused)
        setWindowState(windowState() & ~refused);
}

PageWidget::PageWidget(QWidget* parent) : QWidget(parent) {}

void PageWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    PaintWindow(this, hwnd);
}

// ---- edit ----------------------------------------------------------------------------------

EditWidget::EditWidget(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(0x7fffffff);
    QObject::connect(this, &QLineEdit::textChanged,
                     [this](const QString& text) { accepted = text; });
}

void EditWidget::SetTextAsProgram(const QString& text)
{
    const bool was = settingByProgram;
    settingByProgram = true;
    setText(text);
    settingByProgram = was;
}

void EditWidget::InsertAsProgram(const QString& text)
{
    const bool was = settingByProgram;
    settingByProgram = true;
    insert(text);
    settingByProgram = was;
}

void EditWidget::keyPressEvent(QKeyEvent* event)
{
    const HWND self = hwnd;
    if (!IsLiveWindow(self))
    {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const TypedKey key = TranslateKey(*event);
    if (key.characters.empty())
    {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (key.plainAlt)
    {
        // ALT with a key that is no mnemonic of the dialog: the original beeps and types nothing.
        Beep(0, 0);
        return;
    }
    const LPARAM keyData = MAKELPARAM(1, CharKeyFlags(key));
    for (char32_t cp : key.characters)
    {
        unsigned char ansi = 0;
        if (cp == U'\b')
            ansi = '\b';
        else if (!AnsiFromCodePoint(cp, ansi))
        {
            // The program's text is Windows-1252: a character it cannot hold is refused here.
            Beep(0, 0);
            continue;
        }
        SendTo(self, WM_CHAR, ansi, keyData);
        if (!IsLiveWindow(self))
            return;
    }
}

void EditWidget::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (IsLiveWindow(hwnd))
        SendTo(hwnd, WM_SETFOCUS, 0, 0);
}

void EditWidget::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (IsLiveWindow(hwnd))
        SendTo(hwnd, WM_KILLFOCUS, 0, 0);
}

void EditWidget::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    PaintWindow(this, hwnd);
}

// ---- static --------------------------------------------------------------------------------

StaticWidget::StaticWidget(QWidget* parent) : QLabel(parent) {}

void StaticWidget::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    PaintWindow(this, hwnd);
}

// ---- radio button ---------------------------------------------------------------------------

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

// ---- combo box -----------------------------------------------------------------------------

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
    auto* box = record ? dynamic_cast<OwnerDrawnEntries*>(record->wnd) : nullptr;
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
            box->DrawOwnerEntry(index, &item);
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
        const QVariant measured = itemData(0, Qt::UserRole + 1);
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
    const QVariant height = index.data(Qt::UserRole + 1);
    if (height.isValid() && height.toInt() > 0)
        size.setHeight(height.toInt());
    else if (combo_->itemHeight > 0)
        size.setHeight(combo_->itemHeight);
    return size;
}
} // namespace platform
