// branding-shots FOLDER [NAME ...]: renders the program's windows, each to FOLDER/<name>.png, off
// screen, as they look when they open (all of them, or the ones named). A window is added by
// adding a row to the table in Shots(): its name and how the program opens it.
//
// Run it with KVL_MACHINE=none and a HOME of its own (scripts/screenshots does): it constructs
// the application object, whose firmware query must not reach a real machine image.
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "app/shell/MySheet.h"
#include "app/shell/ProgressDlg.h"
#include "app/shell/ReminderDlg.h"
#include "app/shell/WelcomeDlg.h"
#include "platform/kernel/Text.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/windows/WindowEvents.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct Shot
{
    const char* name;
    // Opens the window. A modal window is captured when it shows and then closed with Cancel
    // (or OK, for a message box); a modeless one calls Capture itself.
    std::function<void()> open;
};

std::string g_folder;
std::string g_current;
int g_failures = 0;
bool g_captured = false;

// The window as the owner sees it: a title bar in the period's colours above the client area, so
// that the caption the window set for itself shows in the picture.
bool Capture(HWND hwnd)
{
    QWidget* widget = platform::WidgetOf(hwnd);
    if (widget == nullptr)
    {
        std::fprintf(stderr, "branding-shots: %s: the window does not exist\n", g_current.c_str());
        return false;
    }
    const QPixmap client = widget->grab();
    const int titleHeight = 18;
    const int border = 3;
    QPixmap picture(client.width() + 2 * border, client.height() + titleHeight + 2 * border);
    picture.fill(QColor(192, 192, 192));
    QPainter painter(&picture);
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(0, 0, picture.width() - 1, 0);
    painter.drawLine(0, 0, 0, picture.height() - 1);
    painter.setPen(QColor(0, 0, 0));
    painter.drawLine(picture.width() - 1, 0, picture.width() - 1, picture.height() - 1);
    painter.drawLine(0, picture.height() - 1, picture.width() - 1, picture.height() - 1);
    const QRect title(border, border, client.width(), titleHeight);
    painter.fillRect(title, QColor(0, 0, 128));
    QFont font = widget->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(title.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(platform::AnsiToUtf8(platform::WindowCaption(hwnd))));
    painter.drawPixmap(border, border + titleHeight, client);
    painter.end();

    const std::string path = g_folder + "/" + g_current + ".png";
    if (!picture.save(QString::fromStdString(path), "PNG"))
    {
        std::fprintf(stderr, "branding-shots: %s: cannot be written\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    g_captured = true;
    return true;
}

void CloseModal(const platform::ShownWindow& window)
{
    const WPARAM command = window.kind == platform::WindowKind::MessageBox ? IDOK : IDCANCEL;
    SendMessage(window.hwnd, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
}

std::vector<Shot> Shots()
{
    return {
        {"welcome",
         []
         {
             CWelcomeDlg dialog(nullptr);
             dialog.DoModal();
         }},
        {"reminder",
         []
         {
             CReminderDlg dialog(nullptr);
             dialog.DoModal();
         }},
        {"progress",
         []
         {
             CProgressDlg dialog(nullptr);
             if (dialog.Create())
                 Capture(dialog.m_hWnd);
             dialog.DestroyWindow();
         }},
        {"sheet",
         []
         {
             CString title;
             title.LoadString(IDS_SHEET_TITLE);
             CMySheet sheet(title, nullptr, 0);
             sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
             sheet.m_psh.dwFlags |= PSH_HASHELP;
             sheet.DoModal();
         }},
        {"no-hardware", [] { AfxMessageBox(IDS_NO_HARDWARE); }},
    };
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: branding-shots FOLDER [NAME ...]\n");
        return 2;
    }
    g_folder = argv[1];
    std::vector<std::string> wanted(argv + 2, argv + argc);

    CBrandingApp app;
    CString appName;
    appName.LoadString(IDS_APP_NAME);
    app.m_pszAppName = static_cast<const char*>(appName);

    platform::SetWindowShownObserver(
        [](const platform::ShownWindow& window)
        {
            if (!window.modal)
                return;
            if (!g_captured && !Capture(window.hwnd))
                ++g_failures;
            CloseModal(window);
        });

    int made = 0;
    for (const Shot& shot : Shots())
    {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), shot.name) == wanted.end())
            continue;
        g_current = shot.name;
        g_captured = false;
        shot.open();
        if (!g_captured)
        {
            std::fprintf(stderr, "branding-shots: %s: no window was captured\n", shot.name);
            ++g_failures;
        }
        ++made;
    }
    platform::SetWindowShownObserver(nullptr);
    if (made == 0)
    {
        std::fprintf(stderr, "branding-shots: no window of that name\n");
        return 2;
    }
    return g_failures == 0 ? 0 : 1;
}
