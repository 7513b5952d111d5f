#include "machine/Journal.h"

#include "machine/FileIo.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace machine
{
namespace
{
// Counts forks in this process's line: a descriptor opened under an older count was inherited.
std::atomic<unsigned> g_forks{1};

unsigned ProcessGeneration()
{
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, [] { ++g_forks; }); });
    return g_forks.load(std::memory_order_relaxed);
}
} // namespace

Journal::Journal(std::string path, std::size_t limitBytes, bool sync)
    : path_(std::move(path)), limit_(limitBytes), sync_(sync)
{
}

Journal::~Journal()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string Journal::Now()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

std::string Journal::FormatLine(const JournalEntry& e)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s pid=%ld transport=%s request=%s function=0x%02X subfunction=0x%02X "
                  "status=0x%02X\n",
                  e.time.c_str(), e.pid, e.transport.c_str(), e.request.c_str(), e.function,
                  e.subFunction, e.status);
    return text;
}

namespace
{
// "YYYY-MM-DDTHH:MM:SS.mmmZ", as Now writes it.
bool IsTime(const std::string& text)
{
    static constexpr char kForm[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != sizeof kForm - 1)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (kForm[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != kForm[i])
            return false;
    return true;
}
} // namespace

bool Journal::ParseLine(const std::string& line, JournalEntry& e)
{
    char time[40], transport[16], request[32];
    long pid = 0;
    unsigned function = 0, subFunction = 0, status = 0;
    if (std::sscanf(line.c_str(),
                    "%39s pid=%ld transport=%15s request=%31s function=0x%x subfunction=0x%x "
                    "status=0x%x",
                    time, &pid, transport, request, &function, &subFunction, &status) != 7 ||
        function > 0xFF || subFunction > 0xFF || status > 0xFF || !IsTime(time))
        return false;
    JournalEntry parsed{time,
                        pid,
                        transport,
                        request,
                        static_cast<std::uint8_t>(function),
                        static_cast<std::uint8_t>(subFunction),
                        static_cast<std::uint8_t>(status)};
    // Only a line exactly as FormatLine writes it: a piece of a line cut short by a power cut
    // (status=0xA of 0xA3) or a time that another line's start was written onto is not an entry.
    std::string again = FormatLine(parsed);
    again.pop_back();
    if (again != line)
        return false;
    e = std::move(parsed);
    return true;
}

bool Journal::EndsInLineFeed(int fd)
{
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || st.st_size == 0)
        return true;
    char last = '\n';
    ssize_t r;
    do
        r = pread(fd, &last, 1, st.st_size - 1);
    while (r < 0 && errno == EINTR);
    return r != 1 || last == '\n';
}

bool Journal::Append(const JournalEntry& entry)
{
    std::string line = FormatLine(entry);
    std::lock_guard<std::mutex> guard(mutex_);
    const unsigned generation = ProcessGeneration();
    if (fd_ >= 0 && generation_ != generation)
    {
        close(fd_);
        fd_ = -1;
    }
    // The second round is for a journal replaced (trimmed) or deleted since it was opened: the
    // line goes to the file that now has the name.
    for (int round = 0; round < 2; ++round)
    {
        bool startLine = false;
        if (fd_ < 0)
        {
            // Read and write: the last byte is read once, when the file is opened.
            const auto opened = OpenPlainFile(path_, O_RDWR | O_APPEND | O_CREAT, 0600);
            fd_ = opened ? *opened : -1;
            generation_ = generation;
            // A journal that does not end in a line feed ends in a line that a power cut tore:
            // this line starts on a line of its own, or it would be read as the torn line's end.
            startLine = fd_ >= 0 && !EndsInLineFeed(fd_);
        }
        if (fd_ < 0)
            return false;
        const std::string text = startLine ? "\n" + line : line;
        // One write: a second one for a remainder could land after another process's line.
        if (!AppendOnce(fd_, text.data(), text.size()))
        {
            // Cut short (a full disk) or not written: the file may now end in a piece of this
            // line. The next append opens it again and, seeing no line feed at its end, starts on
            // a line of its own instead of being glued to the piece.
            close(fd_);
            fd_ = -1;
            return false;
        }
        struct stat st
        {
        };
        if (fstat(fd_, &st) != 0)
            return false;
        if (st.st_nlink == 0)
        {
            close(fd_);
            fd_ = -1;
            continue;
        }
        return static_cast<std::size_t>(st.st_size) > limit_;
    }
    return false;
}

kvl::Result<int> Journal::OpenForReading() const
{
    return OpenPlainFile(path_, O_RDONLY, 0).Within(Context());
}

kvl::Result<> Journal::Trim()
{
    auto opened = OpenForReading();
    if (!opened)
        return Missing(opened) ? kvl::Result<>() : std::move(opened).Error();
    const int fd = *opened;
    struct stat st
    {
    };
    std::string tail;
    kvl::Result<> read = fstat(fd, &st) == 0 ? kvl::Result<>() : kvl::Failure::FromErrno("");
    const std::size_t size = read ? static_cast<std::size_t>(st.st_size) : 0;
    if (read && size <= limit_)
    {
        close(fd);
        return {};
    }
    // Only the newest half is read: from a line's start at or after it, up to the last whole
    // line. A read that fails leaves the journal as it is, rather than keep a part of it.
    const std::size_t start = size - limit_ / 2;
    if (read)
        read = ReadFrom(fd, static_cast<off_t>(start), size - start, tail);
    close(fd);
    if (!read)
        return std::move(read).Within(Context());
    std::size_t from = tail.find('\n');
    from = from == std::string::npos ? tail.size() : from + 1;
    const std::size_t end = tail.rfind('\n');
    const std::size_t to = end == std::string::npos || end < from ? from : end + 1;
    return ReplaceFile(path_, tail.data() + from, to - from, sync_).Within(Context());
}

kvl::Result<> Journal::ForEach(const std::function<void(const JournalEntry&)>& take) const
{
    auto opened = OpenForReading();
    if (!opened)
        return Missing(opened) ? kvl::Result<>() : std::move(opened).Error();
    const int fd = *opened;
    // Read a piece at a time, so that a journal of any size costs a piece of memory; only whole
    // lines are taken, and a last line without its line feed (still being written, or torn) is
    // not.
    std::string pending, piece;
    off_t at = 0;
    for (;;)
    {
        if (auto read = ReadFrom(fd, at, kReadPiece, piece); !read)
        {
            close(fd);
            return std::move(read).Within(Context());
        }
        if (piece.empty())
            break;
        at += static_cast<off_t>(piece.size());
        pending += piece;
        std::size_t lineStart = 0;
        for (auto end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n', lineStart))
        {
            JournalEntry e;
            if (ParseLine(pending.substr(lineStart, end - lineStart), e))
                take(e);
            lineStart = end + 1;
        }
        pending.erase(0, lineStart);
        // No line the machine writes is this long: a piece without a line feed is not a line.
        if (pending.size() > kReadPiece)
            pending.clear();
    }
    close(fd);
    return {};
}

kvl::Result<> Journal::ReadAll(std::vector<JournalEntry>& entries) const
{
    entries.clear();
    std::vector<JournalEntry> read;
    if (auto each = ForEach([&read](const JournalEntry& e) { read.push_back(e); }); !each)
        return each;
    entries = std::move(read);
    return {};
}

kvl::Result<> Journal::Clear()
{
    auto opened = OpenPlainFile(path_, O_WRONLY, 0);
    if (!opened)
    {
        if (Missing(opened))
            return {};
        return std::move(opened).Error().Within(Context());
    }
    // Synced, or a power cut could bring the old lines back.
    auto cleared = TruncateFile(*opened, 0);
    if (cleared && sync_)
        cleared = SyncFile(*opened);
    close(*opened);
    return std::move(cleared).Within(Context() + "cannot clear: ");
}
} // namespace machine
