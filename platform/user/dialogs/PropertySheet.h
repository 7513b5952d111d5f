// CPropertySheet: a modal window with a tab per page and the buttons OK, Cancel, Apply and (with
// PSH_HASHELP) Help; PSH_NOAPPLYNOW removes Apply. The buttons send WM_COMMAND IDOK, IDCANCEL and
// ID_HELP to the sheet, so a derived sheet that maps IDOK handles OK itself; without such an
// entry the pages are validated and applied and the sheet ends with IDOK.
#pragma once

#include "platform/user/dialogs/PropertyPage.h"

#include <vector>

#define PSH_DEFAULT 0x0000u
#define PSH_NOAPPLYNOW 0x0080u
#define PSH_HASHELP 0x0200u
#define ID_APPLY_NOW 0x3021

struct PROPSHEETHEADER
{
    DWORD dwSize;
    DWORD dwFlags;
    UINT nStartPage;
};

class CPropertySheet : public CWnd
{
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    PROPSHEETHEADER m_psh;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    BOOL SetActivePage(int index);
    void SetTitle(LPCSTR caption);

    // Creates the sheet and its pages (each page's OnInitDialog runs when the sheet is created),
    // shows it and runs until EndDialog. Returns IDOK or IDCANCEL, -1 when a page's template is
    // missing.
    virtual int DoModal();
    void EndDialog(int result);

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL RouteCommand(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pParentWnd = nullptr;
    CString m_strCaption;

    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertyPage; // a page leaves the list when it is destroyed
    std::vector<CPropertyPage*> m_pages;
    int m_nModalResult = -1;
    bool m_endRequested = false;
    int m_nActivePage = 0;
    BOOL ApplyPages();
};
