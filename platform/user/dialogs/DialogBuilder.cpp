#include "platform/user/dialogs/DialogBuilder.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/user/dialogs/Accessibility.h"
#include "platform/user/dialogs/DialogUnits.h"
#include "platform/user/gdi/GdiInternal.h"
#include "platform/user/windows/ModalLoop.h"
#include "platform/user/gdi/ResourceLoad.h"
#include "platform/user/windows/NonClient.h"
#include "platform/user/windows/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QValidator>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

namespace platform
{
namespace
{
// The default limit of a single-line edit control on the original system.
constexpr int kDefaultEditLimit = 30000;

bool IsLineBreak(QChar ch)
{
    return ch == QLatin1Char('\r') || ch == QLatin1Char('\n');
}

// Where `after` differs from `before` by one inserted piece [start, end) (which replaced what was
// selected): the cursor stands at the piece's end after a paste, a drop or an input method's
// commit, and what follows the cursor was there before. Without that, the first and last
// differences bound the piece.
std::pair<int, int> InsertedPiece(const QString& before, const QString& after, int cursor)
{
    const int tail = static_cast<int>(after.size()) - cursor;
    int kept = static_cast<int>(before.size()) - tail;
    int end = cursor;
    if (cursor < 0 || cursor > after.size() || kept < 0 ||
        QStringView(after).mid(cursor) != QStringView(before).mid(kept))
    {
        int suffix = 0;
        while (suffix < after.size() && suffix < before.size() &&
               after[after.size() - 1 - suffix] == before[before.size() - 1 - suffix])
            ++suffix;
        end = static_cast<int>(after.size()) - suffix;
        kept = static_cast<int>(before.size()) - suffix;
    }
    int start = 0;
    while (start < end && start < kept && after[start] == before[start])
        ++start;
    return {start, end};
}

// What an edit takes from the owner, by typing, pasting, dropping or an input method, as the
// original single-line edit takes it: an inserted piece up to its first line break (CR or LF),
// without the characters that Windows-1252 cannot hold, and only as much of it as fits within
// the control's limit. A piece cut for either of the last two reasons beeps; one of which nothing
// is left is refused whole (the text and its selection stay), also with a beep. A text the
// program sets or inserts itself is taken whole.
class AnsiValidator : public QValidator
{
public:
    explicit AnsiValidator(EditWidget* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int& cursor) const override
    {
        if (edit_->settingByProgram)
            return Holdable(input) ? Acceptable : Invalid;
        const auto [start, end] = InsertedPiece(edit_->accepted, input, cursor);
        int offered = end; // the piece ends at its first line break
        for (int i = start; i < end; ++i)
            if (IsLineBreak(input[i]))
            {
                offered = i;
                break;
            }
        bool cut = false;
        QString piece;
        for (char32_t cp : QStringView(input).mid(start, offered - start).toUcs4())
        {
            unsigned char byte = 0;
            if (AnsiFromCodePoint(cp, byte))
                piece += QChar(cp); // Windows-1252 holds nothing outside the first plane
            else
                cut = true;
        }
        // What the piece does not replace stays, even past the limit (a longer text that the
        // program set); the piece gets only the room left.
        const int kept = static_cast<int>(input.size()) - (end - start);
        const int room = std::max(0, edit_->limit - kept);
        if (piece.size() > room)
        {
            piece.truncate(room);
            cut = true;
        }
        if (cut && piece.isEmpty())
        {
            Beep(0, 0);
            return Invalid;
        }
        if (cut)
            Beep(0, 0);
        // Taken whole: the input stands as it is, with no new copy of the text (a password field's
        // text is wiped where the field keeps it, not in copies left behind).
        if (!cut && offered == end)
            return Acceptable;
        input = input.left(start) + piece + input.mid(end);
        cursor = start + static_cast<int>(piece.size());
        return Acceptable;
    }

private:
    static bool Holdable(const QString& text)
    {
        for (char32_t cp : text.toUcs4())
        {
            unsigned char byte = 0;
            if (!AnsiFromCodePoint(cp, byte))
                return false;
        }
        return true;
    }

    EditWidget* edit_;
};

UINT ResourceNumber(const char* text)
{
    if (text == nullptr || text[0] != '#')
        return 0;
    return static_cast<UINT>(std::strtoul(text + 1, nullptr, 10));
}

bool Has(DWORD style, DWORD bit)
{
    return (style & bit) == bit;
}
} // namespace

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

void SetEditLimit(HWND edit, int maxChars)
{
    HWND__* record = Record(edit);
    if (record == nullptr)
        return;
    if (auto* widget = dynamic_cast<EditWidget*>(record->widget.data()))
        widget->limit = maxChars > 0 ? maxChars : 0x7ffffffe;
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
        frame = new DialogWidget(qtParent, FrameFlags(tpl.style));
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        AddNonClientArea(frame, tpl.style);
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
        const DWORD kind = item.style & 0x0Fu;
        QWidget* control = nullptr;
        WindowClass controlClass = WindowClass::Static;
        const bool startsGroup = (item.style & WS_GROUP) != 0;
        if (startsGroup)
            radioGroup = nullptr;

        if (strcasecmp(item.windowClass, "BUTTON") == 0)
        {
            controlClass = WindowClass::Button;
            if (kind == BS_GROUPBOX)
            {
                auto* box = new QGroupBox(ControlText(item.text, false), area);
                box->setFocusPolicy(Qt::NoFocus);
                control = box;
            }
            else if (kind == BS_AUTORADIOBUTTON)
            {
                auto* radio = new RadioWidget(ControlText(item.text, true), area);
                radio->setAutoExclusive(false);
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
            else if (kind == BS_AUTOCHECKBOX || kind == 0x0002u /* BS_CHECKBOX */)
                control = new QCheckBox(ControlText(item.text, true), area);
            else
            {
                auto* button = new QPushButton(ControlText(item.text, true), area);
                // The dialog manager's default frame: heavy on the default push button, and on
                // a push button while it has the focus.
                button->setAutoDefault(true);
                button->setDefault(kind == BS_DEFPUSHBUTTON);
                control = button;
            }
        }
        else if (strcasecmp(item.windowClass, "EDIT") == 0)
        {
            controlClass = WindowClass::Edit;
            auto* edit = new EditWidget(area);
            edit->setFrame((item.style & WS_BORDER) != 0 || (item.exStyle & WS_EX_CLIENTEDGE) != 0);
            edit->setEchoMode(Has(item.style, ES_PASSWORD) ? QLineEdit::Password
                                                           : QLineEdit::Normal);
            edit->setReadOnly(Has(item.style, ES_READONLY));
            edit->limit = kDefaultEditLimit;
            edit->setValidator(new AnsiValidator(edit));
            edit->SetTextAsProgram(ToQString(item.text));
            control = edit;
        }
        else if (strcasecmp(item.windowClass, "COMBOBOX") == 0)
        {
            controlClass = WindowClass::ComboBox;
            const bool ownerDrawn = (item.style & (CBS_OWNERDRAWVARIABLE | 0x0010u)) != 0;
            auto* combo = new ComboWidget(area, ownerDrawn);
            combo->droppedHeight = rect.height();
            control = combo;
        }
        else
        {
            controlClass = WindowClass::Static;
            auto* label = new StaticWidget(area);
            const DWORD type = item.style & 0x1Fu;
            if (type == SS_ICON)
            {
                HICON icon = LoadIconResource(ResourceNumber(item.text));
                label->setPixmap(IconPixmap(icon, 32, label->devicePixelRatioF()));
            }
            else if (type == SS_BITMAP)
            {
                CBitmap bitmap;
                if (bitmap.LoadBitmap(ResourceNumber(item.text)))
                    label->setPixmap(QPixmap::fromImage(bitmap.m_hObject->image));
            }
            else
            {
                label->setWordWrap(true);
                label->setAlignment((type == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
                                    Qt::AlignTop);
                if (item.text != nullptr && std::strchr(item.text, '&') != nullptr)
                    labels.emplace_back(label, index);
                else
                    label->setText(ToQString(item.text));
            }
            label->setFocusPolicy(Qt::NoFocus);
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
        HWND child =
            CreateWindowRecord(controlClass, control, nullptr, dialog, item.id, item.style, 0);

        // Qt signals become the notifications the parent's message map names.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            QObject::connect(button, &QAbstractButton::clicked,
                             [child] { Notify(child, BN_CLICKED); });
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            QObject::connect(edit, &QLineEdit::textChanged, [child] { Notify(child, EN_CHANGE); });
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            QObject::connect(combo, qOverload<int>(&QComboBox::activated),
                             [child] { Notify(child, CBN_SELCHANGE); });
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
