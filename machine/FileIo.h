// The few POSIX file steps the image and the journal share: whole writes, whole reads and
// advisory locks that survive signals.
#pragma once

#include <cstddef>
#include <string>

namespace machine
{
// Writes all `size` bytes, retrying short writes and interruptions.
bool WriteAll(int fd, const void* bytes, std::size_t size);
// Reads from offset 0 to the end.
std::string ReadAllFrom(int fd);
// flock, retried when a signal interrupts it.
void LockDescriptor(int fd, int operation);

// Holds an flock for the life of the object and closes the descriptor (which releases the
// lock); a descriptor of -1 holds nothing.
class FileLock
{
public:
    FileLock(int fd, int operation);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};
} // namespace machine
