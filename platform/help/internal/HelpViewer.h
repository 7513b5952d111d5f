// The help engine's own program: one help file in a window of its own process, so that the help
// stays usable beside a program's modal dialog and open after the program has ended, as the
// original help engine is. One viewer per user and help file: a program asking for help while
// the viewer runs hands it the context, and the viewer comes to the front at that place.
#pragma once

#include <QString>
#include <QTextBrowser>

class QLocalServer;

namespace platform
{
// Where the viewer of `helpFile` listens: a socket in the user's private runtime folder
// (platform/user/desktop/internal/RuntimeFolder.h), named after the file; "" (with the reason in
// `error`) when there is no such folder, and then no viewer is looked for or listens.
QString HelpViewerSocket(const QString& helpFile, QString* error = nullptr);

class HelpViewer : public QTextBrowser
{
public:
    explicit HelpViewer(const QString& helpFile);
    // Context 0 is the start of the file; another context N is the anchor "context-N" when the
    // file has it, else the start. The window shows, titled from the file's <title>, in front.
    void ShowContext(unsigned long context);
    // Takes the requests of later starts for the same file. false when the socket cannot be made.
    bool Listen(QString& error);

    // The largest file the viewer reads: a help page or a picture of it.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

protected:
    // Local files (the page and what it shows) are read only when they are plain files no larger
    // than kMaxFileBytes, opened so that nothing can wait on them: a FIFO or device in their place
    // would otherwise hold the viewer for ever. Anything else shows as missing.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString file_;
    QLocalServer* server_ = nullptr;
};

// Hands `context` to a viewer already running for `helpFile`; false when none answers.
bool HandToRunningViewer(const QString& helpFile, unsigned long context);
} // namespace platform
