#include "app/owner/PreviewDlg.h"

#include "app/firmware/Requests.h"
#include "app/owner/Branding.h"
#include "app/res/Resource.h"

namespace
{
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

std::vector<PowerOnLine> CPreviewDlg::ScreenLines() const
{
    const auto load = [](unsigned id)
    {
        CString text;
        text.LoadString(id);
        return text.str();
    };
    return BuildPowerOnScreen(m_nMachineType, m_strName.str(), m_strAddress.str(),
                              m_strTelephone.str(), m_bStartupPassword, load);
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

    m_wndOrigin.GetClientRect(&m_rcOrigin);
    const int left = 0, top = 0;

    // The black fill also leaves black as the background colour: every line stands on a black
    // box, which covers the lowest rows of the line above (the pitch is less than the font).
    const RECT screen{left, top, left + kColumns * cell.cx, top + kRows * cell.cy};
    memory.FillSolidRect(&screen, RGB(0, 0, 0));
    memory.SetBkColor(RGB(0, 0, 0));
    memory.SetTextColor(RGB(255, 255, 255));

    // Each line is drawn and kept, so a screen reader can read the screen top to bottom.
    CString shown;

    const COLORREF owner = RGB(m_wRed & 0xFF, m_wGreen & 0xFF, m_wBlue & 0xFF);
    COLORREF previousColour = RGB(255, 255, 255);
    PowerOnLine::Ink ink = PowerOnLine::Ink::Firmware;
    for (const PowerOnLine& line : ScreenLines())
    {
        // The owner's block in the owner's colour; the firmware's lines after it in the colour
        // they had before.
        if (line.ink != ink)
        {
            if (line.ink == PowerOnLine::Ink::Owner)
                previousColour = memory.SetTextColor(owner);
            else
                memory.SetTextColor(previousColour);
            ink = line.ink;
        }
        if (line.rule)
            m_strSeparator = line.text.c_str();
        memory.TextOut(left, top + line.y, CString(line.text.c_str()));
        if (line.text.empty())
            continue;
        if (!shown.IsEmpty())
            shown += "\r\n";
        shown += line.text.c_str();
    }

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

// Enter, which the dialog manager turns into OK (the preview has no button of its own, and it
// takes the focus at every paint), ends the preview as Escape does: the page is told, or it would
// keep counting a hidden preview as open.
void CPreviewDlg::OnOK()
{
    NotifyPage();
    CDialog::OnOK();
}
