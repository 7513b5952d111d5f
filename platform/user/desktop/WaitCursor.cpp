#include "platform/user/desktop/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace
{
int& Depth()
{
    static int depth = 0;
    return depth;
}
} // namespace

void BeginWaitCursor()
{
    ++Depth();
    if (QGuiApplication::instance() != nullptr)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndWaitCursor()
{
    if (Depth() == 0)
        return;
    --Depth();
    if (QGuiApplication::instance() != nullptr && QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

void RestoreWaitCursor()
{
    if (Depth() > 0 && QGuiApplication::instance() != nullptr)
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::CWaitCursor()
{
    BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    EndWaitCursor();
}

void CWaitCursor::Restore()
{
    RestoreWaitCursor();
}

namespace platform
{
int WaitCursorDepth()
{
    return Depth();
}
} // namespace platform
