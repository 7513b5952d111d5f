#include "platform/user/windows/SecretText.h"

#include "platform/user/windows/internal/UpperWings.h"
#include "platform/user/windows/internal/WindowRecord.h"

#include <QSignalBlocker>

#include <string.h>

namespace platform
{
void WipeStoredText(const QString& text)
{
    if (text.isEmpty() || !text.data_ptr().isMutable())
        return;
    explicit_bzero(const_cast<QChar*>(text.constData()),
                   static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

void WipeWindowText(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return;
    const QSignalBlocker quiet(record->widget.data());
    if (const auto wipe = ProceduresOf(record->windowClass).wipeText)
        wipe(hwnd);
}
} // namespace platform
