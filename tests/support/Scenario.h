// The scenario driver of the UI tests. A test lists the windows it expects, in the order they
// show, each with what a person does there; then it runs the real program objects (DoModal and
// so on). When a window shows, the driver matches it with the next expected window and runs
// that window's steps inside the window's own modal run. A window nobody expected fails the
// test, with the whole sequence of expected and seen windows, and is closed so the test ends.
//
//   kvltest::Scenario scenario;
//   scenario.Expect(kvltest::DialogWindow(147), [](kvltest::Window& w) { w.Click(1015); });
//   scenario.Expect(kvltest::MessageBoxWindow("Branding"), [](kvltest::Window& w) {
//       EXPECT_EQ(w.MessageText(), "...");
//       w.Press(kvltest::Key::Enter);
//   });
//   dialog.DoModal();
//   scenario.Finish(); // every expected window was seen
#pragma once

#include "platform/user/windows/WindowEvents.h"

#include <Qt>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kvltest
{
struct WindowMatch
{
    platform::WindowKind kind;
    UINT templateId = 0; // dialogs
    std::string caption; // message boxes and sheets (ANSI); empty: any
    std::string Describe() const;
    bool Matches(const platform::ShownWindow& shown) const;
};
WindowMatch DialogWindow(UINT templateId);
WindowMatch MessageBoxWindow(const std::string& caption);
WindowMatch SheetWindow(const std::string& caption);

enum class Key
{
    Enter,
    Escape,
    Tab,
    BackTab,
    F1,
    AltF4,
    Space,
    Backspace,
    Up,
    Down
};

// The window as the steps see it.
class Window
{
public:
    explicit Window(const platform::ShownWindow& shown);

    // Puts the focus on control `id` and types the text key by key (UTF-8, so characters that
    // Windows-1252 lacks can be typed too); each key goes through the edit's key handling.
    void Type(int id, const std::string& utf8, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The program's way: SetWindowText (a change notification follows).
    void SetText(int id, const std::string& ansi);
    void Click(int id);
    void Select(int id, int index); // a combo box entry, as the owner picks it
    // A key to the control that has the focus (mnemonics with Alt: PressAlt('N')).
    void Press(Key key);
    void PressAlt(char letter);
    void Close(); // the close box

    std::string Text(int id) const; // ANSI
    bool Checked(int id) const;
    bool Enabled(int id) const;
    bool Visible(int id) const;
    int FocusId() const; // -1 when the focus is not on a control of this window
    std::string Caption() const;
    std::string MessageText() const; // message boxes
    UINT MessageType() const;
    bool StillOpen() const;

    HWND Handle() const { return shown_.hwnd; }
    CWnd* Object() const { return shown_.wnd; }
    const platform::ShownWindow& Shown() const { return shown_; }
    QWidget* Control(int id) const; // fails the test when there is no such control

private:
    platform::ShownWindow shown_;
};

class Scenario
{
public:
    Scenario();
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    Scenario& Expect(WindowMatch match, std::function<void(Window&)> steps);
    // Modeless windows of this template may show without being expected (they are recorded).
    Scenario& AllowModeless(UINT templateId);
    // Fails the test when an expected window did not show; returns true when all went as expected.
    bool Finish();
    // The sequence so far, one line per window.
    std::string Transcript() const;
    bool Failed() const { return failed_; }

private:
    void OnShown(const platform::ShownWindow& shown);
    struct Expectation
    {
        WindowMatch match;
        std::function<void(Window&)> steps;
    };
    std::vector<Expectation> expected_;
    std::size_t next_ = 0;
    std::vector<UINT> modeless_;
    std::vector<std::string> log_;
    bool failed_ = false;
    bool finished_ = false;
};
} // namespace kvltest
