// The yardstick for the program's start-up: a Qt 6 Widgets program that does nothing but show
// one empty dialog, modal, with the same style the windows layer sets. What the program costs
// beyond this is its own.
//   bare_dialog [TITLE]
#include <QApplication>
#include <QDialog>
#include <QStyle>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    QDialog dialog;
    dialog.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QStringLiteral("Bare Dialog"));
    // About the size of the welcome dialog, so both ask the X server for a similar surface.
    dialog.resize(325, 294);
    return dialog.exec();
}
