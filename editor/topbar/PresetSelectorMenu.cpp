/*
 * Builds the nested preset popup from the program banks and turns a picked item id back into a
 * bank and preset. build() fills the menu and the id table together; rebuild() puts that menu into
 * the combo box, and choose() looks the selected id up in the table and passes the pair to the
 * preset manager. refreshText() uses the same table to keep the box in step with the current
 * preset.
 */
#include "editor/topbar/PresetSelectorMenu.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/presets/PraxelPresetManager.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/ProgramBankAggregator.h"
#include "ui/controls/ComboBoxWithClickCallback.h"
#include "ui/controls/PopupMenuEditableAndRemovableItem.h"
#include "ui/platform/ExternalLauncher.h"

#include <functional>

namespace
{
using Manager = juce::WeakReference<PraxelPresetManager>;

// A row's buttons sit inside the open menu: the menu goes first and the
// manager's dialog opens once the click has returned, with the manager only
// while it still exists.
std::function<void()> afterMenu(Manager manager, std::function<void(PraxelPresetManager&)> action)
{
    // Both lambdas copy manager and action, because the row that owns this function can be
    // destroyed with the menu before the posted call runs.
    return [manager, action]
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::callAsync([manager, action]
        {
            if (PraxelPresetManager* m = manager.get())
                action(*m);
        });
    };
}

// Takes nextId by reference, so successive entries get 1000001, 1000002 and so on. These ids are
// not in the id table, so choosing one runs its action and changes no preset.
juce::PopupMenu::Item actionItem(int& nextId, const juce::String& text, std::function<void()> action)
{
    juce::PopupMenu::Item item(text);
    item.itemID = nextId++;
    item.action = std::move(action);
    return item;
}

// Items other than separators.
bool holdsItems(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}
} // namespace

PresetSelectorMenu::PresetSelectorMenu(PraxelAudioApplication& app, PraxelPresetManager& manager)
    : application(app), presetManager(manager)
{
}

bool PresetSelectorMenu::currentPair(Pair& pair) const
{
    // Either index can be out of range, for instance when there is no bank; pair then keeps its
    // old value and the caller must go by the result.
    const Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const int bank = banks.getCurrentBankIndex();
    if (bank < 0 || bank >= banks.getNumBanks())
        return false;
    const int preset = banks.getBank(bank).getCurrentProgramIndex();
    if (preset < 0 || preset >= banks.getBank(bank).getNumPrograms())
        return false;
    pair = { bank, preset };
    return true;
}

juce::PopupMenu PresetSelectorMenu::build()
{
    // What other instances stored in the bank files shows when the banks are listed.
    presetManager.refreshBanksFromFiles();
    // The table must describe only the menu being built; an id left from an earlier build could
    // name a preset that has since moved.
    listed.clear();
    const Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const bool temporary = presetManager.isCurrentPresetTemporary();
    Pair current;
    const bool hasCurrent = currentPair(current);
    const bool currentBankReadOnly = hasCurrent && banks.getBank(current.bank).isReadOnly();
    const Manager manager(&presetManager);
    int nextActionId = firstActionId;

    juce::PopupMenu factory, user;
    // The limits keep ids unique: bank 998, preset 998 gives 999 x 1000 + 999 = 999999, still
    // below firstActionId.
    const int numBanks = juce::jmin(banks.getNumBanks(), listedBanks);
    for (int b = 0; b < numBanks; ++b)
    {
        const Corvane::ProgramBank& bank = banks.getBank(b);
        const bool readOnly = bank.isReadOnly();
        const juce::String bankName = Corvane::juce_ext::toJuce(bank.getName());
        juce::PopupMenu bankMenu;
        bool bankTicked = false;

        // A preset at index 999 of bank 0 would get id 2000, whose thousands point at bank 1, so
        // the loop stops before it.
        const int numPresets = juce::jmin(bank.getNumPrograms(), listedPresetsPerBank);
        for (int p = 0; p < numPresets; ++p)
        {
            const Corvane::Program& program = bank.getProgram(p);
            const juce::String name = Corvane::juce_ext::toJuce(program.getName());
            auto row = std::make_unique<PopupMenuEditableAndRemovableItem>(name);
            // A temporary current preset leaves every row unticked, and with it the bank and root
            // submenus.
            row->isTicked = hasCurrent && b == current.bank && p == current.preset && ! temporary;
            bankTicked = bankTicked || row->isTicked;
            row->onDelete = afterMenu(manager, [b, p](PraxelPresetManager& m) { m.removePreset(b, p); });
            row->onRename = afterMenu(manager, [b, p](PraxelPresetManager& m) { m.renamePreset(b, p); });
            // Goes by the program's own read-only flag, not the bank's, so a read-only preset in a
            // writable bank has neither button.
            row->setDeleteButtonVisible(! program.isReadOnly());
            row->setRenameButtonVisible(! program.isReadOnly());
            // The name is passed again as the item's text, since refreshText compares that text
            // with the preset's current name.
            bankMenu.addCustomItem(idOf(b, p), std::move(row), nullptr, name);
            listed[idOf(b, p)] = { b, p };
            // With 20 rows per column, p = 19 gives 20 % 20 = 0, so the break follows the
            // twentieth row.
            if ((p + 1) % rowsPerColumn == 0)
                bankMenu.addColumnBreak();
        }

        if (! readOnly)
        {
            bankMenu.addSeparator();
            // JUCE runs an item's action once the menu has been dismissed, so these entries need
            // no afterMenu, only the check that the manager still exists.
            bankMenu.addItem(actionItem(nextActionId, "Add new Preset...",
                                        [manager, bankName]
                                        {
                                            if (PraxelPresetManager* m = manager.get())
                                                m->addPresetIntoBank(bankName, false);
                                        }));
            bankMenu.addItem(actionItem(nextActionId, "Rename Bank",
                                        [manager, b]
                                        {
                                            if (PraxelPresetManager* m = manager.get())
                                                m->renameBank(b);
                                        }));
            bankMenu.addItem(actionItem(nextActionId, "Delete Bank",
                                        [manager, b]
                                        {
                                            if (PraxelPresetManager* m = manager.get())
                                                m->removeBank(b);
                                        }));
        }
        (readOnly ? factory : user).addSubMenu(bankName, bankMenu, true, nullptr, bankTicked, 0);
    }

    user.addSeparator();
    user.addItem(actionItem(nextActionId, "Add new Bank...",
                            [manager]
                            {
                                if (PraxelPresetManager* m = manager.get())
                                    m->addBank();
                            }));

    juce::PopupMenu root;
    // Without read-only banks the factory submenu is disabled; the user submenu always holds at
    // least the entry for adding a bank.
    root.addSubMenu("Factory Presets", factory, holdsItems(factory), nullptr,
                    hasCurrent && currentBankReadOnly && ! temporary, 0);
    root.addSubMenu("My Presets", user, holdsItems(user), nullptr, hasCurrent && ! currentBankReadOnly && ! temporary,
                    0);
    root.addSeparator();
    root.addItem(actionItem(nextActionId, "Open Presets location", [] { openPresetsFolder(); }));
    return root;
}

bool PresetSelectorMenu::find(int id, Pair& pair) const
{
    const auto entry = listed.find(id);
    if (entry == listed.end())
        return false;
    const Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const Pair found = entry->second;
    // The banks may have shrunk since the menu was built. The bank is checked first, because the
    // second test needs a valid index for getBank.
    if (found.bank >= banks.getNumBanks() || found.preset >= banks.getBank(found.bank).getNumPrograms())
        return false;
    pair = found;
    return true;
}

void PresetSelectorMenu::refreshText(ComboBoxWithClickCallback& selector) const
{
    juce::String text;
    Pair current;
    const bool hasCurrent = currentPair(current);
    if (application.isLoadingProgramBanks())
        text = "Loading...";
    else if (hasCurrent)
        text = Corvane::juce_ext::toJuce(
            application.getProgramBankAggregator().getBank(current.bank).getProgram(current.preset).getName());

    // The current preset's own item when the menu lists it under that name, so
    // a preset sharing the name with another is not the one selected.
    if (hasCurrent && ! application.isLoadingProgramBanks() && isListed(current.bank, current.preset))
    {
        const int id = idOf(current.bank, current.preset);
        const auto entry = listed.find(id);
        // A rename since the last build leaves the old text in the item; the text test then fails
        // and setText below shows the new name.
        if (entry != listed.end() && entry->second.bank == current.bank && entry->second.preset == current.preset
            && selector.indexOfItemId(id) >= 0 && selector.getItemText(selector.indexOfItemId(id)) == text)
        {
            if (selector.getSelectedId() != id || selector.getText() != text)
                selector.setSelectedIdQuietly(id);
            return;
        }
    }
    // Reached while banks load, without a current preset, or when no item matches; the id selected
    // before must not remain beside the new text.
    if (selector.getSelectedId() != 0)
        selector.setSelectedIdQuietly(0);
    selector.setText(text, juce::dontSendNotification);
    // setText selects an item of that name, if any, without delivering it.
    if (selector.getSelectedId() != 0)
        selector.setSelectedIdQuietly(selector.getSelectedId());
}

void PresetSelectorMenu::rebuild(ComboBoxWithClickCallback& selector)
{
    juce::PopupMenu menu = build();
    if (juce::PopupMenu* root = selector.getRootMenu())
        *root = std::move(menu);
    // Read after build(), which refreshes the banks from their files and may thereby change the
    // current pair.
    Pair current;
    if (currentPair(current) && isListed(current.bank, current.preset))
        selector.setSelectedIdQuietly(idOf(current.bank, current.preset));
    else
        selector.setSelectedIdQuietly(0);
}

void PresetSelectorMenu::choose(ComboBoxWithClickCallback& selector)
{
    Pair chosen;
    if (find(selector.getSelectedId(), chosen))
        presetManager.changeCurrentPreset(chosen.bank, chosen.preset);
}

void PresetSelectorMenu::openPresetsFolder()
{
    const juce::File folder = Corvane::juce_ext::toJuce(PluginProperties::getPresetsFolder());
    if (folder.isDirectory())
        ExternalLauncher::launch(folder);
}
