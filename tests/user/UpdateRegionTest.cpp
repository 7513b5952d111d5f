// Update regions: a window receives WM_PAINT only while its own region is not empty; painting
// empties it; invalidating or painting a child never invalidates its parent; RDW_UPDATENOW
// paints the window it names at once and nothing else. Recorded as WM_PAINT sequences.
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Scenario.h"
#include "tests/support/Sequence.h"
#include "tests/user/TestTemplates.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using kvltest::DialogWindow;
using kvltest::Window;
using Lines = std::vector<std::string>;

// Paints as the Owner Details page paints its logo: begins painting, has a child (the edit 1000)
// repaint at once, then draws into the child's own context.
class PaintsIntoChildDlg : public CDialog
{
public:
    PaintsIntoChildDlg() : CDialog(kvltest::kFormDialog) {}
    ~PaintsIntoChildDlg() override { delete childDC_; }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        childDC_ = GetDlgItem(1000)->GetDC();
        return TRUE;
    }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        GetDlgItem(1000)->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const RECT mark{1, 1, 4, 4};
        childDC_->FillSolidRect(&mark, RGB(255, 0, 0));
    }
    DECLARE_MESSAGE_MAP()

private:
    CDC* childDC_ = nullptr;
};

BEGIN_MESSAGE_MAP(PaintsIntoChildDlg, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

// Paints a red mark on its first paint only, and nothing on later ones.
class PaintsOnceDlg : public CDialog
{
public:
    PaintsOnceDlg() : CDialog(kvltest::kFormDialog) {}
    int paints = 0;

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        if (paints++ == 0)
        {
            const RECT mark{2, 2, 12, 12};
            dc.FillSolidRect(&mark, RGB(255, 0, 0));
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintsOnceDlg, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

// What the event loop does next: the toolkit's queued paints, and theirs.
void RunQueued()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

struct PaintCase
{
    const char* name;
    std::function<void(CWnd& dialog)> act;
    Lines atOnce;      // WM_PAINT while `act` runs
    Lines afterQueued; // then, from the event loop
};

TEST(UpdateRegion, EachWindowPaintsWhatItsOwnRegionHolds)
{
    kvltest::RegisterTestTemplates();
    const PaintCase cases[] = {
        {"nothing invalid", [](CWnd&) {}, {}, {}},
        {"UpdateWindow with nothing invalid", [](CWnd& dialog) { dialog.UpdateWindow(); }, {}, {}},
        {"the child invalidated",
         [](CWnd& dialog) { dialog.GetDlgItem(1000)->Invalidate(FALSE); },
         {},
         {"1000 WM_PAINT"}},
        {"the child invalidated and updated at once",
         [](CWnd& dialog) {
             dialog.GetDlgItem(1000)->RedrawWindow(nullptr, nullptr,
                                                   RDW_INVALIDATE | RDW_UPDATENOW);
         },
         {"1000 WM_PAINT"},
         {}},
        {"the dialog invalidated: it has its child repaint from its own paint, once",
         [](CWnd& dialog) { dialog.Invalidate(FALSE); },
         {},
         {"dialog WM_PAINT", "1000 WM_PAINT"}},
        {"the dialog invalidated and updated at once",
         [](CWnd& dialog)
         { dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); },
         {"dialog WM_PAINT", "1000 WM_PAINT"},
         {}},
        {"the child's text changed: the toolkit repaints it and the dialog beneath",
         [](CWnd& dialog) { dialog.SetDlgItemText(1000, "Ada"); },
         {},
         {}},
    };
    for (const PaintCase& c : cases)
    {
        kvltest::Scenario scenario;
        PaintsIntoChildDlg dialog;
        scenario.Expect(DialogWindow(kvltest::kFormDialog),
                        [&](Window& w)
                        {
                            RunQueued(); // the first paint
                            kvltest::MessageRecorder recorder({WM_PAINT});
                            c.act(dialog);
                            SCOPED_TRACE(c.name);
                            EXPECT_SEQUENCE(recorder.Lines(), c.atOnce);
                            recorder.Clear();
                            RunQueued();
                            EXPECT_SEQUENCE(recorder.Lines(), c.afterQueued);
                            w.Press(kvltest::Key::Escape);
                        });
        dialog.DoModal();
        EXPECT_TRUE(scenario.Finish()) << c.name;
    }
}

// The erase flag: invalidated without it, the window keeps what it painted before where its next
// paint draws nothing; with it (or with RDW_ERASE), the background is drawn first.
TEST(UpdateRegion, EraseDrawsTheBackgroundBeforeTheNextPaint)
{
    kvltest::RegisterTestTemplates();
    struct Row
    {
        const char* name;
        std::function<void(CWnd&)> invalidate;
        bool markStays;
    };
    const Row rows[] = {
        {"InvalidateRect without erase", [](CWnd& w) { w.InvalidateRect(nullptr, FALSE); }, true},
        {"InvalidateRect with erase", [](CWnd& w) { w.InvalidateRect(nullptr, TRUE); }, false},
        {"Invalidate without erase", [](CWnd& w) { w.Invalidate(FALSE); }, true},
        {"RedrawWindow without RDW_ERASE",
         [](CWnd& w) { w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE); }, true},
        {"RedrawWindow with RDW_ERASE",
         [](CWnd& w) { w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE); }, false},
    };
    for (const Row& row : rows)
    {
        kvltest::Scenario scenario;
        PaintsOnceDlg dialog;
        scenario.Expect(
            DialogWindow(kvltest::kFormDialog),
            [&](Window& w)
            {
                RunQueued();
                QWidget* widget = platform::WidgetOf(dialog.m_hWnd);
                ASSERT_NE(widget, nullptr);
                const QColor red(255, 0, 0);
                EXPECT_EQ(widget->grab().toImage().pixelColor(6, 6), red) << row.name;
                row.invalidate(dialog);
                RunQueued();
                EXPECT_EQ(dialog.paints, 2) << row.name;
                EXPECT_EQ(widget->grab().toImage().pixelColor(6, 6) == red, row.markStays)
                    << row.name;
                w.Press(kvltest::Key::Escape);
            });
        dialog.DoModal();
        EXPECT_TRUE(scenario.Finish()) << row.name;
    }
}
} // namespace
