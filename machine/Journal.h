// The request journal beside the image: one line per request (time, process, transport, request,
// function, subfunction, status). It never holds a password or the owner's text. It is bounded:
// past its size limit the oldest half is dropped.
//
// The journal has no lock of its own; it lives under the machine's lock (ImageStore), which
// every request already holds. A line is appended with one write() to the file opened for
// appending, under the request's lock, shared or exclusive: appends of several processes do not
// mix, as the kernel places each whole write at the file's end. The trim writes the newest half
// to a new file and renames it over the journal, under the exclusive lock, so that no append runs
// while it reads and renames. Lossless: a line written to a journal that a trim had already
// replaced (a descriptor kept open from before) went to a file no longer linked, and is written
// again to the journal the name now holds; that trim finished before the line's lock was taken,
// so it did not copy the line, and no line is kept twice.
//
// A power cut may lose the lines appended since the journal was last synced (appends are not
// synced), and may leave the last of them torn, without its line feed: the reader skips it, and
// the next process to open the journal starts its own first line on a new line, so that the torn
// piece never swallows a whole line. The trim and the clearing are synced.
#pragma once

#include "posix/Failure.h"

#include <cerrno>
#include <cstdint>
#include <functional>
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

    // `sync`: fsync the trimmed journal before its rename, as the image is, and the cleared
    // journal; only tests of killed processes, not of power cuts, turn it off.
    explicit Journal(std::string path, std::size_t limitBytes = kDefaultLimit, bool sync = true);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const std::string& Path() const { return path_; }

    // Call under the machine's lock, shared or exclusive. Best effort: a journal that cannot be
    // written never fails the request it records. True when the journal has grown past its
    // limit: then Trim, under the exclusive lock.
    bool Append(const JournalEntry& entry);
    // Call under the machine's exclusive lock. Keeps the newest half, from a line's start; a
    // kill at any moment leaves the old journal or the trimmed one, whole.
    kvl::Result<> Trim();
    // A missing journal is an empty one. A line still being written is not taken. A failure when
    // a read fails part-way (no entries are then given).
    kvl::Result<> ReadAll(std::vector<JournalEntry>& entries) const;
    // The entries one at a time, oldest first, reading the file a piece at a time (a journal of
    // any size takes a piece's memory). A failure when a read fails part-way, after the entries
    // before it were given.
    kvl::Result<> ForEach(const std::function<void(const JournalEntry&)>& take) const;
    // Call under the machine's exclusive lock. A missing journal is cleared already.
    kvl::Result<> Clear();

    static std::string FormatLine(const JournalEntry& entry);
    // Takes only a line exactly as FormatLine writes it (without its line feed).
    static bool ParseLine(const std::string& line, JournalEntry& entry);
    static std::string Now();

private:
    // Whether the file is empty or its last byte is a line feed.
    static bool EndsInLineFeed(int fd);
    // How much of the file a read takes at a time.
    static constexpr std::size_t kReadPiece = 64 * 1024;
    // The journal opened to read; a failure of code ENOENT when there is none (Missing).
    kvl::Result<int> OpenForReading() const;
    static bool Missing(const kvl::Result<int>& opened)
    {
        return !opened && opened.Error().Code() == ENOENT;
    }
    // "journal PATH: ", put before the journal's failures.
    std::string Context() const { return "journal " + path_ + ": "; }

    std::string path_;
    std::size_t limit_;
    bool sync_;
    // Every request appends a line, so the descriptor stays open between appends (opening the
    // file costs as much as the append itself). The mutex guards the descriptor between threads
    // of one process; the generation tells a forked child to open its own.
    std::mutex mutex_;
    int fd_ = -1;
    unsigned generation_ = 0;
};
} // namespace machine
