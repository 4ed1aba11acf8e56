/*
 * Lets editor tests lay out banks of presets in memory, open the editor over them and answer its
 * dialogs by button text. SetUp clears the banks and the presets folder, and openTopBar opens the
 * editor and puts the scripted dialogs into its preset manager; a test may add banks before or
 * after that. Each dialog request is queued with its callback, and nothing is answered until press
 * or dismissAll runs that callback. A LaunchRecorder diverts launches while it lives, and the free
 * functions at the end read a built menu without showing it.
 */
#pragma once

#include "MainEditorFixture.h"

#include "app/presets/PraxelPresetDialogs.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankPersistenceManager.h"
#include "ui/controls/PopupMenuEditableAndRemovableItem.h"
#include "ui/platform/ExternalLauncher.h"
#include "ui/popups/AlertHelper.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace EditorTest
{
/** The preset manager's dialogs, held open until the test answers them in the
    order they were shown. */
class ScriptedDialogs : public PraxelPresetDialogs
{
public:
    struct Dialog
    {
        juce::String title;
        juce::String text;
        juce::StringArray buttons;
        // Null for messages and plain questions; showForm supplies it, and it lives until the
        // dialog has been answered.
        std::unique_ptr<AlertHelper::CustomComponentsContainer> fields;
        Answer answer;
    };

    void showMessage(juce::MessageBoxIconType, const juce::String& title, const juce::String& text,
                     const juce::String& button, Answer onClosed) override
    {
        push(title, text, { button }, nullptr, std::move(onClosed));
    }
    void showOkCancel(juce::MessageBoxIconType, const juce::String& title, const juce::String& text,
                      const juce::String& ok, const juce::String& cancel, Answer onAnswer) override
    {
        push(title, text, { ok, cancel }, nullptr, std::move(onAnswer));
    }
    void showYesNoCancel(juce::MessageBoxIconType, const juce::String& title, const juce::String& text,
                         const juce::String& yes, const juce::String& no, const juce::String& cancel,
                         Answer onAnswer) override
    {
        push(title, text, { yes, no, cancel }, nullptr, std::move(onAnswer));
    }
    void showForm(juce::MessageBoxIconType, const juce::String& title, const juce::String& text,
                  const juce::String& ok, const juce::String& cancel,
                  std::unique_ptr<AlertHelper::CustomComponentsContainer> fields, Answer onAnswer) override
    {
        push(title, text, { ok, cancel }, std::move(fields), std::move(onAnswer));
    }

    bool isEmpty() const { return open.empty(); }
    size_t size() const { return open.size(); }
    Dialog& front() { return *open.front(); }

    // Presses the button of that text on the oldest open dialog.
    void press(const juce::String& button)
    {
        ASSERT_FALSE(open.empty()) << "no dialog open for " << button;
        std::unique_ptr<Dialog> dialog = std::move(open.front());
        // The dialog leaves the queue before its callback runs, so a callback that opens another
        // dialog appends to a queue that no longer holds this one. The local pointer keeps the
        // callback and the form fields alive until the call returns.
        open.erase(open.begin());
        // The position decides the number the callback gets: with { yes, no, cancel }, no is index
        // 1 and gives 2, while cancel is index 2 and gives 0. The only button of a message is both
        // first and last, so it gives 0, not 1.
        const int index = dialog->buttons.indexOf(button);
        // With an unknown text press returns here, the dialog already off the queue and its
        // callback not called.
        ASSERT_GE(index, 0) << button << " on " << dialog->title;
        // 1 for the first button, 2 for the middle of three, 0 for the last.
        const int answer = index == dialog->buttons.size() - 1 ? 0 : index + 1;
        if (dialog->answer)
            dialog->answer(answer);
    }
    void dismissAll()
    {
        // The queue is checked afresh each round, so dialogs opened by a callback are dismissed as
        // well. Each gets 0, the number press gives for the last button.
        while (! open.empty())
        {
            std::unique_ptr<Dialog> dialog = std::move(open.front());
            open.erase(open.begin());
            if (dialog->answer)
                dialog->answer(0);
        }
    }

private:
    void push(const juce::String& title, const juce::String& text, juce::StringArray buttons,
              std::unique_ptr<AlertHelper::CustomComponentsContainer> fields, Answer answer)
    {
        auto dialog = std::make_unique<Dialog>();
        dialog->title = title;
        dialog->text = text;
        dialog->buttons = std::move(buttons);
        dialog->fields = std::move(fields);
        dialog->answer = std::move(answer);
        open.push_back(std::move(dialog));
    }

    // Oldest first. The dialogs are held by pointer, so a reference from front() stays valid when
    // push makes the vector grow, until that dialog is answered.
    std::vector<std::unique_ptr<Dialog>> open;
};

// Records what goes to the launcher for its lifetime.
class LaunchRecorder
{
public:
    // setFunction returns the function it replaces, which is kept for the destructor to restore.
    // The lambda captures this, so the recorder must stay at one address, hence the deleted
    // copies.
    LaunchRecorder()
        : previous(ExternalLauncher::setFunction([this](const juce::String& target)
          {
              targets.add(target);
              return true;
          }))
    {
    }
    ~LaunchRecorder() { ExternalLauncher::setFunction(previous); }
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;

    juce::StringArray targets;

private:
    ExternalLauncher::Function previous;
};

/** The editor over banks the test lays out, in memory and, on demand, in the
    presets folder; the preset manager's dialogs are scripted. */
class TopBarTest : public MainEditorTest
{
protected:
    void SetUp() override
    {
        // The prototype is copied from bank 0 before removeAllBanks takes that bank away. The
        // static pointer keeps it, so later tests reuse it and don't read bank 0 again.
        Corvane::ProgramBankAggregator& banks = app().getProgramBankAggregator();
        if (prototype == nullptr)
            prototype = std::make_unique<Corvane::Program>(banks.getBank(0).getPrototype());
        emptyPresetsFolder();
        banks.removeAllBanks();
    }
    void TearDown() override
    {
        // The dialogs go with the editor's preset manager.
        if (editor != nullptr && dialogs != nullptr)
            dialogs->dismissAll();
        dispatchPendingMessages();
    }

    Editor& openTopBar()
    {
        Editor& e = openEditor();
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        e.getPraxelPresetManager().setDialogs(std::move(scripted));
        e.onIdle();
        return e;
    }

    static void emptyPresetsFolder()
    {
        std::error_code ignored;
        const std::filesystem::path path(PluginProperties::getPresetsFolder().getFullPathName().toUTF8());
        std::filesystem::remove_all(path, ignored);
        std::filesystem::create_directories(path, ignored);
    }

    Corvane::ProgramBankAggregator& banks() { return app().getProgramBankAggregator(); }

    Corvane::Program makePreset(const Corvane::String& name, bool readOnly)
    {
        Corvane::Program program = Corvane::Program::createCopyNamed(name, *prototype);
        program.markAsSaved();
        program.setReadOnly(readOnly);
        return program;
    }

    // A bank of presets named "<bank> <n>" from 1, or of the given names.
    void addBank(const juce::String& name, int count, bool readOnly)
    {
        // The number is one above the index: bank "Twenty" has "Twenty 5" at index 4. A count of 0
        // gives an empty list and so an empty bank.
        std::vector<juce::String> names;
        for (int i = 1; i <= count; ++i)
            names.push_back(name + " " + juce::String(i));
        addBank(name, names, readOnly);
    }
    void addBank(const juce::String& name, const std::vector<juce::String>& names, bool readOnly)
    {
        using Corvane::juce_ext::fromJuce;
        std::unique_ptr<Corvane::ProgramBank> bank;
        // The bank's constructor takes a program, so the first name creates the bank and the later
        // ones are appended in order.
        for (const juce::String& presetName : names)
        {
            const Corvane::Program program = makePreset(fromJuce(presetName), readOnly);
            if (bank == nullptr)
                bank = std::make_unique<Corvane::ProgramBank>(fromJuce(name), program,
                                                              banks().getApplicationDescriptor());
            else
                bank->addProgram(program, false);
        }
        if (bank == nullptr)
        {
            // An empty bank: made with one preset, which goes again.
            bank = std::make_unique<Corvane::ProgramBank>(fromJuce(name), makePreset("x", readOnly),
                                                          banks().getApplicationDescriptor());
            bank->removeProgram(0);
        }
        bank->setCurrentProgramIndex(0);
        bank->setReadOnly(readOnly);
        banks().addBank(*bank, false);
    }

    void select(int bank, int preset)
    {
        // The checks catch a change that did not take effect, for instance because a dialog holds
        // it up. A failed ASSERT leaves only this helper, and the calling test goes on.
        app().setCurrentBankAndProgram(bank, preset, true);
        ASSERT_EQ(banks().getCurrentBankIndex(), bank);
        ASSERT_EQ(banks().getCurrentBank().getCurrentProgramIndex(), preset);
    }

    // A temporary copy of the current preset, appended to bank b at index
    // at, made current.
    void addTemporary(int bank, const char* name)
    {
        // The preset is copied from the prototype and goes to the end of the bank: in a bank of 20
        // it gets index 20. Tests pass that index to select to make it current.
        Corvane::Program program = makePreset(name, false);
        program.setTemporary(true);
        banks().getBank(bank).addProgram(program, false);
    }

    Corvane::File bankFile(int bank)
    {
        return PluginProperties::getPresetsFolder().getChildFile(banks().getBank(bank).getName() + ".bank");
    }
    void storeBank(int bank)
    {
        ASSERT_TRUE(app().getProgramBankPersistenceManager()->save(bankFile(bank), banks().getBank(bank)).ok);
    }
    static std::string readBytes(const Corvane::File& file)
    {
        std::ifstream in(file.getFullPathName().toUTF8(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    int currentBank() { return banks().getCurrentBankIndex(); }
    int currentPreset() { return banks().getCurrentBank().getCurrentProgramIndex(); }
    juce::String currentName() { return Corvane::juce_ext::toJuce(banks().getCurrentBank().getCurrentProgram().getName()); }

    // Owned by the editor's preset manager; null until openTopBar has run.
    ScriptedDialogs* dialogs = nullptr;
    static inline std::unique_ptr<Corvane::Program> prototype;
};

// The sub-menu of that name among the menu's items; null when missing.
inline const juce::PopupMenu::Item* findItem(const juce::PopupMenu& menu, const juce::String& text)
{
    // Looks at this level only and returns the first match. The pointer refers into the menu, so
    // the menu must outlive its use.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

inline PopupMenuEditableAndRemovableItem* rowOf(const juce::PopupMenu::Item& item)
{
    // The cast gives null for an item without a custom component as well as for one of another
    // type, which is how preset rows are told from the other entries.
    return dynamic_cast<PopupMenuEditableAndRemovableItem*>(item.customComponent.get());
}

// Every item of the menu at this level, separators included.
inline std::vector<const juce::PopupMenu::Item*> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(&it.getItem());
    return items;
}
} // namespace EditorTest
