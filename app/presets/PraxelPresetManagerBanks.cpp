#include "app/presets/PraxelPresetManager.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/presets/FavoritePresetStore.h"
#include "app/presets/PresetFileName.h"
#include "app/presets/PresetFormFields.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/ProgramBackwardCompatibilityHandler.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankAggregator.h"
#include "framework/programs/ProgramBankPersistenceManager.h"
#include "ui/popups/AlertHelper.h"

using Corvane::juce_ext::fromJuce;
using Corvane::juce_ext::toJuce;

// New, deleted and renamed banks, each one file in the presets folder.

namespace
{
const char* const badFileName = "Bank name contains characters that cannot be used in a file name.";
const char* const bankExists = "' already exists, please delete it and try again or choose another name.";
} // namespace

void PraxelPresetManager::showReservedBankNameAlert(const juce::String& bankName, std::function<void()> onClosed) const
{
    showError("'" + bankName + "' is a reserved name, please choose another one.", std::move(onClosed));
}

void PraxelPresetManager::addBank()
{
    broadcast(addingBankMessage);
    auto fields = std::make_unique<AlertHelper::CustomComponentsContainer>();
    juce::TextEditor* bankField = PresetFormFields::makeTextField(application, "My Bank");
    juce::TextEditor* presetField = PresetFormFields::makeTextField(application, getCurrentPresetName());
    fields->addCustomComponent(presetField, "Preset name", false);
    fields->addCustomComponent(bankField, "Bank name", true);

    dialogs->showForm(juce::MessageBoxIconType::QuestionIcon, "Save Preset in new Bank", "", "Save", "Cancel",
                      std::move(fields), whileEditorExists([this, bankField, presetField](int answer) {
                          if (answer != 1)
                              return;
                          const juce::String bankName = bankField->getText().trim();
                          const juce::String presetName = presetField->getText().trim();
                          const Action retry = [this] { addBank(); };
                          if (isReservedBankName(bankName))
                              showReservedBankNameAlert(bankName, retry);
                          else if (bankName.isNotEmpty() && presetName.isNotEmpty())
                              addBank(bankName, presetName, retry);
                          else
                              showError(bankName.isNotEmpty() ? "Preset name cannot be empty."
                                                               : "Bank name cannot be empty.",
                                        retry);
                      }));
}

void PraxelPresetManager::addBank(const juce::String& bankName, const juce::String& presetName,
                                  std::function<void()> retry)
{
    if (bankName.isEmpty() || presetName.isEmpty())
        return;
    if (isReservedBankName(bankName))
    {
        showReservedBankNameAlert(bankName, retry);
        return;
    }
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    Corvane::File file;
    const bool nameFits = getBankFile(bankName, file).ok;
    // A file of that name that no bank came from (another instance's new bank,
    // or one this instance could not read) is not written over.
    if (banks.containsBank(fromJuce(bankName)) || (nameFits && file.exists()))
    {
        showError("A Bank named '" + bankName + bankExists, retry);
        return;
    }
    if (! nameFits)
    {
        showError(badFileName, retry);
        return;
    }
    int d = -1;
    int e = -1;
    if (! getCurrentPair(d, e) || persistenceManager == nullptr)
        return;

    const Corvane::Program& current = banks.getBank(d).getProgram(e);
    const bool temporary = current.isTemporary();
    const Corvane::ProgramBank bank(fromJuce(bankName), Corvane::Program::createCopyNamed(fromJuce(presetName), current),
                                    banks.getBank(d).getApplicationDescriptor());
    if (! persistenceManager->save(file, bank).ok)
    {
        showError(withPresetsFolder("Error creating the Bank.\nPlease check your user permissions for the Bank "
                                    "path:\n\n"),
                  retry);
        return;
    }
    // Only now that the copy is stored does the never-saved preset leave its bank.
    if (temporary)
        banks.getBank(d).removeProgram(e);
    banks.addBank(bank, true);
    application.getUndoRedoHandler().clear();
    broadcast(bankCreatedMessage);
}

void PraxelPresetManager::removeBank(int bankIndex)
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    if (bankIndex < 0 || bankIndex >= banks.getNumBanks() || banks.getBank(bankIndex).isReadOnly())
        return;
    const juce::String name = toJuce(banks.getBank(bankIndex).getName());
    juce::String text = "Are you sure to delete '" + name + "'?";
    if (bankIndex == banks.getCurrentBankIndex())
        text << "\n\nThe selected Bank contains your current Preset, settings will be discarded.";
    dialogs->showOkCancel(juce::MessageBoxIconType::QuestionIcon, "Delete Bank", text, "Delete", "Cancel",
                          whileEditorExists([this, name](int answer) {
                              // The bank may have moved while the question was open.
                              const int index = application.getProgramBankAggregator().indexOfBank(fromJuce(name));
                              if (answer == 1 && index >= 0)
                                  removeBankUnchecked(index);
                          }));
}

bool PraxelPresetManager::removeBankUnchecked(int bankIndex)
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    if (bankIndex < 0 || bankIndex >= banks.getNumBanks())
        return false;
    if (banks.getNumBanks() < 2)
    {
        showError("You're attempting to delete the only Bank available.\n\nThis operation cannot be completed.", {});
        return false;
    }
    const juce::String name = toJuce(banks.getBank(bankIndex).getName());
    Corvane::File file;
    if (! getBankFile(name, file).ok || ! file.deleteFile().ok)
    {
        showError(withPresetsFolder("Error deleting the Bank.\nPlease check your user permissions for the Bank "
                                    "path:\n\n"),
                  [this, bankIndex] { removeBank(bankIndex); });
        return false;
    }
    if (bankIndex == banks.getCurrentBankIndex())
        application.setCurrentBank(bankIndex == 0 ? 1 : bankIndex - 1);
    FavoritePresetStore::getInstance().removeBankEntries(name);
    banks.removeBank(bankIndex);
    broadcast(bankRemovedMessage);
    return true;
}

void PraxelPresetManager::renameBank(int bankIndex)
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    if (bankIndex < 0 || bankIndex >= banks.getNumBanks())
        return;
    const juce::String oldName = toJuce(banks.getBank(bankIndex).getName());
    auto fields = std::make_unique<AlertHelper::CustomComponentsContainer>();
    juce::TextEditor* nameField = PresetFormFields::makeTextField(application, oldName);
    fields->addCustomComponent(nameField, "Bank name", true);

    dialogs->showForm(juce::MessageBoxIconType::QuestionIcon, "Rename Bank", "", "Rename", "Cancel", std::move(fields),
                      whileEditorExists([this, nameField, oldName](int answer) {
                          if (answer != 1)
                              return;
                          const int index = application.getProgramBankAggregator().indexOfBank(fromJuce(oldName));
                          if (index >= 0)
                              renameBankTo(oldName, nameField->getText().trim(), index);
                      }));
}

void PraxelPresetManager::renameBankTo(const juce::String& oldName, const juce::String& newName, int bankIndex)
{
    const Action retry = [this, bankIndex] { renameBank(bankIndex); };
    if (newName == oldName)
        return;
    if (isReservedBankName(newName))
    {
        showReservedBankNameAlert(newName, retry);
        return;
    }
    if (newName.isEmpty())
    {
        showError("Bank name cannot be empty.", retry);
        return;
    }
    if (newName.equalsIgnoreCase(oldName))
        return;
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    Corvane::File oldFile;
    Corvane::File newFile;
    const bool namesFit = getBankFile(oldName, oldFile).ok && getBankFile(newName, newFile).ok;
    if (banks.containsBank(fromJuce(newName)) || (namesFit && newFile.exists()))
    {
        showError("A Bank named '" + newName + bankExists, retry);
        return;
    }
    if (! namesFit)
    {
        showError(badFileName, retry);
        return;
    }
    if (persistenceManager == nullptr)
        return;

    const juce::String savingFailed =
        withPresetsFolder("Error saving the Bank.\nPlease check your user permissions for the Bank path:\n\n");
    Corvane::ProgramBank& bank = banks.getBank(bankIndex);
    storeIfMissing(bank, oldFile);

    // What another instance stored in the file comes along; the bank in memory
    // changes only once the renamed file is in place.
    Corvane::ProgramBank renamed(bank);
    if (! readBankFile(bank, oldFile, renamed))
    {
        showError(savingFailed, retry);
        return;
    }
    renamed.setName(fromJuce(newName));
    if (compatibilityHandler != nullptr)
        compatibilityHandler->updateBankToLatestVersion(renamed);
    renamed.setCurrentProgramIndex(0);
    if (! persistenceManager->save(newFile, renamed).ok)
    {
        showError(savingFailed, retry);
        return;
    }
    if (! oldFile.deleteFile().ok)
    {
        newFile.deleteFile();
        showError(savingFailed, retry);
        return;
    }

    // The current preset stays current, with its unsaved changes.
    const bool current = bankIndex == banks.getCurrentBankIndex() && bank.hasCurrentProgram();
    std::unique_ptr<Corvane::Program> carried;
    if (current)
        carried = std::make_unique<Corvane::Program>(bank.getCurrentProgram());
    const bool carriedModified = current && bank.getCurrentProgram().isModified();
    bank = renamed;
    if (carried != nullptr)
    {
        const int found = bank.indexOfProgram(carried->getName());
        if (found < 0)
        {
            bank.addProgram(*carried, true);
            if (carriedModified)
                bank.getCurrentProgram().setModified();
        }
        else
        {
            bank.setCurrentProgramIndex(found);
            bank.getProgram(found).applyValuesFrom(*carried);
        }
    }
    FavoritePresetStore::getInstance().renameBankEntries(oldName, newName);
    broadcast(bankRenamedMessage);
}
