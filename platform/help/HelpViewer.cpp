#include "platform/help/HelpViewer.h"

#include "platform/user/desktop/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

#include <unistd.h>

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
} // namespace

namespace platform
{
QString HelpViewerSocket(const QString& helpFile, QString* error)
{
    std::string why;
    const std::string folder = PrivateRuntimeFolder(why);
    if (folder.empty())
    {
        if (error != nullptr)
            *error = QString::fromLocal8Bit(why.c_str());
        return {};
    }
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
