/*
 * Drives the program's windows along a script, as a person would. Expect queues a window and its
 * steps; the platform's observer calls OnShown for a window that shows, which waits until it is
 * active, compares it with the next entry and runs the steps on a Window. That object looks up
 * controls by id and sends them keys, clicks and picks. A step may itself open the next window, so
 * OnShown can be entered again before it returns. Wrong windows, windows left open and
 * expectations never met fail the test, the last through Finish, which the destructor calls if the
 * test did not.
 */
#include "tests/support/Scenario.h"

#include "platform/kernel/Text.h"
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "tests/support/TestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace kvltest
{
std::string WindowMatch::Describe() const
{
    switch (kind)
    {
    case platform::WindowKind::Dialog:
        return "dialog " + std::to_string(templateId);
    case platform::WindowKind::PropertySheet:
        return "sheet \"" + caption + "\"";
    case platform::WindowKind::MessageBox:
        return "message box \"" + caption + "\"";
    }
    return "window";
}

// A dialog is known by its template id alone. Sheets and message boxes go by caption, and an empty
// caption accepts any window of that kind.
bool WindowMatch::Matches(const platform::ShownWindow& shown) const
{
    if (shown.kind != kind)
        return false;
    if (kind == platform::WindowKind::Dialog)
        return shown.templateId == templateId;
    return caption.empty() || shown.caption == caption;
}

WindowMatch DialogWindow(UINT templateId)
{
    return WindowMatch{platform::WindowKind::Dialog, templateId, {}};
}

WindowMatch MessageBoxWindow(const std::string& caption)
{
    return WindowMatch{platform::WindowKind::MessageBox, 0, caption};
}

WindowMatch SheetWindow(const std::string& caption)
{
    return WindowMatch{platform::WindowKind::PropertySheet, 0, caption};
}

namespace
{
// The caption and text are converted to UTF-8 for the log only; Matches compares the caption bytes
// as they came.
std::string DescribeShown(const platform::ShownWindow& shown)
{
    std::string text;
    switch (shown.kind)
    {
    case platform::WindowKind::Dialog:
        text = "dialog " + std::to_string(shown.templateId);
        break;
    case platform::WindowKind::PropertySheet:
        text = "sheet";
        break;
    case platform::WindowKind::MessageBox:
        text = "message box";
        break;
    }
    text += " \"" + platform::AnsiToUtf8(shown.caption) + "\"";
    if (shown.kind == platform::WindowKind::MessageBox)
        text += ": \"" + platform::AnsiToUtf8(shown.text) + "\"";
    if (!shown.modal)
        text += " (modeless)";
    return text;
}

QWidget* WindowWidget(HWND hwnd)
{
    return platform::WidgetOf(hwnd);
}

// The control of `id` in the window or, for a sheet, in one of its pages.
HWND ControlHandle(HWND window, int id)
{
    if (HWND control = platform::FindChild(window, id))
        return control;
    // A sheet's controls are children of its pages, so the pages are searched in order and the
    // first one that has the id wins.
    if (CWnd* wnd = CWnd::FromHandle(window))
        if (auto* sheet = dynamic_cast<CPropertySheet*>(wnd))
            for (int page = 0; page < sheet->GetPageCount(); ++page)
                if (HWND control = platform::FindChild(sheet->GetPage(page)->m_hWnd, id))
                    return control;
    return nullptr;
}

// sendEvent delivers at once, without the event queue, so the key has been handled when this
// returns.
void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// Keys go to the application's focus widget only if it lies in this window. Otherwise the window's
// own remembered focus widget gets them, then the window itself, so a key never lands in another
// window. Null means that the handle has no widget.
QWidget* FocusTarget(HWND window)
{
    QWidget* top = WindowWidget(window);
    QWidget* focus = QApplication::focusWidget();
    if (top != nullptr && focus != nullptr && focus->window() == top)
        return focus;
    if (top != nullptr && top->focusWidget() != nullptr)
        return top->focusWidget();
    return top;
}
} // namespace

Window::Window(const platform::ShownWindow& shown) : shown_(shown) {}

// A missing control fails the test here, so callers that get null need only return.
QWidget* Window::Control(int id) const
{
    QWidget* widget = platform::WidgetOf(ControlHandle(shown_.hwnd, id));
    if (widget == nullptr)
        ADD_FAILURE() << DescribeShown(shown_) << ": no control " << id;
    return widget;
}

void Window::Type(int id, const std::string& utf8, Qt::KeyboardModifiers modifiers)
{
    QWidget* control = Control(id);
    if (control == nullptr)
        return;
    // The control takes the focus before the first key, as it would have when a person types into
    // it.
    if (CWnd* wnd = CWnd::FromHandle(ControlHandle(shown_.hwnd, id)))
        wnd->SetFocus();
    // Going by code points makes a character beyond the 16-bit range one key press and not two
    // halves of a surrogate pair.
    for (char32_t cp : QString::fromStdString(utf8).toUcs4())
    {
        const QString text = QString::fromUcs4(&cp, 1);
        int key = Qt::Key_unknown;
        // Printable ASCII gets the key code of its upper-case form, so both "a" and "A" press
        // Key_A and the event's text carries the case. Other characters have an unknown key and
        // act through their text alone.
        if (cp < 0x80 && cp >= 0x20)
            key = QKeySequence(text.toUpper())[0].key();
        SendKey(control, key, modifiers, text);
        // A key can close the window; the control pointer must not be used after that.
        if (!platform::IsLiveWindow(shown_.hwnd))
            return;
    }
}

// Replaces the whole text in one call, with no key events, and takes ANSI bytes where Type takes
// UTF-8.
void Window::SetText(int id, const std::string& ansi)
{
    if (CWnd* wnd = CWnd::FromHandle(ControlHandle(shown_.hwnd, id)))
        wnd->SetWindowText(ansi.c_str());
    else
        ADD_FAILURE() << DescribeShown(shown_) << ": no control " << id;
}

void Window::Click(int id)
{
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    if (button == nullptr)
    {
        ADD_FAILURE() << DescribeShown(shown_) << ": control " << id << " is no button";
        return;
    }
    // Qt's click() does nothing on a disabled button, and it would press a hidden one that no
    // person could reach; both fail the test here.
    if (!button->isEnabled() || !button->isVisible())
    {
        ADD_FAILURE() << DescribeShown(shown_) << ": button " << id
                      << " cannot be clicked (disabled or hidden)";
        return;
    }
    button->click();
}

void Window::Select(int id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    if (combo == nullptr || index < 0 || index >= combo->count())
    {
        ADD_FAILURE() << DescribeShown(shown_) << ": no entry " << index << " in combo box " << id;
        return;
    }
    combo->setCurrentIndex(index);
    // The owner's pick: the same signal a click in the list raises.
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
}

void Window::Press(Key key)
{
    QWidget* target = FocusTarget(shown_.hwnd);
    if (target == nullptr)
        return;
    switch (key)
    {
    case Key::Enter:
        QTest::keyClick(target, Qt::Key_Return);
        break;
    case Key::Escape:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    case Key::Tab:
        QTest::keyClick(target, Qt::Key_Tab);
        break;
    case Key::BackTab:
        // Qt reports Shift+Tab as Key_Backtab with Shift held, so both are sent.
        QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Key::F1:
        QTest::keyClick(target, Qt::Key_F1);
        break;
    case Key::AltF4:
        QTest::keyClick(target, Qt::Key_F4, Qt::AltModifier);
        break;
    case Key::Space:
        QTest::keyClick(target, Qt::Key_Space);
        break;
    case Key::Backspace:
        QTest::keyClick(target, Qt::Key_Backspace);
        break;
    case Key::Up:
        QTest::keyClick(target, Qt::Key_Up);
        break;
    case Key::Down:
        QTest::keyClick(target, Qt::Key_Down);
        break;
    }
}

void Window::PressAlt(char letter)
{
    if (QWidget* target = FocusTarget(shown_.hwnd))
    {
        QTest::keyClick(target, letter, Qt::AltModifier);
        // Qt clicks a button by its mnemonic after a short animation: let it happen here.
        QTest::qWait(150);
    }
}

// This asks the window to close, as its close button does. The window may refuse, and StillOpen
// tells whether it did.
void Window::Close()
{
    if (QWidget* top = WindowWidget(shown_.hwnd))
        top->close();
}

std::string Window::Text(int id) const
{
    CString text;
    if (CWnd* wnd = CWnd::FromHandle(ControlHandle(shown_.hwnd, id)))
        wnd->GetWindowText(text);
    else
        ADD_FAILURE() << DescribeShown(shown_) << ": no control " << id;
    return text.str();
}

// False also stands for a control that is missing or is no button; only the missing one fails the
// test.
bool Window::Checked(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button != nullptr && button->isChecked();
}

bool Window::Enabled(int id) const
{
    QWidget* control = Control(id);
    return control != nullptr && control->isEnabled();
}

// Qt counts a widget as visible only when its ancestors are too, so a control on a hidden page
// gives false.
bool Window::Visible(int id) const
{
    QWidget* control = Control(id);
    return control != nullptr && control->isVisible();
}

int Window::FocusId() const
{
    HWND focus = platform::WindowOf(FocusTarget(shown_.hwnd));
    HWND__* record = platform::Record(focus);
    // -1 means that the focus is on the window itself or on something without a window record.
    return record != nullptr && record != shown_.hwnd ? record->id : -1;
}

// The caption is read when asked for, while MessageText and MessageType answer from what was
// recorded as the window showed.
std::string Window::Caption() const
{
    return platform::WindowCaption(shown_.hwnd);
}

std::string Window::MessageText() const
{
    return shown_.text;
}

UINT Window::MessageType() const
{
    return shown_.type;
}

bool Window::StillOpen() const
{
    QWidget* top = WindowWidget(shown_.hwnd);
    return top != nullptr && top->isVisible();
}

Scenario::Scenario()
{
    TestApplication();
    platform::SetWindowShownObserver([this](const platform::ShownWindow& shown)
                                     { OnShown(shown); });
}

Scenario::~Scenario()
{
    // Unhooking comes first, because the callback holds this object's address and must not run
    // once it is gone.
    platform::SetWindowShownObserver(nullptr);
    if (!finished_)
        Finish();
}

Scenario& Scenario::Expect(WindowMatch match, std::function<void(Window&)> steps)
{
    expected_.push_back(Expectation{std::move(match), std::move(steps)});
    return *this;
}

Scenario& Scenario::AllowModeless(UINT templateId)
{
    modeless_.push_back(templateId);
    return *this;
}

std::string Scenario::Transcript() const
{
    std::ostringstream text;
    text << "window sequence (expected -> seen):\n";
    for (const std::string& line : log_)
        text << "  " << line << "\n";
    // Entries from next_ on have had no matching window yet, so the transcript ends with what is
    // still awaited.
    for (std::size_t i = next_; i < expected_.size(); ++i)
        text << "  " << expected_[i].match.Describe() << " -> (not seen)\n";
    return text.str();
}

bool Scenario::Finish()
{
    finished_ = true;
    // After an earlier failure the unmet entries are not reported again: they usually follow from
    // it, and that report had its own transcript.
    if (next_ < expected_.size() && !failed_)
    {
        failed_ = true;
        ADD_FAILURE() << "expected windows did not show\n" << Transcript();
    }
    return !failed_;
}

void Scenario::OnShown(const platform::ShownWindow& shown)
{
    // A person acts once the window is active (it has the keyboard); the window system
    // activates it from the event loop.
    if (QWidget* top = WindowWidget(shown.hwnd); top != nullptr && !top->isActiveWindow())
        if (!QTest::qWaitForWindowActive(top, 2000))
            ADD_FAILURE() << DescribeShown(shown) << ": the window never became active";
    // Waiting for activation runs the event loop, in which the window may have closed; its steps
    // would then act on a dead handle.
    if (!platform::IsLiveWindow(shown.hwnd))
        return;
    const std::string seen = DescribeShown(shown);
    if (next_ < expected_.size() && expected_[next_].match.Matches(shown))
    {
        // The position moves on before the steps run. If the steps for entry 0 open a second
        // window, the nested call must compare it with entry 1, not with entry 0 again.
        const Expectation& expectation = expected_[next_++];
        log_.push_back(expectation.match.Describe() + " -> " + seen);
        Window window(shown);
        expectation.steps(window);
        // A modal window that is still up after its steps would wait forever: nobody else acts.
        if (shown.modal && window.StillOpen())
        {
            failed_ = true;
            log_.push_back("  (still open after its steps: closed)");
            ADD_FAILURE() << seen << " is still open after its steps\n" << Transcript();
            platform::EndWindowForTest(shown.hwnd, IDCANCEL);
        }
        return;
    }
    // Tested only after the next expectation, so a modeless dialog that is both expected and
    // allowed still gets its steps. An allowed one stays open and uses up no entry.
    if (!shown.modal &&
        std::find(modeless_.begin(), modeless_.end(), shown.templateId) != modeless_.end())
    {
        log_.push_back("(allowed) -> " + seen);
        return;
    }
    // The position does not move here. If dialog 100 is awaited and a message box shows, the box
    // is closed and the test fails, but dialog 100 can still match and run its steps afterwards.
    failed_ = true;
    log_.push_back((next_ < expected_.size() ? expected_[next_].match.Describe() : "(nothing)") +
                   " -> " + seen + "  <-- unexpected: closed");
    ADD_FAILURE() << "unexpected window: " << seen << "\n" << Transcript();
    // Closing it as cancelled keeps a modal window from waiting for an answer that the script does
    // not have.
    platform::EndWindowForTest(shown.hwnd, IDCANCEL);
}
} // namespace kvltest
