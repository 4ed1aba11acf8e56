/*
 * Saves, renames and deletes single presets, and holds the bank file helpers that the bank
 * operations share. A change goes through updateBankFile(), which locks, reads the file into a
 * copy, lets the caller change that copy and writes it back. The caller then applies the same
 * change to memory, updates the favorites where names are affected and broadcasts a message. Two
 * marks guard the file: the identity in its metadata tells whether it still holds the same bank,
 * and a stamp tells whether it changed since it was read.
 */
#include "app/presets/PraxelPresetManager.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/presets/FavoritePresetStore.h"
#include "app/presets/PresetFileName.h"
#include "app/presets/PresetFormFields.h"
#include "app/presets/SharedPresetFile.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/ProgramBackwardCompatibilityHandler.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankAggregator.h"
#include "framework/programs/ProgramBankPersistenceManager.h"
#include "ui/popups/AlertHelper.h"

#include <set>

using Corvane::juce_ext::fromJuce;
using Corvane::juce_ext::toJuce;

// Saving, renaming and deleting presets. Each write re-reads the bank's file
// first, so presets other instances stored in it survive.

namespace
{
const char* const savingFailed = "Error saving the Preset.";
const char* const removingFailed = "Error removing the Preset.";
} // namespace

// Bank files -----------------------------------------------------------------

Corvane::Result PraxelPresetManager::getBankFile(const juce::String& bankName, Corvane::File& file)
{
    // Callers report a failure here as a name that can't be used in a file name.
    return PresetFileName::resolve(PluginProperties::getPresetsFolder(), fromJuce(bankName), ".bank", file);
}

Corvane::Result PraxelPresetManager::getBankFile(const Corvane::ProgramBank& bank, Corvane::File& file)
{
    if (! bank.getFile().isNull())
    {
        file = bank.getFile();
        return Corvane::Result(true, "OK");
    }
    return getBankFile(toJuce(bank.getName()), file);
}

// The returned path serves only to make the lock. It can't collide with a bank's file, as
// getBankFile() gives those names the ".bank" ending.
Corvane::File PraxelPresetManager::getBankFilesLock()
{
    // One lock for every bank file: a rename or a new bank touches the folder.
    return PluginProperties::getPresetsFolder().getChildFile("Banks");
}

// The exception is matched by address, so it must be the object inside the aggregator; a copy of
// the bank would not be recognized. Null excepts no bank.
bool PraxelPresetManager::isFileOfABank(const Corvane::File& file, const Corvane::ProgramBank* except) const
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    for (int i = 0; i < banks.getNumBanks(); ++i)
        if (&banks.getBank(i) != except && banks.getBank(i).getFile() == file)
            return true;
    return false;
}

// For "Rock", when Rock.bank belongs to a bank called "Live", the result is "Rock (2).bank". Only
// files of banks in memory count as taken; whether the path exists on disk is left to the callers
// to check.
Corvane::Result PraxelPresetManager::getNewBankFile(const juce::String& bankName, Corvane::File& file,
                                                    const Corvane::ProgramBank* except) const
{
    // The bank's name, or, when another bank's file (whatever that bank is
    // called) has it, the first free "name (2)", "name (3)" ...
    Corvane::Result named = getBankFile(bankName, file);
    // Also stops as soon as a candidate doesn't resolve, and that failed result is what the caller
    // gets.
    for (int n = 2; named.ok && isFileOfABank(file, except) && n < 1000; ++n)
        named = getBankFile(bankName + " (" + juce::String(n) + ")", file);
    return named;
}

// The folder's path goes at the very end, so each text passed in has to finish with its own label
// and line breaks.
juce::String PraxelPresetManager::withPresetsFolder(const char* text)
{
    return juce::String(text) + toJuce(PluginProperties::getPresetsFolder().getFullPathName());
}

juce::String PraxelPresetManager::failureText(const char* headline, const Corvane::Result& why)
{
    using SharedPresetFile::Problem;
    // Stays in use for the permission and unknown problems, which set no text of their own below.
    const char* reason = "Please check your user permissions for the Bank path:";
    switch (SharedPresetFile::classify(why))
    {
        case Problem::diskFull: reason = "The disk is full. Please free some space on the disk of the Bank path:"; break;
        case Problem::readOnly: reason = "The Bank file is read-only. Please make it writable in the Bank path:"; break;
        case Problem::laterRelease:
            reason = "The Bank file was written by a later release, whose presets this one could lose; it stays "
                     "as it is. Bank path:";
            break;
        case Problem::damaged: reason = "The Bank file is damaged; it stays as it is. Bank path:"; break;
        case Problem::changed:
            reason = "Another program changed the Bank file meanwhile; it stays as it is. Please try again. "
                     "Bank path:";
            break;
        case Problem::removed:
            reason = "Another program removed the Bank file meanwhile. Please try again. Bank path:";
            break;
        case Problem::busy: reason = "Another instance is writing into the Bank path. Please try again:"; break;
        case Problem::permission:
        case Problem::unknown: break;
    }
    // The temporary string lives until the whole expression is done, so the raw pointer is valid
    // while withPresetsFolder() copies the text.
    return withPresetsFolder((juce::String(headline) + "\n" + reason + "\n\n").toRawUTF8());
}

// The caller passes a copy of the bank, which holds the file's content on success and is to be
// discarded on failure, as a failed load may have left it half changed. A failure comes back as a
// permission problem, as a later release's file or, for everything else, as a damaged file.
Corvane::Result PraxelPresetManager::readBankFile(const Corvane::ProgramBank& bank, const Corvane::File& file,
                                                  Corvane::ProgramBank& copy)
{
    // Reading adds to the metadata the copy holds: the identity must be the file's.
    copy.getMetadata().remove(identityKey());
    const Corvane::Result read = persistenceManager != nullptr ? persistenceManager->load(file, copy, compatibilityHandler)
                                                               : Corvane::Result(false, "KO");
    if (! read.ok)
    {
        // An empty file counts as missing: nothing is on disk that could be lost.
        if (file.existsAsFile() && file.getSize() == 0)
        {
            // The copy lost its identity above and the failed load may have touched it, so it is
            // set back to the bank in memory. With the identities equal again, holdsAnotherBank()
            // accepts the empty file as this bank's.
            copy = bank;
            return Corvane::Result(true, "OK");
        }
        const SharedPresetFile::Problem problem = SharedPresetFile::classify(read);
        return problem == SharedPresetFile::Problem::permission ? read
                                                                : SharedPresetFile::failure(SharedPresetFile::Problem::damaged);
    }
    // A later release's file may hold what this one dropped on reading it.
    if (compatibilityHandler != nullptr && copy.getVersion() > compatibilityHandler->getLatestVersion())
        return SharedPresetFile::failure(SharedPresetFile::Problem::laterRelease);
    return read;
}

// Expects the caller to hold the bank files lock. whenRead is the stamp taken before the file was
// read, or just before this call for a file that wasn't read; comparing it catches programs that
// write without taking the lock.
Corvane::Result PraxelPresetManager::saveBankFile(const Corvane::File& file, const Corvane::ProgramBank& bank,
                                                  const SharedPresetFile::Stamp& whenRead)
{
    if (persistenceManager == nullptr)
        return Corvane::Result(false, "KO");
    const Corvane::File folder = file.getParentDirectory();
    // The first save may find no presets folder yet.
    if (! folder.isDirectory())
    {
        const Corvane::Result made = folder.createDirectory();
        if (! made.ok)
            return made;
    }
    const Corvane::Result replaceable = SharedPresetFile::checkReplaceable(file, whenRead);
    if (! replaceable.ok)
        return replaceable;
    return persistenceManager->save(file, bank);
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const Corvane::String& PraxelPresetManager::identityKey()
{
    static const Corvane::String key("Identity");
    return key;
}

// An empty result stands for no identity, whether the entry is missing or isn't a string.
juce::String PraxelPresetManager::identityOf(const Corvane::ProgramBank& bank)
{
    const auto& metadata = bank.getMetadata();
    if (! metadata.containsKey(identityKey()) || ! metadata.get(identityKey()).isString())
        return {};
    return toJuce(metadata.get(identityKey()).getStringReference());
}

// A given identity replaces the one the bank has. Without one, an existing identity is kept and
// only a bank that has none gets a random one, so calling this again changes nothing.
void PraxelPresetManager::giveIdentity(Corvane::ProgramBank& bank, juce::String identity)
{
    if (identity.isEmpty())
        identity = identityOf(bank).isNotEmpty() ? identityOf(bank) : juce::Uuid().toString();
    bank.getMetadata().set(identityKey(), Corvane::Variant(fromJuce(identity)));
}

// Separates a bank whose file was removed from one that was never stored. It has to be asked
// before storeIfMissing(), which would write the removed file again and bring back a bank that
// another instance deleted.
bool PraxelPresetManager::hasLostItsFile(const Corvane::ProgramBank& bank, const Corvane::File& file)
{
    // A bank that never had a file has nothing on disk to lose.
    return ! bank.getFile().isNull() && ! file.existsAsFile();
}

// Take a bank with identity A. A file with A, or with the identity derived from A and this file's
// name, is the same bank; a file with B, or with no identity at all, is another one. A bank
// without an identity has nothing to compare and accepts whatever the file holds.
bool PraxelPresetManager::holdsAnotherBank(const Corvane::ProgramBank& bank, const Corvane::ProgramBank& fromFile,
                                           const Corvane::File& file)
{
    // The file may have been given the identity of a copy since this bank was
    // read: still the same bank.
    const juce::String own = identityOf(bank);
    const juce::String theirs = identityOf(fromFile);
    return own.isNotEmpty() && theirs != own && theirs != identityOfCopy(own, file);
}

// A random identity would differ between two instances that handle the same copy at once. The file
// name is put in lower case, so "Live.bank" and "live.bank" lead to the same result. An MD5 digest
// has 16 bytes, exactly what a Uuid is made from.
juce::String PraxelPresetManager::identityOfCopy(const juce::String& identity, const Corvane::File& file)
{
    // Made from the source's identity and the file's name alone, so that every
    // instance that reads the folder gives a copy the same one.
    const juce::String seed = identity + "/" + toJuce(file.getFileName(true)).toLowerCase();
    const juce::MemoryBlock digest = juce::MD5(seed.toUTF8()).getRawChecksumData();
    return juce::Uuid(static_cast<const juce::uint8*>(digest.getData())).toString();
}

// Suppose Live.bank and Live2.bank both carry A. The first puts A into the set and is skipped; the
// second finds A there and gets the identity derived from A and its own file name, in the file
// first and then in memory.
void PraxelPresetManager::giveCopiesIdentitiesOfTheirOwn(Corvane::ProgramBankAggregator& banks,
                                                         Corvane::ProgramBankPersistenceManager& persistence,
                                                         Corvane::ProgramBackwardCompatibilityHandler* handler)
{
    // A bank file copied by hand carries its source's identity; the first file
    // in name order keeps it, and each later one is given its own, written
    // into it at once so that no instance takes one for the other.
    std::set<juce::String> seen;
    for (int b = 0; b < banks.getNumBanks(); ++b)
    {
        Corvane::ProgramBank& bank = banks.getBank(b);
        const juce::String identity = identityOf(bank);
        const Corvane::File& file = bank.getFile();
        if (identity.isEmpty() || file.isNull() || seen.insert(identity).second)
            continue;
        const juce::String own = identityOfCopy(identity, file);
        // Taken anew for each copy and released at the end of its turn. If it can't be had, this
        // bank keeps the shared identity for now and the loop goes on.
        const SharedPresetFile::Lock lock(getBankFilesLock());
        if (! lock.isHeld())
            continue;
        const SharedPresetFile::Stamp stamp = SharedPresetFile::Stamp::of(file);
        Corvane::ProgramBank onDisk(bank);
        // Loading adds to the metadata already there, so a leftover identity would look like the
        // file's own.
        onDisk.getMetadata().remove(identityKey());
        if (! persistence.load(file, onDisk, handler).ok
            || (handler != nullptr && onDisk.getVersion() > handler->getLatestVersion()))
            continue;
        // Written only while the file still carries the source's identity; if another instance has
        // already replaced it, that one is taken over below.
        if (identityOf(onDisk) == identity)
        {
            giveIdentity(onDisk, own);
            // After a failed write the bank in memory is left as it was, so it doesn't claim an
            // identity its file lacks.
            if (! SharedPresetFile::checkReplaceable(file, stamp).ok || ! persistence.save(file, onDisk).ok)
                continue;
        }
        // Another instance may have given it one meanwhile: the file's counts.
        if (identityOf(onDisk).isNotEmpty())
            giveIdentity(bank, identityOf(onDisk));
    }
}

juce::String PraxelPresetManager::bankGoneText(const juce::String& bankName)
{
    return withPresetsFolder(("The Bank '" + bankName
                              + "' is no longer in its file: another instance or program deleted, renamed or "
                                "replaced it, and it is not written again.\nBank path:\n\n")
                                 .toRawUTF8());
}

// addBank() stores the current preset, so this offer fits only when that is the preset being
// saved. savePreset() checks this before it calls here.
void PraxelPresetManager::offerNewBank(const juce::String& bankName)
{
    dialogs->showOkCancel(juce::MessageBoxIconType::QuestionIcon, "Save Preset",
                          bankGoneText(bankName) + "\n\nWould you like to save the Preset in a new Bank?",
                          "Save in new Bank", "Cancel", whileEditorExists([this](int answer) {
                              if (answer == 1)
                                  addBank();
                          }));
}

// Expects the lock to be held and hasLostItsFile() to have been ruled out. The bank is not const
// because its identity and the version update stay in memory as well as going into the file.
Corvane::Result PraxelPresetManager::storeIfMissing(Corvane::ProgramBank& bank, const Corvane::File& file)
{
    // A bank that never had a file is written as it stands first.
    if (file.existsAsFile())
        return Corvane::Result(true, "OK");
    giveIdentity(bank);
    if (compatibilityHandler != nullptr)
        compatibilityHandler->updateBankToLatestVersion(bank);
    return saveBankFile(file, bank, SharedPresetFile::Stamp::of(file));
}

// The result written means that the file has the change, stopped that the callback returned false
// and nothing was saved, gone that the file is missing or holds another bank, and failed
// everything else. For gone and failed, why holds the reason. Presets are changed in the file
// alone; applying the same change to memory is up to the caller.
PraxelPresetManager::FileUpdate PraxelPresetManager::updateBankFile(
    int bankIndex, const std::function<bool(Corvane::ProgramBank& fileCopy)>& change, Corvane::Result& why)
{
    // A failed result is set first, so that the early return below doesn't leave the caller's "OK"
    // in place.
    why = Corvane::Result(false, "KO");
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    if (persistenceManager == nullptr || bankIndex < 0 || bankIndex >= banks.getNumBanks())
        return FileUpdate::failed;
    Corvane::ProgramBank& bank = banks.getBank(bankIndex);
    Corvane::File file;
    why = getBankFile(bank, file);
    if (! why.ok)
        return FileUpdate::failed;

    // Read, change and write under the lock every instance takes, so that a
    // preset another instance stores meanwhile is neither lost nor overwritten.
    const SharedPresetFile::Lock lock(getBankFilesLock());
    if (! lock.isHeld())
    {
        why = lock.getResult();
        return FileUpdate::failed;
    }
    const Corvane::Result gone(false, bankGoneText(toJuce(bank.getName())).toRawUTF8());
    if (hasLostItsFile(bank, file))
    {
        why = gone;
        return FileUpdate::gone;
    }
    // After this call the file exists, even for a bank stored for the first time, so that case
    // follows the same read and write path as the others.
    why = storeIfMissing(bank, file);
    if (! why.ok)
        return FileUpdate::failed;

    // A file that does not read back (damaged, or from a newer version) is
    // not replaced by what this instance holds.
    const SharedPresetFile::Stamp stamp = SharedPresetFile::Stamp::of(file);
    // Loading needs a bank to fill; once it is read, this copy stands for the file and not for
    // memory.
    Corvane::ProgramBank fileCopy(bank);
    why = readBankFile(bank, file, fileCopy);
    if (! why.ok)
        return FileUpdate::failed;
    if (holdsAnotherBank(bank, fileCopy, file))
    {
        why = gone;
        return FileUpdate::gone;
    }
    // A file without an identity gets one now, and it is written together with the change.
    giveIdentity(fileCopy);
    // Keeps this instance's selection out of the file. The callback may select another preset in
    // the copy before it removes one.
    fileCopy.setCurrentProgramIndex(0);
    if (compatibilityHandler != nullptr)
        compatibilityHandler->updateBankToLatestVersion(fileCopy);

    // Up to here the change exists only in the copy, so stopping leaves the file's content as it
    // was.
    if (! change(fileCopy))
        return FileUpdate::stopped;
    // The stamp dates from before the read, so a write by another program since then makes this
    // fail and does not get overwritten.
    why = saveBankFile(file, fileCopy, stamp);
    if (! why.ok)
        return FileUpdate::failed;
    // From now on a missing file counts as lost, where before this first write it counted as not
    // yet stored.
    bank.setFile(file);
    // Memory takes over the identity that was written; otherwise the next holdsAnotherBank() could
    // take the bank's own file for a foreign one.
    giveIdentity(bank, identityOf(fileCopy));
    return FileUpdate::written;
}

// Save as --------------------------------------------------------------------

void PraxelPresetManager::addPresetIntoBank(const juce::String& bankName, bool factory)
{
    // bankName only preselects an entry in the list; an empty or unknown name leaves the default
    // choice. factory changes nothing but the form's text.
    broadcast(addingPresetMessage);

    auto fields = std::make_unique<AlertHelper::CustomComponentsContainer>();
    auto* box = new juce::ComboBox();
    box->setSize(PresetFormFields::width, PresetFormFields::height);
    buildBankChoiceMenu(*box->getRootMenu());
    // Item 0 stands for a new bank, so the first existing bank at 1 is the default, and item 0 is
    // used when the list holds nothing else.
    box->setSelectedItemIndex(box->getNumItems() > 1 ? 1 : 0, juce::dontSendNotification);
    for (int i = 0; i < box->getNumItems(); ++i)
        if (box->getItemText(i) == bankName)
        {
            box->setSelectedItemIndex(i, juce::dontSendNotification);
            break;
        }
    juce::TextEditor* bankField = PresetFormFields::makeTextField(application, "");
    juce::TextEditor* presetField = PresetFormFields::makeTextField(application, getCurrentPresetName());
    fields->setSize(320, 64);
    fields->addCustomComponent(presetField, "Preset name", true);
    fields->addCustomComponent(box, "Bank", false);
    fields->addCustomComponent(bankField, "Bank name", false);

    // The field names a new bank; a chosen bank shows its name there, hidden.
    AlertHelper::CustomComponentsContainer* container = fields.get();
    // Either way the bank's name ends up in the text field, so the form's callback can read it
    // from there without asking the list what was chosen.
    auto showChoice = [box, bankField, container] {
        const bool creating = box->getSelectedItemIndex() == 0;
        bankField->setText(creating ? juce::String("My Bank") : box->getText(), false);
        bankField->setEnabled(creating);
        bankField->setAlpha(creating ? 1.0f : 0.0f);
        if (juce::Label* label = container->getLabelForComponent(bankField))
            label->setAlpha(creating ? 1.0f : 0.0f);
    };
    // The selections above were made without a notification, so the field has to be matched to the
    // list once by hand.
    showChoice();
    box->onChange = [box, bankField, showChoice] {
        showChoice();
        // Focus moves to the name only when a new bank is chosen; for an existing bank the field
        // is disabled and invisible.
        if (box->getSelectedItemIndex() == 0)
        {
            bankField->grabKeyboardFocus();
            bankField->selectAll();
        }
    };

    dialogs->showForm(
        juce::MessageBoxIconType::QuestionIcon, "Save Preset",
        factory ? "This is a factory Preset, if you want to save it, select an existing Bank or create a new one" : "",
        "Save", "Cancel", std::move(fields),
        whileEditorExists([this, bankField, presetField, bankName, factory](int answer) {
            if (answer != 1)
                return;
            const juce::String chosenBank = bankField->getText().trim();
            const juce::String presetName = presetField->getText().trim();
            // Reopens the form with the bank that was preselected at first, not with the one
            // chosen in between.
            const Action retry = [this, bankName, factory] { addPresetIntoBank(bankName, factory); };
            if (chosenBank.isEmpty() || presetName.isEmpty())
            {
                showError(presetName.isNotEmpty() ? "Bank name cannot be empty." : "Preset name cannot be empty.",
                          retry);
                return;
            }
            Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
            // The name decides, not the list entry: typing an existing bank's name as a new one
            // stores into that bank, after the overwrite question if it has such a preset.
            const int index = banks.indexOfBank(fromJuce(chosenBank));
            if (index < 0)
            {
                addBank(chosenBank, presetName, retry);
                return;
            }
            // A factory bank's name typed for a new bank must not reach its file.
            if (banks.getBank(index).isReadOnly())
            {
                showError("Factory presets cannot be overwritten.", retry);
                return;
            }
            // A "No" runs retry as well, which brings the form back so that another name can be
            // typed. The bank travels on by name, because its index may change while the question
            // is open.
            evaluateProgramOverwrite(
                presetName, index, false,
                [this, chosenBank, presetName, bankName, factory] {
                    storePresetInto(chosenBank, presetName, bankName, factory);
                },
                retry);
        }));
}

// Writes the copy into the chosen bank's file, then settles the outgoing preset, and then adds and
// selects the copy in memory. A failed write leaves the outgoing preset and its unsaved changes as
// they were.
void PraxelPresetManager::storePresetInto(const juce::String& bankName, const juce::String& presetName,
                                          const juce::String& preselect, bool factory)
{
    const Action retry = [this, preselect, factory] { addPresetIntoBank(preselect, factory); };
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const int b = banks.indexOfBank(fromJuce(bankName));
    int d = -1;
    int e = -1;
    if (b < 0 || ! getCurrentPair(d, e))
        return;
    const Corvane::String name = fromJuce(presetName);
    // Tells whether the user has already agreed to replace this name, as the overwrite question
    // looked at the same bank in memory.
    const bool overwrite = banks.getBank(b).containsProgram(name);
    // Copied before the outgoing preset is reverted further down; a copy made after that would
    // lack the unsaved changes.
    const Corvane::Program stored = Corvane::Program::createCopyNamed(name, banks.getBank(d).getProgram(e));

    bool alreadyStored = false;
    Corvane::Result why(true, "OK");
    const FileUpdate update = updateBankFile(
        b,
        [&](Corvane::ProgramBank& fileCopy) {
            // The name is in the file but wasn't in memory, so another instance stored it and
            // nobody agreed to replace it.
            if (! overwrite && fileCopy.containsProgram(name))
            {
                alreadyStored = true;
                return false;
            }
            fileCopy.addProgram(stored, false);
            return true;
        },
        why);
    // Tested first, because the stopped update would otherwise be reported below as a failed save.
    if (alreadyStored)
    {
        showPresetAlreadyStoredAlert(presetName, retry);
        return;
    }
    if (update == FileUpdate::gone)
    {
        offerNewBank(bankName);
        return;
    }
    if (update != FileUpdate::written)
    {
        showError(failureText(savingFailed, why), retry);
        return;
    }

    // The unsaved changes now live in the new preset; a never-saved one leaves its bank.
    Corvane::Program& outgoing = banks.getBank(d).getProgram(e);
    if (outgoing.isTemporary())
        banks.getBank(d).removeProgram(e);
    else
        outgoing.revertToSaved(true);
    // Uses the copy, since the outgoing preset may have been removed just above and its reference
    // must not be used any more.
    banks.getBank(b).addProgram(stored, true);
    // The index is looked up now because removing a never-saved preset from the same bank moves
    // the ones behind it down by one.
    application.setCurrentBankAndProgram(b, banks.getBank(b).indexOfProgram(name), true);
    application.getUndoRedoHandler().clear();
    broadcast(presetAddedMessage);
}

// Save -------------------------------------------------------------------------

void PraxelPresetManager::savePreset(int bankIndex, int presetIndex)
{
    if (findPreset(bankIndex, presetIndex) == nullptr)
        return;
    // Sent before the copy below is taken, so anything that responds at once sees the preset as it
    // is before the save.
    if (isCurrentPair(bankIndex, presetIndex))
        broadcast(savingCurrentPresetMessage);

    // One copy serves the whole save, so the values written don't depend on the preset staying in
    // place meanwhile.
    const Corvane::Program copy(*findPreset(bankIndex, presetIndex));
    if (copy.isReadOnly() || application.getProgramBankAggregator().getBank(bankIndex).isReadOnly())
    {
        showError("Factory presets cannot be overwritten.", {});
        return;
    }

    Corvane::Result why(true, "OK");
    const FileUpdate update = updateBankFile(
        bankIndex,
        [&copy](Corvane::ProgramBank& fileCopy) {
            // The file is searched by name, as its order may differ from memory. A preset that
            // isn't there, perhaps because another instance deleted it, is added again.
            const int found = fileCopy.indexOfProgram(copy.getName());
            if (found >= 0)
                fileCopy.getProgram(found).applyValuesFrom(copy);
            else
                fileCopy.addProgram(copy, false);
            return true;
        },
        why);
    if (update == FileUpdate::gone)
    {
        // The new bank's dialog stores the current preset.
        const juce::String bankName = toJuce(application.getProgramBankAggregator().getBank(bankIndex).getName());
        if (isCurrentPair(bankIndex, presetIndex))
            offerNewBank(bankName);
        else
            showError(bankGoneText(bankName), {});
        return;
    }
    if (update != FileUpdate::written)
    {
        showError(failureText(savingFailed, why), {});
        return;
    }
    // Marked only after the write, so a failed save leaves the preset showing its unsaved changes.
    if (Corvane::Program* saved = findPreset(bankIndex, presetIndex))
        saved->markAsSaved();
    broadcast(presetSavedMessage);
}

// A never-saved preset goes straight to the "Save Preset" form, because there is no stored version
// to replace. A read-only one goes there at once or after the question, depending on
// factoryGoesToSaveAs. For others, answer 1 replaces the stored preset and answer 2 opens the
// form.
void PraxelPresetManager::saveCurrentPresetWithConfirmDialog(bool factoryGoesToSaveAs)
{
    if (isCurrentPresetTemporary())
    {
        addPresetIntoBank("", false);
        return;
    }
    if (factoryGoesToSaveAs && isCurrentPresetReadOnly())
    {
        addPresetIntoBank("", true);
        return;
    }
    dialogs->showYesNoCancel(juce::MessageBoxIconType::QuestionIcon, "Save Preset",
                             "Would you like to replace your currently saved preset?", "Save", "Save as new Preset",
                             "Cancel", whileEditorExists([this](int answer) {
                                 // savePreset() would refuse a read-only preset with an alert, so
                                 // answer 1 leads to the form instead.
                                 if (answer == 1 && isCurrentPresetReadOnly())
                                     addPresetIntoBank("", true);
                                 else if (answer == 1)
                                     saveCurrentPreset();
                                 else if (answer == 2)
                                     addPresetIntoBank("", false);
                             }));
}

void PraxelPresetManager::saveCurrentPreset()
{
    int bank = -1;
    int preset = -1;
    if (getCurrentPair(bank, preset))
        savePreset(bank, preset);
}

// Rename -----------------------------------------------------------------------

void PraxelPresetManager::renamePreset(int bankIndex, int presetIndex)
{
    const Corvane::Program* preset = findPreset(bankIndex, presetIndex);
    if (preset == nullptr)
        return;
    if (preset->isReadOnly())
    {
        showError("Factory presets cannot be renamed.", {});
        return;
    }
    // The copy outlasts changes to the bank while the form is open. It carries the values too,
    // which renamePresetTo() needs when the file doesn't have the preset.
    auto kept = std::make_shared<const Corvane::Program>(*preset);
    const juce::String bankName = toJuce(application.getProgramBankAggregator().getBank(bankIndex).getName());
    auto fields = std::make_unique<AlertHelper::CustomComponentsContainer>();
    juce::TextEditor* nameField = PresetFormFields::makeTextField(application, toJuce(kept->getName()));
    fields->addCustomComponent(nameField, "Preset name", true);

    dialogs->showForm(
        juce::MessageBoxIconType::QuestionIcon, "Rename Preset", "", "Rename", "Cancel", std::move(fields),
        whileEditorExists([this, nameField, kept, bankName, bankIndex, presetIndex](int answer) {
            if (answer != 1)
                return;
            const juce::String newName = nameField->getText().trim();
            const Action retry = [this, bankIndex, presetIndex] { renamePreset(bankIndex, presetIndex); };
            if (newName.isEmpty())
            {
                showError("Preset name cannot be empty.", retry);
                return;
            }
            // A name that differs only in letter case, such as "pad" for "Pad", ends here without
            // an alert.
            if (newName.equalsIgnoreCase(toJuce(kept->getName())))
                return;
            // The bank is found again by name, and renamePresetTo() does the same for the preset,
            // as either may have moved while the form was open.
            const int b = application.getProgramBankAggregator().indexOfBank(fromJuce(bankName));
            if (b < 0)
                return;
            evaluateProgramOverwrite(newName, b, true, [this, b, kept, newName] { renamePresetTo(b, *kept, newName); },
                                     retry);
        }));
}

// Renames in the file first and then repeats the steps in memory. When the new name is taken and
// the user agreed, the preset that had it is removed and the renamed one survives. With presets A,
// B and C, renaming C to A leaves A with C's settings, and B.
void PraxelPresetManager::renamePresetTo(int bankIndex, const Corvane::Program& kept, const juce::String& newName)
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    if (bankIndex < 0 || bankIndex >= banks.getNumBanks())
        return;
    Corvane::ProgramBank& bank = banks.getBank(bankIndex);
    const Corvane::String oldName = kept.getName();
    const Corvane::String name = fromJuce(newName);
    const int oldIndex = bank.indexOfProgram(oldName);
    const Action retry = [this, bankIndex, oldIndex] { renamePreset(bankIndex, oldIndex); };
    if (oldIndex < 0)
        return;
    const bool overwrite = bank.containsProgram(name);

    bool alreadyStored = false;
    Corvane::Result why(true, "OK");
    const FileUpdate update = updateBankFile(bankIndex, [&](Corvane::ProgramBank& fileCopy) {
        if (overwrite)
        {
            // Selecting the preset to be renamed first means that the one removed below isn't the
            // copy's current preset.
            const int from = fileCopy.indexOfProgram(oldName);
            if (from >= 0)
                fileCopy.setCurrentProgramIndex(from);
            const int over = fileCopy.indexOfProgram(name);
            if (over >= 0)
                fileCopy.removeProgram(over);
        }
        // Searched again because the removal may have moved it: C at index 2 is at 1 once A at
        // index 0 is gone.
        const int from = fileCopy.indexOfProgram(oldName);
        if (from < 0)
        {
            if (! overwrite && fileCopy.containsProgram(name))
            {
                alreadyStored = true;
                return false;
            }
            // Stored as it was saved: unsaved changes reach a file only by Save.
            Corvane::Program saved(kept);
            saved.revertToSaved(false);
            fileCopy.addProgram(Corvane::Program::createCopyNamed(name, saved), false);
        }
        else
            fileCopy.getProgram(from).setName(name);
        return true;
    }, why);
    // Has to precede the checks on the update, where the stopped write would count as a failed
    // save.
    if (alreadyStored)
    {
        showPresetAlreadyStoredAlert(newName, retry);
        return;
    }
    if (update == FileUpdate::gone)
    {
        showError(bankGoneText(toJuce(bank.getName())), {});
        return;
    }
    if (update != FileUpdate::written)
    {
        showError(failureText(savingFailed, why), retry);
        return;
    }

    // Memory follows the file only now. The renamed preset becomes the bank's
    // current one when it took another's place, and is reloaded when that
    // changes what plays.
    bool reload = false;
    if (overwrite)
    {
        const bool bankIsCurrent = bankIndex == banks.getCurrentBankIndex();
        const int over = bank.indexOfProgram(name);
        // Compared before the next line changes the selection. If A at 0 was playing and C at 2
        // takes its place, 0 and 2 differ and C must be loaded; if C was already playing, only its
        // name changes.
        reload = bankIsCurrent && bank.getCurrentProgramIndex() != bank.indexOfProgram(oldName);
        // The renamed preset is selected before the other goes, so the bank isn't left with its
        // current preset removed.
        bank.setCurrentProgramIndex(bank.indexOfProgram(oldName));
        bank.removeProgram(over);
    }
    // The index from the start of the method may be one too high after the removal.
    const int renamed = bank.indexOfProgram(oldName);
    bank.getProgram(renamed).setName(name);
    if (reload)
        application.setCurrentProgram(renamed, true);
    // Favorites refer to presets by bank and preset name, so they have to follow the new name.
    FavoritePresetStore::getInstance().renamePresetEntries(toJuce(bank.getName()), toJuce(oldName), newName);
    broadcast(presetRenamedMessage);
}

void PraxelPresetManager::renameCurrentPreset()
{
    int bank = -1;
    int preset = -1;
    if (getCurrentPair(bank, preset))
        renamePreset(bank, preset);
}

// Delete -----------------------------------------------------------------------

void PraxelPresetManager::removePreset(int bankIndex, int presetIndex)
{
    const Corvane::Program* preset = findPreset(bankIndex, presetIndex);
    if (preset == nullptr)
        return;
    Corvane::ProgramBank& bank = application.getProgramBankAggregator().getBank(bankIndex);
    if (preset->isReadOnly() || bank.isReadOnly())
    {
        showError("Factory presets cannot be removed", {});
        return;
    }
    const juce::String name = toJuce(preset->getName());
    const juce::String bankName = toJuce(bank.getName());
    // Builds the callback for both questions. It keeps names and not indexes, so the deletion
    // reaches the preset the user was asked about even if others moved meanwhile.
    auto act = [this, bankName, name](bool only) {
        return whileEditorExists([this, bankName, name, only](int answer) {
            const int b = application.getProgramBankAggregator().indexOfBank(fromJuce(bankName));
            if (answer != 1 || b < 0)
                return;
            if (only)
                deleteOnlyPreset(b, name);
            else
                deletePresetFromBank(b, name);
        });
    };
    // Counts the presets in memory. The file may hold more, which deleteOnlyPreset() checks before
    // it lets the bank go.
    if (bank.getNumPrograms() > 1)
        dialogs->showOkCancel(juce::MessageBoxIconType::QuestionIcon, "Delete Preset",
                              "Are you sure to delete '" + name + "' ? ", "Delete", "Cancel", act(false));
    else
        dialogs->showOkCancel(juce::MessageBoxIconType::WarningIcon, "Warning",
                              "This is the only Preset available in the '" + bankName
                                  + "' Bank.\nRemoving this Preset will cause the Bank to be removed.\n\n"
                                    "Do you want to continue?",
                              "Delete", "Cancel", act(true));
}

// Removes the preset from the file and then from memory. A preset that is no longer there when the
// question is answered ends it silently.
void PraxelPresetManager::deletePresetFromBank(int bankIndex, const juce::String& presetName)
{
    Corvane::ProgramBank& bank = application.getProgramBankAggregator().getBank(bankIndex);
    const Corvane::String name = fromJuce(presetName);
    const int preset = bank.indexOfProgram(name);
    if (preset < 0)
        return;
    const Action retry = [this, bankIndex, preset] { removePreset(bankIndex, preset); };

    // Starts as true so that a failure before the callback runs, such as a lock that isn't held,
    // is still reported.
    bool inFile = true;
    Corvane::Result why(true, "OK");
    const FileUpdate update = updateBankFile(
        bankIndex,
        [&](Corvane::ProgramBank& fileCopy) {
            const int w = fileCopy.indexOfProgram(name);
            // Nothing in the file needs removing, so the write is skipped; the preset still leaves
            // memory and the favorites below.
            if (w < 0)
            {
                inFile = false;
                return false;
            }
            fileCopy.setCurrentProgramIndex(w == 0 ? 1 : w - 1);
            fileCopy.removeProgram(w);
            return true;
        },
        why);
    if (update == FileUpdate::gone)
    {
        showError(bankGoneText(toJuce(bank.getName())), {});
        return;
    }
    if (inFile && update != FileUpdate::written)
    {
        showError(failureText(removingFailed, why), retry);
        return;
    }
    removeFromMemory(bankIndex, preset);
    FavoritePresetStore::getInstance().removeFavorite(toJuce(bank.getName()), presetName);
    broadcast(presetRemovedMessage);
}

void PraxelPresetManager::deleteOnlyPreset(int bankIndex, const juce::String& presetName)
{
    // Another instance may have stored presets in the bank's file meanwhile:
    // then only this one leaves the file, and the bank stays with theirs.
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    Corvane::ProgramBank& bank = banks.getBank(bankIndex);
    const Corvane::String name = fromJuce(presetName);
    Corvane::File file;
    Corvane::ProgramBank onDisk(bank);
    const Action retry = [this, bankIndex] { removePreset(bankIndex, 0); };
    // This first read, made without the lock, only decides which way to go. updateBankFile() reads
    // the file again under the lock before anything is changed.
    if (getBankFile(bank, file).ok && file.existsAsFile())
    {
        const Corvane::Result read = readBankFile(bank, file, onDisk);
        if (! read.ok)
        {
            showError(failureText(removingFailed, read), retry);
            return;
        }
        // Presets of others are in the file if it has more than this one. With "Pad" to delete, a
        // file with Pad and Bass has 2 > 1 and one with just Bass has 1 > 0, so the bank stays; a
        // file with Pad alone has 1 > 1, which is false, and the bank goes.
        const int own = onDisk.indexOfProgram(name);
        // A file that holds another bank now is not this one's to change.
        if (onDisk.getNumPrograms() > (own >= 0 ? 1 : 0) && ! holdsAnotherBank(bank, onDisk, file))
        {
            Corvane::ProgramBank remaining(onDisk);
            Corvane::Result why(true, "OK");
            const FileUpdate update = updateBankFile(
                bankIndex,
                [&](Corvane::ProgramBank& fileCopy) {
                    const int w = fileCopy.indexOfProgram(name);
                    if (w >= 0)
                    {
                        fileCopy.setCurrentProgramIndex(w == 0 ? 1 : w - 1);
                        fileCopy.removeProgram(w);
                    }
                    fileCopy.setCurrentProgramIndex(0);
                    // Takes the copy as it is about to be written, so memory later gets the state
                    // read under the lock and not that of the first read.
                    remaining = fileCopy;
                    return true;
                },
                why);
            if (update != FileUpdate::written)
            {
                showError(failureText(removingFailed, why), retry);
                return;
            }
            const bool current = bankIndex == banks.getCurrentBankIndex();
            bank = remaining;
            bank.setFile(file);
            // The preset that was playing from this bank is gone, so the first of the remaining
            // ones is loaded.
            if (current)
                application.setCurrentProgram(0, true);
            FavoritePresetStore::getInstance().removeFavorite(toJuce(bank.getName()), presetName);
            broadcast(presetRemovedMessage);
            return;
        }
    }
    // Reached when the file is missing, holds nothing but this preset or belongs to another bank.
    // removeBankUnchecked() shows its own alerts, so a failure needs no further report here.
    if (removeBankUnchecked(bankIndex))
        broadcast(presetRemovedMessage);
}

// Expects the bank to have a second preset. If the one to remove is current, its neighbour is
// selected first: for 4 that is 3, for 0 it is 1, which becomes 0 after the removal.
void PraxelPresetManager::removeFromMemory(int bankIndex, int preset)
{
    if (isCurrentPair(bankIndex, preset))
        application.setCurrentProgram(preset == 0 ? 1 : preset - 1, false);
    application.getProgramBankAggregator().getBank(bankIndex).removeProgram(preset);
}

void PraxelPresetManager::removeCurrentPreset()
{
    int bank = -1;
    int preset = -1;
    if (getCurrentPair(bank, preset))
        removePreset(bank, preset);
}
