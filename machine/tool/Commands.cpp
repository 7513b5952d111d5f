#include "machine/tool/Commands.h"

#include "machine/Factory.h"
#include "machine/Journal.h"
#include "machine/Requests.h"
#include "machine/Status.h"
#include "machine/tool/BootScreen.h"
#include "machine/tool/Json.h"
#include "machine/tool/OwnerRecordView.h"
#include "machine/tool/PasswordInput.h"

#include <unistd.h>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace kvltool
{
namespace
{
int Fail(const std::string& message)
{
    std::fprintf(stderr, "kvlmachine: %s\n", message.c_str());
    return kExitFailed;
}

int Usage(const std::string& message)
{
    std::fprintf(stderr, "kvlmachine: %s (see kvlmachine --help)\n", message.c_str());
    return kExitUsage;
}

bool ReadState(machine::ImageStore& store, machine::MachineState& state, std::string& error)
{
    return store.Read(state, error) == machine::ImageStore::Outcome::Ok;
}

const char* ModeMeaning(std::uint8_t mode)
{
    switch (mode)
    {
    case 0:
        return "at no other time";
    case 1:
        return "every time the PC is started";
    case 2:
        return "every time the power supply is interrupted";
    default:
        return "no meaning to the program";
    }
}

std::string FaultJson(const machine::Fault& fault)
{
    return "{\"request\": " + JsonString(machine::InfoOf(fault.kind).name) +
           ", \"status\": " + std::to_string(fault.status) + "}";
}

std::string Hex(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}
} // namespace

bool ParseByte(const std::string& text, std::uint8_t& value)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty())
        return false;
    unsigned n = 0;
    for (const char c : digits)
    {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        n = n * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        if (n > 0xFF)
            return false;
    }
    value = static_cast<std::uint8_t>(n);
    return true;
}

int Init(machine::ImageStore& store, const Arguments& args)
{
    const std::string& path = store.Path();
    machine::FactorySettings settings;
    bool force = false;
    bool fallbackFromInput = false;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--force")
            force = true;
        else if (args[i] == "--no-power-loss")
            settings.powerLossSupport = 0;
        else if (args[i] == "--no-device")
            settings.devicePresent = false;
        else if (args[i] == "--machine-type" && i + 1 < args.size())
        {
            if (!ParseByte(args[++i], settings.machineType))
                return Usage("--machine-type takes a number from 0 to 255, not '" + args[i] + "'");
        }
        else if (args[i] == "--fallback-from-stdin")
            fallbackFromInput = true;
        else
            return Usage("init: unexpected '" + args[i] + "'");
    }
    // A secret is never taken from the command line, where other users' process lists show it.
    if (fallbackFromInput)
    {
        std::array<char, 14> line{};
        std::size_t length = std::fread(line.data(), 1, line.size(), stdin);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            --length;
        std::array<char, 12> digits{};
        const bool twelveDigits =
            length == digits.size() && std::all_of(line.begin(), line.begin() + 12,
                                                   [](char c) { return c >= '0' && c <= '9'; });
        std::copy_n(line.begin(), digits.size(), digits.begin());
        sodium_memzero(line.data(), line.size());
        if (!twelveDigits)
            return Usage("--fallback-from-stdin: standard input must be one line of twelve digits");
        settings.fallbackDigits = digits;
        sodium_memzero(digits.data(), digits.size());
    }
    machine::MachineState state;
    const auto made = machine::MakeFactoryState(settings, state);
    if (settings.fallbackDigits)
        sodium_memzero(settings.fallbackDigits->data(), settings.fallbackDigits->size());
    if (!made)
        return Fail("machine image " + path + ": " + made.Error().Message());
    std::string error;
    if (store.Create(state, force, error) != machine::ImageStore::Outcome::Ok)
        return Fail(error);
    std::printf("%s: factory-fresh machine (type %u, power-loss support %u, device %s)\n",
                path.c_str(), state.machineType, state.powerLossSupport,
                state.devicePresent ? "present" : "absent");
    return kExitOk;
}

int Status(machine::ImageStore& store, const Arguments& args)
{
    bool json = false;
    for (const auto& a : args)
    {
        if (a == "--json")
            json = true;
        else
            return Usage("status: unexpected '" + a + "'");
    }
    machine::MachineState s;
    std::string error;
    if (!ReadState(store, s, error))
        return Fail(error);

    if (json)
    {
        std::string out = "{";
        out += "\"image\": " + JsonString(store.Path());
        out += ", \"branded\": " + std::string(s.Branded() ? "true" : "false");
        out += ", \"status\": " + std::to_string(s.brandingStatus);
        out += ", \"password_set\": " + std::string(s.PasswordSet() ? "true" : "false");
        out += ", \"password_mode\": " + std::to_string(s.passwordMode);
        out += ", \"machine_type\": " + std::to_string(s.machineType);
        out += ", \"power_loss_support\": " + std::to_string(s.powerLossSupport);
        out += ", \"device\": " + std::string(s.devicePresent ? "\"present\"" : "\"absent\"");
        out += ", \"fallback_readable\": " + std::string(s.fallbackReadable ? "true" : "false");
        out += ", \"record\": ";
        if (!s.textWritten)
            out += "null";
        else
        {
            const OwnerRecordView v = ViewRecord(s.brandingText);
            out += "{\"colour\": " + std::to_string(v.colour) +
                   ", \"name\": " + JsonString(v.name) + ", \"address\": " + JsonString(v.address) +
                   ", \"telephone\": " + JsonString(v.telephone) +
                   ", \"raw\": " + JsonString(v.rawHex) + "}";
        }
        out += ", \"faults\": [";
        for (std::size_t i = 0; i < s.faults.size(); ++i)
            out += std::string(i ? ", " : "") + FaultJson(s.faults[i]);
        out += "]}\n";
        std::fputs(out.c_str(), stdout);
        return kExitOk;
    }

    // On a terminal the record's control bytes are shown, not obeyed.
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    const auto shown = [terminal](const std::string& text)
    { return terminal ? ShownOnTerminal(text) : text; };
    std::printf("Machine image       %s\n", store.Path().c_str());
    std::printf("Branded             %s (status byte %u)\n", s.Branded() ? "yes" : "no",
                s.brandingStatus);
    std::printf("Password            %s\n", s.PasswordSet() ? "set" : "not set (12 spaces)");
    std::printf("Password mode       %u (%s)\n", s.passwordMode, ModeMeaning(s.passwordMode));
    std::printf("Machine type        %u\n", s.machineType);
    std::printf("Power-loss support  %u\n", s.powerLossSupport);
    std::printf("Device              %s\n", s.devicePresent ? "present" : "absent");
    std::printf("Fall-back password  %s\n", s.fallbackReadable
                                                ? "readable until the first branding text"
                                                : "withdrawn (only its hash is kept)");
    if (!s.textWritten)
        std::printf("Owner details       none written\n");
    else
    {
        const OwnerRecordView v = ViewRecord(s.brandingText);
        std::printf("Owner details       colour %u\n", v.colour);
        std::printf("  Name              %s\n", shown(v.name).c_str());
        std::printf("  Address           %s\n", shown(v.address).c_str());
        std::printf("  Telephone         %s\n", shown(v.telephone).c_str());
    }
    if (s.faults.empty())
        std::printf("Faults              none\n");
    for (const auto& f : s.faults)
        std::printf("Fault               %s fails with %s (%s)\n",
                    std::string(machine::InfoOf(f.kind).name).c_str(), Hex(f.status).c_str(),
                    machine::StatusName(f.status).c_str());
    return kExitOk;
}

int Boot(machine::ImageStore& store, const Arguments& args)
{
    bool afterPowerLoss = false;
    for (const auto& a : args)
    {
        if (a == "--after-power-loss")
            afterPowerLoss = true;
        else
            return Usage("boot: unexpected '" + a + "'");
    }
    machine::MachineState s;
    std::string error;
    if (!ReadState(store, s, error))
        return Fail(error);
    const bool prompt = AsksForPassword(s, afterPowerLoss);
    std::vector<ScreenLine> screen = PowerOnScreen(s, prompt);
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    if (terminal) // the record's control bytes are shown, not obeyed
        for (auto& line : screen)
            line.text = ShownOnTerminal(line.text, kScreenColumns);
    if (!prompt)
    {
        std::fputs(RenderScreen(screen, terminal).c_str(), stdout);
        return kExitOk;
    }

    // The password line is the screen's last; on a terminal the password is typed at its end,
    // unseen, and the rest of the row and of the screen follow the line end.
    const std::size_t promptRow = screen.size() - 1;
    const RenderedRow promptLine = RenderRow(screen[promptRow], terminal);
    std::fputs((RenderRows(screen, 0, promptRow, terminal) + promptLine.text).c_str(), stdout);
    if (!terminal)
        std::fputs(promptLine.end.c_str(), stdout);
    std::fflush(stdout);
    std::string password;
    const auto input = ReadPassword(password);
    if (terminal)
        std::fputs(
            (promptLine.end + RenderRows(screen, promptRow + 1, kScreenRows, terminal)).c_str(),
            stdout);
    std::fflush(stdout);
    if (!input)
        return Fail(input.Error().Message());
    if (*input == PasswordInput::Ended)
    {
        std::fprintf(stderr, "kvlmachine: boot stopped: no password given at the prompt\n");
        return kExitRefused;
    }
    if (!PasswordOpens(s, password))
    {
        std::fprintf(stderr, "kvlmachine: boot stopped: password refused\n");
        return kExitRefused;
    }
    return kExitOk;
}

int Set(machine::ImageStore& store, const Arguments& args)
{
    if (args.size() != 2)
        return Usage("set takes KEY VALUE");
    const std::string& key = args[0];
    const std::string& text = args[1];
    std::uint8_t value = 0;
    bool device = false;
    if (key == "device")
    {
        if (text == "present" || text == "1")
            device = true;
        else if (text != "absent" && text != "0")
            return Usage("device is 'present' or 'absent', not '" + text + "'");
    }
    else if (key == "status" || key == "password-mode" || key == "machine-type" ||
             key == "power-loss")
    {
        if (!ParseByte(text, value))
            return Usage(key + " takes a number from 0 to 255, not '" + text + "'");
    }
    else
        return Usage("unknown key '" + key +
                     "' (status, password-mode, machine-type, power-loss, device)");
    std::string error;
    const auto outcome = store.Update(
        [&](machine::MachineState& s)
        {
            if (key == "status")
                s.brandingStatus = value;
            else if (key == "password-mode")
                s.passwordMode = value;
            else if (key == "machine-type")
                s.machineType = value;
            else if (key == "power-loss")
                s.powerLossSupport = value;
            else
                s.devicePresent = device;
            return true;
        },
        error);
    if (outcome != machine::ImageStore::Outcome::Ok)
        return Fail(error);
    return kExitOk;
}

int Fault(machine::ImageStore& store, const Arguments& args)
{
    if (args.empty())
        return Usage("fault takes add, list or clear");
    const std::string& verb = args[0];
    std::string error;
    if (verb == "list" && (args.size() == 1 || (args.size() == 2 && args[1] == "--json")))
    {
        machine::MachineState s;
        if (!ReadState(store, s, error))
            return Fail(error);
        if (args.size() == 2)
        {
            std::string out = "[";
            for (std::size_t i = 0; i < s.faults.size(); ++i)
                out += std::string(i ? ", " : "") + FaultJson(s.faults[i]);
            std::fputs((out + "]\n").c_str(), stdout);
            return kExitOk;
        }
        for (const auto& f : s.faults)
            std::printf("%s %s (%s)\n", std::string(machine::InfoOf(f.kind).name).c_str(),
                        Hex(f.status).c_str(), machine::StatusName(f.status).c_str());
        return kExitOk;
    }
    if (verb == "add" && args.size() == 3)
    {
        const auto kind = machine::KindNamed(args[1]);
        if (!kind)
            return Usage("unknown request '" + args[1] + "' (" + machine::RequestNames() + ")");
        std::uint8_t status = 0;
        if (!ParseByte(args[2], status) || status <= 100)
            return Usage("a fault's status is a failure, 101 to 255 (0x65 to 0xFF), not '" +
                         args[2] + "'");
        const auto outcome = store.Update(
            [&](machine::MachineState& s)
            {
                std::erase_if(s.faults, [&](const machine::Fault& f) { return f.kind == *kind; });
                s.faults.push_back({*kind, status});
                return true;
            },
            error);
        return outcome == machine::ImageStore::Outcome::Ok ? kExitOk : Fail(error);
    }
    if (verb == "clear" && args.size() <= 2)
    {
        std::optional<machine::RequestKind> only;
        if (args.size() == 2)
        {
            only = machine::KindNamed(args[1]);
            if (!only)
                return Usage("unknown request '" + args[1] + "' (" + machine::RequestNames() + ")");
        }
        const auto outcome = store.Update(
            [&](machine::MachineState& s)
            {
                const auto before = s.faults.size();
                std::erase_if(s.faults,
                              [&](const machine::Fault& f) { return !only || f.kind == *only; });
                return s.faults.size() != before;
            },
            error);
        return outcome == machine::ImageStore::Outcome::Ok ? kExitOk : Fail(error);
    }
    return Usage("fault add REQUEST STATUS | fault list [--json] | fault clear [REQUEST]");
}

int JournalCommand(machine::ImageStore& store, const Arguments& args)
{
    bool json = false, clear = false;
    for (const auto& a : args)
    {
        if (a == "--json")
            json = true;
        else if (a == "--clear")
            clear = true;
        else
            return Usage("journal: unexpected '" + a + "'");
    }
    machine::Journal journal(store.Path() + ".journal");
    // Read without the machine's lock, so that a writer holding it does not hold the reader: a
    // trim only renames a new journal over the old, and a line still being appended is skipped.
    // The entries are printed as they are read; a read that fails part-way fails the command.
    if (auto checked = store.CheckFolder(); !checked)
        return Fail(checked.Error().Message());
    std::size_t count = 0;
    const auto read = journal.ForEach(
        [&](const machine::JournalEntry& e)
        {
            if (json)
                std::fputs((std::string(count == 0 ? "[" : ",\n ") + "{\"time\": " +
                            JsonString(e.time) + ", \"pid\": " + std::to_string(e.pid) +
                            ", \"transport\": " + JsonString(e.transport) +
                            ", \"request\": " + JsonString(e.request) +
                            ", \"function\": " + std::to_string(e.function) +
                            ", \"subfunction\": " + std::to_string(e.subFunction) +
                            ", \"status\": " + std::to_string(e.status) + "}")
                               .c_str(),
                           stdout);
            else if (!clear)
                std::printf("%s  pid %-7ld %-7s %-21s %s/%s  %s (%s)\n", e.time.c_str(), e.pid,
                            e.transport.c_str(), e.request.c_str(), Hex(e.function).c_str(),
                            Hex(e.subFunction).c_str(), Hex(e.status).c_str(),
                            machine::StatusName(e.status).c_str());
            ++count;
        });
    if (json && read)
        std::fputs(count == 0 ? "[]\n" : "]\n", stdout);
    if (!read)
    {
        // What was printed is not the whole journal (and not a whole JSON list): said, and failed.
        std::fflush(stdout);
        return Fail(read.Error().Message() + " (the entries printed are not all)");
    }
    if (!clear)
        return kExitOk;
    kvl::Result<> cleared = kvl::Failure("journal: not cleared");
    if (auto locked = store.WithLock(true, [&] { cleared = journal.Clear(); }); !locked)
        return Fail(locked.Error().Message());
    if (!cleared)
        return Fail(cleared.Error().Message());
    return kExitOk;
}
} // namespace kvltool
