// GDI text, fonts, shapes, focus rectangles, icons, system colours and metrics. Everything draws
// with QPainter into the image the device context stands for.
#include "platform/user/gdi/internal/GdiInternal.h"

#include "platform/kernel/Text.h"
#include "platform/user/gdi/ResourceLoad.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStaticText>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <list>
#include <string>

// The record behind a font handle. CFont::CreateFont allocates it and CFont::DeleteObject deletes
// it, so the CFont that holds the handle owns it.
struct HFONT__
{
    QFont font;
};

namespace
{
// Null covers three cases: no context, a context without a handle, and a handle whose image is
// gone, as for a window that was released. The drawing methods take null as "draw nowhere".
QImage* TargetOf(const CDC* dc)
{
    return dc != nullptr && dc->m_hDC != nullptr ? dc->m_hDC->target : nullptr;
}

using platform::Touched;

// Lookup walks the list from the front, so this bound limits the cost of a miss as well as the
// memory held.
constexpr std::size_t kPreparedLines = 64;

struct PreparedText
{
    QStaticText text;
    int advance;
    qreal ascent;
};

struct PreparedEntry
{
    QString key;
    PreparedText prepared;
};

// The shaped lines hold the toolkit's font engines, which must go before the application does.
std::list<PreparedEntry>& RecentlyPrepared()
{
    // The list object is never deleted; the routine only empties it when the application object
    // goes. A plain static list would keep its contents until the static destructors run, which is
    // too late for the font engines.
    static std::list<PreparedEntry>* recent = []
    {
        auto* list = new std::list<PreparedEntry>;
        qAddPostRoutine([] { RecentlyPrepared().clear(); });
        return list;
    }();
    return *recent;
}

// The lines a window draws again and again (the preview's, at every paint) keep their shaped
// form: the most recent ones, by font, device density and text.
const PreparedText& Prepared(const QFont& font, const QString& text, QImage* target)
{
    std::list<PreparedEntry>& recent = RecentlyPrepared();
    // Null characters keep the parts apart, with the text last. Density is part of the key because
    // the stored advance and ascent are measured for the target, so the same line on a 1x and a 2x
    // image gets two entries.
    const QString key = font.key() + QChar(0) + QString::number(target->devicePixelRatio()) +
                        QChar(0) + QString::number(target->logicalDpiY()) + QChar(0) + text;
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (it->key == key)
        {
            // Splicing moves the node without copying the shaped text, and keeps the list in order
            // of last use. The reference returned stays good until the entry is dropped, so use it
            // before the next call.
            recent.splice(recent.begin(), recent, it);
            return recent.front().prepared;
        }
    QStaticText shaped(text);
    // Without this, text that looks like markup, such as "<b>", would be taken as rich text
    // instead of being drawn as written.
    shaped.setTextFormat(Qt::PlainText);
    shaped.prepare(QTransform(), font);
    const QFontMetrics metrics(font, target);
    recent.push_front(
        {key, {shaped, metrics.horizontalAdvance(text), QFontMetricsF(font, target).ascent()}});
    // The new entry is at the front, so trimming the back from 65 to 64 entries cannot remove the
    // one about to be returned.
    if (recent.size() > kPreparedLines)
        recent.pop_back();
    return recent.front().prepared;
}

QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF ToColorRef(const QColor& colour)
{
    return RGB(colour.red(), colour.green(), colour.blue());
}

// A null pointer gives an empty string. The cast to unsigned char is needed because tolower is
// undefined for negative values, which characters above 127 have where char is signed.
std::string Lower(const char* text)
{
    std::string out = text != nullptr ? text : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The period's faces and their metric twins.
QString ResolveFace(const char* faceName)
{
    static const struct
    {
        const char* face;
        const char* twin;
    } twins[] = {
        {"courier new", "Liberation Mono"},
        {"arial", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
    };
    // Only the whole name matches, in either case: "ARIAL" becomes "Liberation Sans", while "Arial
    // Narrow" goes to the toolkit as given.
    const std::string face = Lower(faceName);
    for (const auto& entry : twins)
        if (face == entry.face)
            return QString::fromLatin1(entry.twin);
    return QString::fromStdString(platform::AnsiToUtf8(faceName != nullptr ? faceName : ""));
}

QString ToQText(LPCSTR text, int count)
{
    if (text == nullptr || count <= 0)
        return {};
    // The count is an upper limit in bytes: "abc" with a count of 10 gives three characters. The
    // text must end in a null even when the count is smaller, because strlen runs first.
    const std::size_t length =
        std::min<std::size_t>(std::strlen(text), static_cast<std::size_t>(count));
    return QString::fromStdString(platform::AnsiToUtf8(std::string(text, length)));
}

// Looks in order at the selected font, the font the context started with and the application's
// font. A selected CFont whose handle was deleted falls through to the next choice. `dc` must not
// be null.
QFont FontOf(const CDC* dc, CFont* selected)
{
    if (selected != nullptr && selected->m_hFont != nullptr)
        return selected->m_hFont->font;
    // An owner-drawn entry's context starts with the control's font, as the original hands it.
    if (dc->m_hDC != nullptr && dc->m_hDC->font)
        return *dc->m_hDC->font;
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
} // namespace

// Reads the palette at each call, so a changed palette shows at the next one. An index not listed
// gives 0, which is black.
COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index)
    {
    case COLOR_HIGHLIGHT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_WINDOW:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Text));
    default:
        return 0;
    }
}

// The icon size agrees with the 32 logical pixels that DrawIcon asks for; other metrics give 0.
int GetSystemMetrics(int index)
{
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}

CFont::~CFont()
{
    DeleteObject();
}

BOOL CFont::DeleteObject()
{
    if (m_hFont == nullptr)
        return FALSE;
    delete m_hFont;
    // Clearing the handle lets the destructor run after an explicit delete, and makes FontOf pass
    // over this font if a context still has it selected.
    m_hFont = nullptr;
    return TRUE;
}

// A refused rotation returns before anything changes, so the old font stays. Otherwise the new
// font is fully built before the old handle is replaced. The unnamed parameters have no effect.
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE, BYTE, BYTE, BYTE quality,
                       BYTE, LPCSTR faceName)
{
    // Rotated text is not drawn by anything here.
    if (escapement != 0 || orientation != 0)
        return FALSE;
    QFont font(ResolveFace(faceName));
    font.setStyleStrategy(quality == DEFAULT_QUALITY ? QFont::NoAntialias : QFont::PreferDefault);
    // Weights fall into two classes: FW_BOLD (700) and above is bold, and 600 is still normal.
    font.setWeight(weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    // A negative height is the character size itself, so -12 gives 12 pixels. A positive one is
    // the height of the whole cell and has to be searched for.
    if (height < 0)
        font.setPixelSize(-height);
    else
    {
        // The cell: the largest size whose ascent and descent together fit the height asked
        // for (0 asks for the system's usual size).
        const int cell = height > 0 ? height : 13;
        int size = cell;
        font.setPixelSize(size);
        // Steps down one pixel at a time. With a cell of 16 and a face measuring 19, 18 and 16
        // pixels high at sizes 16, 15 and 14, the result is 14. The loop stops at 1, since a pixel
        // size must be positive.
        while (size > 1 && QFontMetrics(font).height() > cell)
            font.setPixelSize(--size);
    }
    if (width > 0)
    {
        // An average character width: stretch the face to it.
        const int natural = QFontMetrics(font).averageCharWidth();
        // The stretch is a percentage: a width of 9 for a face averaging 6 gives 150. A natural
        // width of 0 would divide by zero, and the clamp keeps to the range setStretch accepts.
        if (natural > 0)
            font.setStretch(std::clamp(width * 100 / natural, 1, 4000));
    }
    DeleteObject();
    m_hFont = new HFONT__{font};
    return TRUE;
}

// Only the pointer is kept, so the CFont must outlive its selection. A null result means a
// refusal, or that no font was selected before.
CFont* CDC::SelectObject(CFont* font)
{
    if (m_hDC == nullptr || font == nullptr || font->m_hFont == nullptr)
        return nullptr;
    CFont* previous = m_pFont;
    m_pFont = font;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    const COLORREF previous = m_textColour;
    // Only the three colour bytes are kept: 0x02FF0000 is stored as 0x00FF0000.
    m_textColour = colour & 0xFFFFFFu;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    const COLORREF previous = m_backColour;
    m_backColour = colour & 0xFFFFFFu;
    return previous;
}

int CDC::SetMapMode(int mode)
{
    if (m_hDC == nullptr || mode != MM_TEXT)
        return 0;
    return MM_TEXT;
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count)
{
    // A negative count becomes 0 here; cast directly to UINT it would turn into a huge length.
    return ExtTextOut(x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)), nullptr);
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    return TextOut(x, y, text, text.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                     const int* widths)
{
    QImage* target = TargetOf(this);
    // Character spacing arrays are refused before a painter exists, so a FALSE result leaves the
    // image untouched.
    if (target == nullptr || widths != nullptr)
        return FALSE;
    QPainter painter(target);
    // The right and bottom edges are exclusive, but a QRect built from two points includes both,
    // hence the -1: 0 to 10 fills pixels 0 to 9. This fill happens even when the text is empty.
    if ((options & ETO_OPAQUE) && rect != nullptr)
        painter.fillRect(
            QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)),
            ToQColor(m_backColour));
    const QString value = ToQText(text, static_cast<int>(count));
    if (!value.isEmpty())
    {
        const QFont font = FontOf(this, m_pFont);
        painter.setFont(font);
        const QFontMetrics metrics(font, target);
        painter.setPen(ToQColor(m_textColour));
        // The text is shaped once for as long as it is drawn again; text with control characters
        // is measured and drawn as the toolkit's one-line drawing treats them.
        const bool controls =
            std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20; });
        const PreparedText* prepared = controls ? nullptr : &Prepared(font, value, target);
        const int advance =
            prepared != nullptr ? prepared->advance : metrics.horizontalAdvance(value);
        // The background goes on before the glyphs, over the advance and the full line height,
        // whether or not ETO_OPAQUE is set.
        painter.fillRect(QRect(x, y, advance, metrics.height()), ToQColor(m_backColour));
        // Static text is placed by its top and drawText by its baseline. Taking off the exact
        // ascent puts both on the same baseline: with y 10, a rounded ascent of 12 and an exact
        // one of 11.6, the top is 10.4 and the baseline 22.
        if (prepared != nullptr)
            painter.drawStaticText(QPointF(x, y + metrics.ascent() - prepared->ascent),
                                   prepared->text);
        else
            painter.drawText(QPoint(x, y + metrics.ascent()), value);
    }
    // The painter must let go of the image before the window is told that its surface changed.
    painter.end();
    Touched(this);
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text,
                     const int* widths)
{
    return ExtTextOut(x, y, options, rect, text, static_cast<UINT>(text.GetLength()), widths);
}

// Measures against the target as ExtTextOut does, so the extent agrees with what is drawn, but
// also works without a target. Empty text has width 0 and still the full line height.
CSize CDC::GetTextExtent(LPCSTR text, int count) const
{
    QImage* target = TargetOf(this);
    const QFont font = FontOf(this, m_pFont);
    const QFontMetrics metrics =
        target != nullptr ? QFontMetrics(font, target) : QFontMetrics(font);
    return CSize(metrics.horizontalAdvance(ToQText(text, count)), metrics.height());
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text, text.GetLength());
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    QImage* target = TargetOf(this);
    if (target == nullptr)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // An empty rectangle counts as success, with nothing drawn and no window told.
    if (right - left < 1 || bottom - top < 1)
        return TRUE;
    QColor fill(255, 255, 255);
    if (m_hDC->selectedBrush != nullptr && m_hDC->selectedBrush->m_hObject != nullptr)
        fill = m_hDC->selectedBrush->m_hObject->colour;
    QPainter painter(target);
    // The fill stays inside the outline: for 0, 0, 10, 10 it covers pixels 1 to 8 and the edges
    // take 0 and 9. A fully transparent brush leaves the inside as it was.
    if (fill.alpha() != 0 && right - left > 2 && bottom - top > 2)
        painter.fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), fill);
    // The outline as four filled edges, so that one logical pixel stays one pixel square at
    // every pixel ratio.
    const int width = right - left, height = bottom - top;
    painter.fillRect(QRect(left, top, width, 1), Qt::black);
    painter.fillRect(QRect(left, bottom - 1, width, 1), Qt::black);
    painter.fillRect(QRect(left, top, 1, height), Qt::black);
    painter.fillRect(QRect(right - 1, top, 1, height), Qt::black);
    painter.end();
    Touched(this);
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT rect)
{
    return rect != nullptr ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

// Inverts the pixels instead of painting a colour, so on an opaque 32-bit image a second call with
// the same rectangle takes the outline away. This depends on each pixel being inverted once per
// call.
void CDC::DrawFocusRect(LPCRECT rect)
{
    QImage* target = TargetOf(this);
    if (target == nullptr || rect == nullptr)
        return;
    const QRect bounds = target->rect();
    // One logical pixel is `scale` device pixels square on a high-density entry.
    const int scale = std::max(1, qRound(platform::PixelRatio(*target)));
    auto invert = [&](int x, int y)
    {
        // Every other pixel of the outline, by the sum of its coordinates, as the dotted pen.
        if (((x + y) & 1) != 0)
            return;
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
            {
                // Works on device pixels directly, without a painter to scale: at scale 2, logical
                // pixel (3, 5) covers columns 6 and 7 of rows 10 and 11.
                const int px = x * scale + dx, py = y * scale + dy;
                if (!bounds.contains(px, py))
                    continue;
                const QRgb value = target->pixel(px, py);
                target->setPixel(
                    px, py, qRgba(255 - qRed(value), 255 - qGreen(value), 255 - qBlue(value), 255));
            }
    };
    const int left = rect->left, top = rect->top, right = rect->right - 1,
              bottom = rect->bottom - 1;
    if (right < left || bottom < top)
        return;
    for (int x = left; x <= right; ++x)
    {
        invert(x, top);
        // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would
        // make it vanish.
        if (bottom != top)
            invert(x, bottom);
    }
    // Starts below the top row and ends above the bottom one, because the first loop has already
    // inverted the corners.
    for (int y = top + 1; y < bottom; ++y)
    {
        invert(left, y);
        if (right != left)
            invert(right, y);
    }
    Touched(this);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    QImage* target = TargetOf(this);
    if (target == nullptr)
        return FALSE;
    const QPixmap picture = platform::IconPixmap(icon, 32, platform::PixelRatio(*target));
    // A null icon handle also arrives here as a null pixmap, and nothing is drawn.
    if (picture.isNull())
        return FALSE;
    QPainter painter(target);
    painter.drawPixmap(x, y, picture);
    painter.end();
    Touched(this);
    return TRUE;
}
