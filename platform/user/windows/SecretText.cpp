#include "platform/user/windows/SecretText.h"

#include "platform/user/windows/WindowRecord.h"
#include "platform/user/windows/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <string.h>

namespace
{
// Overwrites the characters of `text` where they are stored, and so in every string that shares
// that storage (a copy of a toolkit string shares it until one of them changes). Static text
// (a literal the program was built with) has no storage of its own and is left.
void WipeShared(const QString& text)
{
    if (text.isEmpty() || !text.data_ptr().isMutable())
        return;
    explicit_bzero(const_cast<QChar*>(text.constData()),
                   static_cast<std::size_t>(text.size()) * sizeof(QChar));
}
} // namespace

namespace platform
{
void WipeWindowText(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return;
    QWidget* widget = record->widget;
    const QSignalBlocker quiet(widget);
    if (auto* edit = dynamic_cast<QLineEdit*>(widget))
    {
        // The edit's text and the text it lays out to draw (its own copy: the toolkit makes one
        // to replace characters it cannot draw).
        WipeShared(edit->text());
        WipeShared(edit->displayText());
        if (auto* own = dynamic_cast<EditWidget*>(widget))
        {
            WipeShared(own->accepted);
            own->accepted.clear();
        }
        edit->clear();
    }
    else if (auto* label = dynamic_cast<QLabel*>(widget))
    {
        WipeShared(label->text());
        label->clear();
    }
}
} // namespace platform
