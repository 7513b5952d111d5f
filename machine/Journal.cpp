#include "machine/Journal.h"

#include "machine/FileIo.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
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

Journal::Journal(std::string path, std::size_t limitBytes)
    : path_(std::move(path)), limit_(limitBytes)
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

bool Journal::ParseLine(const std::string& line, JournalEntry& e)
{
    char time[40], transport[16], request[32];
    long pid = 0;
    unsigned function = 0, subFunction = 0, status = 0;
    if (std::sscanf(line.c_str(),
                    "%39s pid=%ld transport=%15s request=%31s function=0x%x subfunction=0x%x "
                    "status=0x%x",
                    time, &pid, transport, request, &function, &subFunction, &status) != 7 ||
        function > 0xFF || subFunction > 0xFF || status > 0xFF)
        return false;
    e = JournalEntry{time,
                     pid,
                     transport,
                     request,
                     static_cast<std::uint8_t>(function),
                     static_cast<std::uint8_t>(subFunction),
                     static_cast<std::uint8_t>(status)};
    return true;
}

void Journal::Append(const JournalEntry& entry)
{
    const std::string line = FormatLine(entry);
    std::lock_guard<std::mutex> guard(mutex_);
    const unsigned generation = ProcessGeneration();
    if (fd_ >= 0 && generation_ != generation)
    {
        close(fd_);
        fd_ = -1;
    }
    // The second round is for a journal deleted since it was opened: the line goes to a new one.
    for (int round = 0; round < 2; ++round)
    {
        if (fd_ < 0)
        {
            fd_ = open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            generation_ = generation;
        }
        if (fd_ < 0)
            return;
        LockDescriptor(fd_, LOCK_EX);
        WriteAll(fd_, line.data(), line.size());
        struct stat st
        {
        };
        const bool known = fstat(fd_, &st) == 0;
        if (known && st.st_nlink == 0)
        {
            close(fd_); // releases the lock
            fd_ = -1;
            continue;
        }
        if (known && static_cast<std::size_t>(st.st_size) > limit_)
        {
            // Keep the newest half, from a line start, written back over the front of the file.
            const std::string text = ReadAllFrom(fd_);
            std::size_t from = text.size() - limit_ / 2;
            from = text.find('\n', from);
            from = from == std::string::npos ? text.size() : from + 1;
            const std::string kept = text.substr(from);
            if (ftruncate(fd_, 0) == 0)
                WriteAll(fd_, kept.data(), kept.size()); // O_APPEND: writes at the new end, 0
        }
        LockDescriptor(fd_, LOCK_UN);
        return;
    }
}

bool Journal::ReadAll(std::vector<JournalEntry>& entries, std::string& error) const
{
    entries.clear();
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return true;
        error = "journal " + path_ + ": " + std::strerror(errno);
        return false;
    }
    LockDescriptor(fd, LOCK_SH);
    const std::string text = ReadAllFrom(fd);
    close(fd);
    std::size_t at = 0;
    while (at < text.size())
    {
        auto end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        JournalEntry e;
        if (ParseLine(text.substr(at, end - at), e))
            entries.push_back(std::move(e));
        at = end + 1;
    }
    return true;
}

bool Journal::Clear(std::string& error)
{
    const int fd = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return true;
        error = "journal " + path_ + ": " + std::strerror(errno);
        return false;
    }
    LockDescriptor(fd, LOCK_EX);
    const bool ok = ftruncate(fd, 0) == 0;
    const int saved = errno;
    close(fd);
    if (!ok)
        error = "journal " + path_ + ": " + std::strerror(saved);
    return ok;
}
} // namespace machine
