// Dialog data exchange and validation: DoDataExchange lists, per control, how its value moves
// to a member (saving) or from it (loading). A failed validation shows the class library's
// message, puts the focus on the control and makes UpdateData return FALSE; the exchanges after
// it in the same pass are skipped.
#pragma once

#include "platform/kernel/CString.h"
#include "platform/user/base/UserTypes.h"

class CWnd;

class CDataExchange
{
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control `id` of the dialog, remembered as the one a failure puts the focus on.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Marks the exchange as failed: focus on the last prepared control (its text selected when
    // it is an edit).
    void Fail();
    BOOL Failed() const { return m_bFailed; }

    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

private:
    BOOL m_bFailed = FALSE;
};

void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Saving: a text that is not a whole number fails with "Please enter an integer.".
void DDX_Text(CDataExchange* pDX, int id, int& value);
// Saving: a longer text fails with "Please enter no more than %d characters."; loading: sets
// the edit control's text limit to `maxChars`.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
// Subclasses control `id` with `control` on the first exchange.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// The radio group that starts at `id` (to the next control with WS_GROUP): the index of the
// checked button, -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
