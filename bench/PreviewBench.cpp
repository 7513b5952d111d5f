// The power-on screen preview while the owner works on the Owner Details page: one paint of the
// preview (composition in the memory bitmap and the copy to the window), one press of Update
// Preview (details handed over, then the paint), one keystroke in the Name field with the
// preview open (the edit's key handling, EN_CHANGE, the page's data exchange and the edit's
// repaint), and the opening of the preview (window, two firmware reads, first paint).
//
// Two runs: the preview on its own (paint, opening), and, with --page, the page in a property
// sheet as in the program, the preview opened from it (refresh, keystroke); these run from inside
// the sheet's modal run once it shows. Fields are short (12 characters) or at the longest the
// firmware takes (78); the opening runs with a fresh journal and with the journal at its bound.
// The window system is whatever QT_QPA_PLATFORM says (scripts/bench runs it off-screen and on
// Xvfb); the benchmark names carry it.
#include "app/owner/Branding.h"
#include "app/owner/PreviewDlg.h"
#include "app/res/Resource.h"
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/windows/WindowEvents.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr int kShortField = 12;
constexpr int kLongField = 78;
constexpr std::size_t kJournalBound = 256 * 1024;
constexpr std::size_t kJournalHeadroom = 16 * 1024;

CWinApp theApp("Branding");
CBranding* g_page = nullptr;
// The preview of the standalone run, which no page owns.
CPreviewDlg* g_preview = nullptr;

QWidget* Widget(CWnd* wnd)
{
    return wnd != nullptr ? platform::WidgetOf(wnd->m_hWnd) : nullptr;
}

void Settle()
{
    QApplication::processEvents();
}

void ClickPreview()
{
    if (auto* button = qobject_cast<QAbstractButton*>(Widget(g_page->GetDlgItem(IDC_PREVIEW))))
        button->click();
    Settle();
}

void ClosePreview()
{
    g_page->SendMessage(WM_CLOSE_PREVIEW, 1, 0);
    Settle();
}

// The three fields, through their controls as the owner would leave them.
void FillFields(int length)
{
    const std::string name(static_cast<std::size_t>(length), 'N');
    const std::string address(static_cast<std::size_t>(length), 'A');
    const std::string telephone(static_cast<std::size_t>(length), '7');
    g_page->SetDlgItemText(IDC_NAME, name.c_str());
    g_page->SetDlgItemText(IDC_ADDRESS, address.c_str());
    g_page->SetDlgItemText(IDC_TELEPHONE, telephone.c_str());
    Settle();
}

// An open preview showing fields of `length` characters.
bool Prepare(benchmark::State& state, int length)
{
    FillFields(length);
    ClickPreview();
    if (g_page->m_pPreview == nullptr)
    {
        state.SkipWithError("the preview did not open");
        return false;
    }
    return true;
}

// The owner's lines of `length` characters, as the page hands them over.
void HandOver(CPreviewDlg* preview, int length)
{
    const std::string name(static_cast<std::size_t>(length), 'N');
    const std::string address(static_cast<std::size_t>(length), 'A');
    const std::string telephone(static_cast<std::size_t>(length), '7');
    preview->SetOwnerDetails(name.c_str(), address.c_str(), telephone.c_str(), 128, 64, 0);
}

CPreviewDlg* OpenStandalone()
{
    auto* preview = new CPreviewDlg(nullptr);
    if (!preview->Create(IDD_PREVIEW))
    {
        delete preview;
        return nullptr;
    }
    Settle();
    return preview;
}

void CloseStandalone(CPreviewDlg* preview)
{
    preview->DestroyWindow();
    delete preview;
    Settle();
}

void Paint(benchmark::State& state)
{
    CPreviewDlg* preview = g_preview;
    if (preview == nullptr)
    {
        state.SkipWithError("the preview did not open");
        return;
    }
    HandOver(preview, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // As the page has it repaint: invalidate without erasing, paint at once.
        preview->InvalidateRect(nullptr, FALSE);
        preview->UpdateWindow();
    }
}

void Refresh(benchmark::State& state)
{
    if (!Prepare(state, static_cast<int>(state.range(0))))
        return;
    for (auto _ : state)
        ClickPreview();
    ClosePreview();
}

// One key per iteration, a character and then Backspace in turn, so the field keeps its length;
// each goes through the edit's own key handling, and the edit's repaint is let run.
void Keystroke(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    // One short of the length, so that the typed character fits a 78-character field.
    if (!Prepare(state, length))
        return;
    FillFields(length - 1);
    QWidget* edit = Widget(g_page->GetDlgItem(IDC_NAME));
    if (edit == nullptr)
    {
        state.SkipWithError("no Name field");
        return;
    }
    edit->setFocus();
    bool type = true;
    for (auto _ : state)
    {
        if (type)
            QTest::keyClick(edit, Qt::Key_X);
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
        type = !type;
        Settle();
    }
    if (g_page->m_strName.GetLength() < length - 1 || !g_page->m_bModified)
        state.SkipWithError("the keystrokes did not reach the page");
    ClosePreview();
}

std::string JournalPath()
{
    const char* image = std::getenv("KVL_MACHINE");
    return image != nullptr ? std::string(image) + ".journal" : std::string();
}

// Opening the preview: the window's creation, the two firmware reads and the first paint are
// timed, the closing is not.
void Open(benchmark::State& state)
{
    if (state.range(0) != 0)
    {
        const std::string journal = JournalPath();
        if (journal.empty())
        {
            state.SkipWithError("KVL_MACHINE is not set");
            return;
        }
        std::ofstream out(journal, std::ios::app);
        const std::string line = "2026-01-01T00:00:00.000Z pid=1 transport=device "
                                 "request=ReadBrandingStatus function=0x10 subfunction=0x10 "
                                 "status=0x00\n";
        std::error_code ignored;
        for (std::uintmax_t size = std::filesystem::file_size(journal, ignored);
             size + line.size() < kJournalBound - kJournalHeadroom; size += line.size())
            out << line;
    }
    for (auto _ : state)
    {
        CPreviewDlg* preview = OpenStandalone();
        state.PauseTiming();
        if (preview == nullptr)
            state.SkipWithError("the preview did not open");
        else
            CloseStandalone(preview);
        state.ResumeTiming();
    }
}

void Register(const std::string& name, void (*function)(benchmark::State&), int arg)
{
    const std::string platform = QGuiApplication::platformName().toStdString();
    benchmark::RegisterBenchmark(("Preview/" + platform + "/" + name).c_str(), function)
        ->Arg(arg)
        ->Unit(benchmark::kMicrosecond);
}

void RegisterStandalone()
{
    Register("Paint/short", Paint, kShortField);
    Register("Paint/long", Paint, kLongField);
    Register("Open/fresh-journal", Open, 0);
    Register("Open/journal-at-bound", Open, 1);
}

void RegisterWithPage()
{
    Register("Refresh/short", Refresh, kShortField);
    Register("Refresh/long", Refresh, kLongField);
    Register("Keystroke/short", Keystroke, kShortField);
    Register("Keystroke/long", Keystroke, kLongField);
}

int RunStandalone()
{
    g_preview = OpenStandalone();
    RegisterStandalone();
    benchmark::RunSpecifiedBenchmarks();
    if (g_preview != nullptr)
        CloseStandalone(g_preview);
    return g_preview != nullptr ? 0 : 1;
}

int RunWithPage()
{
    CString title;
    title.LoadString(IDS_SHEET_TITLE);
    CPropertySheet sheet(title);
    CBranding page;
    sheet.AddPage(&page);
    bool ran = false;
    platform::SetWindowShownObserver(
        [&](const platform::ShownWindow& shown)
        {
            if (ran || shown.kind != platform::WindowKind::PropertySheet)
                return;
            ran = true;
            g_page = &page;
            RegisterWithPage();
            benchmark::RunSpecifiedBenchmarks();
            sheet.EndDialog(IDCANCEL);
        });
    sheet.DoModal();
    platform::SetWindowShownObserver(nullptr);
    if (!ran)
    {
        std::fprintf(stderr, "preview bench: the branding sheet did not show\n");
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The look the program gets from the windows layer's start-up.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    bool withPage = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--page")
            withPage = true;
    benchmark::Initialize(&argc, argv);
    const int result = withPage ? RunWithPage() : RunStandalone();
    benchmark::Shutdown();
    return result;
}
