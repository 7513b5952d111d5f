// The layer's own frame, where no window system frames the windows: what each point of a window
// is (the hit test of its caption, boxes and border), and a dialog with the frame as the program
// sees it: the template's size is the client area's and the window grows by the frame, the
// controls and the program's painting stand in client coordinates, the title bar shows the caption
// and only the boxes of the window's styles, and its close box asks the window to close
// (WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE, which the dialog manager turns into Cancel).
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/windows/internal/NonClient.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Scenario.h"
#include "tests/user/TestTemplates.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QtTest/QTest>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using kvltest::DialogWindow;
using kvltest::Window;

constexpr DWORD kCaption = WS_POPUP | WS_CAPTION;

struct HitCase
{
    const char* name;
    DWORD style;
    QPoint point;
    int hit;
};

TEST(NonClient, EachPointOfTheWindowIsWhatItsStylesMakeIt)
{
    const QSize window(200, 100);
    // Close box 16 x 14 two pixels in from the right border (x 180..195, y 5..18); the pair of
    // minimise and maximise two pixels left of it (max 162..177, min 146..161); icon 4..19.
    const HitCase cases[] = {
        {"outside", kCaption | WS_SYSMENU, {200, 50}, HTNOWHERE},
        {"client, first pixel", kCaption | WS_SYSMENU, {3, 21}, HTCLIENT},
        {"client, last pixel", kCaption | WS_SYSMENU, {196, 96}, HTCLIENT},
        {"border, left", kCaption | WS_SYSMENU, {0, 50}, HTBORDER},
        {"border, bottom", kCaption | WS_SYSMENU, {100, 97}, HTBORDER},
        {"caption", kCaption | WS_SYSMENU, {100, 10}, HTCAPTION},
        {"caption's last row", kCaption | WS_SYSMENU, {100, 20}, HTCAPTION},
        {"close box", kCaption | WS_SYSMENU, {187, 11}, HTCLOSE},
        {"close box, top left", kCaption | WS_SYSMENU, {180, 5}, HTCLOSE},
        {"beside the close box", kCaption | WS_SYSMENU, {179, 11}, HTCAPTION},
        {"icon: the system menu", kCaption | WS_SYSMENU, {10, 10}, HTSYSMENU},
        {"no system menu: no close box", kCaption, {187, 11}, HTCAPTION},
        {"no system menu: no icon", kCaption, {10, 10}, HTCAPTION},
        {"no minimise box without its style", kCaption | WS_SYSMENU, {150, 11}, HTCAPTION},
        {"maximise box", kCaption | WS_SYSMENU | WS_MAXIMIZEBOX, {170, 11}, HTMAXBUTTON},
        {"minimise box", kCaption | WS_SYSMENU | WS_MINIMIZEBOX, {170, 11}, HTMINBUTTON},
        {"minimise box beside maximise",
         kCaption | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         {150, 11},
         HTMINBUTTON},
        {"boxes only with the system menu",
         kCaption | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         {170, 11},
         HTCAPTION},
        {"no caption: border only", WS_POPUP | WS_DLGFRAME, {100, 10}, HTCLIENT},
        {"no caption: its border", WS_POPUP | WS_DLGFRAME, {1, 10}, HTBORDER},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(platform::NonClientHitTest(window, c.style, c.point), c.hit) << c.name;
    EXPECT_EQ(platform::NonClientMargins(kCaption), QMargins(3, 21, 3, 3));
    EXPECT_EQ(platform::NonClientMargins(WS_POPUP | WS_DLGFRAME), QMargins(3, 3, 3, 3));
}

// Paints a red mark at the client area's top left corner.
class MarksTheCornerDlg : public CDialog
{
public:
    explicit MarksTheCornerDlg(UINT id) : CDialog(id) {}

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        const RECT mark{0, 0, 4, 4};
        dc.FillSolidRect(&mark, RGB(255, 0, 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MarksTheCornerDlg, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

// A window with every box: minimise and maximise beside close.
constexpr UINT kBoxesDialog = 9100;
void RegisterBoxesDialog()
{
    kvltest::RegisterTestTemplates();
    platform::RegisterDialogTemplate(
        platform::DialogTemplate{kBoxesDialog,
                                 0,
                                 0,
                                 120,
                                 40,
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                     WS_MAXIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
                                 0,
                                 "Boxes",
                                 "MS Sans Serif",
                                 8,
                                 {
                                     platform::DialogItem{"BUTTON", IDOK, "OK", 35, 20, 50, 14,
                                                          BS_DEFPUSHBUTTON | WS_TABSTOP},
                                 }});
}

void RunQueued()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

// The boxes of a window's title bar, by their names.
std::vector<std::string> BoxesOf(QWidget* window)
{
    std::vector<std::string> names;
    for (QAbstractButton* box : window->findChildren<QAbstractButton*>())
        if (box->focusPolicy() == Qt::NoFocus && !box->accessibleName().isEmpty())
            names.push_back(box->accessibleName().toStdString());
    return names;
}

struct FrameCase
{
    const char* name;
    UINT templateId;
    std::vector<std::string> boxes;
};

TEST(NonClient, ADialogWithTheLayersFrameKeepsItsClientCoordinates)
{
    RegisterBoxesDialog();
    const FrameCase cases[] = {
        {"no system menu", kvltest::kFormDialog, {}},
        {"system menu", kvltest::kSimpleDialog, {"Close"}},
        {"every box", kBoxesDialog, {"Minimize", "Maximize", "Close"}},
    };
    for (const FrameCase& c : cases)
    {
        // What the same dialog is without the frame.
        RECT plainClient{}, plainControl{};
        {
            platform::SetLayerDrawsFrames(false);
            kvltest::Scenario scenario;
            MarksTheCornerDlg dialog(c.templateId);
            scenario.Expect(
                DialogWindow(c.templateId),
                [&](Window& w)
                {
                    dialog.GetClientRect(&plainClient);
                    EXPECT_FALSE(platform::HasNonClientArea(w.Control(IDOK)->window()));
                    plainControl = RECT{w.Control(IDOK)->x(), w.Control(IDOK)->y(), 0, 0};
                    w.Press(kvltest::Key::Escape);
                });
            dialog.DoModal();
            EXPECT_TRUE(scenario.Finish()) << c.name;
        }

        platform::SetLayerDrawsFrames(true);
        kvltest::Scenario scenario;
        MarksTheCornerDlg dialog(c.templateId);
        kvltest::MessageRecorder recorder({WM_SYSCOMMAND, WM_CLOSE});
        scenario.Expect(
            DialogWindow(c.templateId),
            [&](Window& w)
            {
                RunQueued();
                QWidget* window = platform::WidgetOf(dialog.m_hWnd);
                ASSERT_NE(window, nullptr);
                EXPECT_TRUE(platform::HasNonClientArea(window)) << c.name;
                EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint) << c.name;

                RECT client{}, frame{};
                dialog.GetClientRect(&client);
                dialog.GetWindowRect(&frame);
                EXPECT_EQ(client.right, plainClient.right) << c.name;
                EXPECT_EQ(client.bottom, plainClient.bottom) << c.name;
                EXPECT_EQ(frame.right - frame.left, client.right + 6) << c.name;
                EXPECT_EQ(frame.bottom - frame.top, client.bottom + 24) << c.name;
                // The controls stand where the template puts them in the client area.
                QWidget* ok = w.Control(IDOK);
                EXPECT_EQ(ok->x(), plainControl.left) << c.name;
                EXPECT_EQ(ok->y(), plainControl.top) << c.name;
                EXPECT_EQ(ok->mapTo(window, QPoint(0, 0)),
                          QPoint(plainControl.left + 3, plainControl.top + 21))
                    << c.name;

                const QImage shown = window->grab().toImage();
                // The program's mark at the client area's corner, not under the title bar.
                EXPECT_EQ(shown.pixelColor(3 + 1, 21 + 1), QColor(255, 0, 0)) << c.name;
                EXPECT_NE(shown.pixelColor(1, 1), QColor(255, 0, 0)) << c.name;
                // The caption in the inactive or active caption colour, with only its boxes.
                const QColor caption = shown.pixelColor(100, 4);
                EXPECT_TRUE(caption == QColor(0, 0, 128) || caption == QColor(128, 128, 128))
                    << c.name << ": " << caption.name().toStdString();
                EXPECT_EQ(BoxesOf(window), c.boxes) << c.name;
                const QPoint closeBox(window->width() - 3 - 2 - 8, 3 + 8);
                EXPECT_EQ(shown.pixelColor(closeBox) == caption, c.boxes.empty()) << c.name;

                if (c.boxes.empty())
                {
                    w.Press(kvltest::Key::Escape);
                    return;
                }
                for (QAbstractButton* box : window->findChildren<QAbstractButton*>())
                    if (box->accessibleName() == QLatin1String("Close"))
                        box->click();
            });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name;
        const std::vector<std::string> closed =
            c.boxes.empty()
                ? std::vector<std::string>{}
                : std::vector<std::string>{"dialog message 0x112 0xf060 0x0", "dialog WM_CLOSE"};
        EXPECT_EQ(recorder.Lines(), closed) << c.name;
        platform::SetLayerDrawsFrames(false);
    }
}

// Alt+Space opens the system menu of a window that has one: move and close (its fixed frame gives
// no more); close asks the window as the close box does. A window without a system menu has none.
TEST(NonClient, AltSpaceOpensTheSystemMenuWhoseCloseClosesTheWindow)
{
    kvltest::RegisterTestTemplates();
    platform::SetLayerDrawsFrames(true);
    struct MenuCase
    {
        const char* name;
        UINT templateId;
        std::vector<std::string> items;
    };
    const MenuCase cases[] = {
        {"system menu", kvltest::kSimpleDialog, {"&Move", "", "&Close\tAlt+F4"}},
        {"no system menu", kvltest::kFormDialog, {}},
    };
    for (const MenuCase& c : cases)
    {
        kvltest::Scenario scenario;
        MarksTheCornerDlg dialog(c.templateId);
        kvltest::MessageRecorder recorder({WM_SYSCOMMAND, WM_CLOSE});
        scenario.Expect(DialogWindow(c.templateId),
                        [&](Window& w)
                        {
                            RunQueued();
                            QTest::keyClick(w.Control(IDOK), Qt::Key_Space, Qt::AltModifier);
                            RunQueued();
                            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                            std::vector<std::string> items;
                            if (menu != nullptr)
                                for (QAction* action : menu->actions())
                                    items.push_back(action->text().toStdString());
                            EXPECT_EQ(items, c.items) << c.name;
                            if (menu == nullptr)
                            {
                                w.Press(kvltest::Key::Escape);
                                return;
                            }
                            // In the window's font, as the original's menus are in the system's.
                            EXPECT_EQ(menu->font(), menu->parentWidget()->font()) << c.name;
                            menu->actions().back()->trigger();
                            menu->close();
                        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name;
        const std::vector<std::string> closed =
            c.items.empty()
                ? std::vector<std::string>{}
                : std::vector<std::string>{"dialog message 0x112 0xf060 0x0", "dialog WM_CLOSE"};
        EXPECT_EQ(recorder.Lines(), closed) << c.name;
    }
    platform::SetLayerDrawsFrames(false);
}

// The minimise box minimises the window (WM_SYSCOMMAND SC_MINIMIZE); the system menu then offers
// Restore, which restores it; Minimize and Maximize are offered only while they apply.
TEST(NonClient, TheMinimiseBoxAndTheMenusRestoreChangeTheWindowsState)
{
    RegisterBoxesDialog();
    platform::SetLayerDrawsFrames(true);
    kvltest::Scenario scenario;
    MarksTheCornerDlg dialog(kBoxesDialog);
    kvltest::MessageRecorder recorder({WM_SYSCOMMAND});
    const auto menuItems = [](QWidget* window)
    {
        platform::ShowSystemMenu(window, QPoint(0, 0));
        RunQueued();
        std::vector<std::string> items;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* action : menu->actions())
                items.push_back(std::string(action->isEnabled() ? "" : "(off) ") +
                                action->text().toStdString());
        return items;
    };
    scenario.Expect(DialogWindow(kBoxesDialog),
                    [&](Window& w)
                    {
                        RunQueued();
                        QWidget* window = platform::WidgetOf(dialog.m_hWnd);
                        ASSERT_NE(window, nullptr);
                        EXPECT_EQ(menuItems(window),
                                  (std::vector<std::string>{"(off) &Restore", "&Move", "Mi&nimize",
                                                            "Ma&ximize", "", "&Close\tAlt+F4"}));
                        QApplication::activePopupWidget()->close();
                        for (QAbstractButton* box : window->findChildren<QAbstractButton*>())
                            if (box->accessibleName() == QLatin1String("Minimize"))
                                box->click();
                        RunQueued();
                        EXPECT_TRUE(window->isMinimized());
                        const std::vector<std::string> items = menuItems(window);
                        EXPECT_EQ(items,
                                  (std::vector<std::string>{"&Restore", "&Move", "(off) Mi&nimize",
                                                            "Ma&ximize", "", "&Close\tAlt+F4"}));
                        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        ASSERT_NE(menu, nullptr);
                        menu->actions().front()->trigger();
                        menu->close();
                        RunQueued();
                        EXPECT_FALSE(window->isMinimized());
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"dialog message 0x112 0xf020 0x0",
                                                          "dialog message 0x112 0xf120 0x0"}));
    platform::SetLayerDrawsFrames(false);
}
} // namespace
