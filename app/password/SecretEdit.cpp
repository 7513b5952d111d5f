#include "app/password/SecretEdit.h"

#include "platform/user/windows/SecretText.h"

BEGIN_MESSAGE_MAP(CSecretEdit, CEdit)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSecretEdit::~CSecretEdit() = default;

void CSecretEdit::OnDestroy()
{
    platform::WipeWindowText(m_hWnd);
    CEdit::OnDestroy();
}
