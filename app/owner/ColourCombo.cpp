#include "app/owner/ColourCombo.h"

#include "app/res/Resource.h"

int CColourCombo::s_nItemHeight = -1;

BEGIN_MESSAGE_MAP(CColourCombo, CComboBox)
END_MESSAGE_MAP()

namespace
{
const COLORREF kSwatches[COLOUR_LIST_ENTRIES] = {
    RGB(255, 255, 255), RGB(0, 0, 255),   RGB(0, 255, 0),  RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(128, 64, 0), RGB(128, 128, 128),
};
} // namespace

COLORREF CColourCombo::SwatchColour(int position)
{
    return position >= 0 && position < COLOUR_LIST_ENTRIES ? kSwatches[position] : kSwatches[0];
}

void CColourCombo::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    if (dc == nullptr)
        return;
    const RECT& area = drawItem->rcItem;
    const int position = static_cast<int>(drawItem->itemID);

    if (drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
    {
        const BOOL selected = (drawItem->itemState & ODS_SELECTED) != 0;
        COLORREF previousText = 0, previousBack = 0;
        if (selected)
        {
            previousText = dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
            previousBack = dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
        }
        dc->ExtTextOut(area.left, area.top, ETO_OPAQUE, &area, "", 0, nullptr);

        CString name;
        name.LoadString(
            IDS_COLOUR_WHITE +
            static_cast<UINT>(position >= 1 && position < COLOUR_LIST_ENTRIES ? position : 0));

        // White is the stock brush; the other swatches get a brush of their own for this call.
        CBrush swatch;
        CGdiObject* previousStock = nullptr;
        CBrush* previousBrush = nullptr;
        const bool stock = position < 1 || position >= COLOUR_LIST_ENTRIES;
        if (stock)
            previousStock = dc->SelectStockObject(WHITE_BRUSH);
        else
        {
            swatch.CreateSolidBrush(SwatchColour(position));
            previousBrush = dc->SelectObject(&swatch);
        }

        dc->Rectangle(area.left, area.top, area.left + 16, area.top + 16);
        dc->TextOut(area.left + 20, area.top, name);

        if (selected)
        {
            dc->SetTextColor(previousText);
            dc->SetBkColor(previousBack);
        }
        // The context gets its previous brush back before the swatch brush goes; a context
        // that had none is left with the white stock brush, never with a deleted one.
        CBrush* previous = stock ? static_cast<CBrush*>(previousStock) : previousBrush;
        if (previous != nullptr)
            dc->SelectObject(previous);
        else
            dc->SelectStockObject(WHITE_BRUSH);
    }

    if (drawItem->itemAction & ODA_FOCUS)
        dc->DrawFocusRect(&area);
}

void CColourCombo::MeasureItem(LPMEASUREITEMSTRUCT measureItem)
{
    if (s_nItemHeight < 0)
    {
        CBitmap bitmap;
        BITMAP info{};
        if (bitmap.LoadBitmap(IDB_COLOUR_ITEM) && bitmap.GetBitmap(&info) != 0)
            s_nItemHeight = info.bmHeight;
        bitmap.DeleteObject();
    }
    if (s_nItemHeight > 0)
    {
        SetItemHeight(0, static_cast<UINT>(s_nItemHeight));
        SetItemHeight(-1, static_cast<UINT>(s_nItemHeight));
        measureItem->itemHeight = static_cast<UINT>(s_nItemHeight);
    }

    // The entries hold no text, so a screen reader learns each one's name from the list as the
    // entry is added; with nothing selected the selection field shows White.
    SetItemAccessibleName(static_cast<int>(measureItem->itemID),
                          ColourName(static_cast<int>(measureItem->itemID)));
    SetItemAccessibleName(-1, ColourName(-1));
}

CString CColourCombo::ColourName(int position)
{
    CString name;
    name.LoadString(
        IDS_COLOUR_WHITE +
        static_cast<UINT>(position >= 1 && position < COLOUR_LIST_ENTRIES ? position : 0));
    return name;
}

int CColourCombo::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}
