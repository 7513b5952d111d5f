#include "platform/help/internal/HelpViewer.h"

#include "platform/user/desktop/internal/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
bool HasAnchor(const QTextDocument& document, const QString& name)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().anchorNames().contains(name))
                return true;
    return false;
}
// The whole of a plain file of at most `limit` bytes, opened without waiting on anything; a
// null array for anything else.
QByteArray ReadPlainFile(const QString& path, qint64 limit)
{
    const int fd =
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat info
    {
    };
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit)
    {
        bytes.resize(static_cast<qsizetype>(info.st_size));
        qsizetype got = 0;
        while (got < bytes.size())
        {
            const ssize_t n = read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.resize(got);
        if (bytes.isNull())
            bytes = QByteArray("");
    }
    close(fd);
    return bytes;
}
} // namespace

namespace platform
{
QVariant HelpViewer::loadResource(int type, const QUrl& name)
{
    QUrl url = name;
    if (url.isRelative())
        url = source().resolved(url);
    if (!url.isLocalFile() && !url.scheme().isEmpty())
        return QTextBrowser::loadResource(type, name);
    const QByteArray bytes = ReadPlainFile(url.toLocalFile(), kMaxFileBytes);
    // Something is handed back even for a refused file: given nothing, the document and its
    // picture handler would open the file themselves, and wait on it.
    if (bytes.isNull() && type == QTextDocument::ImageResource)
    {
        QImage missing(1, 1, QImage::Format_ARGB32);
        missing.fill(Qt::transparent);
        return missing;
    }
    if (bytes.isNull())
        return QByteArray("");
    // As bytes, so that the page's own charset decides how its text is read.
    return bytes;
}

QString HelpViewerSocket(const QString& helpFile, QString* error)
{
    const auto runtime = PrivateRuntimeFolder();
    if (!runtime)
    {
        if (error != nullptr)
            *error = QString::fromLocal8Bit(runtime.Error().Message().c_str());
        return {};
    }
    const std::string& folder = *runtime;
    const QByteArray name =
        QCryptographicHash::hash(QFileInfo(helpFile).absoluteFilePath().toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QString::fromLocal8Bit(folder.c_str()) +
           QStringLiteral("/markwise-help-%1-%2").arg(getuid()).arg(QLatin1String(name));
}

HelpViewer::HelpViewer(const QString& helpFile) : file_(QFileInfo(helpFile).absoluteFilePath())
{
    setOpenExternalLinks(true);
    resize(560, 480);
}

void HelpViewer::ShowContext(unsigned long context)
{
    QUrl url = QUrl::fromLocalFile(file_);
    if (source().adjusted(QUrl::RemoveFragment) != url)
        setSource(url);
    const QString anchor = QStringLiteral("context-%1").arg(context);
    if (context != 0 && HasAnchor(*document(), anchor))
        url.setFragment(anchor);
    const QString title = documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? QFileInfo(file_).fileName() : title);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    // Shown first: a place in the text can only be reached once the text has been laid out.
    setSource(url);
    if (url.fragment().isEmpty())
        verticalScrollBar()->setValue(0);
    raise();
    activateWindow();
}

bool HelpViewer::Listen(QString& error)
{
    const QString name = HelpViewerSocket(file_, &error);
    if (name.isEmpty())
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a viewer that ended without removing it answers nobody.
    QLocalServer::removeServer(name);
    if (!server_->listen(name))
    {
        error = name + QStringLiteral(": ") + server_->errorString();
        return false;
    }
    QObject::connect(server_, &QLocalServer::newConnection,
                     [this]
                     {
                         while (QLocalSocket* client = server_->nextPendingConnection())
                         {
                             QObject::connect(client, &QLocalSocket::disconnected, client,
                                              &QObject::deleteLater);
                             QObject::connect(client, &QLocalSocket::readyRead,
                                              [this, client]
                                              {
                                                  if (!client->canReadLine())
                                                      return;
                                                  bool number = false;
                                                  const unsigned long context =
                                                      client->readLine().trimmed().toULong(&number);
                                                  ShowContext(number ? context : 0);
                                                  client->write("shown\n");
                                                  client->flush();
                                              });
                         }
                     });
    return true;
}

bool HandToRunningViewer(const QString& helpFile, unsigned long context)
{
    const QString name = HelpViewerSocket(helpFile);
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(QByteArray::number(static_cast<qulonglong>(context)) + '\n');
    if (!socket.waitForBytesWritten(1000))
        return false;
    // The viewer answers once the window is in front at the asked place.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(3000))
            return false;
    return socket.readLine().trimmed() == "shown";
}
} // namespace platform
