#include "platform/user/desktop/internal/Help.h"

#include "platform/kernel/Language.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

namespace platform
{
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
    if (!QProcess::startDetached(QString::fromLocal8Bit(viewer.c_str()),
                                 {file.absoluteFilePath(), QString::number(context)}))
        return kvl::Failure("help viewer " + viewer + ": cannot be started");
    return {};
}
} // namespace platform
