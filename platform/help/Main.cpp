// markwise-help FILE [CONTEXT]: shows the help file at the context (0, the start, by default).
// A viewer already showing FILE for this user is brought to the front at the context instead.
#include "platform/help/internal/HelpViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Named as its desktop entry (markwise-help.desktop, not in the menu): docks and task bars
    // find the entry by the windows' class (X11) or application id (Wayland), and with it the
    // viewer's name and icon. The window carries the icon as well, for window managers that
    // draw the window's own (icewm's title bar and task bar).
    QApplication::setApplicationName(QStringLiteral("markwise-help"));
    QGuiApplication::setDesktopFileName(QStringLiteral("markwise-help"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/markwise-help/icon.png")));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3)
    {
        std::fprintf(stderr, "usage: markwise-help FILE [CONTEXT]\n");
        return 2;
    }
    const QString file = arguments[1];
    bool number = true;
    const unsigned long context = arguments.size() == 3 ? arguments[2].toULong(&number) : 0;
    if (!number)
    {
        std::fprintf(stderr, "markwise-help: context %s: not a number\n", qPrintable(arguments[2]));
        return 2;
    }
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable())
    {
        std::fprintf(stderr, "markwise-help: help file %s: cannot be read\n", qPrintable(file));
        return 1;
    }
    if (platform::HandToRunningViewer(file, context))
        return 0;
    platform::HelpViewer viewer(file);
    QString error;
    // Without the socket this viewer still shows the help; a later request opens another.
    if (!viewer.Listen(error))
        std::fprintf(stderr, "markwise-help: %s\n", qPrintable(error));
    viewer.ShowContext(context);
    return QApplication::exec();
}
