// CComboBox: a drop-down list. With CBS_OWNERDRAWVARIABLE the layer asks the object, not the
// parent, to measure each entry as it is added (MeasureItem) and to draw entries and the selection
// field (DrawItem), through the virtual operations a derived class overrides.
// The control itself (its widget, its window procedure and its defaults) is in ComboBox.cpp
// with the class.
#pragma once

#include "platform/user/windows/Wnd.h"

class CComboBox : public CWnd
{
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox();

    // The index of the new entry, CB_ERR on failure.
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    // CB_ERR when nothing is selected; SetCurSel(-1) removes the selection and returns CB_ERR.
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, CString& text) const;
    int SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    // Index -1 is the selection field; otherwise the entries (all of them: one height for a list
    // of variable height entries is what the program asks for).
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    // The name a screen reader reads for an entry, or with index -1 for the selection field while
    // nothing is selected. A layer addition: an owner-drawn list without strings has no text to
    // offer, so its owner names what it draws. CB_ERR for an index that does not exist.
    int SetItemAccessibleName(int index, LPCSTR name);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;

    // Owner drawing: the defaults draw nothing, measure nothing and call entries equal.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT compareItem);
};
