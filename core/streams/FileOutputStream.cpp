/*
 * Collects writes in a buffer, sends them to a temporary file, and renames that file over the
 * target in close(). The constructor calls open(), which picks the target, clears old temporaries,
 * creates the new one and copies the old contents into it. position counts buffered bytes too, so
 * it runs ahead of the descriptor by the buffered amount. Once fail() has set failed, nothing
 * resets it, and close() then deletes the temporary instead of renaming it. A negative handle
 * means no file is open, which makes close() harmless to repeat, as the destructor does.
 */
#include "core/streams/FileOutputStream.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
std::string errorText(int error)
{
    char buffer[256] = {};
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    // This variant of strerror_r returns the text, which need not be in buffer; the other one
    // returns a number and fills buffer.
    return strerror_r(error, buffer, sizeof(buffer) - 1);
#else
    return strerror_r(error, buffer, sizeof(buffer) - 1) == 0 ? buffer : "unknown error";
#endif
}

// The temporary shares the target's folder so that the final rename stays within one file system.
// For "/music/a.wav", process 812 and counter 0 the result is "/music/.a.wav.tmp-812-0".
std::string temporarySibling(const std::string& target)
{
    static std::atomic<unsigned> counter { 0 };
    const auto slash = target.find_last_of('/');
    const std::string folder = target.substr(0, slash + 1);
    const std::string name = target.substr(slash + 1);
    return folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// ".NAME.tmp-PID-N": what temporarySibling makes; the pid when name is one.
bool isOwnTemporary(const char* name, pid_t& pid)
{
    if (name[0] != '.')
        return false;
    const char* mark = std::strstr(name, ".tmp-");
    if (mark == nullptr || mark == name)
        return false;
    const char* digits = mark + 5;
    // The target's own name may contain the mark, so the last one counts: ".a.tmp-12.tmp-345-7"
    // gives pid 345, not 12.
    while (std::strstr(digits, ".tmp-") != nullptr)
        digits = std::strstr(digits, ".tmp-") + 5;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || value <= 0)
        return false;
    const char* counter = end + 1;
    if (*counter == 0)
        return false;
    for (const char* c = counter; *c != 0; ++c)
        if (*c < '0' || *c > '9')
            return false;
    pid = static_cast<pid_t>(value);
    return true;
}

// A save that was killed (a file-size limit, a crash) leaves its temporary;
// one of a process that no longer runs is nobody's.
void removeStaleTemporariesIn(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir))
    {
        pid_t pid = 0;
        if (! isOwnTemporary(entry->d_name, pid) || pid == self)
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Success means it
        // runs, and so may an error such as EPERM, so the file is removed only on ESRCH.
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info;
        // lstat does not follow links, so a link or folder that happens to have a matching name is
        // left alone.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// A rename is recorded in the folder, so the folder needs its own sync to make the new name last
// through a crash. This is a best effort: failures are ignored, as the file is already in place.
void syncFolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

FileOutputStream::FileOutputStream(const File& targetFile, int64 size) : file(targetFile), bufferSize(size)
{
    if (bufferSize > 0)
        buffer.allocate(bufferSize);
    // Without buffer memory, a bufferSize of 0 sends each write straight to the file.
    if (bufferSize > 0 && buffer.getData() == nullptr)
        bufferSize = 0;
    open();
}

FileOutputStream::~FileOutputStream() { close(); }

void FileOutputStream::removeStaleTemporaries(const File& folder)
{
    const char* path = folder.getFullPathName().toUTF8();
    if (path != nullptr && path[0] == '/')
        removeStaleTemporariesIn(path);
}

void FileOutputStream::fail(int error)
{
    failed = true;
    failureError = error;
    failureReason = errorText(error);
    status = Result(false, String(("Error writing file " + targetPath + ": " + failureReason).c_str()), 0);
}

// For failures that no system call reported, so the error number is 0.
void FileOutputStream::fail(const char* reason)
{
    failed = true;
    failureError = 0;
    failureReason = reason;
    status = Result(false, String(("Error writing file " + targetPath + ": " + reason).c_str()), 0);
}

void FileOutputStream::open()
{
    const char* path = file.getFullPathName().toUTF8();
    targetPath = path != nullptr ? path : "";
    if (targetPath.empty() || targetPath[0] != '/')
    {
        fail("invalid path");
        return;
    }

    // Replace the file a link points at, not the link.
    struct stat info;
    if (::lstat(targetPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        if (char* resolved = ::realpath(targetPath.c_str(), nullptr))
        {
            targetPath = resolved;
            std::free(resolved);
        }
    }

    const auto slash = targetPath.find_last_of('/');
    removeStaleTemporariesIn(slash == 0 ? std::string("/") : targetPath.substr(0, slash));

    int source = -1;
    if (::stat(targetPath.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
        {
            fail(EISDIR);
            return;
        }
        // Replacing by rename needs only the folder's permission; the file's own counts.
        if (::faccessat(AT_FDCWD, targetPath.c_str(), W_OK, AT_EACCESS) != 0)
        {
            fail(errno);
            return;
        }
        if (! S_ISREG(info.st_mode))
        {
            fail("not a regular file");
            return;
        }
        // The target must be readable as well, because its contents are copied. It is opened
        // before the temporary is created, so a refusal leaves nothing to clean up.
        source = ::open(targetPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (source < 0)
        {
            fail(errno);
            return;
        }
    }

    // O_EXCL refuses a name that already exists. Each retry draws a new counter value; an error
    // other than EEXIST would only repeat, so it ends the loop.
    for (int attempt = 0; attempt < 100 && handle < 0; ++attempt)
    {
        temporaryPath = temporarySibling(targetPath);
        handle = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0 && errno != EEXIST)
            break;
    }
    if (handle < 0)
    {
        fail(errno);
        if (source >= 0)
            ::close(source);
        return;
    }

    // info still describes the old target here. Its permission bits are set explicitly because the
    // mode given to open was cut by the umask.
    if (source >= 0)
    {
        ::fchmod(handle, info.st_mode & 07777);
        const bool copied = copyOldContents(source);
        ::close(source);
        if (! copied)
        {
            ::close(handle);
            ::unlink(temporaryPath.c_str());
            // With no handle, close() returns early and will not delete the temporary, so it had
            // to be unlinked here.
            handle = -1;
        }
    }
}

bool FileOutputStream::copyOldContents(int source)
{
    char chunk[65536];
    for (;;)
    {
        const ssize_t n = ::read(source, chunk, sizeof(chunk));
        if (n == 0)
            return true;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        int64 written = 0;
        if (! writeToHandle(chunk, n, written))
            return false;
        // After an old file of 1000 bytes has been copied, position is 1000 and the next write
        // appends there.
        position += written;
    }
}

bool FileOutputStream::writeToHandle(const void* data, int64 size, int64& written)
{
    written = 0;
    const char* bytes = static_cast<const char*>(data);
    while (written < size)
    {
        // The request is capped at INT_MAX bytes; the loop sends the rest, and also whatever a
        // short write left over.
        const std::size_t chunk = static_cast<std::size_t>(std::min<int64>(size - written, INT_MAX));
        const ssize_t n = ::write(handle, bytes + written, chunk);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        // Accepting a write of 0 bytes would keep the loop spinning, so it is reported as a full
        // disk.
        if (n == 0)
        {
            fail(ENOSPC);
            return false;
        }
        written += n;
    }
    return true;
}

bool FileOutputStream::writeBuffered()
{
    if (buffered == 0)
        return true;
    const int64 pending = buffered;
    // The count is cleared before writing, so bytes from a failed attempt are not sent a second
    // time.
    buffered = 0;
    if (handle < 0)
        return false;
    int64 written = 0;
    const bool ok = writeToHandle(buffer.getData(), pending, written);
    return ok && written == pending;
}

// Goes through writeString, so line feeds become CR LF here, unlike in the base class version.
bool FileOutputStream::write(const char* text) { return writeString(String(text != nullptr ? text : "")); }

bool FileOutputStream::write(const void* data, int64 size)
{
    if (size <= 0)
        return size == 0;
    // With bufferSize 100 and 60 bytes buffered, 30 more are just copied in. Another 40 would
    // reach 100, so the 60 go out first and the 40 start a fresh buffer. A block of 100 or more
    // bypasses the buffer, after the pending bytes so that the order holds.
    if (buffered + size < bufferSize)
    {
        std::memcpy(buffer.getData() + buffered, data, static_cast<std::size_t>(size));
        buffered += size;
        position += size;
        return true;
    }
    if (buffered > 0)
    {
        const bool hadHandle = handle >= 0;
        if (! writeBuffered() || ! hadHandle)
            return false;
    }
    if (size >= bufferSize)
    {
        if (handle < 0)
            return false;
        int64 written = 0;
        const bool ok = writeToHandle(data, size, written);
        position += written;
        return ok && written == size;
    }
    std::memcpy(buffer.getData(), data, static_cast<std::size_t>(size));
    buffered = size;
    position += size;
    return true;
}

void FileOutputStream::flush()
{
    if (handle < 0)
    {
        buffered = 0;
        return;
    }
    writeBuffered();
    // EINVAL means that the target does not support syncing, which is not counted as a failed
    // save.
    if (::fsync(handle) != 0 && errno != EINVAL)
        fail(errno);
}

bool FileOutputStream::setPosition(int64 newPosition)
{
    if (newPosition == position)
        return true;
    if (handle < 0)
        return false;
    // Buffered bytes belong at the old offset, so they must go out before the descriptor moves.
    writeBuffered();
    const off_t moved = ::lseek(handle, static_cast<off_t>(newPosition), SEEK_SET);
    if (moved < 0)
        return false;
    position = moved;
    return position == newPosition;
}

void FileOutputStream::close()
{
    if (handle < 0)
    {
        buffered = 0;
        return;
    }
    flush();
    // An earlier failure keeps its reason; an error from closing is recorded only when there was
    // none.
    if (::close(handle) != 0 && ! failed)
        fail(errno);
    handle = -1;

    if (failed)
    {
        ::unlink(temporaryPath.c_str());
        return;
    }
    // The rename swaps the file in one step, so a reader opening the target finds either the old
    // contents or the new ones. It comes after the flush, so the data reaches the disk before the
    // name does.
    if (::rename(temporaryPath.c_str(), targetPath.c_str()) != 0)
    {
        fail(errno);
        ::unlink(temporaryPath.c_str());
        return;
    }
    syncFolderOf(targetPath);
}

Result FileOutputStream::clearContents()
{
    // ftruncate does not move the descriptor's offset. Without this seek the next write would land
    // at the old offset and leave a gap of zeros before it.
    setPosition(0);
    if (handle < 0)
        return status;
    writeBuffered();
    if (::ftruncate(handle, 0) != 0)
    {
        fail(errno);
        return status;
    }
    position = 0;
    return Result(true, "OK", 0);
}
} // namespace Corvane
