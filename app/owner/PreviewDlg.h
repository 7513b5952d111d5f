// The power-on screen preview: a floating window that imitates the machine's start-up screen
// with the owner's details in their colour, as the firmware will show them once branded.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "poweron/PowerOnScreen.h"
#include "platform/user/application/Afx.h"

// Posted to the page when the preview is closed, and by the sheet before it commits.
#define WM_CLOSE_PREVIEW (WM_USER + 5)

class CBranding;

class CPreviewDlg : public CDialog
{
public:
    explicit CPreviewDlg(CBranding* page);
    ~CPreviewDlg() override;

    // The owner's lines (ANSI) and their colour; drawn at the next paint.
    void SetOwnerDetails(CString name, CString address, CString telephone, WORD red, WORD green,
                         WORD blue);

    // What the two firmware reads at opening gave, for the page and for tests.
    int MachineType() const { return m_nMachineType; }
    BOOL StartupPassword() const { return m_bStartupPassword; }

    // The lines that the next paint draws: the layout and the password line as read at opening,
    // the details as last handed over.
    std::vector<PowerOnLine> ScreenLines() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnClose();

    DECLARE_MESSAGE_MAP()

private:
    void NotifyPage();

    CStatic m_wndOrigin;
    HICON m_hIcon;
    int m_nMachineType = 0;
    RECT m_rcOrigin{0, 0, 0, 0};
    BOOL m_bStartupPassword = FALSE;
    CString m_strName;
    CString m_strAddress;
    CString m_strTelephone;
    WORD m_wRed = 255;
    WORD m_wGreen = 255;
    WORD m_wBlue = 255;
    CBranding* m_pPage;
    SMIDEV_BLOCK* m_pBlock;
    CString m_strSeparator;
};
