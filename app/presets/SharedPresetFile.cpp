/*
 * Guards files that several processes share: a caller takes a Lock, records a Stamp when it reads,
 * and passes that Stamp to checkReplaceable before it writes. Failures travel as Result texts, so
 * failure and classify both take their wording from the kinds table.
 */
#include "app/presets/SharedPresetFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace SharedPresetFile
{
namespace
{
struct Kind
{
    Problem problem;
    const char* text;
};

const Kind kinds[] = {
    {Problem::readOnly, "The file is read-only."},
    {Problem::laterRelease, "The file was written by a later release."},
    {Problem::damaged, "The file is damaged."},
    {Problem::changed, "The file was changed by another program meanwhile."},
    {Problem::removed, "The file was removed by another program meanwhile."},
    {Problem::busy, "Another instance keeps the file locked."},
};

std::string pathOf(const Corvane::File& file)
{
    const char* path = file.getFullPathName().toUTF8();
    return path != nullptr ? path : "";
}

// Recognises an errno by its strerror text, the form in which Lock puts it into its message.
bool mentions(const std::string& message, int error)
{
    return message.find(std::strerror(error)) != std::string::npos;
}
} // namespace

Lock::Lock(const Corvane::File& file, int timeoutMilliseconds) : result(false, "KO")
{
    const Corvane::File folder = file.getParentDirectory();
    if (! folder.isDirectory())
    {
        const Corvane::Result made = folder.createDirectory();
        if (! made.ok)
        {
            result = made;
            return;
        }
    }
    const Corvane::String name = file.getFileName();
    // For bank.json this gives .bank.json.lock in the same folder.
    const std::string lockPath = pathOf(folder) + "/." + (name.toUTF8() != nullptr ? name.toUTF8() : "") + ".lock";
    handle = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (handle < 0)
    {
        result = Corvane::Result(false, Corvane::String(("Error writing file " + lockPath + ": " + std::strerror(errno)).c_str()));
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    // flock belongs to the open file description, so a second Lock on the same file within this
    // process has to wait too. The first try comes before the deadline test, so a timeout of 0
    // still makes one attempt.
    while (::flock(handle, LOCK_EX | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
        {
            ::close(handle);
            handle = -1;
            result = failure(Problem::busy);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result = Corvane::Result(true, "OK");
}

Lock::~Lock()
{
    // The lock file stays on disk: unlinking it would let one process hold the old inode while
    // another locks a new file of the same name.
    if (handle >= 0)
    {
        ::flock(handle, LOCK_UN);
        ::close(handle);
    }
}

Stamp Stamp::of(const Corvane::File& file)
{
    Stamp stamp;
    struct stat info {};
    // The defaults stay in place here, so two stamps of a missing file compare equal.
    if (::stat(pathOf(file).c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

Corvane::Result checkReplaceable(const Corvane::File& file, const Stamp& whenRead)
{
    const Stamp now = Stamp::of(file);
    // Tested before the comparison, which would otherwise report a vanished file as changed.
    if (whenRead.exists && ! now.exists)
        return failure(Problem::removed);
    if (! (now == whenRead))
        return failure(Problem::changed);
    struct stat info {};
    // Mode 0444 masked with 0222 gives 0 and is refused, while 0644 leaves 0200 and passes.
    if (now.exists && ::stat(pathOf(file).c_str(), &info) == 0 && (info.st_mode & 0222) == 0)
        return failure(Problem::readOnly);
    return Corvane::Result(true, "OK");
}

Corvane::Result failure(Problem problem)
{
    for (const Kind& kind : kinds)
        if (kind.problem == problem)
            return Corvane::Result(false, kind.text);
    return Corvane::Result(false, "KO");
}

Problem classify(const Corvane::Result& failed)
{
    const char* text = failed.message.toUTF8();
    const std::string message = text != nullptr ? text : "";
    for (const Kind& kind : kinds)
        if (message.find(kind.text) != std::string::npos)
            return kind.problem;
    if (mentions(message, ENOSPC) || mentions(message, EDQUOT) || mentions(message, EFBIG))
        return Problem::diskFull;
    if (mentions(message, EROFS))
        return Problem::readOnly;
    if (mentions(message, EACCES) || mentions(message, EPERM))
        return Problem::permission;
    return Problem::unknown;
}
} // namespace SharedPresetFile
