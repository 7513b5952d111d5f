// The edit control, whole: what a key types (by the active keyboard layout) and how it becomes
// WM_CHAR; the widget; what a paste, a drop or an input method may put in (AnsiValidator); the
// window procedure (WM_CHAR types, the focus is told as EN_SETFOCUS / EN_KILLFOCUS); the window
// text (a text set is EN_CHANGE, also the same text again); the defaults a template's edit starts
// with (MakeEdit: the limit, password and read-only styles); and CEdit over it.
#include "platform/user/dialogs/Edit.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/desktop/KeyboardLayout.h"
#include "platform/user/windows/internal/WindowWidget.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <string>
#include <utility>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace platform
{
namespace
{
// The text limit of a single-line edit control until the program sets one, as on the original.
constexpr int kDefaultEditLimit = 30000;

// What a key press types into the edit. This is where the thread's keyboard layout decides the
// characters of a physical key; until a layout other than the owner's own is active, the
// windowing system's text passes unchanged.
struct TypedKey
{
    std::u32string characters; // empty: the key types nothing (an editing or navigation key)
    bool altHeld;              // ALT down, which includes AltGr (reported as Ctrl+Alt)
    bool plainAlt;             // ALT without Ctrl or AltGr: a mnemonic, not a character
    UINT scanCode;             // 0 when the windowing system gives none
    bool autoRepeat;
};

// X11's modifier bit for ISO_Level3_Shift (AltGr) in the native key state.
constexpr quint32 kX11Mod5 = 0x80;
// X11's Caps Lock bit in the native key state.
constexpr quint32 kX11Lock = 0x02;

TypedKey TranslateKey(const QKeyEvent& event)
{
    TypedKey key{};
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool altGr = (mods & Qt::GroupSwitchModifier) != 0 ||
                       (event.nativeModifiers() & kX11Mod5) != 0 ||
                       ((mods & Qt::AltModifier) && (mods & Qt::ControlModifier));
    key.altHeld = altGr || (mods & Qt::AltModifier) != 0;
    key.plainAlt = (mods & Qt::AltModifier) && !altGr;
    key.scanCode = event.nativeScanCode() > 8 ? event.nativeScanCode() - 8 : 0; // X keycode
    key.autoRepeat = event.isAutoRepeat();
    if (event.key() == Qt::Key_Backspace && !(mods & Qt::ControlModifier))
    {
        key.characters.assign(1, U'\b');
        return key;
    }
    // Control characters (Ctrl+C and the like) are the edit's shortcuts, not text.
    if ((mods & Qt::ControlModifier) && !altGr)
        return key;
    // A layout loaded by the program decides the character from the physical key. The US
    // English layout has no AltGr, so there any ALT with a character key is plain ALT.
    char32_t byLayout = 0;
    if (CharacterOfActiveLayout(key.scanCode, (mods & Qt::ShiftModifier) != 0,
                                (event.nativeModifiers() & kX11Lock) != 0, byLayout))
    {
        key.characters = std::u32string(1, byLayout);
        key.plainAlt = key.altHeld;
        return key;
    }
    for (char32_t cp : event.text().toUcs4())
        if (cp >= 0x20 && cp != 0x7f)
            key.characters.push_back(cp);
    return key;
}

// The key flags of WM_CHAR for a typed key (high word of the key data).
UINT CharKeyFlags(const TypedKey& key)
{
    UINT flags = key.scanCode & 0xffu;
    if (key.altHeld)
        flags |= KF_ALTDOWN;
    if (key.autoRepeat)
        flags |= KF_REPEAT;
    return flags;
}

// The edit's widget: a key typed into it becomes WM_CHAR (the window procedure below types the
// character), and what the owner pastes, drops or commits through an input method is held to
// the control's rules (AnsiValidator).
class EditWidget : public QLineEdit, public WindowWidget
{
public:
    explicit EditWidget(QWidget* parent);
    // The text limit (EM_LIMITTEXT). It holds typing and pasting only: a text the program sets
    // may be longer, as on the original system. Qt's own maximum stays out of the way.
    int limit = kDefaultEditLimit;
    // The text as last accepted, against which the next change is checked.
    QString accepted;
    // Set while the program itself sets or inserts text (SetWindowText, EM_REPLACESEL): that text
    // is taken whole. What the owner inserts (typed, pasted, dropped, committed by an input
    // method) ends at its first line break, as in the original single-line edit.
    bool settingByProgram = false;
    void SetTextAsProgram(const QString& text);
    void InsertAsProgram(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

EditWidget::EditWidget(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(0x7fffffff);
    QObject::connect(this, &QLineEdit::textChanged,
                     [this](const QString& text) { accepted = text; });
    // Every change of the text, the owner's or the program's, tells the parent (EN_CHANGE), once
    // the widget is a window's.
    QObject::connect(this, &QLineEdit::textChanged, [this] { Notify(hwnd, EN_CHANGE); });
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

bool Has(DWORD style, DWORD bit)
{
    return (style & bit) == bit;
}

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

QWidget* MakeEdit(const DialogItem& item, QWidget* parent)
{
    auto* edit = new EditWidget(parent);
    edit->setFrame((item.style & WS_BORDER) != 0 || (item.exStyle & WS_EX_CLIENTEDGE) != 0);
    edit->setEchoMode(Has(item.style, ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    edit->setReadOnly(Has(item.style, ES_READONLY));
    edit->setValidator(new AnsiValidator(edit));
    edit->SetTextAsProgram(ToQString(item.text));
    return edit;
}

void SetEditLimit(HWND edit, int maxChars)
{
    if (EditWidget* widget = EditOf(edit))
        widget->limit = maxChars > 0 ? maxChars : 0x7ffffffe;
}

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
using platform::EditWidget;

CEdit::CEdit() = default;

void CEdit::LimitText(int maxChars)
{
    platform::SetEditLimit(m_hWnd, maxChars);
}

UINT CEdit::GetLimitText() const
{
    EditWidget* edit = EditOf(m_hWnd);
    return edit != nullptr ? static_cast<UINT>(edit->limit) : 0;
}

void CEdit::SetSel(int start, int end, BOOL)
{
    EditWidget* edit = EditOf(m_hWnd);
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
    EditWidget* edit = EditOf(m_hWnd);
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
    if (EditWidget* edit = EditOf(m_hWnd))
        edit->InsertAsProgram(platform::ToQString(text));
}

void CEdit::Clear()
{
    if (EditWidget* edit = EditOf(m_hWnd); edit && edit->hasSelectedText())
        edit->del();
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    EditWidget* edit = EditOf(m_hWnd);
    if (edit == nullptr)
        return FALSE;
    edit->setReadOnly(readOnly != FALSE);
    return TRUE;
}
