#include "framework/programs/ProgramBankFolderLoader.h"

#include "core/streams/FileOutputStream.h"

namespace Corvane
{
namespace
{
// The bank's file name without extension, made unique among the banks loaded.
String distinctName(const File& file, const ProgramBankAggregator& banks)
{
    const String stem = file.getFileName(false);
    String candidate = stem;
    for (int n = 2; banks.containsBank(candidate); ++n)
        candidate = stem + " (" + String(n, "%d") + ")";
    return candidate;
}

void giveName(ProgramBank& bank, const String& name)
{
    const bool readOnly = bank.isReadOnly();
    bank.setReadOnly(false);
    bank.setName(name);
    bank.setReadOnly(readOnly);
}

bool namedAfterItsFile(const ProgramBank& bank)
{
    return bank.getFile().getFileName(false).equalsIgnoreCase(bank.getName());
}
} // namespace

ProgramBankFolderLoader::ProgramBankFolderLoader(ProgramBankPersistenceManager& persistenceManager,
                                                 ProgramBackwardCompatibilityHandler* compatibilityHandler,
                                                 std::size_t maximumSetBytes)
    : manager(persistenceManager), handler(compatibilityHandler), maximumBytes(maximumSetBytes)
{
}

ProgramBankFolderLoader::~ProgramBankFolderLoader() = default;

Result ProgramBankFolderLoader::loadFolder(const File& folder, const String& extension, const Program& prototype,
                                           ProgramBankAggregator& banks)
{
    numBanksAdded = 0;
    if (! folder.isDirectory())
        return Result(true, "OK");
    // What saves killed on the way left behind belongs to nobody now.
    FileOutputStream::removeStaleTemporaries(folder);

    Array<File> entries;
    for (File::ChildIterator it(folder); it.hasNext();)
    {
        if (shouldStop())
            return Result(true, "OK");
        const File entry(it.next());
        if (! entry.isDotEntry())
            entries.add(entry);
    }
    entries.sort(File::CaseInsensitiveTypeAndNameComparator::getInstance());

    const bool withDot = extension.startsWith('.');
    String notes;
    // The banks together stay within what presets may take: a bank is refused
    // when it would pass that, with the file named in the notes.
    std::size_t taken = 0;
    for (int i = 0; i < banks.getNumBanks(); ++i)
        taken += banks.getBank(i).memoryFootprint();
    for (int i = 0; i < entries.size(); ++i)
    {
        if (shouldStop())
            break;
        const File& file = entries.get(i);
        if (! file.existsAsFile() || ! (file.getFileExtension(withDot) == extension))
            continue;

        ProgramBank bank("Default", prototype, banks.getApplicationDescriptor());
        bank.setMemoryAllowance(taken < maximumBytes ? maximumBytes - taken : 0);
        Result r = manager.canLoad(file, prototype, handler);
        if (r.ok)
            r = manager.load(file, bank, handler);

        if (! r.ok)
            notes += r.message + "\n";
        else if (bank.getNumPrograms() == 0)
            notes += file.getFullPathName() + ": skipped, the bank holds no presets.\n";
        else
        {
            // Two files of one bank name both stay reachable: the second bank
            // is shown under the name of its file, unless only it is named
            // after its file, when the first one gives way. A bank built in
            // (no file) keeps its name.
            bank.setFile(file);
            const int holder = banks.indexOfBank(bank.getName());
            if (holder >= 0)
            {
                ProgramBank& other = banks.getBank(holder);
                const bool otherGivesWay =
                    ! other.getFile().isNull() && namedAfterItsFile(bank) && ! namedAfterItsFile(other);
                ProgramBank& renamed = otherGivesWay ? other : bank;
                const String shared = renamed.getName();
                giveName(renamed, distinctName(renamed.getFile(), banks));
                notes += renamed.getFile().getFullPathName() + ": shown as \"" + renamed.getName()
                         + "\", since another bank is named \"" + shared + "\" too.\n";
            }
            bank.sortPrograms();
            taken += bank.memoryFootprint();
            banks.addBank(bank, false);
            ++numBanksAdded;
        }
    }
    return Result(true, notes.isEmpty() ? String("OK") : notes.trim('\n'));
}
} // namespace Corvane
