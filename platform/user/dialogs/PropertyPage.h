// CPropertyPage: one page of a property sheet, a child dialog built from its template. The tab
// shows the template's caption, or m_psp.pszTitle when m_psp.dwFlags has PSP_USETITLE.
#pragma once

#include "platform/user/dialogs/Dialog.h"
#include "platform/user/base/OwnedText.h"

#define PSP_DEFAULT 0x0000u
#define PSP_USETITLE 0x0008u
#define PSP_HASHELP 0x0020u

struct PROPSHEETPAGE
{
    DWORD dwSize;
    DWORD dwFlags;
    LPCSTR pszTemplate; // MAKEINTRESOURCE(template id): the template the page is built from
    platform::OwnedText pszTitle; // the tab caption with PSP_USETITLE (the layer keeps a copy)
};

class CPropertySheet;

class CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    void Construct(UINT templateId, UINT captionId = 0);

    PROPSHEETPAGE m_psp;

    // The sheet's OK: OnKillActive (UpdateData(TRUE)) decides, then OnOK; Cancel: OnCancel.
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    void OnOK() override;
    void OnCancel() override;
    void SetModified(BOOL changed = TRUE);

    CPropertySheet* Sheet() const { return m_pSheet; }
    // A page destroyed before its sheet (a member of a derived sheet) leaves the sheet's list, so
    // the sheet never reaches a page that is gone.
    ~CPropertyPage() override;

protected:
    BOOL RouteCommand(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
};
