// password-shots FOLDER: pictures of the three password windows as they open, on a firmware
// double that answers as a machine before its first branding (mode 1, power-loss support, a
// sample fall-back number), to FOLDER/fallback-password.png, new-password.png and
// password-prompt.png. Off screen; the caption is drawn above the client area.
#include "app/firmware/FallbackPassword.h"
#include "app/password/FallbackPasswordDlg.h"
#include "app/password/NewPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/res/Resource.h"
#include "platform/kernel/Text.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/windows/WindowEvents.h"
#include "tests/support/FirmwareDouble.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <string>

namespace
{
// Each dialog runs modally while a scripted scenario step, queued beforehand, fills its fields,
// grabs its widget and presses Escape. A picture counts as made only if the step ran, the file was
// saved and the scenario finished. The three results are combined into the exit code: 0 when all
// succeeded, 1 when one failed, 2 for a wrong argument count.
CWinApp theApp("Branding");

// Returns false without printing when the window has no widget; otherwise prints the path, with a
// note if saving failed. The folder must already exist, since saving a pixmap creates none.
bool Save(HWND hwnd, const std::string& path)
{
    QWidget* widget = platform::WidgetOf(hwnd);
    if (widget == nullptr)
        return false;
    const QPixmap client = widget->grab();
    constexpr int kCaption = 18;
    QPixmap picture(client.width(), client.height() + kCaption);
    QPainter painter(&picture);
    painter.fillRect(0, 0, client.width(), kCaption, QColor(0, 0, 128));
    QFont bold = widget->font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(QRect(4, 0, client.width() - 8, kCaption), Qt::AlignVCenter,
                     QString::fromStdString(platform::AnsiToUtf8(platform::WindowCaption(hwnd))));
    painter.drawPixmap(0, kCaption, client);
    // Ends painting on the pixmap before it is saved.
    painter.end();
    const bool saved = picture.save(QString::fromStdString(path), "PNG");
    std::printf("%s%s\n", path.c_str(), saved ? "" : ": cannot be written");
    return saved;
}

// The step has to be registered before DoModal, which blocks until the dialog ends. It captures
// locals by reference, which is sound because they outlive that call. If the window never shows,
// saved stays false.
template <typename Dialog>
bool Shoot(Dialog& dialog, UINT templateId, const std::string& path,
           void (*fill)(kvltest::Window&) = nullptr)
{
    bool saved = false;
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(templateId),
                    [&](kvltest::Window& w)
                    {
                        if (fill != nullptr)
                            fill(w);
                        saved = Save(w.Handle(), path);
                        w.Press(kvltest::Key::Escape);
                    });
    dialog.DoModal();
    return scenario.Finish() && saved;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: password-shots FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    kvltest::TestApplication();
    password_test::FirmwareDouble firmware;
    firmware.mode = 1;
    std::string sample = "483920175526"; // a sample, not any machine's number
    // Stores each digit shifted by the offset for its position, so the offset table needs at least
    // 12 entries. With an offset of 3, for example, '4' (52) would be stored as 55.
    for (std::size_t i = 0; i < sample.size(); ++i)
        sample[i] = static_cast<char>(static_cast<BYTE>(sample[i]) + kFallbackOffsets[i]);
    firmware.brandingText = sample;

    bool ok = true;
    CFallbackPasswordDlg fallback;
    // Shoot stands left of && so that a failed picture doesn't stop the later ones from being
    // taken.
    ok = Shoot(fallback, IDD_FALLBACK_PASSWORD, folder + "/fallback-password.png") && ok;
    CNewPasswordDlg newPassword;
    ok = Shoot(newPassword, IDD_NEW_PASSWORD, folder + "/new-password.png",
               [](kvltest::Window& w)
               {
                   w.Type(IDC_NEW_PASSWORD, "secret");
                   w.Type(IDC_CONFIRM_PASSWORD, "secret");
               }) &&
         ok;
    CPasswordPromptDlg prompt;
    ok = Shoot(prompt, IDD_PASSWORD_PROMPT, folder + "/password-prompt.png",
               [](kvltest::Window& w) { w.Type(IDC_PASSWORD, "secret"); }) &&
         ok;
    return ok ? 0 : 1;
}
