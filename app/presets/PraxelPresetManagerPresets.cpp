#include "app/presets/PraxelPresetManager.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/presets/PresetFileName.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/ProgramBackwardCompatibilityHandler.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankAggregator.h"
#include "framework/programs/ProgramBankPersistenceManager.h"

using Corvane::juce_ext::fromJuce;
using Corvane::juce_ext::toJuce;

// Bank files -----------------------------------------------------------------

Corvane::Result PraxelPresetManager::getBankFile(const juce::String& bankName, Corvane::File& file)
{
    return PresetFileName::resolve(PluginProperties::getPresetsFolder(), fromJuce(bankName), ".bank", file);
}

juce::String PraxelPresetManager::withPresetsFolder(const char* text)
{
    return juce::String(text) + toJuce(PluginProperties::getPresetsFolder().getFullPathName());
}

PraxelPresetManager::FileUpdate PraxelPresetManager::updateBankFile(
    int bankIndex, const std::function<bool(Corvane::ProgramBank& fileCopy)>& change)
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    if (persistenceManager == nullptr || bankIndex < 0 || bankIndex >= banks.getNumBanks())
        return FileUpdate::failed;
    Corvane::ProgramBank& bank = banks.getBank(bankIndex);
    Corvane::File file;
    if (! getBankFile(toJuce(bank.getName()), file).ok)
        return FileUpdate::failed;

    if (! file.existsAsFile())
    {
        file.create();
        if (compatibilityHandler != nullptr)
            compatibilityHandler->updateBankToLatestVersion(bank);
        persistenceManager->save(file, bank);
    }

    Corvane::ProgramBank fileCopy(bank);
    // A file that does not read back (damaged, or from a newer version) is
    // not replaced by what this instance holds: the user's presets stay on disk.
    if (! persistenceManager->load(file, fileCopy, compatibilityHandler).ok)
        return FileUpdate::failed;
    fileCopy.setCurrentProgramIndex(0);
    if (compatibilityHandler != nullptr)
        compatibilityHandler->updateBankToLatestVersion(fileCopy);

    if (! change(fileCopy))
        return FileUpdate::stopped;
    return persistenceManager->save(file, fileCopy).ok ? FileUpdate::written : FileUpdate::failed;
}

// Save -------------------------------------------------------------------------

void PraxelPresetManager::savePreset(int bankIndex, int presetIndex)
{
    Corvane::Program* preset = findPreset(bankIndex, presetIndex);
    if (preset == nullptr)
        return;
    if (isCurrentPair(bankIndex, presetIndex))
        broadcast(savingCurrentPresetMessage);

    const Corvane::Program copy(*preset);
    if (copy.isReadOnly() || application.getProgramBankAggregator().getBank(bankIndex).isReadOnly())
    {
        dialogs->showError("Factory presets cannot be overwritten.", {});
        return;
    }

    const FileUpdate update = updateBankFile(bankIndex, [&copy](Corvane::ProgramBank& fileCopy) {
        const int found = fileCopy.indexOfProgram(copy.getName());
        if (found >= 0)
            fileCopy.getProgram(found).applyValuesFrom(copy);
        else
            fileCopy.addProgram(copy, false);
        return true;
    });
    if (update != FileUpdate::written)
    {
        dialogs->showError(withPresetsFolder("Error saving the Preset.\nPlease check your user permissions for the "
                                             "Bank path:\n\n"),
                           {});
        return;
    }
    // The slots' message may have rebuilt the bank; find the preset again.
    if (Corvane::Program* saved = findPreset(bankIndex, presetIndex))
        saved->markAsSaved();
    broadcast(presetSavedMessage);
}

void PraxelPresetManager::saveCurrentPreset()
{
    int bank = -1;
    int preset = -1;
    if (getCurrentPair(bank, preset))
        savePreset(bank, preset);
}
