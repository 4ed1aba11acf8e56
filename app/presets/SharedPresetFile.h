#pragma once

#include "core/Result.h"
#include "core/files/File.h"

/** The files of the presets folder that every running instance of the product
    shares (bank files, the favourites): a lock between instances around each
    read-modify-write, the identity of a file as it was read, to tell when
    another program changed it before the write, and the kind of a failure. */
namespace SharedPresetFile
{
/** An exclusive lock on one file between processes and between the stores of
    one process, held on a hidden sibling ".NAME.lock" that the system
    releases when its holder dies. It waits a few seconds for another holder,
    then fails. It makes the folder first: a fresh install has none. */
class Lock
{
public:
    explicit Lock(const Corvane::File& file, int timeoutMilliseconds = 5000);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    bool isHeld() const noexcept { return handle >= 0; }
    const Corvane::Result& getResult() const noexcept { return result; }

private:
    int handle = -1;
    Corvane::Result result;
};

/** A file at one moment: missing, or which inode, of which size and time. */
struct Stamp
{
    static Stamp of(const Corvane::File& file);
    bool operator==(const Stamp& other) const = default;

    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
};

/** "OK" when the file may be replaced now: it is as it was read, and it is not
    marked read-only (no write permission for anyone, which holds for every
    user: a file the user protected stays as it is). */
Corvane::Result checkReplaceable(const Corvane::File& file, const Stamp& whenRead);

enum class Problem
{
    unknown,
    permission,
    diskFull,
    readOnly,
    laterRelease,
    damaged,
    changed,
    removed,
    busy
};

// The failures this helper and its users give, by kind.
Corvane::Result failure(Problem problem);
// The kind of a failed read, write or check: its own, or the system's reason.
Problem classify(const Corvane::Result& failed);
} // namespace SharedPresetFile
