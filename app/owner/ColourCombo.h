// The colour list of the Owner Details page: eight owner-drawn entries, each a swatch and the
// colour's name, drawn from the entry's position alone (the entries hold no text).
#pragma once

#include "platform/user/application/Afx.h"

// Swatch colours by list position; the page hands the same values to the preview.
#define COLOUR_LIST_ENTRIES 8

class CColourCombo : public CComboBox
{
public:
    CColourCombo() = default;

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
    int CompareItem(LPCOMPAREITEMSTRUCT compareItem) override;

    // The swatch colour of a list position; any position outside 0-7 (no selection) is White.
    static COLORREF SwatchColour(int position);
    // The name of a list position (strings 20 to 27); any position outside 0-7 is White.
    static CString ColourName(int position);

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Measured once per process from bitmap 136; -1 until then.
    static int s_nItemHeight;
};
