/*
 * Builds a name-sorted catalogue of cabinet files and turns an entry into a cabinet object on
 * demand. The constructor scans the folder once, then sizes the cabinets, states and locks to
 * match, so one index addresses the same cabinet in all four arrays. Loading runs under that
 * index's own lock and publishes its outcome through the atomic state, which readers check without
 * locking. Lookups that hand out a cabinet fall back to the default one, while the next and
 * previous searches step over entries that have failed.
 */
#include "cabinet/manager/PraxelCabinetManager.h"

#include "core/threads/ScopedLock.h"
#include "core/zip/ZipFile.h"
#include "framework/descriptors/PluginProperties.h"

using namespace Corvane;

namespace
{
Result ko()
{
    return Result(false, "KO", 0);
}

// A cabinet file worth opening: one that is there and neither empty nor
// larger than the zip reader takes.
bool readableFile(const File& file)
{
    if (! file.isFile())
        return false;
    const int64 size = file.getSize();
    // The shift is done in 64 bits because 1 << 31 does not fit a 32-bit signed int. A file of
    // 2147483647 bytes still passes; one byte more is refused.
    return size > 0 && size <= (int64(1) << 31) - 1;
}

// The file name without its last "." and what follows; a name whose only
// "." is its first character stays whole.
String cabinetName(const File& file)
{
    const String fileName = file.getFileName(true);
    const int64 dot = fileName.lastIndexOf(String("."));
    // For "A.B.cab" the last dot is at 3, which leaves "A.B".
    return dot > 0 ? fileName.substring(0, dot) : fileName;
}
} // namespace

const PraxelCabinetManager::CabinetReference::NameComparator& PraxelCabinetManager::CabinetReference::NameComparator::getInstance()
{
    static const NameComparator instance;
    return instance;
}

int PraxelCabinetManager::CabinetReference::NameComparator::compare(const CabinetReference& a, const CabinetReference& b) const
{
    return a.name.compareFrom(b.name, 0);
}

bool PraxelCabinetManager::CabinetReference::NameComparator::equals(const CabinetReference& a, const CabinetReference& b) const
{
    return a.name == b.name;
}

PraxelCabinetManager& PraxelCabinetManager::getInstance()
{
    return Singleton<PraxelCabinetManager>::getInstance();
}

PraxelCabinetManager::PraxelCabinetManager()
    : PraxelCabinetManager(PluginProperties::getCabinetsFolder(), PluginProperties::getCabinetFileExtension())
{
}

PraxelCabinetManager::PraxelCabinetManager(const File& folder, const String& extension)
{
    // The array owns the source, and each reference keeps a bare pointer to it, so sources must
    // stay in place as long as the references are used.
    sources.add(new CabinetSource { folder, extension });
    scan();
    const int n = references.size();
    cabinets.setSize(n);
    // Atomics can be neither copied nor moved, so the states live in a block of fixed size. Adding
    // references later would leave them without a state or a lock.
    states = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        states[static_cast<std::size_t>(i)].store(notLoaded, std::memory_order_relaxed);
        cabinetLocks.add(new CriticalSection());
    }
}

PraxelCabinetManager::~PraxelCabinetManager() = default;

void PraxelCabinetManager::scan()
{
    for (int s = 0; s < sources.size(); ++s)
    {
        CabinetSource* source = sources[s];
        // A missing folder adds no entries and is not an error; the catalogue may end up empty.
        if (! source->folder.isDirectory())
            continue;
        const bool withDot = source->extension.startsWith(String("."), 0);
        Array<File> found;
        for (auto it = source->folder.getChildIterator(); it.hasNext();)
        {
            const File file = it.next();
            if (file.isFile() && file.getFileExtension(withDot) == source->extension)
                found.add(file);
        }
        if (found.size() >= 2)
            found.sort(File::CaseInsensitiveTypeAndNameComparator::getInstance());
        for (const File& file : found)
            references.add(CabinetReference { source, cabinetName(file) });
    }
    if (references.size() >= 2)
        references.sort(CabinetReference::NameComparator::getInstance(), true);
}

bool PraxelCabinetManager::contains(const String& name) const
{
    return indexOf(name) >= 0;
}

int PraxelCabinetManager::indexOf(const String& name) const
{
    for (int i = 0; i < references.size(); ++i)
        if (references[i].name == name)
            return i;
    return -1;
}

Result PraxelCabinetManager::loadCabinet(int index)
{
    // This test must come before the lock is picked, since the index also selects the lock.
    if (index < 0 || index >= references.size())
        return ko();
    // One lock per cabinet lets different cabinets load at the same time. A second caller for the
    // same one waits here, then finds the finished state below and does not build it again.
    const ScopedLock lock(*cabinetLocks[index]);
    std::atomic<int>& state = states[static_cast<std::size_t>(index)];
    const int current = state.load(std::memory_order_acquire);
    // Both failure states are final: the file is not tried again while this manager lives.
    if (current == unreadable || current == invalid)
        return ko();
    if (current == loaded)
        return Result(true, "OK", 0);

    state.store(loading, std::memory_order_release);
    const CabinetReference& reference = references[index];
    const File file = reference.source->folder.getChildFile(reference.name + "." + reference.source->extension);
    if (! readableFile(file))
    {
        state.store(unreadable, std::memory_order_release);
        return ko();
    }
    // Read from the file entry by entry as the cabinet is built, never held whole.
    auto* cabinet = [&file] {
        // The archive is closed when the lambda returns, so the cabinet has to take all it needs
        // from it during construction.
        ZipFile archive(file);
        return new PraxelCabinet(archive);
    }();
    // The entry is written before the state that lets other threads read it.
    cabinets.set(index, cabinet);
    const Result result = cabinet->getStatus();
    // A cabinet that reports a failure stays owned by the array, but getCabinet does not hand it
    // out because its state is invalid.
    state.store(result.ok ? loaded : invalid, std::memory_order_release);
    return result;
}

PraxelCabinet* PraxelCabinetManager::getCabinet(int index)
{
    if (index < 0 || index >= references.size())
        return getDefaultCabinet();
    // A loaded cabinet is returned without taking its lock; the acquire read of the state makes
    // the pointer stored before it visible.
    if (getState(index) != loaded && ! loadCabinet(index).ok)
        return getDefaultCabinet();
    return cabinets[index];
}

int PraxelCabinetManager::getNextCabinetIndex(int current, bool load)
{
    const int n = references.size();
    if (n == 0)
        return -1;
    // With three cabinets, 2 wraps to 0, and -1 for no current cabinet also starts at 0.
    int candidate = current == n - 1 ? 0 : current + 1;
    // At most n candidates are tried, the current one last: from 1 of 3 the order is 2, 0, 1.
    for (int tried = 0; tried < n; ++tried)
    {
        if (load)
            loadCabinet(candidate);
        // Without load, an entry not yet read counts as usable, so it may still fail later.
        if (! hasFailed(candidate))
            return candidate;
        candidate = candidate == n - 1 ? 0 : candidate + 1;
    }
    return -1;
}

int PraxelCabinetManager::getPreviousCabinetIndex(int current, bool load)
{
    const int n = references.size();
    if (n == 0)
        return -1;
    // Both 0 and -1 start from the last entry; from 0 of 3 the order is 2, 1, 0.
    int candidate = current > 0 ? current - 1 : n - 1;
    for (int tried = 0; tried < n; ++tried)
    {
        if (load)
            loadCabinet(candidate);
        if (! hasFailed(candidate))
            return candidate;
        candidate = candidate > 0 ? candidate - 1 : n - 1;
    }
    return -1;
}
