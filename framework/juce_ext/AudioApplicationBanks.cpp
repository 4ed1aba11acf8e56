#include "framework/juce_ext/AudioApplication.h"
#include "core/threads/ScopedLock.h"
#include "framework/programs/ProgramBankFolderLoader.h"

namespace Corvane::juce_ext
{
namespace
{
// Stops between files when the loading thread is asked to exit.
class ThreadAwareFolderLoader : public ProgramBankFolderLoader
{
public:
    using ProgramBankFolderLoader::ProgramBankFolderLoader;
    bool shouldStop() const override { return juce::Thread::currentThreadShouldExit(); }
};
} // namespace

int AudioApplication::loadBankFiles(const File& folder, const String& extension, const Program& prototype,
                                    ProgramBankAggregator& banks, Result& result)
{
    // Of two files with one bank name the first in name order is kept; the load
    // Result names every file left out, so a user can see why a bank is missing.
    ThreadAwareFolderLoader loader(*persistenceManager, compatibilityHandler.get());
    result = loader.loadFolder(folder, extension, prototype, banks);
    return loader.getNumBanksAdded();
}

void AudioApplication::loadProgramBanks(const File& folder, const String& extension, const String& bankName,
                                        const Program& prototype, bool addDefaultBank)
{
    loadBankFiles(folder, extension, prototype, aggregator, bankLoadResult);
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
    // Until the files are in, the host works on the default bank.
    if (addDefaultBank && aggregator.getNumBanks() == 0)
        aggregator.addBank(ProgramBank(bankName, prototype, descriptor), true);
    if (bankLoaderThread != nullptr)
        bankLoaderThread->stopThread(-1);
    bankLoaderThread = std::make_unique<AsyncProgramBanksLoaderThread>(*this, folder, extension, bankName, prototype,
                                                                       addDefaultBank);
    bankLoaderThread->startThread();
}

bool AudioApplication::isLoadingProgramBanks() const noexcept
{
    // Only the message thread starts or adopts a load.
    return bankLoaderThread != nullptr;
}

void AudioApplication::updateBanksToLatestVersion()
{
    updateBanksToLatestVersion(aggregator);
}

void AudioApplication::updateBanksToLatestVersion(ProgramBankAggregator& banks)
{
    for (int i = 0; i < banks.getNumBanks(); ++i)
    {
        if (juce::Thread::currentThreadShouldExit())
            return;
        compatibilityHandler->updateBankToLatestVersion(banks.getBank(i));
    }
}

bool AudioApplication::adoptLoadedBanks()
{
    // Only this thread replaces the loader, so the look needs no lock.
    if (bankLoaderThread == nullptr || ! bankLoaderThread->hasFinished())
        return false;
    {
        // The audio thread runs the current program: it waits while the set is replaced.
        suspendProcessing(true);
        // The message thread's own work, taken before the state lock as everywhere.
        const MessageThreadWork work(*this);
        const ScopedLock lock(stateLock);
        bankLoaderThread->stopThread(-1);
        const std::unique_ptr<AsyncProgramBanksLoaderThread> finished = std::move(bankLoaderThread);
        syncParameterValuesFromHost();
        // What the host restored while loading wins; a program the user changed
        // meanwhile comes along; an untouched default gives way to the banks.
        std::unique_ptr<Program> carried = std::move(pendingStateProgram);
        if (carried == nullptr && hasCurrentProgram() && currentProgram().isModified())
            carried = std::make_unique<Program>(currentProgram());
        if (finished->loaded.getNumBanks() > 0)
        {
            aggregator.swapWith(finished->loaded);
            const int named = aggregator.indexOfBank(finished->bankName);
            if (named >= 0)
                aggregator.setCurrentBankIndex(named);
        }
        bankLoadResult = finished->loadResult;
        if (carried != nullptr)
            loadProgram(*carried);
        reloadCurrentProgram();
        suspendProcessing(false);
    }
    programBanksLoaded();
    return true;
}

AudioApplication::AsyncProgramBanksLoaderThread::AsyncProgramBanksLoaderThread(AudioApplication& owner,
                                                                               const File& folder,
                                                                               const String& extension,
                                                                               const String& bankName,
                                                                               const Program& prototype,
                                                                               bool addDefaultBank)
    : juce::Thread("AsyncProgramBanksLoaderThread"),
      owner(owner),
      folder(folder),
      extension(extension),
      bankName(bankName),
      prototype(prototype),
      addDefaultBank(addDefaultBank),
      loaded(owner.descriptor)
{
}

void AudioApplication::AsyncProgramBanksLoaderThread::run()
{
    owner.loadBankFiles(folder, extension, prototype, loaded, loadResult);
    owner.updateBanksToLatestVersion(loaded);
    if (! threadShouldExit())
        finished.store(true, std::memory_order_release);
}
} // namespace Corvane::juce_ext
