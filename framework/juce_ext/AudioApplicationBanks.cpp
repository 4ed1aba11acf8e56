#include "framework/juce_ext/AudioApplication.h"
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

int AudioApplication::loadBankFiles(const File& folder, const String& extension, const Program& prototype)
{
    // Of two files with one bank name the first in name order is kept; the load
    // Result names every file left out, so a user can see why a bank is missing.
    ThreadAwareFolderLoader loader(*persistenceManager, compatibilityHandler.get());
    bankLoadResult = loader.loadFolder(folder, extension, prototype, aggregator);
    return loader.getNumBanksAdded();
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
