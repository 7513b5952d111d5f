// A firmware double on the SMI ports, for tests that need answers the emulated machine never
// gives (a fall-back value of 11 characters, say) or the exact bytes of each request. With no
// machine loaded the library falls back to the ports, and this answers them: it keeps a
// password, a mode and a power-loss byte as the firmware would, records every request, and can
// make one kind of request fail.
#pragma once

#include "app/firmware/FallbackPassword.h"
#include "app/firmware/RequestBlock.h"
#include "app/firmware/Requests.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Ports.h"
#include "platform/user/desktop/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace password_test
{
// A fall-back password as the firmware hands it out before the first branding.
inline std::string Encoded(const std::string& plain)
{
    std::string encoded = plain;
    for (std::size_t i = 0; i < encoded.size() && i < kFallbackOffsets.size(); ++i)
        encoded[i] = static_cast<char>(static_cast<BYTE>(encoded[i]) + kFallbackOffsets[i]);
    return encoded;
}

struct Request
{
    BYTE function = 0;
    BYTE subFunction = 0;
    std::string password;    // the 12 characters of the password field (empty when none)
    std::string data;        // what the request put into the data area that matters to it
    bool waitCursor = false; // the wait cursor showed while the firmware had the request

    // "ChangePassword [abc         ] [xyz         ]" and the like, for whole-sequence checks.
    std::string Describe() const
    {
        std::string name =
            "function " + std::to_string(function) + "/" + std::to_string(subFunction);
        if (function == SMIDEV_FUNCTION_WRITE && subFunction == SMIDEV_ITEM_PASSWORD)
            name = "ChangePassword";
        else if (function == SMIDEV_FUNCTION_READ && subFunction == SMIDEV_ITEM_PASSWORD_MODE)
            name = "ReadPasswordMode";
        else if (function == SMIDEV_FUNCTION_WRITE && subFunction == SMIDEV_ITEM_PASSWORD_MODE)
            name = "WritePasswordMode";
        else if (function == SMIDEV_FUNCTION_READ && subFunction == SMIDEV_ITEM_POWER_LOSS_SUPPORT)
            name = "ReadPowerLossSupport";
        else if (function == SMIDEV_FUNCTION_READ && subFunction == SMIDEV_ITEM_BRANDING_TEXT)
            name = "ReadBrandingText";
        std::string line = name;
        if (!password.empty())
            line += " [" + password + "]";
        if (!data.empty())
            line += " [" + data + "]";
        return line;
    }
};

class FirmwareDouble : public platform::PortHandler
{
public:
    std::string password = std::string(12, ' ');
    BYTE mode = 0;
    BYTE powerLoss = 1;
    std::string brandingText;           // what ReadBrandingText answers
    bool brandingTextUntouched = false; // ReadBrandingText leaves the data area as it came
    BYTE brandingStatus = 0;            // what ReadBrandingStatus answers
    std::map<std::string, BYTE> faults; // request name -> failure status
    std::vector<Request> requests;

    FirmwareDouble() { platform::AttachPortHandler(0xB2, 2, this); }
    ~FirmwareDouble() override { platform::AttachPortHandler(0xB2, 2, nullptr); }
    FirmwareDouble(const FirmwareDouble&) = delete;
    FirmwareDouble& operator=(const FirmwareDouble&) = delete;

    std::vector<std::string> Sequence() const
    {
        std::vector<std::string> lines;
        for (const Request& r : requests)
            lines.push_back(r.Describe());
        return lines;
    }

    void Write(unsigned short port, std::uint8_t value,
               const platform::Registers& registers) override
    {
        if (port != 0xB2 || value != 0xF0)
        {
            status_ = 0;
            return;
        }
        auto* block =
            static_cast<SMIDEV_BLOCK*>(platform::MapCallerMemory(registers.esi, registers.ecx));
        status_ = block == nullptr ? 0xA6 : Answer(*block);
    }
    std::uint8_t Read(unsigned short) override { return status_; }

private:
    BYTE Answer(SMIDEV_BLOCK& block)
    {
        Request request;
        request.function = block.byFunction;
        request.subFunction = block.bySubFunction;
        if (block.szPassword[0] != '\0')
            request.password.assign(block.szPassword, strnlen(block.szPassword, 16));
        const bool write = block.byFunction == SMIDEV_FUNCTION_WRITE;
        if (write && block.bySubFunction == SMIDEV_ITEM_PASSWORD)
            request.data.assign(reinterpret_cast<const char*>(block.abData),
                                strnlen(reinterpret_cast<const char*>(block.abData), 16));
        else if (write && block.bySubFunction == SMIDEV_ITEM_PASSWORD_MODE)
            request.data = std::to_string(block.abData[0]);
        request.waitCursor = platform::WaitCursorDepth() > 0 &&
                             QGuiApplication::overrideCursor() != nullptr &&
                             QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        requests.push_back(request);
        const std::string name = request.Describe().substr(0, request.Describe().find(' '));
        if (auto fault = faults.find(name); fault != faults.end())
            return fault->second;

        if (!write && block.bySubFunction == SMIDEV_ITEM_PASSWORD_MODE)
            block.abData[0] = mode;
        else if (!write && block.bySubFunction == SMIDEV_ITEM_POWER_LOSS_SUPPORT)
            block.abData[0] = powerLoss;
        else if (!write && block.bySubFunction == SMIDEV_ITEM_BRANDING_STATUS)
            block.abData[0] = brandingStatus;
        else if (!write && block.bySubFunction == SMIDEV_ITEM_BRANDING_TEXT)
        {
            if (!brandingTextUntouched)
                std::memcpy(block.abData, brandingText.c_str(), brandingText.size() + 1);
        }
        else if (write && block.bySubFunction == SMIDEV_ITEM_PASSWORD)
        {
            if (request.password != password)
                return 0xA3; // wrong password
            password = request.data;
        }
        else if (write && block.bySubFunction == SMIDEV_ITEM_PASSWORD_MODE)
        {
            if (request.password != password)
                return 0xA3;
            mode = block.abData[0];
        }
        return 0;
    }

    BYTE status_ = 0xFF;
};
} // namespace password_test
