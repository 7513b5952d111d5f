#include "app/password/PasswordEdit.h"

BEGIN_MESSAGE_MAP(CPasswordEdit, CSecretEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

CPasswordEdit::~CPasswordEdit() = default;

void CPasswordEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    (void)nChar;
    (void)nRepCnt;
    // Bit 13 of the key flags is the context code: ALT was down when the key was pressed.
    if (nFlags & KF_ALTDOWN)
    {
        Beep(0, 0);
        return;
    }
    Default();
}
