#include "framework/juce_ext/AudioApplication.h"

namespace Corvane::juce_ext
{
int AudioApplication::loadBankFiles(const File& folder, const String& extension, const Program& prototype)
{
    if (! folder.isDirectory())
        return 0;
    Array<File> entries;
    for (File::ChildIterator it(folder); it.hasNext();)
    {
        if (juce::Thread::currentThreadShouldExit())
            return 0;
        const File entry(it.next());
        if (! entry.isDotEntry())
            entries.add(entry);
    }
    entries.sort(File::CaseInsensitiveTypeAndNameComparator::getInstance());

    const bool withDot = extension.startsWith('.');
    int added = 0;
    for (const File& file : entries)
    {
        if (juce::Thread::currentThreadShouldExit())
            break;
        if (! file.existsAsFile() || ! (file.getFileExtension(withDot) == extension))
            continue;
        ProgramBank bank("Default", prototype, descriptor);
        Result loaded = persistenceManager->canLoad(file, prototype, compatibilityHandler.get());
        if (loaded.ok)
            loaded = persistenceManager->load(file, bank, compatibilityHandler.get());
        // A bank without presets would leave no current program to work on.
        if (! loaded.ok || bank.getNumPrograms() == 0)
            continue;
        bank.sortPrograms();
        aggregator.addBank(bank, false);
        ++added;
    }
    return added;
}

void AudioApplication::loadProgramBanks(const File& folder, const String& extension, const String& bankName,
                                        const Program& prototype, bool addDefaultBank)
{
    loadBankFiles(folder, extension, prototype);
    const int named = aggregator.indexOfBank(bankName);
    if (named >= 0)
        aggregator.setCurrentBankIndex(named);
    if (aggregator.getNumBanks() == 0 && addDefaultBank)
        aggregator.addBank(ProgramBank(bankName, prototype, descriptor), true);
    programBanksLoaded();
}

void AudioApplication::loadProgramBanksAsync(const File& folder, const String& extension, const String& bankName,
                                             const Program& prototype, bool addDefaultBank)
{
    if (addDefaultBank)
        aggregator.addBank(ProgramBank(bankName, prototype, descriptor), true);
    bankLoaderThread.reset();
    bankLoaderThread = std::make_unique<AsyncProgramBanksLoaderThread>(*this, folder, extension, bankName, prototype);
    bankLoaderThread->startThread();
}

void AudioApplication::updateBanksToLatestVersion()
{
    for (int i = 0; i < aggregator.getNumBanks(); ++i)
    {
        if (juce::Thread::currentThreadShouldExit())
            return;
        compatibilityHandler->updateBankToLatestVersion(aggregator.getBank(i));
    }
}

AudioApplication::AsyncProgramBanksLoaderThread::AsyncProgramBanksLoaderThread(AudioApplication& owner,
                                                                               const File& folder,
                                                                               const String& extension,
                                                                               const String& bankName,
                                                                               const Program& prototype)
    : juce::Thread("AsyncProgramBanksLoaderThread"),
      owner(owner),
      folder(folder),
      extension(extension),
      bankName(bankName),
      prototype(prototype)
{
}

void AudioApplication::AsyncProgramBanksLoaderThread::run()
{
    owner.loadBankFiles(folder, extension, prototype);
    owner.updateBanksToLatestVersion();
    if (owner.hasCurrentProgram())
    {
        const Program current(owner.currentProgram());
        owner.loadProgram(current);
    }
    if (threadShouldExit())
        return;
    if (owner.pendingStateProgram != nullptr)
        owner.loadProgram(*owner.pendingStateProgram);
    owner.programBanksLoaded();
}
} // namespace Corvane::juce_ext
