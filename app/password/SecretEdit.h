// CSecretEdit: an edit that shows or takes a secret (a password, the fall-back password's
// digits). When its window goes, its text is wiped where the toolkit holds it, so that no copy
// of the secret stays in the process's freed memory after the dialog has closed.
#pragma once

#include "platform/user/application/Afx.h"

class CSecretEdit : public CEdit
{
public:
    CSecretEdit() = default;
    ~CSecretEdit() override;

protected:
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
