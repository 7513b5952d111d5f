/*
 * Sets up and reads the emulated machine through its command-line tool, and joins its request
 * journal with window messages into one list of events. The set-up helpers leave the machine with
 * an emptied journal. A Timeline then notes how far the journal has got, and hooks the message
 * observer. Each mark first pulls in the journal entries added since the last look and then
 * appends its own event, which is what keeps requests and windows in their true order. Create the
 * Timeline after the set-up and before the sheet runs.
 */
#include "tests/sheet/SheetTestSupport.h"

#include "app/firmware/OwnerRecord.h"
#include "app/firmware/Requests.h"
#include "app/res/Resource.h"
#include "app/shell/MySheet.h"
#include "platform/user/desktop/Profile.h"
#include "platform/user/desktop/Registry.h"
#include "platform/user/windows/WindowEvents.h"
#include "tests/support/Desktop.h"
#include "tests/support/Programs.h"
#include "tests/support/Shell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace sheettest
{
namespace fs = std::filesystem;

namespace
{
// Output that is not JSON fails the test but does not stop it: the null document returned reads as
// an empty object or array, so callers go on with default values.
QJsonDocument MachineJson(const std::string& arguments)
{
    const std::string output = shelltest::Machine(arguments);
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(output), &error);
    if (error.error != QJsonParseError::NoError)
        ADD_FAILURE() << "kvlmachine " << arguments << ": not JSON: " << output;
    return document;
}

std::string Hex(int value)
{
    // The mask keeps two digits, so 0xA3 gives "0xA3": four characters and the terminator, which
    // fit in the eight.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

// Null means that the window has no place in the timeline; the observer then drops its messages.
const char* WindowName(UINT templateId)
{
    switch (templateId)
    {
    case IDD_PREVIEW:
        return "preview";
    case IDD_FALLBACK_PASSWORD:
        return "fall-back password";
    case IDD_NEW_PASSWORD:
        return "new password";
    case IDD_PASSWORD_PROMPT:
        return "password prompt";
    case IDD_PROGRESS:
        return "progress";
    default:
        return nullptr;
    }
}
} // namespace

void FreshMachine()
{
    // The test's own machine and folders only: never the person's default machine or /etc/xdg.
    const char* image = std::getenv("KVL_MACHINE");
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    // The check comes before the reset: when it fails, the function returns here and no machine is
    // touched.
    ASSERT_TRUE(image != nullptr && std::string(image) != "none" && dirs != nullptr)
        << "run through ctest: KVL_MACHINE and XDG_CONFIG_DIRS name the test's own folder";
    kvltest::FreshMachine();
}

void BrandMachine(const std::string& password, BYTE colour, const std::string& name,
                  const std::string& address, const std::string& telephone)
{
    FreshMachine();
    SMIDEV_BLOCK* block = AllocRequestBlock();
    ASSERT_NE(block, nullptr);
    // The password goes in first because the text write below is made with it.
    EXPECT_TRUE(ChangePassword(nullptr, block, CString(), password.c_str()));
    EXPECT_TRUE(WriteBrandingText(
        nullptr, block, password.c_str(),
        BuildOwnerRecord(colour, name.c_str(), address.c_str(), telephone.c_str())));
    EXPECT_TRUE(WriteBrandingStatus(nullptr, block));
    FreeRequestBlock(block);
    shelltest::Machine("journal --clear");
}

MachineState ReadMachine()
{
    const QJsonObject status = MachineJson("status --json").object();
    MachineState state;
    state.branded = status["branded"].toBool();
    state.passwordSet = status["password_set"].toBool();
    state.passwordMode = status["password_mode"].toInt();
    // Without a record object the optional stays empty, which a test can tell from a record with
    // blank fields.
    if (status["record"].isObject())
    {
        const QJsonObject record = status["record"].toObject();
        state.record =
            StoredDetails{record["colour"].toInt(), record["name"].toString().toStdString(),
                          record["address"].toString().toStdString(),
                          record["telephone"].toString().toStdString()};
    }
    return state;
}

fs::path RunEntry()
{
    // The first of the system folders: the user's own comes before them.
    return fs::path(platform::AutostartFolders().at(1)) / "Branding.desktop";
}

fs::path UserOverride()
{
    return fs::path(platform::ConfigHome()) / "autostart" / "Branding.desktop";
}

void PutRunEntry()
{
    // A user override would come before the system entry and hide it. Removing one that does not
    // exist is no error.
    fs::remove(UserOverride());
    desktoptest::Spill(RunEntry(), "[Desktop Entry]\nType=Application\nName=Markwise Branding\n"
                                   "Exec=branding\n");
}

Timeline::Timeline()
{
    // Requests made before the timeline starts (the test's own set-up) are not part of it.
    requestsTaken_ = MachineJson("journal --json").array().size();
    transport_ = kvltest::MachineTransport();
    // The observer holds this object's address, so the destructor has to take it out again;
    // copying is deleted for the same reason.
    platform::SetMessageObserver(
        [this](HWND hwnd, UINT message, WPARAM, LPARAM)
        {
            CWnd* wnd = CWnd::FromHandle(hwnd);
            if (wnd == nullptr)
                return;
            if (message == WM_CLOSE && dynamic_cast<CMySheet*>(wnd) != nullptr)
                Mark("sheet WM_CLOSE");
            auto* dialog = dynamic_cast<CDialog*>(wnd);
            // A property page is a dialog too, but it is part of the sheet and gets no events of
            // its own.
            if (dialog == nullptr || dynamic_cast<CPropertyPage*>(wnd) != nullptr)
                return;
            const char* name = WindowName(dialog->TemplateId());
            if (name == nullptr)
                return;
            if (message == WM_DESTROY)
            {
                Mark(std::string(name) + " closed");
                // A later progress window is a new one: its first paint is marked again.
                if (dialog->TemplateId() == IDD_PROGRESS)
                    progressPainted_ = false;
            }
            // Repaints of the same progress window are not marked, so their number cannot change
            // the sequence.
            if (message == WM_PAINT && dialog->TemplateId() == IDD_PROGRESS && !progressPainted_)
            {
                progressPainted_ = true;
                Mark("progress painted");
            }
        });
}

Timeline::~Timeline()
{
    platform::SetMessageObserver(nullptr);
}

void Timeline::TakeRequests()
{
    // The whole journal is read each time and requestsTaken_ is the index of the first new entry:
    // after 3 requests taken, a journal of 5 adds entries 3 and 4. The journal must therefore not
    // be cleared while a timeline runs.
    const QJsonArray journal = MachineJson("journal --json").array();
    for (qsizetype i = static_cast<qsizetype>(requestsTaken_); i < journal.size(); ++i)
    {
        const QJsonObject entry = journal[i].toObject();
        std::string event = entry["request"].toString().toStdString();
        const QJsonValue status = entry["status"];
        // The status may be a number or a string; base 0 lets a string such as "0xA3" be read as
        // hexadecimal, giving 163.
        const int code = status.isString() ? status.toString().toInt(nullptr, 0) : status.toInt();
        if (code != 0)
            event += " refused " + Hex(code);
        EXPECT_EQ(entry["transport"].toString().toStdString(), transport_)
            << "request " << events_.size() << " (" << event << ") went another way";
        events_.push_back(event);
    }
    requestsTaken_ = static_cast<std::size_t>(journal.size());
}

void Timeline::Mark(const std::string& event)
{
    // Requests made before this event must stand before it in the list.
    TakeRequests();
    events_.push_back(event);
}

std::function<void(kvltest::Window&)> Timeline::Shown(const std::string& label,
                                                      std::function<void(kvltest::Window&)> steps)
{
    // The label and steps are copied, but the timeline is held by address and must outlive the
    // scenario that runs them.
    return [this, label, steps](kvltest::Window& window)
    {
        Mark(label);
        steps(window);
    };
}

std::vector<std::string> Timeline::Events()
{
    // Picks up requests made after the last window event, which no mark has collected yet.
    TakeRequests();
    return events_;
}

} // namespace sheettest
