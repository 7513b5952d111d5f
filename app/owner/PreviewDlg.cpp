#include "app/owner/PreviewDlg.h"

#include "app/firmware/Requests.h"
#include "app/owner/Branding.h"
#include "app/res/Resource.h"

#include <algorithm>

namespace
{
// The screen's line pitch and the start of the owner's block, in pixels.
constexpr int kPitch = 10;
constexpr int kOwnerTop = 60;
// The off-screen bitmap, in character cells, and the part of it copied to the window.
constexpr int kColumns = 150;
constexpr int kRows = 30;
constexpr int kCopyWidth = 640;
constexpr int kCopyHeight = 480;
} // namespace

BEGIN_MESSAGE_MAP(CPreviewDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CPreviewDlg::CPreviewDlg(CBranding* page)
    : CDialog(IDD_PREVIEW, page),
      m_hIcon(AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDI_PROGRAM)
                                     : platform::LoadIconResource(IDI_PROGRAM)),
      m_pPage(page), m_pBlock(AllocRequestBlock())
{
}

CPreviewDlg::~CPreviewDlg()
{
    FreeRequestBlock(m_pBlock);
}

void CPreviewDlg::SetOwnerDetails(CString name, CString address, CString telephone, WORD red,
                                  WORD green, WORD blue)
{
    m_strName = name;
    m_strAddress = address;
    m_strTelephone = telephone;
    m_wRed = red;
    m_wGreen = green;
    m_wBlue = blue;
}

void CPreviewDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ORIGIN, m_wndOrigin);
}

BOOL CPreviewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CString caption;
    caption.LoadString(IDS_PREVIEW_WINDOW);
    SetWindowText(caption);

    // Read once per opening: a refresh keeps the layout and the password line as they were.
    BYTE mode = 0;
    m_bStartupPassword = ReadPasswordMode(m_hWnd, m_pBlock, mode) && mode == 1;
    BYTE machineType = 0;
    m_nMachineType = ReadMachineType(m_hWnd, m_pBlock, machineType) ? machineType : 0;
    return TRUE;
}

BOOL CPreviewDlg::SecondLayout() const
{
    return m_nMachineType >= 10 && m_nMachineType <= 12;
}

void CPreviewDlg::BuildSeparator()
{
    const int longest =
        std::max({m_strName.GetLength(), m_strAddress.GetLength(), m_strTelephone.GetLength()});
    m_strSeparator = CString('-', longest);
}

void CPreviewDlg::OnPaint()
{
    CPaintDC dc(this);
    SetFocus();

    if (IsIconic())
    {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        RECT client;
        GetClientRect(&client);
        const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
        return;
    }

    BuildSeparator();

    CFont font;
    font.CreateFont(13, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                    "courier new");
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    memory.SetMapMode(MM_TEXT);
    CFont* previousFont = memory.SelectObject(&font);

    const CSize cell = memory.GetTextExtent("A", 1);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kColumns * cell.cx, kRows * cell.cy);
    CBitmap* previousBitmap = memory.SelectObject(&bitmap);

    const bool second = SecondLayout();
    CString banner1, banner2, banner3, banner4, setup1, setup2, memory1, memory2, password;
    banner1.LoadString(second ? IDS_BIOS_VERSION_2 : IDS_BIOS_VERSION);
    banner2.LoadString(second ? IDS_BIOS_COPYRIGHT_2 : IDS_BIOS_COPYRIGHT);
    banner3.LoadString(second ? IDS_MAKER_BIOS_VERSION_2 : IDS_MAKER_BIOS_VERSION);
    banner4.LoadString(second ? IDS_MAKER_COPYRIGHT_2 : IDS_MAKER_COPYRIGHT);
    if (!second)
    {
        setup1.LoadString(IDS_SETUP_KEY);
        setup2.LoadString(IDS_FAST_POST);
        memory1.LoadString(IDS_SYSTEM_MEMORY);
        memory2.LoadString(IDS_EXTENDED_MEMORY);
    }
    password.LoadString(IDS_ENTER_PASSWORD);

    m_wndOrigin.GetClientRect(&m_rcOrigin);
    const int left = 0, top = 0;

    // The black fill also leaves black as the background colour: every line stands on a black
    // box, which covers the lowest rows of the line above (the pitch is less than the font).
    const RECT screen{left, top, left + kColumns * cell.cx, top + kRows * cell.cy};
    memory.FillSolidRect(&screen, RGB(0, 0, 0));
    memory.SetBkColor(RGB(0, 0, 0));

    // Each line is drawn and kept, so a screen reader can read the screen top to bottom.
    CString shown;
    const auto draw = [&memory, &shown, left](int y, const CString& text)
    {
        memory.TextOut(left, y, text);
        if (text.IsEmpty())
            return;
        if (!shown.IsEmpty())
            shown += "\r\n";
        shown += text;
    };

    memory.SetTextColor(RGB(255, 255, 255));
    draw(top + 0, banner1);
    draw(top + 10, banner2);
    draw(top + 30, banner3);
    draw(top + 40, banner4);

    const COLORREF previousColour =
        memory.SetTextColor(RGB(m_wRed & 0xFF, m_wGreen & 0xFF, m_wBlue & 0xFF));
    draw(top + kOwnerTop, m_strSeparator);
    int offset = 0;
    for (const CString* field : {&m_strName, &m_strAddress, &m_strTelephone})
    {
        if (!field->IsEmpty())
            offset += kPitch;
        draw(top + kOwnerTop + offset, *field);
    }
    const int last = kOwnerTop + offset;
    draw(top + last + 10, m_strSeparator);
    memory.SetTextColor(previousColour);

    if (!second)
    {
        draw(top + last + 30, setup1);
        draw(top + last + 40, setup2);
        draw(top + last + 60, memory1);
        draw(top + last + 70, memory2);
        if (m_bStartupPassword)
            draw(top + last + 90, password);
    }
    else if (m_bStartupPassword)
        draw(top + last + 30, password);

    dc.BitBlt(0, 0, kCopyWidth, kCopyHeight, &memory, 0, 0, SRCCOPY);
    SetWindowAccessibleText(m_hWnd, shown);

    if (previousBitmap != nullptr)
        memory.SelectObject(previousBitmap);
    if (previousFont != nullptr)
        memory.SelectObject(previousFont);
    memory.DeleteDC();
    bitmap.DeleteObject();
    font.DeleteObject();
    Default();
}

HCURSOR CPreviewDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CPreviewDlg::NotifyPage()
{
    if (m_pPage != nullptr)
        m_pPage->PostMessage(WM_CLOSE_PREVIEW, 1, 0);
}

void CPreviewDlg::OnClose()
{
    NotifyPage();
    Default();
}

void CPreviewDlg::OnCancel()
{
    NotifyPage();
    CDialog::OnCancel();
}
