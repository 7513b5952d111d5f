// CWinApp: the application object and the program's entry. The program defines one static object
// of a class derived from CWinApp; its constructor runs before main and must not need the
// windowing system. main (library kvlmain) builds the Qt application, runs InitInstance and, as
// InitInstance returns FALSE in this program, ExitInstance, whose result is the exit code.
#pragma once

#include "platform/user/base/MessageMap.h"
#include "platform/user/base/OwnedText.h"

#include <string>

class CWnd;

class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    // Becomes the process's application object (AfxGetApp) until destroyed.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    // The application name: message box captions and, once SetRegistryKey ran, the profile name.
    platform::OwnedText m_pszAppName;
    platform::OwnedText m_pszRegistryKey;
    platform::OwnedText m_pszProfileName;
    platform::OwnedText m_pszHelpFilePath;
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance();
    // The exit code: 0, the class library's default for a program without a message loop.
    virtual int ExitInstance();

    // Profile in $XDG_CONFIG_HOME/<key>/<application name>.conf (INI form). The profile name is
    // the application name at the time of the call.
    void SetRegistryKey(LPCSTR company);
    void SetRegistryKey(UINT companyStringId);
    // The entry's value, `defaultValue` when it is missing or unreadable.
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);

    // Three-dimensional controls are the style's own look: nothing to switch on.
    BOOL Enable3dControls() { return TRUE; }

    // ID_HELP: the help file at its start (context 0).
    afx_msg void OnHelp();
    virtual void WinHelp(DWORD data, UINT command = HELP_CONTEXT);

    // 1 shows the wait cursor, -1 removes one level of it, 0 shows it again after a message box.
    virtual void DoWaitCursor(int code);

    HICON LoadIcon(UINT id) const;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
LPCSTR AfxGetAppName();

namespace platform
{
// The body of the program's main: the Qt application (style "Windows", the application name),
// then InitInstance, then ExitInstance. Tests that own their QApplication call InitInstance
// themselves instead.
int RunApplication(int argc, char** argv);

// The toolkit platforms to try, in order, for a session whose variables are these (nullptr:
// unset), or empty to leave the toolkit's own choice. GNOME's compositor draws no title bars for
// Wayland clients, while it frames X11 windows as their hints say; so on GNOME under Wayland,
// with its X server at hand, the windows go through it, Wayland staying the fall-back. A
// platform the person named is kept.
std::string PreferredPlatforms(const char* qpaPlatform, const char* sessionType,
                               const char* currentDesktop, const char* sessionDesktop,
                               const char* display);
} // namespace platform
