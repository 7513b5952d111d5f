// The static control, whole: the widget, the text, icon or bitmap a template gives it
// (MakeStatic), the window text and its wipe; and CStatic.
#include "platform/user/dialogs/Static.h"

#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/gdi/internal/GdiInternal.h"
#include "platform/user/gdi/ResourceLoad.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/WindowWidget.h"

#include <QLabel>
#include <QPixmap>

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace
{
QLabel* LabelOf(HWND hwnd)
{
    HWND__* record = platform::Record(hwnd);
    return record != nullptr ? qobject_cast<QLabel*>(record->widget.data()) : nullptr;
}

void SetStaticText(HWND hwnd, const QString& text)
{
    if (QLabel* label = LabelOf(hwnd))
        label->setText(text);
}

QString StaticText(HWND hwnd)
{
    QLabel* label = LabelOf(hwnd);
    return label != nullptr ? label->text() : QString();
}

void WipeStatic(HWND hwnd)
{
    if (QLabel* label = LabelOf(hwnd))
    {
        platform::WipeStoredText(label->text());
        label->clear();
    }
}
} // namespace

namespace platform
{
namespace
{
// The static's widget: a label that shows what the program drew into it.
class StaticWidget : public QLabel, public WindowWidget
{
public:
    explicit StaticWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

StaticWidget::StaticWidget(QWidget* parent) : QLabel(parent) {}

void StaticWidget::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    PaintWindow(this, hwnd);
}

UINT ResourceNumber(const char* text)
{
    if (text == nullptr || text[0] != '#')
        return 0;
    return static_cast<UINT>(std::strtoul(text + 1, nullptr, 10));
}
} // namespace

bool HasMnemonicText(const DialogItem& item)
{
    const DWORD type = item.style & SS_TYPEMASK;
    return type != SS_ICON && type != SS_BITMAP && item.text != nullptr &&
           std::strchr(item.text, '&') != nullptr;
}

QLabel* MakeStatic(const DialogItem& item, QWidget* parent)
{
    auto* label = new StaticWidget(parent);
    const DWORD type = item.style & SS_TYPEMASK;
    if (type == SS_ICON)
    {
        HICON icon = LoadIconResource(ResourceNumber(item.text));
        label->setPixmap(IconPixmap(icon, 32, label->devicePixelRatioF()));
    }
    else if (type == SS_BITMAP)
    {
        CBitmap bitmap;
        if (bitmap.LoadBitmap(ResourceNumber(item.text)))
            label->setPixmap(QPixmap::fromImage(bitmap.m_hObject->image));
    }
    else
    {
        label->setWordWrap(true);
        label->setAlignment((type == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        if (!HasMnemonicText(item))
            label->setText(ToQString(item.text));
    }
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

WindowClassProcedures StaticClass()
{
    return {.windowProc = &ControlWindowProc,
            .setText = &SetStaticText,
            .text = &StaticText,
            .wipeText = &WipeStatic,
            .makeObject = []() -> std::unique_ptr<CWnd> { return std::make_unique<CStatic>(); }};
}
} // namespace platform

CStatic::CStatic() = default;

HICON CStatic::SetIcon(HICON icon)
{
    QLabel* label = LabelOf(m_hWnd);
    if (label == nullptr)
        return nullptr;
    HICON previous = m_hWnd->icons[ICON_BIG];
    m_hWnd->icons[ICON_BIG] = icon;
    label->setPixmap(platform::IconPixmap(icon, 32, label->devicePixelRatioF()));
    return previous;
}

HICON CStatic::GetIcon() const
{
    HWND__* record = platform::Record(m_hWnd);
    return record != nullptr ? record->icons[ICON_BIG] : nullptr;
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    QLabel* label = LabelOf(m_hWnd);
    if (label == nullptr)
        return nullptr;
    HBITMAP previous = m_bitmap;
    m_bitmap = bitmap;
    auto* object = reinterpret_cast<HGDIOBJ__*>(bitmap);
    label->setPixmap(object != nullptr ? QPixmap::fromImage(object->image) : QPixmap());
    return previous;
}

HBITMAP CStatic::GetBitmap() const
{
    return m_bitmap;
}
