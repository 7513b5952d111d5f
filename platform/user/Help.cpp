#include "platform/user/Help.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
QPointer<QTextBrowser>& HelpWindow()
{
    static QPointer<QTextBrowser> window;
    return window;
}

std::string ProgramFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string program(path, static_cast<std::size_t>(n));
    return program.substr(0, program.rfind('/'));
}

bool HasAnchor(const QTextDocument& document, const QString& name)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().anchorNames().contains(name))
                return true;
    return false;
}
} // namespace

namespace platform
{
std::string DefaultHelpFile()
{
    const char* named = std::getenv("KVL_HELP_FILE");
    if (named != nullptr && *named != '\0')
        return named;
    return ProgramFolder() + "/../share/markwise/help/branding.html";
}

bool ShowHelp(const std::string& helpFile, DWORD context)
{
    std::string error;
    return ShowHelp(helpFile, context, error);
}

bool ShowHelp(const std::string& helpFile, DWORD context, std::string& error)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
    {
        error = "help: no application to show the help window in";
        return false;
    }
    // Checked here, before any window exists, so that a missing file shows nothing at all.
    int fd = open(helpFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = "help file " + helpFile + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    const QFileInfo file(QString::fromLocal8Bit(helpFile.c_str()));
    if (!file.isFile())
    {
        error = "help file " + helpFile + ": not a file";
        return false;
    }

    auto& window = HelpWindow();
    if (window == nullptr)
    {
        window = new QTextBrowser;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenExternalLinks(true);
        window->resize(560, 480);
    }
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (window->source().adjusted(QUrl::RemoveFragment) != url)
        window->setSource(url);
    const QString anchor = QStringLiteral("context-%1").arg(context);
    if (context != 0 && HasAnchor(*window->document(), anchor))
        url.setFragment(anchor);
    QString title = window->documentTitle().trimmed();
    window->setWindowTitle(title.isEmpty() ? file.fileName() : title);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    // Shown first: a place in the text can only be reached once the text has been laid out.
    window->setSource(url);
    if (url.fragment().isEmpty())
        window->verticalScrollBar()->setValue(0);
    window->raise();
    window->activateWindow();
    return true;
}
} // namespace platform
