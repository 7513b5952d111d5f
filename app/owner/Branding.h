// The Owner Details page: the three lines of the power-on screen, their colour, the preview and,
// on a branded machine, the password change. The page writes nothing to the firmware; the sheet
// commits its members.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "app/owner/ColourCombo.h"
#include "app/owner/PreviewDlg.h"
#include "app/password/NewPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "platform/user/application/Afx.h"

// The longest line the firmware's screen record takes per field.
#define OWNER_FIELD_MAX 78

class CBranding : public CPropertyPage
{
    DECLARE_DYNAMIC(CBranding)
public:
    CBranding();
    ~CBranding() override;

    // Puts the details read at construction back into the members and the controls.
    void RestoreDetails();

    CButton m_btnChangePassword;
    CString m_strName;
    CString m_strAddress;
    CString m_strTelephone;
    CPreviewDlg* m_pPreview = nullptr;
    int m_nPreviewCount = 0;
    SMIDEV_BLOCK* m_pBlock = nullptr;
    CBitmap m_bmpLogoMask;
    CBitmap m_bmpLogo;
    BITMAP m_bmMaskSize{};
    BITMAP m_bmLogoSize{};
    CWnd* m_pPicture = nullptr;
    CDC* m_pPictureDC = nullptr;
    CDC* m_pMaskDC = nullptr;
    CDC* m_pLogoDC = nullptr;
    CColourCombo m_cboColour;
    WORD m_wRed = 255;
    WORD m_wGreen = 255;
    WORD m_wBlue = 255;
    BYTE m_nColour = 15;
    CPasswordPromptDlg m_dlgPasswordPrompt;
    CNewPasswordDlg m_dlgNewPassword;
    BOOL m_bPasswordChanged = FALSE;
    BOOL m_bModified = FALSE;
    CString m_strStoredRecord;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // A cancelled sheet takes its open preview with it.
    void OnCancel() override;

    afx_msg LRESULT OnClosePreview(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPreview();
    afx_msg void OnChangeName();
    afx_msg void OnChangeAddress();
    afx_msg void OnChangeTelephone();
    afx_msg void OnPaint();
    afx_msg void OnSelChangeColour();
    afx_msg void OnDblClkColour();
    afx_msg void OnChangePassword();

    DECLARE_MESSAGE_MAP()

private:
    void SplitStoredRecord();
    void ClosePreview();
    // An edit of a field, against the text it had (its member), which it then saves.
    void FieldChanged(int id, CString& kept);
    BOOL IsBranded() const;
    // Set while this page's data exchange runs: the change notifications that the exchange
    // itself raises are not the owner's edits (the class library holds them back likewise).
    BOOL m_bExchanging = FALSE;
    // Set while the page puts a field's last text back after refusing an edit.
    BOOL m_bPuttingBack = FALSE;
    // Set while RestoreDetails puts the stored lines back.
    BOOL m_bRestoring = FALSE;
};
