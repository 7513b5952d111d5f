#include "platform/user/dialogs/MessageBox.h"

#include "platform/kernel/CString.h"
#include "platform/kernel/Text.h"
#include "platform/user/base/internal/LayerTexts.h"
#include "platform/user/dialogs/Accessibility.h"
#include "platform/user/dialogs/internal/DialogBuilder.h"
#include "platform/user/dialogs/internal/DialogUnits.h"
#include "platform/user/windows/internal/ModalLoop.h"
#include "platform/user/windows/internal/UpperWings.h"
#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/dialogs/internal/DialogFrame.h"
#include "platform/user/windows/internal/WindowWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>

namespace
{
// The message box's window object: its buttons end the run with their id.
class MessageBoxWnd : public CWnd
{
public:
    explicit MessageBoxWnd(UINT type) : type_(type) {}
    int result = -1;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_COMMAND)
            return CWnd::WindowProc(message, wParam, lParam);
        int id = LOWORD(wParam);
        const UINT buttons = type_ & MB_TYPEMASK;
        if (id == IDCANCEL)
        {
            // Esc and the close box: Cancel where there is one, OK on an OK box, else nothing.
            if (buttons == MB_OK)
                id = IDOK;
            else if (buttons != MB_OKCANCEL)
                return 0;
        }
        result = id;
        if (HWND__* record = platform::Record(m_hWnd); record && record->widget)
            record->widget->hide();
        platform::EndModal(m_hWnd);
        return 0;
    }

private:
    UINT type_;
};

QStyle::StandardPixmap IconFor(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION:
        return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_CustomBase;
    }
}
} // namespace

namespace platform
{
int ShowMessageBox(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::string message = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : "Error";
    if (QApplication::instance() == nullptr)
    {
        // No windowing system (a tool, a test without one): the message still reaches a person.
        std::fprintf(stderr, "%s: %s\n", AnsiToUtf8(title).c_str(), AnsiToUtf8(message).c_str());
        return IDOK;
    }
    InstallAccessibility();
    const UINT buttons = type & MB_TYPEMASK;
    // A box whose answers include no Cancel has no close box (Esc does nothing there either).
    const DWORD style =
        WS_POPUP | WS_CAPTION | (buttons == MB_OK || buttons == MB_OKCANCEL ? WS_SYSMENU : 0u);
    // With the layer's own frame, the layout below keeps to the client area (its contents margins).
    auto* box = MakeDialogFrame(OwnerWidget(owner), style);
    box->setWindowTitle(ToQString(title));
    box->setFont(DialogFont("MS Sans Serif", 8));

    auto* layout = new QVBoxLayout(box);
    auto* body = new QHBoxLayout;
    const QStyle::StandardPixmap icon = IconFor(type);
    if (icon != QStyle::SP_CustomBase)
    {
        auto* picture = new QLabel(box);
        picture->setPixmap(box->style()->standardIcon(icon, nullptr, box).pixmap(32, 32));
        picture->setAlignment(Qt::AlignTop);
        body->addWidget(picture);
    }
    // Lines end in CR LF in the program's texts.
    QString shown = ToQString(message);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto* label = new QLabel(shown, box);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("message"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(label, 1);
    layout->addLayout(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* wnd = new MessageBoxWnd(type);
    HWND hwnd = CreateWindowRecord(WindowClass::MessageBox, box, wnd,
                                   owner != nullptr ? owner->m_hWnd : nullptr, 0, style, 0);
    struct Choice
    {
        int id;
        const char* text;
    };
    std::vector<Choice> choices;
    if (buttons == MB_OKCANCEL)
        choices = {{IDOK, LayerText(IDS_LAYER_OK)}, {IDCANCEL, LayerText(IDS_LAYER_CANCEL)}};
    else if (buttons == MB_YESNO)
        choices = {{IDYES, LayerText(IDS_LAYER_YES)}, {IDNO, LayerText(IDS_LAYER_NO)}};
    else
        choices = {{IDOK, LayerText(IDS_LAYER_OK)}};
    bool first = true;
    for (const Choice& choice : choices)
    {
        QPushButton* button = MakePushButton(ToQString(choice.text), box, first);
        row->addWidget(button);
        CreateWindowRecord(WindowClass::Button, button, nullptr, hwnd, choice.id,
                           WS_TABSTOP | (first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0);
        if (first)
            button->setFocus();
        first = false;
    }
    row->addStretch(1);
    // As the original, the box is wide enough for its caption as well as its text: the caption in
    // the title bar's bold face, with room for the system menu and the close box.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const int captionWidth =
        titleMetrics.horizontalAdvance(box->windowTitle()) + 4 * titleMetrics.height() + 24;
    layout->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));

    RunModalLoop(hwnd, WindowKind::MessageBox, message, type);
    const int result = wnd->result < 0 ? (buttons == MB_YESNO ? IDNO : IDCANCEL) : wnd->result;
    if (IsLiveWindow(hwnd))
        DestroyWindowRecord(hwnd);
    delete wnd;
    return result;
}
} // namespace platform

int AfxMessageBox(LPCSTR text, UINT type, UINT)
{
    const platform::ApplicationLink* app = platform::Application();
    const char* caption = app != nullptr ? app->name() : nullptr;
    return platform::ShowMessageBox(nullptr, text, caption != nullptr ? caption : "", type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(promptId);
    return AfxMessageBox(text, type, helpId);
}
