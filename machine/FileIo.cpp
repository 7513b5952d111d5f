#include "machine/FileIo.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace machine
{
bool WriteAll(int fd, const void* bytes, std::size_t size)
{
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t w = write(fd, p, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        size -= static_cast<std::size_t>(w);
    }
    return true;
}

std::string ReadAllFrom(int fd)
{
    std::string text;
    char buffer[8192];
    if (lseek(fd, 0, SEEK_SET) != 0)
        return text;
    for (;;)
    {
        const ssize_t r = read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(r));
    }
    return text;
}

void LockDescriptor(int fd, int operation)
{
    while (flock(fd, operation) != 0 && errno == EINTR)
    {
    }
}

FileLock::FileLock(int fd, int operation) : fd_(fd)
{
    if (fd_ >= 0)
        LockDescriptor(fd_, operation);
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        close(fd_);
}
} // namespace machine
