#include "poweron/PowerOnScreen.h"

#include "poweron/FirmwareStrings.h"

#include <algorithm>

namespace
{
constexpr int kOwnerTop = 60;
} // namespace

bool PowerOnSecondLayout(int machineType)
{
    return machineType >= 10 && machineType <= 12;
}

std::vector<PowerOnLine> BuildPowerOnScreen(int machineType, const std::string& name,
                                            const std::string& address,
                                            const std::string& telephone, bool passwordLine,
                                            const PowerOnStrings& strings)
{
    using Ink = PowerOnLine::Ink;
    const bool second = PowerOnSecondLayout(machineType);
    std::vector<PowerOnLine> lines;
    const auto firmware = [&](int y, unsigned id) {
        lines.push_back({y, Ink::Firmware, false, strings(id)});
    };

    firmware(0, second ? IDS_BIOS_VERSION_2 : IDS_BIOS_VERSION);
    firmware(10, second ? IDS_BIOS_COPYRIGHT_2 : IDS_BIOS_COPYRIGHT);
    firmware(30, second ? IDS_MAKER_BIOS_VERSION_2 : IDS_MAKER_BIOS_VERSION);
    firmware(40, second ? IDS_MAKER_COPYRIGHT_2 : IDS_MAKER_COPYRIGHT);

    const std::string separator(std::max({name.size(), address.size(), telephone.size()}), '-');
    lines.push_back({kOwnerTop, Ink::Owner, true, separator});
    int last = kOwnerTop;
    for (const std::string* field : {&name, &address, &telephone})
        if (!field->empty())
        {
            last += kPowerOnPitch;
            lines.push_back({last, Ink::Owner, false, *field});
        }
    lines.push_back({last + 10, Ink::Owner, true, separator});

    if (!second)
    {
        firmware(last + 30, IDS_SETUP_KEY);
        firmware(last + 40, IDS_FAST_POST);
        firmware(last + 60, IDS_SYSTEM_MEMORY);
        firmware(last + 70, IDS_EXTENDED_MEMORY);
        if (passwordLine)
            firmware(last + 90, IDS_ENTER_PASSWORD);
    }
    else if (passwordLine)
        firmware(last + 30, IDS_ENTER_PASSWORD);
    return lines;
}
