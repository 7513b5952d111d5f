// The yardstick for the program's start-up: a Qt 6 Widgets program that does nothing but show
// one empty dialog, modal, with the same style the windows layer sets. What the program costs
// beyond this is its own.
//   bare_dialog [TITLE [TEXT]]
// With TEXT the dialog also shows one label, which makes Qt load its fonts: the share of the
// program's start-up that any dialog with text pays.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    QDialog dialog;
    dialog.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QStringLiteral("Bare Dialog"));
    if (argc > 2)
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QString::fromLocal8Bit(argv[2]), &dialog));
    }
    // About the size of the welcome dialog, so both ask the X server for a similar surface.
    dialog.resize(325, 294);
    return dialog.exec();
}
