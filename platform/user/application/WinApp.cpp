#include "platform/user/application/WinApp.h"

#include "platform/kernel/CString.h"
#include "platform/kernel/Language.h"
#include "platform/kernel/Text.h"
#include "platform/user/base/internal/LayerTexts.h"
#include "platform/user/desktop/internal/Help.h"
#include "platform/user/dialogs/MessageBox.h"
#include "platform/user/desktop/Profile.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/desktop/WaitCursor.h"
#include "platform/user/gdi/ResourceLoad.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/windows/internal/UpperWings.h"
#include "platform/user/windows/Wnd.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace
{
CWinApp*& CurrentApp()
{
    static CWinApp* app = nullptr;
    return app;
}

std::string ProfileOf(const CWinApp& app)
{
    const char* key = app.m_pszRegistryKey;
    const char* name = app.m_pszProfileName ? app.m_pszProfileName : app.m_pszAppName;
    if (key == nullptr || name == nullptr)
        return {}; // no registry key set: the program has no profile
    return platform::ProfilePath(key, name);
}
} // namespace

CWinApp::CWinApp(LPCSTR appName)
{
    if (appName != nullptr)
        m_pszAppName = appName;
    CurrentApp() = this;
    // The windows and dialogs below reach the application through this link.
    platform::SetApplicationLink(this,
                                 {[this] { return static_cast<LPCSTR>(m_pszAppName); },
                                  [this](UINT id, UINT code, WPARAM wParam, LPARAM lParam)
                                  { return OnCmdMsg(id, code, wParam, lParam); },
                                  [this](DWORD data, UINT command) { WinHelp(data, command); }});
}

CWinApp::~CWinApp()
{
    if (CurrentApp() == this)
        CurrentApp() = nullptr;
    platform::ClearApplicationLink(this);
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::SetRegistryKey(LPCSTR company)
{
    m_pszRegistryKey = company;
    // The profile is named after the application as it is called now.
    m_pszProfileName = static_cast<const char*>(m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT companyStringId)
{
    CString company;
    company.LoadString(companyStringId);
    SetRegistryKey(company);
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue)
{
    const std::string path = ProfileOf(*this);
    if (path.empty() || section == nullptr || entry == nullptr)
        return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(platform::ReadProfileInt(path, section, entry, defaultValue));
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value)
{
    const std::string path = ProfileOf(*this);
    if (path.empty() || section == nullptr || entry == nullptr)
        return FALSE;
    if (auto written = platform::WriteProfileInt(path, section, entry, value); !written)
    {
        std::fprintf(stderr, "%s\n", written.Error().Message().c_str());
        return FALSE;
    }
    return TRUE;
}

void CWinApp::OnHelp()
{
    WinHelp(0, HELP_CONTEXT);
}

void CWinApp::WinHelp(DWORD data, UINT command)
{
    if (command == HELP_QUIT)
        return;
    const std::string file =
        m_pszHelpFilePath ? m_pszHelpFilePath.str() : platform::DefaultHelpFile();
    if (auto started = platform::StartHelpViewer(file, command == HELP_CONTEXT ? data : 0);
        !started)
    {
        // The help engine tells the person when it cannot open the file.
        const std::string text = std::string(platform::LayerText(IDS_LAYER_HELP_NOT_OPENED)) +
                                 "\r\n" + started.Error().Message();
        platform::ShowMessageBox(nullptr, text.c_str(), platform::LayerText(IDS_LAYER_HELP),
                                 MB_OK | MB_ICONEXCLAMATION);
    }
}

void CWinApp::DoWaitCursor(int code)
{
    if (code > 0)
        BeginWaitCursor();
    else if (code < 0)
        EndWaitCursor();
    else
        RestoreWaitCursor();
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return platform::LoadIconResource(id);
}

CWinApp* AfxGetApp()
{
    return CurrentApp();
}

LPCSTR AfxGetAppName()
{
    CWinApp* app = CurrentApp();
    return app != nullptr ? static_cast<const char*>(app->m_pszAppName) : nullptr;
}

namespace
{
// The name of the program's menu entry (its desktop entry without ".desktop"), from its resources;
// empty when it names none.
QString DesktopEntry()
{
    QFile file(QStringLiteral(":/res/desktop-entry"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// While the toolkit opens the display. Without one (a terminal, ssh) it would say so in several
// lines of its own and abort; the program says in one line what it needs and ends with a failure
// code. What the toolkit says meanwhile is held back, and said after all once the display is
// open.
struct HeldMessage
{
    QtMsgType type;
    std::string category;
    QString text;
};
QtMessageHandler g_outerHandler = nullptr;
std::vector<HeldMessage> g_heldMessages;
std::string g_programName;

void WhileOpeningTheDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg)
    {
        std::fprintf(stderr,
                     "%s: needs a graphical session (X11 or Wayland); no display could be opened\n",
                     g_programName.c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    g_heldMessages.push_back({type, context.category != nullptr ? context.category : "", text});
}

void DisplayOpened()
{
    qInstallMessageHandler(g_outerHandler);
    for (const HeldMessage& held : g_heldMessages)
    {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        qt_message_output(held.type, context, held.text);
    }
    g_heldMessages.clear();
}
} // namespace

namespace platform
{
std::string PreferredPlatforms(const char* qpaPlatform, const char* sessionType,
                               const char* currentDesktop, const char* sessionDesktop,
                               const char* display)
{
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    const auto namesGnome = [&](const char* value)
    { return set(value) && QByteArray(value).toLower().contains("gnome"); };
    if (set(qpaPlatform) || !set(sessionType) || QByteArray(sessionType) != "wayland" ||
        !set(display) || !(namesGnome(currentDesktop) || namesGnome(sessionDesktop)))
        return {};
    return "xcb;wayland";
}

int RunApplication(int argc, char** argv)
{
    if (const std::string platforms =
            PreferredPlatforms(std::getenv("QT_QPA_PLATFORM"), std::getenv("XDG_SESSION_TYPE"),
                               std::getenv("XDG_CURRENT_DESKTOP"),
                               std::getenv("XDG_SESSION_DESKTOP"), std::getenv("DISPLAY"));
        !platforms.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platforms));
    // The windows draw into software buffers: on Wayland the toolkit's own title bars would bring
    // in the GPU's client buffers (EGL) for nothing, and where no compositor frame comes the
    // layer draws the windows' frames itself. A setting of the person's own is kept. The help
    // viewer, which draws no frames of its own, is started without it (it takes the toolkit's).
    if (qEnvironmentVariableIsEmpty("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        SetForThisProcessOnly("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    g_programName = argc > 0 && argv[0] != nullptr ? argv[0] : "program";
    if (const auto slash = g_programName.rfind('/'); slash != std::string::npos)
        g_programName.erase(0, slash + 1);
    g_outerHandler = qInstallMessageHandler(WhileOpeningTheDisplay);
    QApplication application(argc, argv);
    DisplayOpened();
    LeaveActivationToTheLayer();
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    // The toolkit speaks the language of the program's resources: the accessibility bus tells a
    // screen reader that language, and the toolkit's own words (an edit's context menu) follow
    // it where the toolkit's translations are installed.
    const Language language = SessionLanguage();
    if (language == Language::German || language == Language::French)
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(LanguageTag(language))));
        auto* translator = new QTranslator(&application);
        if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
    }
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
    {
        std::fprintf(stderr, "%s: the program has no application object\n",
                     argc > 0 ? argv[0] : "program");
        return 1;
    }
    // Docks and task bars find a window's menu entry, and with it its name and icon, by the
    // window's class (X11, WM_CLASS, whose class part is the application's name) or application
    // id (Wayland, the desktop file name): a program with an entry gives both its entry's name,
    // as the system groups a program's windows with the shortcuts to it.
    if (const QString entry = DesktopEntry(); !entry.isEmpty())
    {
        QApplication::setApplicationName(entry);
        QGuiApplication::setDesktopFileName(entry);
    }
    else if (const char* name = app->m_pszAppName)
        QApplication::setApplicationName(QString::fromStdString(AnsiToUtf8(name)));
    // A program without a main window has no message loop: it ends when InitInstance returns,
    // whatever it returned, as with the original. With a main window the loop runs until that
    // window is gone.
    if (app->InitInstance() && app->m_pMainWnd != nullptr)
        if (QWidget* main = WidgetOf(app->m_pMainWnd->m_hWnd))
        {
            QObject::connect(main, &QObject::destroyed, &application,
                             [] { QCoreApplication::quit(); });
            QApplication::exec();
        }
    return app->ExitInstance();
}
} // namespace platform
