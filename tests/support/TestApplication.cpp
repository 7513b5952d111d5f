#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QStyleFactory>

namespace kvltest
{
QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "kvltest";
    static char* argv[] = {name, nullptr};
    static QApplication* application = []
    {
        auto* app = new QApplication(argc, argv);
        if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
            QApplication::setStyle(style);
        return app;
    }();
    return *application;
}
} // namespace kvltest
