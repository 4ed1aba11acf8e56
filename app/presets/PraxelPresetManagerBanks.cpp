/*
 * Creates, deletes and renames whole banks, and brings into memory what other instances stored in
 * the bank files. addBank(), removeBank() and renameBank() open a dialog, and its callback does
 * the work, finding an existing bank again by name because indexes can shift while a dialog is
 * open. The three operations change the disk first, under the lock from getBankFilesLock(); the
 * bank list, the favorites and the broadcast messages follow once the file step has succeeded.
 * refreshBanksFromFiles() runs the other way, from file to memory, without taking that lock.
 */
#include "app/presets/PraxelPresetManager.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/presets/FavoritePresetStore.h"
#include "app/presets/PresetFileName.h"
#include "app/presets/PresetFormFields.h"
#include "app/presets/SharedPresetFile.h"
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
// Starts with the quote that closes the one opened in "A Bank named '" where addBank() and
// renameBankTo() build the text.
const char* const bankExists = "' already exists, please delete it and try again or choose another name.";
} // namespace

void PraxelPresetManager::showReservedBankNameAlert(const juce::String& bankName, std::function<void()> onClosed) const
{
    showError("'" + bankName + "' is a reserved name, please choose another one.", std::move(onClosed));
}

// Collects the two names and passes them to the overload with arguments, which repeats the checks
// and does the work.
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
                          // Any answer but 1 ends here, with nothing changed beyond the message
                          // already broadcast.
                          if (answer != 1)
                              return;
                          const juce::String bankName = bankField->getText().trim();
                          const juce::String presetName = presetField->getText().trim();
                          // A retry builds a new form, so it starts again from "My Bank" and the
                          // current preset's name, not from what was typed.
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

// Stores a copy of the current preset as the first program of a new bank. It is reached from the
// form above and from the "Save Preset" form of addPresetIntoBank(), so it can't rely on either of
// them for the name checks. Empty names end it silently.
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
    // The path may be "name (2)" when another bank's file already has the plain name. If the name
    // doesn't resolve, file holds no usable path, so its existence counts only together with
    // nameFits.
    const bool nameFits = getNewBankFile(bankName, file).ok;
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
    // Without a current preset there is nothing to copy, and the method ends without an alert.
    if (! getCurrentPair(d, e) || persistenceManager == nullptr)
        return;

    const Corvane::Program& current = banks.getBank(d).getProgram(e);
    const bool temporary = current.isTemporary();
    Corvane::ProgramBank bank(fromJuce(bankName), Corvane::Program::createCopyNamed(fromJuce(presetName), current),
                              banks.getBank(d).getApplicationDescriptor());
    // A bank built here has no identity yet and gets a random one. This must come before the save,
    // so that file and memory carry the same one.
    giveIdentity(bank);
    Corvane::Result why(true, "OK");
    {
        // The inner scope releases the lock before an alert opens or memory changes. The stamp is
        // taken under the lock, so the check in saveBankFile() compares with the file as it is at
        // this moment.
        const SharedPresetFile::Lock lock(getBankFilesLock());
        why = lock.isHeld() ? saveBankFile(file, bank, SharedPresetFile::Stamp::of(file)) : lock.getResult();
    }
    if (! why.ok)
    {
        showError(failureText("Error creating the Bank.", why), retry);
        return;
    }
    // From here on isFileOfABank() sees this path as taken, and a missing file counts as lost, not
    // as never written.
    bank.setFile(file);
    // Only now that the copy is stored does the outgoing preset change: its
    // unsaved changes live in the new preset, as the save into an existing
    // bank leaves them, and a never-saved one leaves its bank.
    if (temporary)
        banks.getBank(d).removeProgram(e);
    else
        banks.getBank(d).getProgram(e).revertToSaved(true);
    banks.addBank(bank, true);
    // The undo steps recorded so far were made before the new bank's preset existed, so none is
    // carried over.
    application.getUndoRedoHandler().clear();
    broadcast(bankCreatedMessage);
}

// An index out of range and a read-only bank are ignored without an alert.
void PraxelPresetManager::removeBank(int bankIndex)
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    if (bankIndex < 0 || bankIndex >= banks.getNumBanks() || banks.getBank(bankIndex).isReadOnly())
        return;
    // The name is what the callback keeps. If this is bank 3 and bank 1 goes away while the
    // question is open, the lookup finds it at 2.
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

// Deletes file and memory without asking; deleteOnlyPreset() calls it too, after its own question.
// True means the bank is gone from memory, false that an alert was shown or the index was invalid.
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
    Corvane::Result why = getBankFile(banks.getBank(bankIndex), file);
    if (why.ok)
    {
        // A file that holds another bank now stays as it is.
        const SharedPresetFile::Lock lock(getBankFilesLock());
        // The copy gives readBankFile() something to load into. When the file turns out to hold
        // another bank, why stays ok, so the bank still leaves memory below while the file
        // remains.
        Corvane::ProgramBank onDisk(banks.getBank(bankIndex));
        if (! lock.isHeld())
            why = lock.getResult();
        else if (! file.existsAsFile() || ! readBankFile(banks.getBank(bankIndex), file, onDisk).ok
                 || ! holdsAnotherBank(banks.getBank(bankIndex), onDisk, file))
            why = file.deleteFile();
    }
    if (! why.ok)
    {
        // The retry goes back through removeBank(), which checks the index and asks again.
        showError(failureText("Error deleting the Bank.", why), [this, bankIndex] { removeBank(bankIndex); });
        return false;
    }
    // Another bank is selected before this one goes: for bank 3 that is 2, for bank 0 it is 1,
    // which moves to 0 after the removal. The check for at least two banks guarantees that this
    // neighbour exists.
    if (bankIndex == banks.getCurrentBankIndex())
        application.setCurrentBank(bankIndex == 0 ? 1 : bankIndex - 1);
    FavoritePresetStore::getInstance().removeBankEntries(name);
    banks.removeBank(bankIndex);
    broadcast(bankRemovedMessage);
    return true;
}

// If the bank is removed or renamed elsewhere while the form is open, the lookup by its old name
// fails and the callback does nothing.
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

// Writes the bank under its new name, deletes the old file, and then replaces the bank in memory.
// Renaming "Live" to "Stage" usually writes Stage.bank and then removes Live.bank. Until both
// steps have succeeded the bank in memory keeps its old name.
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
    // A change of letter case alone, such as "live" to "Live", ends here without an alert.
    if (newName.equalsIgnoreCase(oldName))
        return;
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    Corvane::ProgramBank& bank = banks.getBank(bankIndex);
    Corvane::File oldFile;
    Corvane::File newFile;
    // Passing the bank as the exception keeps its own file from counting as taken, which would
    // push the new name to "name (2)".
    const bool namesFit = getBankFile(bank, oldFile).ok && getNewBankFile(newName, newFile, &bank).ok;
    // The bank's own file may be the new name's already ("Rock.bank" holding "Live").
    const bool inPlace = namesFit && newFile == oldFile;
    if (banks.containsBank(fromJuce(newName)) || (namesFit && ! inPlace && newFile.exists()))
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

    const char* const savingFailed = "Error saving the Bank.";
    // Held to the end of the method, so that reading the old file, writing the new one and
    // deleting the old one form one step for every instance that takes this lock.
    const SharedPresetFile::Lock lock(getBankFilesLock());
    if (lock.isHeld() && hasLostItsFile(bank, oldFile))
    {
        showError(bankGoneText(oldName), {});
        return;
    }
    // Gives a bank that has no file yet one under its old name, so that the read below has
    // something to load.
    Corvane::Result why = lock.isHeld() ? storeIfMissing(bank, oldFile) : lock.getResult();
    if (! why.ok)
    {
        showError(failureText(savingFailed, why), retry);
        return;
    }

    // What another instance stored in the file comes along; the bank in memory
    // changes only once the renamed file is in place.
    const SharedPresetFile::Stamp stamp = SharedPresetFile::Stamp::of(oldFile);
    Corvane::ProgramBank renamed(bank);
    why = readBankFile(bank, oldFile, renamed);
    if (! why.ok)
    {
        showError(failureText(savingFailed, why), retry);
        return;
    }
    if (holdsAnotherBank(bank, renamed, oldFile))
    {
        showError(bankGoneText(oldName), {});
        return;
    }
    // An identity found in the file is kept through the rename; a new one is made just for a file
    // without any.
    giveIdentity(renamed);
    renamed.setName(fromJuce(newName));
    if (compatibilityHandler != nullptr)
        compatibilityHandler->updateBankToLatestVersion(renamed);
    // The file is stored with index 0, so one instance's selection doesn't travel to the others.
    // The selection in memory is restored further down.
    renamed.setCurrentProgramIndex(0);
    // In place, the stamp from before the read is passed, so a write since then is noticed. A
    // different file was not read, so its present state is the reference.
    why = saveBankFile(newFile, renamed, inPlace ? stamp : SharedPresetFile::Stamp::of(newFile));
    if (! why.ok)
    {
        showError(failureText(savingFailed, why), retry);
        return;
    }
    if (! inPlace)
    {
        // A program that doesn't take the lock may have written the old file since it was read;
        // deleting it then would lose that change.
        why = SharedPresetFile::checkReplaceable(oldFile, stamp);
        if (why.ok)
            why = oldFile.deleteFile();
        if (! why.ok)
        {
            // Takes the new file back, so that the bank isn't on disk twice while memory still has
            // the old name.
            newFile.deleteFile();
            showError(failureText(savingFailed, why), retry);
            return;
        }
    }
    renamed.setFile(newFile);

    // The current preset stays current, with its unsaved changes.
    const bool current = bankIndex == banks.getCurrentBankIndex() && bank.hasCurrentProgram();
    std::unique_ptr<Corvane::Program> carried;
    if (current)
        carried = std::make_unique<Corvane::Program>(bank.getCurrentProgram());
    // Read before the assignment below replaces the bank's programs, and kept apart because a
    // copied program starts unmodified.
    const bool carriedModified = current && bank.getCurrentProgram().isModified();
    bank = renamed;
    if (carried != nullptr)
    {
        // Found by name because the file may order its presets differently: one at index 2 in
        // memory may be at 4 in the file.
        const int found = bank.indexOfProgram(carried->getName());
        if (found < 0)
        {
            // The file doesn't have this preset, for instance because it was never saved, so the
            // carried copy is put back.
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

// Adds and updates presets by name but removes none: a preset that is missing from the file stays
// in memory.
void PraxelPresetManager::refreshBanksFromFiles()
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    int currentBank = -1;
    int currentPreset = -1;
    getCurrentPair(currentBank, currentPreset);
    for (int b = 0; b < banks.getNumBanks(); ++b)
    {
        Corvane::ProgramBank& bank = banks.getBank(b);
        const Corvane::File& file = bank.getFile();
        if (bank.isReadOnly() || file.isNull())
            continue;
        // Read only what changed since it was last brought in.
        const SharedPresetFile::Stamp stamp = SharedPresetFile::Stamp::of(file);
        const juce::String path = toJuce(file.getFullPathName());
        const auto seen = refreshedFiles.find(path);
        if (! stamp.exists || (seen != refreshedFiles.end() && seen->second == stamp))
            continue;
        // Recorded before the read, so a file that can't be read isn't tried again until its stamp
        // changes.
        refreshedFiles[path] = stamp;
        Corvane::ProgramBank onDisk(bank);
        if (! readBankFile(bank, file, onDisk).ok || holdsAnotherBank(bank, onDisk, file))
            continue;
        // A bank read before its file had an identity learns it here.
        if (identityOf(onDisk).isNotEmpty())
            giveIdentity(bank, identityOf(onDisk));
        for (int i = 0; i < onDisk.getNumPrograms(); ++i)
        {
            const Corvane::Program& stored = onDisk.getProgram(i);
            const int here = bank.indexOfProgram(stored.getName());
            if (here < 0)
            {
                bank.addProgram(stored, false);
                continue;
            }
            Corvane::Program& preset = bank.getProgram(here);
            // The current preset is left alone even when unmodified, since new values would change
            // what is playing. Modified and never-saved presets hold settings that no file has.
            if ((b == currentBank && here == currentPreset) || preset.isModified() || preset.isTemporary()
                || preset.isReadOnly())
                continue;
            preset.applyValuesFrom(stored);
            // The values now match the file. A preset left marked as modified would be skipped by
            // the next refresh.
            preset.markAsSaved();
        }
    }
}
