// The request journal beside the image: one line per request (time, process, transport, request,
// function, subfunction, status). It never holds a password or the owner's text. It is bounded:
// past its size limit the oldest half is dropped, under the journal's own lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace machine
{
struct JournalEntry
{
    std::string time; // UTC, ISO 8601 with milliseconds
    long pid = 0;
    std::string transport; // "device" or "ports"
    std::string request;   // the request's name, "command" or "unknown"
    std::uint8_t function = 0;
    std::uint8_t subFunction = 0;
    std::uint8_t status = 0;
};

class Journal
{
public:
    static constexpr std::size_t kDefaultLimit = 256 * 1024;

    explicit Journal(std::string path, std::size_t limitBytes = kDefaultLimit);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const std::string& Path() const { return path_; }

    // Best effort: a journal that cannot be written never fails the request it records.
    void Append(const JournalEntry& entry);
    // A missing journal is an empty one.
    bool ReadAll(std::vector<JournalEntry>& entries, std::string& error) const;
    bool Clear(std::string& error);

    static std::string FormatLine(const JournalEntry& entry);
    static bool ParseLine(const std::string& line, JournalEntry& entry);
    static std::string Now();

private:
    std::string path_;
    std::size_t limit_;
    // Every request appends a line, so the descriptor stays open between appends (opening the
    // file costs as much as the append itself). The mutex keeps two threads of one process
    // apart, which one open file's flock does not; the generation tells a forked child, whose
    // inherited descriptor shares the parent's lock, to open its own.
    std::mutex mutex_;
    int fd_ = -1;
    unsigned generation_ = 0;
};
} // namespace machine
