// CPasswordEdit: the password field of the New password dialog. A character typed with ALT held
// is refused: ALT with the keypad enters any character code, and AltGr reaches characters of
// the owner's own layout, neither of which the firmware's power-on prompt can be given, so a
// password could be set that the owner cannot type at the next start.
#pragma once

#include "app/password/SecretEdit.h"

// Its text is a password: wiped when the window goes (CSecretEdit).
class CPasswordEdit : public CSecretEdit
{
public:
    CPasswordEdit() = default;
    ~CPasswordEdit() override;

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};
