#include "framework/programs/ProgramBankFolderLoader.h"

namespace Corvane
{
ProgramBankFolderLoader::ProgramBankFolderLoader(ProgramBankPersistenceManager& persistenceManager,
                                                 ProgramBackwardCompatibilityHandler* compatibilityHandler)
    : manager(persistenceManager), handler(compatibilityHandler)
{
}

ProgramBankFolderLoader::~ProgramBankFolderLoader() = default;

Result ProgramBankFolderLoader::loadFolder(const File& folder, const String& extension, const Program& prototype,
                                           ProgramBankAggregator& banks)
{
    numBanksAdded = 0;
    if (! folder.isDirectory())
        return Result(true, "OK");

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
    for (int i = 0; i < entries.size(); ++i)
    {
        if (shouldStop())
            break;
        const File& file = entries.get(i);
        if (! file.existsAsFile() || ! (file.getFileExtension(withDot) == extension))
            continue;

        ProgramBank bank("Default", prototype, banks.getApplicationDescriptor());
        Result r = manager.canLoad(file, prototype, handler);
        if (r.ok)
            r = manager.load(file, bank, handler);

        if (! r.ok)
            notes += r.message + "\n";
        else if (bank.getNumPrograms() == 0)
            notes += file.getFullPathName() + ": skipped, the bank holds no presets.\n";
        else if (banks.containsBank(bank.getName()))
            notes += file.getFullPathName() + ": skipped, a bank named \"" + bank.getName() + "\" is already loaded.\n";
        else
        {
            bank.sortPrograms();
            banks.addBank(bank, false);
            ++numBanksAdded;
        }
    }
    return Result(true, notes.isEmpty() ? String("OK") : notes.trim('\n'));
}
} // namespace Corvane
