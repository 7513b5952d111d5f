#include "platform/user/desktop/internal/Help.h"

#include "platform/kernel/Language.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace
{
std::string ProgramFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string program(path, static_cast<std::size_t>(n));
    return program.substr(0, program.rfind('/'));
}
} // namespace

namespace
{
// The session's values of the variables the layer set for this process alone (none: unset).
std::map<std::string, std::optional<std::string>>& SessionValues()
{
    static auto* values = new std::map<std::string, std::optional<std::string>>;
    return *values;
}

// This process's environment with the session's values of what the layer set for itself.
QProcessEnvironment EnvironmentForAProgram()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : SessionValues())
        if (value)
            environment.insert(QString::fromLocal8Bit(name.c_str()),
                               QString::fromLocal8Bit(value->c_str()));
        else
            environment.remove(QString::fromLocal8Bit(name.c_str()));
    return environment;
}
} // namespace

namespace platform
{
void SetForThisProcessOnly(const char* name, const char* value)
{
    // The first value seen is the session's; a second setting keeps it.
    if (SessionValues().count(name) == 0)
    {
        const char* session = std::getenv(name);
        SessionValues()[name] =
            session != nullptr ? std::optional<std::string>(session) : std::nullopt;
    }
    setenv(name, value, 1);
}

std::string DefaultHelpFile()
{
    const char* named = std::getenv("KVL_HELP_FILE");
    if (named != nullptr && *named != '\0')
        return named;
    return ProgramFolder() + "/../share/markwise/help/branding.html";
}

std::string HelpViewerProgram()
{
    const char* named = std::getenv("KVL_HELP_VIEWER");
    if (named != nullptr && *named != '\0')
        return named;
    return ProgramFolder() + "/markwise-help";
}

bool ShowHelp(const std::string& helpFile, DWORD context)
{
    return StartHelpViewer(helpFile, context).Ok();
}

std::string LocalizedHelpFile(const std::string& helpFile, Language language)
{
    const char* tag = LanguageTag(language);
    if (language == Language::English || language == Language::Pseudo || *tag == '\0')
        return helpFile;
    const std::size_t slash = helpFile.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : helpFile.substr(0, slash);
    const std::string name = slash == std::string::npos ? helpFile : helpFile.substr(slash + 1);
    const std::string translated = folder + "/" + tag + "/" + name;
    return access(translated.c_str(), R_OK) == 0 ? translated : helpFile;
}

kvl::Result<> StartHelpViewer(const std::string& englishFile, DWORD context)
{
    const std::string helpFile = LocalizedHelpFile(englishFile, SessionLanguage());
    // Checked here, before the viewer starts, so that a missing file shows nothing at all.
    // Opened so that nothing can wait on it: a FIFO or a device in the file's place would
    // otherwise hold the program at F1 for ever.
    int fd = open(helpFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return kvl::Failure::FromErrno("help file " + helpFile);
    struct stat info
    {
    };
    const bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    if (!plain)
        return kvl::Failure("help file " + helpFile + ": not a plain file", EINVAL);
    const QFileInfo file(QString::fromLocal8Bit(helpFile.c_str()));
    const std::string viewer = HelpViewerProgram();
    if (access(viewer.c_str(), X_OK) != 0)
        return kvl::Failure::FromErrno("help viewer " + viewer);
    // The viewer is a process of its own, not a child that ends with this one: the help stays
    // usable while a dialog here is modal, and open after this program has ended. A viewer
    // already showing the file takes the request and comes to the front.
    QProcess start;
    start.setProgram(QString::fromLocal8Bit(viewer.c_str()));
    start.setArguments({file.absoluteFilePath(), QString::number(context)});
    start.setProcessEnvironment(EnvironmentForAProgram());
    if (!start.startDetached())
        return kvl::Failure("help viewer " + viewer + ": cannot be started");
    return {};
}
} // namespace platform
