// CDialog: a window built from a registered dialog template (platform/user/base/DialogTemplate.h),
// run modally (DoModal: a nested event loop until EndDialog) or modelessly (Create).
// Enter presses the default button, Esc is IDCANCEL, the close box is WM_CLOSE (IDCANCEL unless
// the class maps WM_CLOSE), Tab follows the template order, F1 sends WM_HELP.
#pragma once

#include "platform/user/windows/Wnd.h"

class CDataExchange;

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window, runs OnInitDialog, shows it and runs until EndDialog; the window is
    // destroyed before DoModal returns. -1 when the template does not exist.
    virtual int DoModal();
    // Creates the window modelessly; it is shown at once when the template has WS_VISIBLE.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends a modal run with `result` (the window is hidden at once); for a modeless window it only
    // hides it, as the original does.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Exchanges data between the controls and the members (DoDataExchange); FALSE when a
    // validation failed (its message was shown and the focus is on the field).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT id);
    DWORD GetDefID() const;

    UINT TemplateId() const { return m_nIDTemplate; }
    // The result given to EndDialog in the current or last run.
    int ModalResult() const { return m_nModalResult; }

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL RouteCommand(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;

    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertySheet;
    bool m_endRequested = false;
};
