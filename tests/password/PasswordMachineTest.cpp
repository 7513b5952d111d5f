// The password dialogs against the emulated machine: a first password, a change from the
// verified password, the firmware's refusals, the mode and power-loss answers, the fall-back
// password, and no password in the program's output, the journal or the image.
//
// The machine is loaded when the process starts, from KVL_MACHINE; each test makes the image
// afresh with kvlmachine and looks at the result with it.
#include "app/password/FallbackPasswordDlg.h"
#include "app/password/NewPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/res/Resource.h"
#include "platform/kernel/Driver.h"
#include "tests/support/Programs.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using kvltest::DialogWindow;
using kvltest::Key;
using kvltest::MessageBoxWindow;
using kvltest::Window;

CWinApp theApp("Branding");

std::string Image()
{
    return std::getenv("KVL_MACHINE");
}

// Runs kvlmachine with `args` and `input` as one line of its standard input; its standard
// output, and its exit status in `status`.
std::string Tool(const std::string& args, int* status = nullptr, const std::string& input = "")
{
    std::string command = kvltest::MachineCommand(args) + " 2>/dev/null";
    if (!input.empty())
        command = "printf '%s\\n' " + kvltest::Quote(input) + " | " + command;
    const kvltest::Result result = kvltest::Run(command);
    if (status != nullptr)
        *status = result.status;
    return result.output;
}

QJsonObject Status()
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(Tool("status --json"))).object();
}

// The journal's requests with their status bytes: "ChangePassword 0x00". Every one of them must
// have gone the way the machine's transport says.
std::vector<std::string> Journal()
{
    std::vector<std::string> lines;
    const std::string transport = kvltest::MachineTransport();
    const QJsonArray entries =
        QJsonDocument::fromJson(QByteArray::fromStdString(Tool("journal --json"))).array();
    for (const QJsonValue& entry : entries)
    {
        const QJsonObject o = entry.toObject();
        const QJsonValue status = o["status"];
        lines.push_back(
            o["request"].toString().toStdString() + " " +
            (status.isString() ? status.toString().toStdString() : std::to_string(status.toInt())));
        EXPECT_EQ(o["transport"].toString().toStdString(), transport)
            << "request " << lines.size() << " (" << lines.back() << ") went another way";
    }
    return lines;
}

// The power-on screen with a password typed at its prompt: 0 passed, 3 refused. Only a machine
// whose mode asks for the password at every start shows the prompt.
int Boot(const std::string& password)
{
    int status = -1;
    Tool("boot", &status, password);
    return status;
}
constexpr int kBootPassed = 0;
constexpr int kBootRefused = 3;

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Standard output and error of the process go to a file while a test runs, so the test can
// look for a password in everything the program printed.
class OutputCapture
{
public:
    OutputCapture()
        : path_(std::filesystem::path(Image()).parent_path().parent_path() /
                (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 ".output"))
    {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(STDOUT_FILENO);
        savedErr_ = dup(STDERR_FILENO);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~OutputCapture() { Stop(); }
    std::string Stop()
    {
        if (savedOut_ >= 0)
        {
            std::fflush(stdout);
            std::fflush(stderr);
            dup2(savedOut_, STDOUT_FILENO);
            dup2(savedErr_, STDERR_FILENO);
            close(savedOut_);
            close(savedErr_);
            savedOut_ = savedErr_ = -1;
        }
        // What the program printed, gtest's own reports among it, goes on to the real output
        // once the test has looked at it.
        const std::string text = FileText(path_);
        std::fputs(text.c_str(), stderr);
        return text;
    }

private:
    std::filesystem::path path_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

class PasswordMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        ASSERT_TRUE(platform::MachineModuleLoaded()) << platform::MachineModuleError();
        int status = -1;
        Tool("init --force", &status);
        ASSERT_EQ(status, 0) << "kvlmachine init";
        Tool("journal --clear");
    }
    void Set(const std::string& key, const std::string& value)
    {
        int status = -1;
        Tool("set " + key + " " + value, &status);
        ASSERT_EQ(status, 0) << "kvlmachine set " << key << " " << value;
    }
    void Fault(const std::string& request, int status)
    {
        int exit = -1;
        Tool("fault add " + request + " " + std::to_string(status), &exit);
        ASSERT_EQ(exit, 0) << "kvlmachine fault add " << request;
    }
    // Everything the machine keeps beside the program: the image and its companion files.
    std::string MachineFiles()
    {
        std::string all;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(Image()).parent_path()))
            if (entry.is_regular_file())
                all += FileText(entry.path());
        return all;
    }
    void ExpectNowhere(const std::string& password, const std::string& output)
    {
        EXPECT_EQ(output.find(password), std::string::npos) << password << " in the output";
        EXPECT_EQ(MachineFiles().find(password), std::string::npos)
            << password << " in the machine's files";
    }
    // Sets a password on a fresh machine through the dialog, as the first branding does.
    void SetFirstPassword(const std::string& password, int modeButton)
    {
        CNewPasswordDlg dialog;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            w.Type(IDC_NEW_PASSWORD, password);
                            w.Type(IDC_CONFIRM_PASSWORD, password);
                            w.Click(modeButton);
                            w.Click(IDOK);
                        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        ASSERT_TRUE(scenario.Finish());
    }
};

TEST_F(PasswordMachine, FirstPasswordThenAChangeFromTheVerifiedPassword)
{
    OutputCapture capture;
    CNewPasswordDlg firstBranding;
    {
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            EXPECT_TRUE(w.Checked(IDC_ASK_NEVER)) << "a fresh machine's mode is 0";
                            EXPECT_TRUE(w.Enabled(IDC_ASK_AFTER_POWER_LOSS));
                            w.Type(IDC_NEW_PASSWORD, "Secret1");
                            w.Type(IDC_CONFIRM_PASSWORD, "secret1");
                            w.Click(IDOK);
                            EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "");
                            EXPECT_EQ(w.Text(IDC_CONFIRM_PASSWORD), "");
                            w.Type(IDC_NEW_PASSWORD, "Secret1");
                            w.Type(IDC_CONFIRM_PASSWORD, "Secret1");
                            w.Click(IDC_ASK_AT_START);
                            w.Click(IDOK);
                        });
        scenario.Expect(MessageBoxWindow("Password error"), [](Window& w) { w.Press(Key::Enter); });
        ASSERT_EQ(firstBranding.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish());
    }
    QJsonObject status = Status();
    EXPECT_TRUE(status["password_set"].toBool());
    EXPECT_EQ(status["password_mode"].toInt(), 1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ReadPasswordMode 0", "ReadPowerLossSupport 0",
                                                   "ChangePassword 0", "WritePasswordMode 0"}));

    // The Change Password button: the prompt verifies, the dialog changes from that.
    CPasswordPromptDlg prompt;
    {
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                        [](Window& w)
                        {
                            w.Type(IDC_PASSWORD, "Secret1");
                            w.Click(IDOK);
                        });
        ASSERT_EQ(prompt.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish());
    }
    EXPECT_EQ(prompt.m_strPassword, "Secret1");
    EXPECT_EQ(Boot("Secret1"), kBootPassed) << "a check changes nothing";

    CNewPasswordDlg change;
    change.m_strOldPassword = prompt.m_strPassword;
    {
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [](Window& w)
                        {
                            EXPECT_TRUE(w.Checked(IDC_ASK_AT_START)) << "the firmware's mode";
                            w.Type(IDC_NEW_PASSWORD, "Other22");
                            w.Type(IDC_CONFIRM_PASSWORD, "Other22");
                            w.Click(IDOK);
                        });
        ASSERT_EQ(change.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish());
    }
    EXPECT_EQ(change.m_strOldPassword, "Secret1     ") << "kept padded";
    EXPECT_EQ(Boot("Other22"), kBootPassed);
    EXPECT_EQ(Boot("Secret1"), kBootRefused);
    EXPECT_EQ(Status()["password_mode"].toInt(), 1);

    const std::string output = capture.Stop();
    for (const char* password : {"Secret1", "secret1", "Other22"})
        ExpectNowhere(password, output);
}

TEST_F(PasswordMachine, ChangeRefusedShowsString104AndStaysOpen)
{
    struct Case
    {
        const char* name;
        std::string oldPassword;
        bool fault;
    };
    const Case cases[] = {
        {"fault on ChangePassword", "", true},
        {"wrong current password", "Nope", false},
    };
    for (const Case& c : cases)
    {
        SetUp();
        SetFirstPassword("Secret1", IDC_ASK_AT_START);
        if (c.fault)
            Fault("ChangePassword", 170);
        CNewPasswordDlg dialog;
        dialog.m_strOldPassword = c.fault ? "Secret1" : c.oldPassword.c_str();
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            w.Type(IDC_NEW_PASSWORD, "Other22");
                            w.Type(IDC_CONFIRM_PASSWORD, "Other22");
                            w.Click(IDC_ASK_AFTER_POWER_LOSS);
                            w.Click(IDOK);
                            EXPECT_TRUE(w.StillOpen()) << c.name;
                            EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "Other22") << c.name;
                            w.Click(IDCANCEL);
                        });
        scenario.Expect(MessageBoxWindow("Branding"),
                        [&](Window& w)
                        {
                            CString text;
                            text.LoadString(IDS_PASSWORD_NOT_UPDATED);
                            EXPECT_EQ(w.MessageText(), text.str()) << c.name;
                            w.Press(Key::Enter);
                        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name;
        Tool("fault clear");
        EXPECT_EQ(Boot("Secret1"), kBootPassed) << c.name << ": password unchanged";
        EXPECT_EQ(Boot("Other22"), kBootRefused) << c.name;
        EXPECT_EQ(Status()["password_mode"].toInt(), 1) << c.name << ": mode unchanged";
    }
}

// A factory-fresh machine has no password to ask for: when the first branding's change fails
// with a code the library uses for a failed device call, that is told as a failed change, and
// the next OK, the fault gone, sets the password.
TEST_F(PasswordMachine, FirstBrandingWithTheDeviceCallFailingTellsWithoutAsking)
{
    Fault("ChangePassword", 0x81);
    CNewPasswordDlg dialog;
    dialog.m_bAskCurrentWhenRefused = TRUE;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [&](Window& w)
                    {
                        w.Type(IDC_NEW_PASSWORD, "Secret1");
                        w.Type(IDC_CONFIRM_PASSWORD, "Secret1");
                        w.Click(IDOK);
                        EXPECT_TRUE(w.StillOpen());
                        Tool("fault clear");
                        w.Click(IDOK);
                    });
    scenario.Expect(MessageBoxWindow("Branding"),
                    [&](Window& w)
                    {
                        CString text;
                        text.LoadString(IDS_PASSWORD_NOT_UPDATED);
                        EXPECT_EQ(w.MessageText(), text.str());
                        w.Press(Key::Enter);
                    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ReadPasswordMode 0", "ReadPowerLossSupport 0",
                                                   "ChangePassword 129", "ChangePassword 0",
                                                   "WritePasswordMode 0"}));
    EXPECT_TRUE(Status()["password_set"].toBool());
}

TEST_F(PasswordMachine, ModeWriteFailingStillEndsWithOk)
{
    Fault("WritePasswordMode", 170);
    SetFirstPassword("Secret1", IDC_ASK_AT_START);
    EXPECT_TRUE(Status()["password_set"].toBool());
    EXPECT_EQ(Status()["password_mode"].toInt(), 0) << "the previous mode stays";
    Tool("fault clear");
    Set("password-mode", "1");
    EXPECT_EQ(Boot("Secret1"), kBootPassed);
}

TEST_F(PasswordMachine, ModeTwoWithoutPowerLossSupportIsShownAndSentAgain)
{
    Set("power-loss", "0");
    Set("password-mode", "2");
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [](Window& w)
                    {
                        EXPECT_TRUE(w.Checked(IDC_ASK_AFTER_POWER_LOSS));
                        EXPECT_FALSE(w.Enabled(IDC_ASK_AFTER_POWER_LOSS));
                        w.Type(IDC_NEW_PASSWORD, "Secret1");
                        w.Type(IDC_CONFIRM_PASSWORD, "Secret1");
                        w.Click(IDOK);
                    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(dialog.m_nAskMode, 2);
    // The machine refuses mode 2 without the support (status 0xA4), which the dialog does not
    // report; the mode stays 2.
    const std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[3].rfind("WritePasswordMode ", 0), 0u) << journal[3];
    EXPECT_EQ(Status()["password_mode"].toInt(), 2);
}

// The mode chosen by keyboard alone, as the dialog manager gives it: Tab lands on the checked
// button of the group, and the arrow keys move focus and check together, round the group.
TEST_F(PasswordMachine, ModeChosenByKeyboardReachesTheFirmware)
{
    Set("password-mode", "2");
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(
        DialogWindow(IDD_NEW_PASSWORD),
        [](Window& w)
        {
            w.Type(IDC_NEW_PASSWORD, "Secret1");
            w.Type(IDC_CONFIRM_PASSWORD, "Secret1");
            struct Step
            {
                Key key;
                int focus;
            };
            const Step steps[] = {
                {Key::Tab, IDC_ASK_AFTER_POWER_LOSS}, // the checked button
                {Key::Down, IDC_ASK_NEVER},           // round the group
                {Key::Up, IDC_ASK_AFTER_POWER_LOSS},  {Key::Up, IDC_ASK_AT_START}, {Key::Tab, IDOK},
                {Key::BackTab, IDC_ASK_AT_START}, // back to the checked button
            };
            for (const Step& step : steps)
            {
                w.Press(step.key);
                EXPECT_EQ(w.FocusId(), step.focus);
                if (step.focus == IDOK)
                    continue;
                for (int id : {IDC_ASK_NEVER, IDC_ASK_AT_START, IDC_ASK_AFTER_POWER_LOSS})
                    EXPECT_EQ(w.Checked(id), id == step.focus)
                        << "button " << id << " with the focus on " << step.focus;
            }
            w.Press(Key::Enter);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    EXPECT_EQ(Status()["password_mode"].toInt(), 1) << "every time the PC is started";
}

TEST_F(PasswordMachine, ModeOutsideTheRangeChecksNoButtonAndSendsZero)
{
    Set("password-mode", "7");
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [](Window& w)
                    {
                        for (int id : {IDC_ASK_NEVER, IDC_ASK_AT_START, IDC_ASK_AFTER_POWER_LOSS})
                            EXPECT_FALSE(w.Checked(id)) << id;
                        w.Type(IDC_NEW_PASSWORD, "Secret1");
                        w.Type(IDC_CONFIRM_PASSWORD, "Secret1");
                        w.Click(IDOK);
                    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(Status()["password_mode"].toInt(), 0);
    EXPECT_TRUE(Status()["password_set"].toBool());
}

TEST_F(PasswordMachine, PromptRefusesAWrongPasswordAndLeavesThePassword)
{
    SetFirstPassword("Secret1", IDC_ASK_AT_START);
    Tool("journal --clear");
    OutputCapture capture;
    CPasswordPromptDlg prompt;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                    [](Window& w)
                    {
                        w.Type(IDC_PASSWORD, "Wrong99");
                        w.Click(IDOK);
                        EXPECT_EQ(w.Text(IDC_PASSWORD), "");
                        w.Type(IDC_PASSWORD, "Secret1    "); // trailing spaces, 11 in all
                        w.Click(IDOK);
                    });
    scenario.Expect(MessageBoxWindow("Branding"), [](Window& w) { w.Press(Key::Enter); });
    EXPECT_EQ(prompt.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(prompt.m_strPassword, "Secret1    ");
    const std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_NE(journal[0], "ChangePassword 0") << "refused";
    EXPECT_EQ(journal[1], "ChangePassword 0");
    EXPECT_EQ(Boot("Secret1"), kBootPassed);
    const std::string output = capture.Stop();
    ExpectNowhere("Secret1", output);
    ExpectNowhere("Wrong99", output);
}

TEST_F(PasswordMachine, FallbackShowsTheMachinesOwnFallbackPassword)
{
    OutputCapture capture;
    std::string digits;
    {
        kvltest::Scenario scenario; // first: the dialog's constructor may show a message box
        CFallbackPasswordDlg dialog;
        scenario.Expect(DialogWindow(IDD_FALLBACK_PASSWORD),
                        [&](Window& w)
                        {
                            digits = w.Text(IDC_FALLBACK_GROUP1) + w.Text(IDC_FALLBACK_GROUP2) +
                                     w.Text(IDC_FALLBACK_GROUP3);
                            w.Click(IDOK);
                        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish());
    }
    ASSERT_EQ(digits.size(), 12u);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
    // The machine's power-on prompt takes it.
    Set("password-mode", "1");
    EXPECT_EQ(Boot(digits), kBootPassed);
    std::string wrong = digits;
    wrong[0] = wrong[0] == '9' ? '0' : static_cast<char>(wrong[0] + 1);
    EXPECT_EQ(Boot(wrong), kBootRefused);
    EXPECT_EQ(capture.Stop().find(digits), std::string::npos) << "the fall-back in the output";

    // A failed read: string 103 before the window, then empty fields.
    Fault("ReadBrandingText", 170);
    kvltest::Scenario scenario;
    scenario.Expect(MessageBoxWindow("Branding"),
                    [](Window& w)
                    {
                        CString text;
                        text.LoadString(IDS_NO_FALLBACK);
                        EXPECT_EQ(w.MessageText(), text.str());
                        w.Press(Key::Enter);
                    });
    CFallbackPasswordDlg failed;
    scenario.Expect(DialogWindow(IDD_FALLBACK_PASSWORD),
                    [](Window& w)
                    {
                        EXPECT_EQ(w.Text(IDC_FALLBACK_GROUP1) + w.Text(IDC_FALLBACK_GROUP2) +
                                      w.Text(IDC_FALLBACK_GROUP3),
                                  "");
                        w.Press(Key::Escape);
                    });
    EXPECT_EQ(failed.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish());
}
} // namespace
