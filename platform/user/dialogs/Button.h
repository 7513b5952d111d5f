// CButton: push buttons, radio buttons, check boxes and group boxes of a template.
// The control itself (its widget, its window procedure and its defaults) is in Button.cpp with
// the class.
#pragma once

#include "platform/user/windows/Wnd.h"

class CButton : public CWnd
{
    DECLARE_DYNAMIC(CButton)
public:
    CButton();
    // BST_CHECKED or BST_UNCHECKED; checking an automatic radio button clears the others of its
    // group.
    void SetCheck(int check);
    int GetCheck() const;
};
