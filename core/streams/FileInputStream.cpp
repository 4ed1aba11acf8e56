/*
 * Opens a regular file for reading and serves bytes from its descriptor. The constructor does all
 * the opening, so later calls only test the handle: when it is negative, read and getTotalLength
 * give 0. position is the logical place in the file, and setPosition changes it without moving the
 * descriptor, leaving needsSeek set for the next read to act on.
 */
#include "core/streams/FileInputStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
FileInputStream::FileInputStream(const File& sourceFile) : status(true, "OK", 0), file(sourceFile)
{
    const char* path = file.getFullPathName().toUTF8();
    if (path == nullptr || path[0] == 0)
    {
        errno = ENOENT;
        status = Result::fromLastError();
        return;
    }
    // Without O_NONBLOCK, opening a named pipe waits for a writer forever.
    handle = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
    {
        status = Result::fromLastError();
        return;
    }
    struct stat info;
    // The check runs on the open descriptor, not on the path, so it covers the very file that will
    // be read.
    if (::fstat(handle, &info) != 0 || ! S_ISREG(info.st_mode))
    {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(handle);
        handle = -1;
        if (folder)
        {
            errno = EISDIR;
            status = Result::fromLastError();
        }
        else
            status = Result(false, "Not a regular file", 0);
        return;
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileInputStream::~FileInputStream()
{
    if (handle >= 0)
        ::close(handle);
}

int FileInputStream::read(void* buffer, int size)
{
    if (handle < 0 || size <= 0)
        return 0;
    if (needsSeek)
    {
        if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0)
            return 0;
        needsSeek = false;
    }
    int done = 0;
    // One system read may deliver less than asked, so the loop runs until the buffer is full, the
    // file ends or an error occurs. Bytes that arrived before an error are still counted and
    // returned.
    while (done < size)
    {
        const ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, static_cast<std::size_t>(size - done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            status = Result::fromLastError();
            break;
        }
        if (n == 0)
            break;
        done += static_cast<int>(n);
    }
    position += done;
    return done;
}

bool FileInputStream::setPosition(int64 newPosition)
{
    if (newPosition == position)
        return true;
    const int64 length = getTotalLength();
    // With a length of 100, a request for 250 gives 100 and one for -5 gives 0.
    const int64 clamped = newPosition < 0 ? 0 : (newPosition > length ? length : newPosition);
    if (clamped != position)
        needsSeek = true;
    position = clamped;
    return true;
}

int64 FileInputStream::getTotalLength()
{
    struct stat info;
    if (handle < 0 || ::fstat(handle, &info) != 0)
        return 0;
    return static_cast<int64>(info.st_size);
}

bool FileInputStream::close()
{
    if (handle < 0)
        return false;
    const bool ok = ::close(handle) == 0;
    handle = -1;
    return ok;
}
} // namespace Corvane
