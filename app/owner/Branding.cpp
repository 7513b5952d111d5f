#include "app/owner/Branding.h"

#include "app/firmware/OwnerRecord.h"
#include "app/firmware/Requests.h"
#include "app/password/Secrets.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CBranding, CPropertyPage)

BEGIN_MESSAGE_MAP(CBranding, CPropertyPage)
ON_MESSAGE(WM_CLOSE_PREVIEW, OnClosePreview)
ON_BN_CLICKED(IDC_PREVIEW, OnPreview)
ON_EN_CHANGE(IDC_NAME, OnChangeName)
ON_EN_CHANGE(IDC_ADDRESS, OnChangeAddress)
ON_EN_CHANGE(IDC_TELEPHONE, OnChangeTelephone)
ON_WM_PAINT()
ON_CBN_SELCHANGE(IDC_COLOUR, OnSelChangeColour)
ON_CBN_DBLCLK(IDC_COLOUR, OnDblClkColour)
ON_BN_CLICKED(IDC_CHANGE_PASSWORD, OnChangePassword)
END_MESSAGE_MAP()

namespace
{
// List position -> the text-mode colour number stored in the firmware. The preview's colour is
// the entry's swatch colour.
const BYTE kAttributes[COLOUR_LIST_ENTRIES] = {15, 1, 2, 3, 4, 5, 6, 7};

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

bool IsControl(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    return code < 0x20 || code == 0x7F;
}

// Whether the power-on screen cannot show `ch`: a control character (TAB and the rest below 0x20,
// and DEL; a line break would also end the field in the stored record), or a character that the
// screen's character set (code page 437) has no form for, not even a near one (the letter without
// its mark). A near form is taken: the conversion writes it.
bool IsUnstorable(char ch)
{
    if (IsControl(ch))
        return true;
    if (ch == '?')
        return false;
    char in[2] = {ch, 0}, out[2] = {0, 0};
    CharToOemA(in, out);
    return out[0] == '?';
}

// The first character of `text` that the power-on screen cannot show, or 0 when it can show them
// all.
char FirstUnstorable(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (IsUnstorable(text.GetAt(i)))
            return text.GetAt(i);
    return 0;
}

// The first character that the power-on screen cannot show which `text` holds more often than
// `before` does: what an edit of `before` brought in. 0 when it brought in none, so an edit of a
// stored text that already held such a character (written by another program) is an edit like
// any other.
char BroughtIn(const CString& text, const CString& before)
{
    int held[256] = {};
    for (int i = 0; i < before.GetLength(); ++i)
        if (IsUnstorable(before.GetAt(i)))
            ++held[static_cast<unsigned char>(before.GetAt(i))];
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const char ch = text.GetAt(i);
        if (!IsUnstorable(ch))
            continue;
        if (held[static_cast<unsigned char>(ch)] == 0)
            return ch;
        --held[static_cast<unsigned char>(ch)];
    }
    return 0;
}

CString UnstorableMessage(char ch)
{
    // A control character has no glyph to quote.
    if (IsControl(ch))
        return LoadText(IDS_CONTROL_NOT_SHOWN);
    CString message;
    message.Format(LoadText(IDS_CHARACTER_NOT_SHOWN), ch);
    return message;
}

} // namespace

CBranding::CBranding() : CPropertyPage(IDD_BRANDING)
{
    if (!IsBranded())
        return;
    m_pBlock = AllocRequestBlock();
    CString record;
    if (ReadBrandingTextPrefilled(nullptr, m_pBlock, SMIDEV_UNINITIALISED_TEXT, record))
        m_strStoredRecord = record;
    SplitStoredRecord();
}

CBranding::~CBranding()
{
    if (m_pPreview != nullptr)
    {
        m_pPreview->DestroyWindow();
        delete m_pPreview;
        m_pPreview = nullptr;
    }
    delete m_pMaskDC;
    delete m_pLogoDC;
    // The picture control's window object went with the page's window, which the sheet destroys
    // before the page object; the kept context is released without it.
    delete m_pPictureDC;
    FreeRequestBlock(m_pBlock);
}

BOOL CBranding::IsBranded() const
{
    const auto* app = dynamic_cast<CBrandingApp*>(AfxGetApp());
    return app != nullptr && app->m_bBranded == 1;
}

void CBranding::SplitStoredRecord()
{
    // An empty record gives the page's defaults.
    const OwnerDetails details = SplitOwnerRecord(m_strStoredRecord);
    m_nColour = details.colour;
    m_strName = details.name;
    m_strAddress = details.address;
    m_strTelephone = details.telephone;
}

void CBranding::DoDataExchange(CDataExchange* pDX)
{
    const BOOL wasExchanging = m_bExchanging;
    m_bExchanging = TRUE;
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHANGE_PASSWORD, m_btnChangePassword);
    const struct
    {
        int id;
        CString* value;
    } fields[] = {
        {IDC_NAME, &m_strName}, {IDC_ADDRESS, &m_strAddress}, {IDC_TELEPHONE, &m_strTelephone}};
    for (const auto& field : fields)
    {
        DDX_Text(pDX, field.id, *field.value);
        DDV_MaxChars(pDX, *field.value, OWNER_FIELD_MAX);
        // The firmware keeps the lines in the text screen's character set: a character without
        // even a near form there would reach the screen as '?', so it is refused here.
        if (pDX->m_bSaveAndValidate && !pDX->Failed())
            if (const char ch = FirstUnstorable(*field.value))
            {
                MessageBox(UnstorableMessage(ch), LoadText(IDS_APP_NAME),
                           MB_OK | MB_ICONEXCLAMATION);
                pDX->Fail();
            }
    }
    m_bExchanging = wasExchanging;
}

BOOL CBranding::OnInitDialog()
{
    CPropertyPage::OnInitDialog();

    if (!IsBranded())
        if (CWnd* button = GetDlgItem(IDC_CHANGE_PASSWORD))
            button->ShowWindow(SW_HIDE);

    // The logo's two copies are prepared once; painting is then two block copies.
    m_pMaskDC = new CDC;
    m_pLogoDC = new CDC;
    m_bmpLogoMask.LoadBitmap(IDB_LOGO_MASK);
    m_bmpLogo.LoadBitmap(IDB_LOGO);
    m_bmpLogoMask.GetBitmap(&m_bmMaskSize);
    m_bmpLogo.GetBitmap(&m_bmLogoSize);
    m_pPicture = GetDlgItem(IDC_LOGO);
    if (m_pPicture != nullptr)
        m_pPictureDC = m_pPicture->GetDC();
    m_pMaskDC->CreateCompatibleDC(m_pPictureDC);
    m_pLogoDC->CreateCompatibleDC(m_pPictureDC);
    m_pMaskDC->SelectObject(&m_bmpLogoMask);
    m_pLogoDC->SelectObject(&m_bmpLogo);

    SetWindowText(LoadText(IDS_PAGE_TITLE));

    m_cboColour.SubclassDlgItem(IDC_COLOUR, this);
    for (int i = 0; i < COLOUR_LIST_ENTRIES; ++i)
        m_cboColour.AddString("");
    // White (15) has no entry of its own: the list is then left without a selection.
    m_cboColour.SetCurSel(m_nColour);

    m_bModified = FALSE;
    return TRUE;
}

void CBranding::OnOK()
{
    CPropertyPage::OnOK();
}

void CBranding::OnCancel()
{
    ClosePreview();
    CPropertyPage::OnCancel();
}

LRESULT CBranding::OnClosePreview(WPARAM, LPARAM)
{
    ClosePreview();
    return 0;
}

void CBranding::ClosePreview()
{
    // A second notice for the same close finds nothing open.
    if (m_nPreviewCount == 0 || m_pPreview == nullptr)
        return;
    m_pPreview->DestroyWindow();
    delete m_pPreview;
    m_pPreview = nullptr;
    --m_nPreviewCount;
    SetDlgItemText(IDC_PREVIEW, LoadText(IDS_PREVIEW_AGAIN));
}

void CBranding::OnPreview()
{
    if (m_nPreviewCount == 0)
    {
        auto* preview = new CPreviewDlg(this);
        if (!preview->Create(IDD_PREVIEW))
        {
            delete preview;
            return;
        }
        m_pPreview = preview;
        OnSelChangeColour();
        m_nPreviewCount = 1;
    }
    m_pPreview->SetOwnerDetails(m_strName, m_strAddress, m_strTelephone, m_wRed, m_wGreen, m_wBlue);
    SetDlgItemText(IDC_PREVIEW, LoadText(IDS_UPDATE_PREVIEW));
    m_pPreview->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CBranding::FieldChanged(int id, CString& kept)
{
    // The exchange's own texts, and a text the page puts back itself, are not the owner's edits.
    if (m_bExchanging || m_bPuttingBack)
        return;
    CString text;
    GetDlgItemText(id, text);
    if (m_bRestoring)
    {
        // The stored details going back in: saved and counted, told nothing.
        kept = text;
        m_bModified = TRUE;
        return;
    }
    // A typed or pasted character that the power-on screen cannot show is refused at once: the
    // field gets its last text back, and the owner is told why. One that the field already held
    // (a stored record written elsewhere) is no new input: the edit stands, and the field's
    // validation below tells the owner about it.
    if (const char ch = BroughtIn(text, kept))
    {
        const CString previous = kept;
        m_bPuttingBack = TRUE;
        SetDlgItemText(id, previous);
        m_bPuttingBack = FALSE;
        MessageBox(UnstorableMessage(ch), LoadText(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* field = GetDlgItem(id))
            field->SetFocus();
        return;
    }
    // The edited field is saved first: the exchange below stops at the first field that fails
    // its validation, which may be another one.
    kept = text;
    UpdateData(TRUE);
    m_bModified = TRUE;
}

void CBranding::OnChangeName()
{
    FieldChanged(IDC_NAME, m_strName);
}

void CBranding::OnChangeAddress()
{
    FieldChanged(IDC_ADDRESS, m_strAddress);
}

void CBranding::OnChangeTelephone()
{
    FieldChanged(IDC_TELEPHONE, m_strTelephone);
}

void CBranding::OnPaint()
{
    CPaintDC dc(this);
    if (m_pPicture == nullptr || m_pPictureDC == nullptr)
        return;
    // The picture control repaints its own background first; the logo then stands on it.
    m_pPicture->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    m_pPictureDC->BitBlt(0, 0, m_bmMaskSize.bmWidth, m_bmMaskSize.bmHeight, m_pMaskDC, 0, 0,
                         SRCAND);
    m_pPictureDC->BitBlt(0, 0, m_bmLogoSize.bmWidth, m_bmLogoSize.bmHeight, m_pLogoDC, 0, 0,
                         SRCPAINT);
}

void CBranding::OnSelChangeColour()
{
    const int position = m_cboColour.GetCurSel();
    m_bModified = TRUE;
    // No selection, or a position outside the list, is White.
    const int entry = position >= 0 && position < COLOUR_LIST_ENTRIES ? position : 0;
    const COLORREF colour = CColourCombo::SwatchColour(entry);
    m_nColour = kAttributes[entry];
    m_wRed = GetRValue(colour);
    m_wGreen = GetGValue(colour);
    m_wBlue = GetBValue(colour);
}

void CBranding::OnDblClkColour() {}

void CBranding::OnChangePassword()
{
    ClosePreview();
    m_bPasswordChanged = TRUE;
    if (m_dlgPasswordPrompt.DoModal() != IDOK)
        return;
    m_dlgNewPassword.m_strOldPassword = m_dlgPasswordPrompt.m_strPassword;
    WipeString(m_dlgPasswordPrompt.m_strPassword);
    // After a successful change the sheet stays open with the page as it was: the new password
    // is already in the firmware, and the owner may still commit or cancel the details.
    m_dlgNewPassword.DoModal();
    // Both dialogs live as long as the page; the passwords they held have served their request.
    // The next Change Password asks for the current one again.
    WipeString(m_dlgNewPassword.m_strOldPassword);
    WipeString(m_dlgNewPassword.m_strNewPassword);
    WipeString(m_dlgNewPassword.m_strConfirmPassword);
}

void CBranding::RestoreDetails()
{
    SplitStoredRecord();
    // Each text raises the field's change notification, which marks the page modified and saves
    // that field. The stored lines are set from copies, as a notification saves into the members.
    // What is stored is put back as it is, unvalidated: a line that the power-on screen cannot
    // show whole, or one too long for the page, is told at the owner's next edit or at OK.
    const CString name = m_strName, address = m_strAddress, telephone = m_strTelephone;
    m_bRestoring = TRUE;
    SetDlgItemText(IDC_NAME, name);
    SetDlgItemText(IDC_ADDRESS, address);
    SetDlgItemText(IDC_TELEPHONE, telephone);
    m_bRestoring = FALSE;
    m_cboColour.SetCurSel(m_nColour);
}
