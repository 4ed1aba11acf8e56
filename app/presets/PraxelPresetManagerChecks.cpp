/*
 * Decides whether a preset change or an overwrite may go on, by asking questions whose answers run
 * one of two actions. evaluatePresetChange() chains the question about a never-saved preset and
 * the one about unsaved changes; changeCurrentPreset() gives it changeTo() as the action that
 * makes the switch. Where nothing needs asking, the action runs before the call returns, otherwise
 * later from the dialog. Whatever depends on the answer therefore belongs in the actions, not
 * after the call.
 */
#include "app/presets/PraxelPresetManager.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/Program.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankAggregator.h"

using Corvane::juce_ext::fromJuce;
using Corvane::juce_ext::toJuce;

// The questions before a preset change and before a name is overwritten.

namespace
{
// Calling an empty std::function throws, and changeCurrentPreset() passes an empty onCancel.
void call(const std::function<void()>& action)
{
    if (action)
        action();
}
} // namespace

// The target's indexes are unused: the outcome depends on the outgoing preset alone.
void PraxelPresetManager::evaluatePresetChange(int, int, std::function<void()> onContinue,
                                               std::function<void()> onCancel) const
{
    const Corvane::Program* outgoing = getCurrentPreset();
    if (outgoing == nullptr)
    {
        call(onContinue);
        return;
    }
    // The questions may outlive the outgoing preset: they look at a copy,
    // which keeps its state (a copy starts unmodified).
    auto kept = std::make_shared<Corvane::Program>(*outgoing);
    if (outgoing->isModified())
        kept->setModified();
    // The lambda holds the shared copy, which keeps it alive until the second question. A
    // never-saved preset with changes can lead to both questions in turn, and a "No" to either one
    // cancels.
    evaluateProgramIsTemporary(
        *kept,
        [this, kept, onContinue, onCancel] {
            evaluateProgramIsUnsaved(*kept, onContinue, [onCancel] { call(onCancel); });
        },
        [onCancel] { call(onCancel); });
}

void PraxelPresetManager::evaluateProgramIsTemporary(const Corvane::Program& program, Action onContinue,
                                                     Action onCancel) const
{
    if (! program.isTemporary())
    {
        call(onContinue);
        return;
    }
    dialogs->showOkCancel(juce::MessageBoxIconType::WarningIcon, "Warning",
                          "Current Preset is not saved and will be discarded, do you want to continue?", "Yes", "No",
                          whileAlive([onContinue = std::move(onContinue), onCancel = std::move(onCancel)](int answer) {
                              call(answer == 1 ? onContinue : onCancel);
                          }));
}

void PraxelPresetManager::evaluateProgramIsUnsaved(const Corvane::Program& program, Action onContinue,
                                                   Action onCancel) const
{
    // A preset change drops unsaved changes without a question unless asked to warn.
    if (! warnOnUnsavedChanges || ! program.isModified())
    {
        call(onContinue);
        return;
    }
    dialogs->showOkCancel(juce::MessageBoxIconType::WarningIcon, "Warning",
                          "Currently unsaved settings will be discarded, do you want to continue?", "Yes", "No",
                          whileAlive([onContinue = std::move(onContinue), onCancel = std::move(onCancel)](int answer) {
                              call(answer == 1 ? onContinue : onCancel);
                          }));
}

void PraxelPresetManager::changeCurrentPreset(int bank, int preset)
{
    // Choosing the never-saved current preset again keeps it: removing it
    // would leave the processors playing settings no preset holds.
    if (isCurrentPair(bank, preset) && isCurrentPresetTemporary())
        return;
    evaluatePresetChange(bank, preset, [this, bank, preset] { changeTo(bank, preset); }, {});
}

// May run long after the click, so target and outgoing preset are looked up again; a target that
// is gone ends the change.
void PraxelPresetManager::changeTo(int bank, int preset)
{
    int d = -1;
    int e = -1;
    if (findPreset(bank, preset) == nullptr)
        return;
    // With no current preset there is nothing to revert or remove.
    if (! getCurrentPair(d, e))
    {
        application.setCurrentBankAndProgram(bank, preset, true);
        return;
    }
    Corvane::Program& outgoing = *findPreset(d, e);
    const bool temporary = outgoing.isTemporary();
    if (temporary && d == bank && e == preset)
        return;
    if (! temporary)
        outgoing.revertToSaved(true);
    // The switch comes before the removal because the indexes are still those the caller meant. If
    // a never-saved preset at 5 went first, a target at 7 in the same bank would already be at 6.
    application.setCurrentBankAndProgram(bank, preset, ! temporary);
    if (temporary)
        application.getProgramBankAggregator().getBank(d).removeProgram(e);
}

// Continues at once when the name is empty, the bank index is invalid or the bank has no such
// preset. inCurrentBank changes just the wording. The test looks at the bank in memory; a name
// that exists only in the file is caught later, during the write.
void PraxelPresetManager::evaluateProgramOverwrite(const juce::String& name, int bank, bool inCurrentBank,
                                                   std::function<void()> onContinue,
                                                   std::function<void()> onCancel) const
{
    Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    if (name.isEmpty() || bank < 0 || bank >= banks.getNumBanks()
        || ! banks.getBank(bank).containsProgram(fromJuce(name)))
    {
        call(onContinue);
        return;
    }
    const juce::String text = "A Preset named '" + name + "' already exists in the "
                              + (inCurrentBank ? "current" : "selected") + " Bank '"
                              + toJuce(banks.getBank(bank).getName()) + "'.\n\nDo you want to overwrite it?";
    dialogs->showOkCancel(juce::MessageBoxIconType::WarningIcon, "Warning", text, "Yes", "No",
                          whileAlive([onContinue = std::move(onContinue), onCancel = std::move(onCancel)](int answer) {
                              call(answer == 1 ? onContinue : onCancel);
                          }));
}

// Shown when the bank's file has a preset of this name that memory didn't know of, so no overwrite
// question was asked.
void PraxelPresetManager::showPresetAlreadyStoredAlert(const juce::String& name, std::function<void()> onClosed) const
{
    dialogs->showMessage(juce::MessageBoxIconType::WarningIcon, "Error",
                         "A Preset named '" + name
                             + "' has already been stored by another instance, please choose another name.",
                         "Close", whileEditorExists([onClosed = std::move(onClosed)](int) { call(onClosed); }));
}
