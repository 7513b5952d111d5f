// What a screen reader reads of the layer's windows, through the toolkit's accessibility
// interface: each control named as the dialog manager names it, an owner-drawn list's entries as
// their owner names them, a message box, a window's picture text, and password fields that say
// nothing of what was typed.
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "tests/support/Accessible.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"
#include "tests/user/TestTemplates.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <functional>
#include <sstream>

namespace
{
using kvltest::DialogWindow;
using kvltest::Labels;
using kvltest::RoleName;
using kvltest::Said;
using kvltest::Window;

QAccessibleInterface* Accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// The test dialog shown modally, `steps` run while it shows.
void WithLabelledDialog(const std::function<void(Window&)>& steps)
{
    kvltest::TestApplication();
    kvltest::RegisterTestTemplates();
    CDialog dialog(kvltest::kLabelledDialog);
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(kvltest::kLabelledDialog),
                    [&](Window& w)
                    {
                        steps(w);
                        if (w.StillOpen())
                            w.Click(IDCANCEL);
                    });
    dialog.DoModal();
    scenario.Finish();
}

TEST(ScreenReader, EachControlIsNamedByItsTextOrTheStaticTextBeforeIt)
{
    WithLabelledDialog(
        [](Window& w)
        {
            struct Row
            {
                int id;
                const char* said; // role: name (labelled by)
            };
            const Row expected[] = {
                {1000, "text: Given name (Given name)"},
                // Over the unnamed control before it, to the same label.
                {1001, "text: Given name ()"},
                // Over an empty static, the label of the list.
                {1010, "combo box: Shade (Shade)"},
                {1015, "push button: Go ()"},
                // A button before it ends the search: no name.
                {1002, "text:  ()"},
                {1003, "password text: Secret (Secret)"},
                {1027, "radio button: first ()"},
                {1030, "check box: check ()"},
                {IDOK, "push button: OK ()"},
                {IDCANCEL, "push button: Cancel ()"},
            };
            std::ostringstream want, got;
            for (const Row& row : expected)
            {
                QAccessibleInterface* control = Accessible(w.Control(row.id));
                ASSERT_NE(control, nullptr) << row.id;
                want << row.id << " " << row.said << "\n";
                got << row.id << " " << RoleName(*control) << ": "
                    << Said(control, QAccessible::Name) << " (" << Labels(control) << ")\n";
            }
            EXPECT_EQ(got.str(), want.str());
            // A radio button of a group says whether it is the one checked.
            QAccessibleInterface* first = Accessible(w.Control(1027));
            EXPECT_FALSE(first->state().checked);
            w.Click(1027);
            EXPECT_TRUE(first->state().checked);

            // The dialog by its caption, also once the program changes it.
            QWidget* window = platform::WidgetOf(w.Handle());
            EXPECT_EQ(Said(Accessible(window), QAccessible::Name), "Labelled");
            CWnd::FromHandle(w.Handle())->SetWindowText("Renamed");
            EXPECT_EQ(Said(Accessible(window), QAccessible::Name), "Renamed");
            EXPECT_EQ(Accessible(window)->role(), QAccessible::Dialog);
        });
}

TEST(ScreenReader, OwnerDrawnListSaysTheNamesItsOwnerGave)
{
    WithLabelledDialog(
        [](Window& w)
        {
            auto* list = static_cast<CComboBox*>(CWnd::FromHandle(w.Handle())->GetDlgItem(1010));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < 3; ++i)
                list->AddString("");
            EXPECT_EQ(list->SetItemAccessibleName(0, "Amber"), CB_OKAY);
            EXPECT_EQ(list->SetItemAccessibleName(1, "Blue"), CB_OKAY);
            EXPECT_EQ(list->SetItemAccessibleName(2, "Cyan"), CB_OKAY);
            EXPECT_EQ(list->SetItemAccessibleName(3, "None such"), CB_ERR);
            EXPECT_EQ(list->SetItemAccessibleName(-2, "None such"), CB_ERR);
            QWidget* combo = w.Control(1010);
            QAccessibleInterface* iface = Accessible(combo);

            // Nothing selected and no name for that: the label is all there is to say.
            EXPECT_EQ(Said(iface, QAccessible::Name), "Shade");
            EXPECT_EQ(Said(iface, QAccessible::Value), "");
            EXPECT_EQ(list->SetItemAccessibleName(-1, "Amber"), CB_OKAY);
            EXPECT_EQ(Said(iface, QAccessible::Value), "Amber");

            // Down twice from no selection, on the focused list, as the owner picks.
            list->SetFocus();
            QTest::keyClick(combo, Qt::Key_Down);
            QTest::keyClick(combo, Qt::Key_Down);
            ASSERT_EQ(list->GetCurSel(), 1);
            EXPECT_EQ(Said(iface, QAccessible::Name), "Blue");
            EXPECT_EQ(Said(iface, QAccessible::Value), "Blue");
            EXPECT_EQ(Labels(iface), "Shade");
            // The entries' text stays the program's own (none).
            CString text;
            list->GetLBText(1, text);
            EXPECT_EQ(text.str(), "");

            // The drop-down list names each entry.
            ASSERT_EQ(iface->childCount(), 1);
            QAccessibleInterface* entries = iface->child(0);
            ASSERT_NE(entries, nullptr);
            std::string names;
            for (int i = 0; i < entries->childCount(); ++i)
                if (QAccessibleInterface* entry = entries->child(i);
                    entry != nullptr && entry->role() == QAccessible::ListItem)
                    names += Said(entry, QAccessible::Name) + ";";
            EXPECT_EQ(names, "Amber;Blue;Cyan;");
        });
}

TEST(ScreenReader, PictureTextIsOneReadOnlyTextInsideTheWindow)
{
    WithLabelledDialog(
        [](Window& w)
        {
            QWidget* window = platform::WidgetOf(w.Handle());
            QAccessibleInterface* iface = Accessible(window);
            const int controls = iface->childCount();
            EXPECT_TRUE(SetWindowAccessibleText(w.Handle(), "First line\r\nSecond line"));
            ASSERT_EQ(iface->childCount(), controls + 1);
            QAccessibleInterface* picture = iface->child(controls);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(iface->indexOfChild(picture), controls);
            EXPECT_EQ(picture->parent(), iface);
            EXPECT_EQ(picture->role(), QAccessible::StaticText);
            EXPECT_TRUE(picture->state().readOnly);
            QAccessibleTextInterface* text = picture->textInterface();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(0, text->characterCount()).toStdString(),
                      "First line\nSecond line");
            EXPECT_EQ(Said(picture, QAccessible::Name), "First line\nSecond line");
            int start = 0, end = 0;
            EXPECT_EQ(text->textAtOffset(12, QAccessible::LineBoundary, &start, &end)
                          .trimmed()
                          .toStdString(),
                      "Second line");

            // A new text replaces the old; an empty one takes the picture away.
            EXPECT_TRUE(SetWindowAccessibleText(w.Handle(), "Other"));
            EXPECT_EQ(Said(iface->child(controls), QAccessible::Name), "Other");
            EXPECT_TRUE(SetWindowAccessibleText(w.Handle(), ""));
            EXPECT_EQ(iface->childCount(), controls);
        });
    EXPECT_FALSE(SetWindowAccessibleText(nullptr, "text"));
}

TEST(ScreenReader, MessageBoxIsAnAlertNamedByItsCaptionWithItsText)
{
    kvltest::TestApplication();
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::MessageBoxWindow("Outer says"),
                    [](Window& w)
                    {
                        QAccessibleInterface* box = Accessible(platform::WidgetOf(w.Handle()));
                        ASSERT_NE(box, nullptr);
                        EXPECT_EQ(box->role(), QAccessible::AlertMessage);
                        EXPECT_EQ(Said(box, QAccessible::Name), "Outer says");
                        EXPECT_EQ(Said(box, QAccessible::Description), "First\nSecond");
                        // The text is also there to read among its children, with its button.
                        std::string children;
                        for (int i = 0; i < box->childCount(); ++i)
                            children += Said(box->child(i), QAccessible::Name) + ";";
                        EXPECT_NE(children.find("First\nSecond;"), std::string::npos) << children;
                        EXPECT_NE(children.find("OK;"), std::string::npos) << children;
                        w.Press(kvltest::Key::Enter);
                    });
    platform::ShowMessageBox(nullptr, "First\r\nSecond", "Outer says", MB_OK | MB_ICONEXCLAMATION);
    scenario.Finish();
}

TEST(ScreenReader, PasswordFieldNeverSaysWhatWasTyped)
{
    WithLabelledDialog(
        [](Window& w)
        {
            w.Type(1003, "hunter2");
            ASSERT_EQ(w.Text(1003), "hunter2");
            QAccessibleInterface* field = Accessible(w.Control(1003));
            EXPECT_TRUE(field->state().passwordEdit);
            std::string heard;
            for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description,
                                           QAccessible::Value, QAccessible::Help})
                heard += Said(field, kind) + "|";
            if (QAccessibleTextInterface* text = field->textInterface())
            {
                int start = 0, end = 0;
                heard += text->text(0, 7).toStdString() + "|";
                heard +=
                    text->textAtOffset(2, QAccessible::WordBoundary, &start, &end).toStdString() +
                    "|";
                heard +=
                    text->textAtOffset(2, QAccessible::LineBoundary, &start, &end).toStdString();
            }
            for (const char* piece : {"hunter", "unte", "2"})
                EXPECT_EQ(heard.find(piece), std::string::npos) << heard;
        });
}
} // namespace
