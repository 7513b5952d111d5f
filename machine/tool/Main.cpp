// kvlmachine: the emulated machine's own tool, for a person who tries the program on a PC without
// this firmware. It works on the same image as the machine the program talks to.
#include "machine/ImageStore.h"
#include "machine/tool/Commands.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char kUsage[] =
    "usage: kvlmachine [--image PATH] COMMAND [ARGS]\n"
    "       kvlmachine --help | --version\n"
    "\n"
    "  init [--force] [--machine-type N] [--no-power-loss] [--no-device]\n"
    "       [--fallback-from-stdin]   the fall-back password: twelve digits on stdin\n"
    "  status [--json]\n"
    "  boot [--after-power-loss]   the password, when asked, from the terminal or stdin\n"
    "  set KEY VALUE        KEY: status, password-mode, machine-type, power-loss, device\n"
    "  fault add REQUEST STATUS | fault list [--json] | fault clear [REQUEST]\n"
    "  journal [--json] [--clear]\n"
    "  path                 the image this command works on\n"
    "\n"
    "Numbers are decimal or 0x hex. The image is --image PATH, or KVL_MACHINE, or\n"
    "$XDG_STATE_HOME/korvel/machine.img (~/.local/state); only the last one's folders are\n"
    "made, and the image's folder must be the user's own, closed to other users' writes.\n"
    "Exit status: 0 done, 1 failed, 2 usage, 3 boot refused.\n";

int Usage(const std::string& message)
{
    std::fprintf(stderr, "kvlmachine: %s\n\n%s", message.c_str(), kUsage);
    return kvltool::kExitUsage;
}
} // namespace

int main(int argc, char** argv)
{
    kvltool::Arguments args(argv + 1, argv + argc);
    std::string path;
    if (!args.empty() && args[0] == "--image")
    {
        if (args.size() < 2)
            return Usage("--image needs a value: the path of the machine image");
        if (args[1].empty())
            return Usage("--image needs a path, not an empty one");
        path = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? kvltool::kExitUsage : kvltool::kExitOk;
    }
    if (args[0] == "--version")
    {
        std::printf("kvlmachine %s\n", KVL_VERSION);
        return kvltool::kExitOk;
    }
    machine::ImageStore::Options options;
    if (path.empty())
    {
        auto found = machine::DefaultImagePath(&options.makeFolders);
        if (!found)
        {
            std::fprintf(stderr, "kvlmachine: %s\n", found.Error().Message().c_str());
            return kvltool::kExitFailed;
        }
        path = *found;
    }
    const std::string command = args[0];
    const kvltool::Arguments rest(args.begin() + 1, args.end());
    machine::ImageStore store(path, options);
    if (command == "init")
        return kvltool::Init(store, rest);
    if (command == "status")
        return kvltool::Status(store, rest);
    if (command == "boot")
        return kvltool::Boot(store, rest);
    if (command == "set")
        return kvltool::Set(store, rest);
    if (command == "fault")
        return kvltool::Fault(store, rest);
    if (command == "journal")
        return kvltool::JournalCommand(store, rest);
    if (command == "path" && rest.empty())
    {
        std::printf("%s\n", path.c_str());
        return kvltool::kExitOk;
    }
    return Usage("unknown command '" + command + "'");
}
