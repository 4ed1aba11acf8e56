/*
 * Answers what may be done with the current preset and carries out revert, tag editing, copy and
 * paste. Presets are addressed by a bank and a preset index; getCurrentPair() reads the current
 * pair from the application's banks and findPreset() turns a pair into a program, or null when out
 * of range. The "current" operations resolve the pair first and then call the indexed ones. The
 * clipboard is one program shared by the process, and dialog answers pass through guards that drop
 * them once their objects are gone.
 */
#include "app/presets/PraxelPresetManager.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/presets/FavoritePresetStore.h"
#include "app/presets/PraxelPresetAlertDialogs.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/Program.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankAggregator.h"

#include <memory>

using Corvane::juce_ext::toJuce;

namespace
{
// Outlives every preset manager: a copy made under one editor pastes under the
// next one, or in another instance of the product in the same host.
std::unique_ptr<Corvane::Program> presetClipboard;
} // namespace

PraxelPresetManager::PraxelPresetManager(PraxelAudioApplication& owner,
                                         Corvane::ProgramBankPersistenceManager* persistence,
                                         Corvane::ProgramBackwardCompatibilityHandler* compatibility)
    : application(owner), persistenceManager(persistence), compatibilityHandler(compatibility),
      dialogs(std::make_unique<PraxelPresetAlertDialogs>(owner))
{
    // Entries here must be in lower case: isReservedBankName() lowers the name asked for and then
    // compares case-sensitively, so "My Favorites" matches this one, while an entry with capitals
    // would match nothing.
    reservedBankNames.add("my favorites");
}

PraxelPresetManager::~PraxelPresetManager()
{
    // The controller forgets this manager before anything of it goes.
    broadcast(destroyingMessage);
}

void PraxelPresetManager::setDialogs(std::unique_ptr<PraxelPresetDialogs> newDialogs)
{
    // A null argument leaves the present dialogs in place, as getDialogs() and showError()
    // dereference the pointer unchecked.
    if (newDialogs != nullptr)
        dialogs = std::move(newDialogs);
}

void PraxelPresetManager::broadcast(int type)
{
    sendMessage({type, senderName, nullptr});
}

PraxelPresetDialogs::Answer PraxelPresetManager::whileEditorExists(std::function<void(int)> action) const
{
    // Both are captured when the dialog is shown and turn null when their object is deleted. An
    // editor opened in the meantime does not count, and with no editor open at the start the
    // action does not run at all.
    juce::Component::SafePointer<juce::Component> editor(application.getActiveEditor());
    juce::WeakReference<PraxelPresetManager> self(const_cast<PraxelPresetManager*>(this));
    return [editor, self, action = std::move(action)](int answer) {
        if (self.get() != nullptr && editor != nullptr && action)
            action(answer);
    };
}

PraxelPresetDialogs::Answer PraxelPresetManager::whileAlive(std::function<void(int)> action) const
{
    // For answers that must still count after the editor has closed: only the manager's own life
    // is checked.
    juce::WeakReference<PraxelPresetManager> self(const_cast<PraxelPresetManager*>(this));
    return [self, action = std::move(action)](int answer) {
        if (self.get() != nullptr && action)
            action(answer);
    };
}

void PraxelPresetManager::showError(const juce::String& text, Action retry) const
{
    dialogs->showMessage(juce::MessageBoxIconType::WarningIcon, "Error", text, "Close",
                         whileEditorExists([retry = std::move(retry)](int) {
                             // Retry is optional, and the answer's value is ignored because the
                             // alert has a single button.
                             if (retry)
                                 retry();
                         }));
}

bool PraxelPresetManager::isReservedBankName(const juce::String& bankName) const
{
    return reservedBankNames.contains(bankName.toLowerCase(), false);
}

// Current pair ---------------------------------------------------------------

bool PraxelPresetManager::getCurrentPair(int& bank, int& preset) const
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    // On false the two outputs stay untouched, which is why callers start them at -1.
    if (! banks.hasCurrentBank() || ! banks.getCurrentBank().hasCurrentProgram())
        return false;
    bank = banks.getCurrentBankIndex();
    preset = banks.getCurrentBank().getCurrentProgramIndex();
    return true;
}

bool PraxelPresetManager::isCurrentPair(int bank, int preset) const
{
    int currentBank = -1;
    int currentPreset = -1;
    // With no current pair this is false even for (-1, -1), since getCurrentPair() is tested
    // first.
    return getCurrentPair(currentBank, currentPreset) && bank == currentBank && preset == currentPreset;
}

const Corvane::ProgramBank* PraxelPresetManager::getCurrentBank() const
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    return banks.hasCurrentBank() ? &banks.getCurrentBank() : nullptr;
}

const Corvane::Program* PraxelPresetManager::getCurrentPreset() const
{
    int bank = -1;
    int preset = -1;
    return getCurrentPair(bank, preset) ? findPreset(bank, preset) : nullptr;
}

Corvane::Program* PraxelPresetManager::findPreset(int bank, int preset) const
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    // With three banks, 0 to 2 pass; the preset index is checked the same way against its bank.
    // The pointer returned refers to the program inside the bank, so changes through it change the
    // bank.
    if (bank < 0 || bank >= banks.getNumBanks())
        return nullptr;
    Corvane::ProgramBank& found = banks.getBank(bank);
    if (preset < 0 || preset >= found.getNumPrograms())
        return nullptr;
    return &found.getProgram(preset);
}

// Queries --------------------------------------------------------------------

bool PraxelPresetManager::isCurrentPresetTemporary() const
{
    const Corvane::Program* preset = getCurrentPreset();
    return preset != nullptr && preset->isTemporary();
}

bool PraxelPresetManager::isCurrentBankReadOnly() const
{
    const Corvane::ProgramBank* bank = getCurrentBank();
    return bank != nullptr && bank->isReadOnly();
}

bool PraxelPresetManager::isCurrentPresetReadOnly() const
{
    const Corvane::Program* preset = getCurrentPreset();
    return isCurrentBankReadOnly() || (preset != nullptr && preset->isReadOnly());
}

bool PraxelPresetManager::isCurrentPresetModified() const
{
    const Corvane::Program* preset = getCurrentPreset();
    return preset != nullptr && preset->isModified();
}

juce::String PraxelPresetManager::getCurrentBankName() const
{
    const Corvane::ProgramBank* bank = getCurrentBank();
    return bank != nullptr ? toJuce(bank->getName()) : juce::String();
}

juce::String PraxelPresetManager::getCurrentPresetName() const
{
    const Corvane::Program* preset = getCurrentPreset();
    return preset != nullptr ? toJuce(preset->getName()) : juce::String();
}

bool PraxelPresetManager::canModifyCurrentPreset() const
{
    return getCurrentPreset() != nullptr && ! isCurrentPresetReadOnly() && ! isCurrentPresetTemporary();
}

bool PraxelPresetManager::canEditCurrentPresetTags() const
{
    // Saving the tags stores the preset in its bank file, which a temporary
    // preset must not reach while it stays temporary in memory.
    return canModifyCurrentPreset();
}

bool PraxelPresetManager::hasClipboardPreset()
{
    return presetClipboard != nullptr;
}

const Corvane::Program* PraxelPresetManager::getClipboardPreset()
{
    return presetClipboard.get();
}

void PraxelPresetManager::clearClipboard()
{
    presetClipboard.reset();
}

bool PraxelPresetManager::canFavoriteCurrentPreset() const
{
    // Read-only presets are allowed, unlike in canModifyCurrentPreset(), because a favourite is
    // stored by name in its own file and leaves the bank alone.
    return getCurrentPreset() != nullptr && ! isCurrentPresetTemporary();
}

bool PraxelPresetManager::isCurrentPresetFavorite() const
{
    if (getCurrentPreset() == nullptr)
        return false;
    return FavoritePresetStore::getInstance().isFavorite(getCurrentBankName(), getCurrentPresetName());
}

// Revert, tags, clipboard ----------------------------------------------------

void PraxelPresetManager::revertPreset(int bank, int preset)
{
    Corvane::Program* program = findPreset(bank, preset);
    if (program == nullptr)
        return;
    program->revertToSaved(true);
    // setCurrentProgram() is given no bank index, so the whole pair has to match, not just the
    // preset's index. The message goes out in either case, after the values are back.
    if (isCurrentPair(bank, preset))
        application.setCurrentProgram(preset, true);
    broadcast(presetRevertedMessage);
}

void PraxelPresetManager::revertCurrentPreset()
{
    int bank = -1;
    int preset = -1;
    if (getCurrentPair(bank, preset))
        revertPreset(bank, preset);
}

void PraxelPresetManager::editCurrentPresetTags()
{
    int bank = -1;
    int preset = -1;
    // Without a handler nothing opens, so the message that the tags editor opened is not sent
    // either.
    if (! onEditPresetTags || ! getCurrentPair(bank, preset))
        return;
    onEditPresetTags(bank, preset);
    broadcast(tagsEditorOpenedMessage);
}

void PraxelPresetManager::copyPresetToClipboard(int bank, int preset)
{
    const Corvane::Program* program = findPreset(bank, preset);
    if (program == nullptr)
        return;
    // Later copies refill the same object, so a pointer from getClipboardPreset() stays valid
    // until clearClipboard().
    if (presetClipboard != nullptr)
        presetClipboard->applyValuesFrom(*program);
    else
        presetClipboard = std::make_unique<Corvane::Program>(*program);
}

void PraxelPresetManager::copyCurrentPresetToClipboard()
{
    int bank = -1;
    int preset = -1;
    if (getCurrentPair(bank, preset))
        copyPresetToClipboard(bank, preset);
}

void PraxelPresetManager::pastePresetFromClipboard(int bank, int preset, bool save)
{
    Corvane::Program* program = findPreset(bank, preset);
    if (presetClipboard == nullptr || program == nullptr)
        return;
    // The values go in before the save, so that the bank file receives the pasted preset; without
    // save the paste stays in memory.
    program->applyValuesFrom(*presetClipboard);
    if (isCurrentPair(bank, preset))
        application.setCurrentProgram(preset, true);
    if (save)
        savePreset(bank, preset);
}

void PraxelPresetManager::pasteClipboardIntoCurrentPreset(bool save)
{
    int bank = -1;
    int preset = -1;
    if (getCurrentPair(bank, preset))
        pastePresetFromClipboard(bank, preset, save);
}

void PraxelPresetManager::buildBankChoiceMenu(juce::PopupMenu& menu) const
{
    menu.addItem(createBankItemId, "Create new Bank...", true, false);
    menu.addSeparator();
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    // The id carries the bank's index, not its place in the menu: if bank 0 is read-only, banks 1
    // and 2 get 1000001 and 1000002, and subtracting firstBankItemId gives the index back. Bank
    // ids stay clear of createBankItemId below a million banks.
    for (int i = 0; i < banks.getNumBanks(); ++i)
        if (! banks.getBank(i).isReadOnly())
            menu.addItem(firstBankItemId + i, toJuce(banks.getBank(i).getName()), true, false);
}
