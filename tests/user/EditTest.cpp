// Edit controls: change notifications also for the program's own changes, the Windows-1252
// filter on typed characters, the ALT flag of WM_CHAR, the text limit, inserted text cut at its
// first line break, a paste cut to what fits and can be held, and a subclassed edit's own WM_CHAR
// handler.
#include "platform/user/application/Afx.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"
#include "tests/user/TestTemplates.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using kvltest::DialogWindow;
using kvltest::Window;

// Refuses characters typed with ALT held, as the program's password field does.
class FilteringEdit : public CEdit
{
public:
    std::vector<UINT> flagsSeen;

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags)
    {
        flagsSeen.push_back(flags);
        if (flags & KF_ALTDOWN)
        {
            Beep(0, 0);
            return;
        }
        CEdit::OnChar(ch, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FilteringEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

class FormDlg : public CDialog
{
public:
    FormDlg() : CDialog(kvltest::kFormDialog) {}
    FilteringEdit m_edit;
    int changes = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1001, m_edit); }
    afx_msg void OnNameChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FormDlg, CDialog)
ON_EN_CHANGE(1000, OnNameChange)
END_MESSAGE_MAP()

TEST(Edit, ProgrammaticTextChangesNotifyLikeTypedOnes)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    FormDlg dialog;
    scenario.Expect(DialogWindow(kvltest::kFormDialog),
                    [&](Window& w)
                    {
                        dialog.changes = 0;
                        w.SetText(1000, "Alice");
                        EXPECT_EQ(dialog.changes, 1);
                        w.SetText(1000, "Alice"); // the same text again still counts as a change
                        EXPECT_EQ(dialog.changes, 2);
                        w.Type(1000, "x");
                        EXPECT_EQ(dialog.changes, 3);
                        EXPECT_EQ(w.Text(1000), "Alicex");
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
}

TEST(Edit, TypedCharacterWithoutAnAnsiCodeIsRefusedWithABeep)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    CDialog dialog(kvltest::kFormDialog);
    scenario.Expect(DialogWindow(kvltest::kFormDialog),
                    [&](Window& w)
                    {
                        const unsigned beeps = platform::BeepCount();
                        w.Type(1000, "a\xE2\x82\xAC"
                                     "b\xE2\x88\x9A"
                                     "c"); // a € b √ c: € is 0x80, √ has no code
                        EXPECT_EQ(w.Text(1000), "a\x80"
                                                "bc");
                        EXPECT_EQ(platform::BeepCount(), beeps + 1);
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
}

TEST(Edit, SubclassedEditSeesTheAltFlagAndItsDefaultInsertsTheRest)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    FormDlg dialog;
    scenario.Expect(DialogWindow(kvltest::kFormDialog),
                    [&](Window& w)
                    {
                        const unsigned beeps = platform::BeepCount();
                        w.Type(1001, "ab");
                        // AltGr arrives as Ctrl+Alt, as on the original system: the ALT flag is
                        // set.
                        w.Type(1001, "@", Qt::ControlModifier | Qt::AltModifier);
                        w.Press(kvltest::Key::Backspace);
                        w.Type(1001, "c");
                        EXPECT_EQ(w.Text(1001), "ac");
                        EXPECT_EQ(platform::BeepCount(), beeps + 1);
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
    ASSERT_EQ(dialog.m_edit.flagsSeen.size(), 5u);
    EXPECT_EQ(dialog.m_edit.flagsSeen[2] & KF_ALTDOWN, KF_ALTDOWN);
    EXPECT_EQ(dialog.m_edit.flagsSeen[3] & KF_ALTDOWN, 0u); // Backspace
    EXPECT_EQ(dialog.m_edit.flagsSeen[0] & KF_ALTDOWN, 0u);
}

TEST(Edit, TextLimitRefusesFurtherCharactersWithABeep)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    CDialog dialog(kvltest::kFormDialog);
    scenario.Expect(DialogWindow(kvltest::kFormDialog),
                    [&](Window& w)
                    {
                        auto* edit = static_cast<CEdit*>(dialog.GetDlgItem(1000));
                        edit->LimitText(3);
                        EXPECT_EQ(edit->GetLimitText(), 3u);
                        const unsigned beeps = platform::BeepCount();
                        w.Type(1000, "abcd");
                        EXPECT_EQ(w.Text(1000), "abc");
                        EXPECT_EQ(platform::BeepCount(), beeps + 1);
                        edit->SetSel(0, -1);
                        edit->ReplaceSel("xy");
                        EXPECT_EQ(w.Text(1000), "xy");
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
}

struct InsertionCase
{
    const char* name;
    std::function<void(CEdit&, QLineEdit&, const QString&)> insert; // at the cursor
    const char* inserted;
    const char* expected; // the cursor stood between "ab" and "cd"
};

// Whatever road the owner's text takes into a single-line edit, it ends at its first line break
// (CR or LF); what the program sets or inserts itself is taken whole.
TEST(Edit, InsertedTextEndsAtItsFirstLineBreak)
{
    kvltest::TestApplication();
    kvltest::RegisterTestTemplates();
    const auto paste = [](QKeySequence keys)
    {
        return [keys](CEdit&, QLineEdit& edit, const QString& text)
        {
            QApplication::clipboard()->setText(text);
            QTest::keySequence(&edit, keys);
        };
    };
    const auto dragAndDrop = [](CEdit&, QLineEdit& edit, const QString& text)
    {
        QMimeData data;
        data.setText(text);
        // Dropped at the field's right end, after "abcd".
        const QPoint at(edit.width() - 2, edit.height() / 2);
        // The drag enters first: the drop goes to the widget that took the drag.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
    };
    const auto commit = [](CEdit&, QLineEdit& edit, const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&edit, &event);
    };
    const auto replaceSel = [](CEdit& control, QLineEdit&, const QString& text)
    { control.ReplaceSel(text.toLatin1().constData()); };
    const InsertionCase cases[] = {
        {"Ctrl+V, CR LF", paste(QKeySequence(Qt::CTRL | Qt::Key_V)), "Dan\r\nEvil", "abDancd"},
        {"Shift+Insert, LF", paste(QKeySequence(Qt::SHIFT | Qt::Key_Insert)), "Dan\nEvil",
         "abDancd"},
        {"paste, CR alone", paste(QKeySequence::Paste), "Dan\rEvil", "abDancd"},
        {"paste, a line break first", paste(QKeySequence::Paste), "\nEvil", "abcd"},
        {"paste, the selection's own letters first", paste(QKeySequence::Paste), "cd\nEvil",
         "abcdcd"},
        {"paste without a line break", paste(QKeySequence::Paste), "Dan", "abDancd"},
        {"drop", dragAndDrop, "Dan\r\nEvil", "abcdDan"},
        {"input method commit", commit, "Dan\nEvil", "abDancd"},
        {"the program's ReplaceSel", replaceSel, "Dan\r\nEvil", "abDan\r\nEvilcd"},
    };
    for (const InsertionCase& c : cases)
    {
        kvltest::Scenario scenario;
        CDialog dialog(kvltest::kFormDialog);
        scenario.Expect(DialogWindow(kvltest::kFormDialog),
                        [&](Window& w)
                        {
                            auto* control = static_cast<CEdit*>(dialog.GetDlgItem(1000));
                            auto* edit = qobject_cast<QLineEdit*>(w.Control(1000));
                            ASSERT_NE(edit, nullptr);
                            control->SetWindowText("abcd");
                            edit->setFocus();
                            edit->setCursorPosition(2);
                            c.insert(*control, *edit, QString::fromLatin1(c.inserted));
                            EXPECT_EQ(w.Text(1000), c.expected) << c.name;
                            w.Press(kvltest::Key::Escape);
                        });
        dialog.DoModal();
        EXPECT_TRUE(scenario.Finish()) << c.name;
    }
    // Set by the program, a text keeps its line breaks.
    kvltest::Scenario scenario;
    CDialog dialog(kvltest::kFormDialog);
    scenario.Expect(DialogWindow(kvltest::kFormDialog),
                    [&](Window& w)
                    {
                        w.SetText(1000, "Dan\r\nEvil");
                        EXPECT_EQ(w.Text(1000), "Dan\r\nEvil");
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
}

// A paste lands as far as it fits within the limit, up to its first line break, without the
// characters that Windows-1252 cannot hold; whatever it loses beeps once, and a paste of which
// nothing is left changes nothing (the selection stays). What lies outside the selection stays
// also when the program made the text longer than the limit.
TEST(Edit, PasteKeepsWhatFitsAndWhatCanBeHeld)
{
    kvltest::RegisterTestTemplates();
    const struct
    {
        const char* name;
        int limit;            // 0: the control's default
        const char* text;     // set by the program first (Windows-1252)
        int selStart, selEnd; // the selection the paste replaces (equal: the cursor)
        const char* pasted;   // UTF-8
        const char* expected; // Windows-1252
        unsigned beeps;
    } cases[] = {
        {"fits exactly", 5, "ab", 2, 2, "cde", "abcde", 0},
        {"longer than the room left", 5, "ab", 2, 2, "cdefgh", "abcde", 1},
        {"over the whole text, longer than the limit", 10, "old", 0, 3, "abcdefghijklmnopqrst",
         "abcdefghij", 1},
        {"in the middle", 6, "abcd", 2, 2, "XYZW", "abXYcd", 1},
        {"up to a line break, then cut to fit", 4, "", 0, 0, "abcdefg\r\nxyz", "abcd", 1},
        {"a line break within the room: cut silently", 10, "", 0, 0, "Dan\nEvil", "Dan", 0},
        {"characters Windows-1252 lacks are left out", 0, "", 0, 0,
         "Zo\xC3\xAB \xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "Zo\xEB \xF3"
         "d",
         1},
        {"nothing holdable: the selection stays", 0, "abcd", 1, 3, "\xC5\x81\xC5\xBA", "abcd", 1},
        {"a full field takes nothing", 3, "abc", 3, 3, "X", "abc", 1},
        {"a text set longer than the limit takes nothing", 3, "abcdef", 6, 6, "X", "abcdef", 1},
        {"nor over a part of it", 3, "abcdef", 4, 6, "X", "abcdef", 1},
        {"but what brings it within the limit", 3, "abcdef", 1, 6, "XYZ", "aXY", 1},
    };
    for (const auto& c : cases)
    {
        kvltest::Scenario scenario;
        CDialog dialog(kvltest::kFormDialog);
        scenario.Expect(DialogWindow(kvltest::kFormDialog),
                        [&](Window& w)
                        {
                            auto* control = static_cast<CEdit*>(dialog.GetDlgItem(1000));
                            auto* edit = qobject_cast<QLineEdit*>(w.Control(1000));
                            ASSERT_NE(edit, nullptr);
                            if (c.limit > 0)
                                control->LimitText(c.limit);
                            control->SetWindowText(c.text);
                            edit->setFocus();
                            control->SetSel(c.selStart, c.selEnd);
                            QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
                            const unsigned beeps = platform::BeepCount();
                            QTest::keySequence(edit, QKeySequence::Paste);
                            EXPECT_EQ(w.Text(1000), c.expected) << c.name;
                            EXPECT_EQ(platform::BeepCount() - beeps, c.beeps) << c.name;
                            if (c.selStart != c.selEnd && w.Text(1000) == c.text)
                            {
                                EXPECT_EQ(edit->selectedText().size(), c.selEnd - c.selStart)
                                    << c.name;
                            }
                            w.Press(kvltest::Key::Escape);
                        });
        dialog.DoModal();
        EXPECT_TRUE(scenario.Finish()) << c.name;
    }
}
} // namespace
