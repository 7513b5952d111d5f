// CEdit: a single-line edit control. Its text is ANSI; a typed character that has no
// Windows-1252 code is refused with a beep. Every change of the text, typed or set by the
// program, sends EN_CHANGE to the parent. The control itself (its widget, its window procedure
// and its defaults) is in Edit.cpp with the class.
#pragma once

#include "platform/user/windows/Wnd.h"

class CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit();
    // 0 means the largest limit.
    void LimitText(int maxChars = 0);
    void SetLimitText(UINT maxChars) { LimitText(static_cast<int>(maxChars)); }
    UINT GetLimitText() const;
    // Selects characters [start, end); end -1 selects to the end, start -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    DWORD GetSel() const;
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    void Clear();
    BOOL SetReadOnly(BOOL readOnly = TRUE);
};
