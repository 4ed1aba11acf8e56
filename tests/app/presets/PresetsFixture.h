/*
 * Gives preset tests an application with known banks, helpers that read, write and compare files
 * on disk, and dialogs that wait for the test. SetUp empties the product's folders, swaps the
 * application's banks for two fixed ones and only then builds the manager. When the manager shows
 * a dialog, it is queued with its callback; the test inspects the front one and answers it, which
 * runs the callback and may queue more. Messages the manager broadcasts collect in a log, which is
 * detached before that manager is replaced or destroyed.
 */
#pragma once

#include "../application/ApplicationFixture.h"
#include "app/presets/PraxelPresetDialogs.h"
#include "app/presets/PraxelPresetManager.h"
#include "framework/programs/ProgramBank.h"
#include "framework/programs/ProgramBankPersistenceManager.h"
#include "ui/popups/AlertHelper.h"
#include "framework/descriptors/PluginProperties.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace PresetsTest
{
// A file that can't be opened gives an empty string, just as an empty file does, so a caller that
// must tell the two apart has to check existence as well.
inline std::string readBytes(const Corvane::File& file)
{
    std::ifstream in(file.getFullPathName().toUTF8(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const Corvane::File& file, const std::string& bytes)
{
    // Makes missing parent folders first, because opening an output stream doesn't create them;
    // this overload throws if it fails.
    std::filesystem::create_directories(std::filesystem::path(file.getFullPathName().toUTF8()).parent_path());
    // The stream is a temporary, so it is flushed and closed by the end of this statement and the
    // bytes can be read back at once. An existing file is truncated in place and keeps its inode.
    std::ofstream(file.getFullPathName().toUTF8(), std::ios::binary | std::ios::trunc) << bytes;
}

/** What a file holds and when it was last replaced: a rewrite changes the
    inode (the core's stream renames a new file over the old) or the time. */
struct FileSnapshot
{
    explicit FileSnapshot(const Corvane::File& file) : bytes(readBytes(file))
    {
        // Zeroed so that a failed stat leaves inode and times at 0; two snapshots of a missing
        // file then compare equal.
        struct stat info {};
        exists = ::stat(file.getFullPathName().toUTF8(), &info) == 0;
        inode = info.st_ino;
        seconds = info.st_mtim.tv_sec;
        nanoseconds = info.st_mtim.tv_nsec;
    }
    bool operator==(const FileSnapshot& other) const
    {
        // Identical bytes aren't enough: a file rewritten with the same content still differs by
        // inode or time. The nanoseconds tell apart two writes within one second.
        return exists == other.exists && bytes == other.bytes && inode == other.inode && seconds == other.seconds
               && nanoseconds == other.nanoseconds;
    }

    std::string bytes;
    bool exists = false;
    ino_t inode = 0;
    long seconds = 0;
    long nanoseconds = 0;
};

inline void emptyFolder(const Corvane::File& folder)
{
    // Collects errors instead of throwing. A folder that doesn't exist yet is no problem, since it
    // is created just below.
    std::error_code ignored;
    const std::filesystem::path path(folder.getFullPathName().toUTF8());
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
}

// Every folder the presets machinery writes, emptied between cases.
inline void emptyProductFolders()
{
    emptyFolder(PluginProperties::getPresetsFolder());
    emptyFolder(PluginProperties::getModelSettingsFolder());
    emptyFolder(PluginProperties::getBlockPresetsFolder());
}

/** Holds the preset manager's dialogs open until the test answers them, in
    the order they were shown; an answer may open further dialogs. */
class ScriptedDialogs : public PraxelPresetDialogs
{
public:
    // One shown dialog, kept with its callback until it is answered.
    struct Dialog
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title;
        juce::String text;
        juce::StringArray buttons;
        std::unique_ptr<AlertHelper::CustomComponentsContainer> fields;
        Answer answer;

        // The form's control under a caption.
        juce::Component* control(const juce::String& caption) const
        {
            // The null test sits in the loop condition, so a dialog without a form falls through
            // to nullptr. Components without a label are passed over, and the first matching
            // caption wins.
            for (int i = 0; fields != nullptr && i < fields->getNumCustomComponents(); ++i)
                if (juce::Label* label = fields->getLabelForComponent(fields->getCustomComponent(i)))
                    if (label->getText() == caption)
                        return fields->getCustomComponent(i);
            return nullptr;
        }
        juce::TextEditor* field(const juce::String& caption) const
        {
            // Gives nullptr both when the caption is missing and when the control under it is of
            // another type, as casting a null pointer yields null.
            return dynamic_cast<juce::TextEditor*>(control(caption));
        }
        juce::ComboBox* box(const juce::String& caption) const { return dynamic_cast<juce::ComboBox*>(control(caption)); }
        juce::StringArray captions() const
        {
            juce::StringArray out;
            for (int i = 0; fields != nullptr && i < fields->getNumCustomComponents(); ++i)
                if (juce::Label* label = fields->getLabelForComponent(fields->getCustomComponent(i)))
                    out.add(label->getText());
            return out;
        }
    };

    void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                     const juce::String& button, Answer onClosed) override
    {
        // Returns at once without calling onClosed; the callback runs only when the test answers.
        push(icon, title, text, {button}, nullptr, std::move(onClosed));
    }
    void showOkCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                      const juce::String& ok, const juce::String& cancel, Answer onAnswer) override
    {
        push(icon, title, text, {ok, cancel}, nullptr, std::move(onAnswer));
    }
    void showYesNoCancel(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                         const juce::String& yes, const juce::String& no, const juce::String& cancel,
                         Answer onAnswer) override
    {
        push(icon, title, text, {yes, no, cancel}, nullptr, std::move(onAnswer));
    }
    void showForm(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                  const juce::String& ok, const juce::String& cancel,
                  std::unique_ptr<AlertHelper::CustomComponentsContainer> fields, Answer onAnswer) override
    {
        // The dialog takes ownership of the form, so its controls stay readable and editable until
        // the answer's callback has returned.
        push(icon, title, text, {ok, cancel}, std::move(fields), std::move(onAnswer));
    }

    bool isEmpty() const { return open.empty(); }
    size_t size() const { return open.size(); }
    // Needs an open dialog. The reference holds until that dialog is answered, even if others are
    // queued meanwhile, because the vector stores pointers.
    Dialog& front() { return *open.front(); }

    // Answers the oldest open dialog; its fields go once the answer is handled.
    void answer(int value)
    {
        // Fails the test and returns instead of touching an empty vector.
        ASSERT_FALSE(open.empty());
        // Taken out of the queue before its callback runs, because the callback may push to the
        // same vector. With X and Y open, answering X with a callback that shows Z leaves Y, then
        // Z.
        std::unique_ptr<Dialog> dialog = std::move(open.front());
        open.erase(open.begin());
        if (dialog->answer)
            dialog->answer(value);
    }
    // Closes every open dialog with Escape.
    void dismissAll()
    {
        // Checks the queue anew each time round, since an answer of 0 may itself open another
        // dialog.
        while (! open.empty())
            answer(0);
    }

    // The texts of every error shown so far.
    juce::StringArray errors;

private:
    void push(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
              juce::StringArray buttons, std::unique_ptr<AlertHelper::CustomComponentsContainer> fields, Answer answer)
    {
        auto dialog = std::make_unique<Dialog>();
        dialog->icon = icon;
        dialog->title = title;
        dialog->text = text;
        dialog->buttons = std::move(buttons);
        dialog->fields = std::move(fields);
        dialog->answer = std::move(answer);
        // Errors are recognised by this exact title. The text stays in the list after the dialog
        // is answered, and the dialog is queued like the others, so it still needs an answer.
        if (title == "Error")
            errors.add(text);
        open.push_back(std::move(dialog));
    }

    std::vector<std::unique_ptr<Dialog>> open;
};

/** What stands for the product's main editor: the processor's active editor. */
class StandInEditor : public juce::AudioProcessorEditor
{
public:
    explicit StandInEditor(juce::AudioProcessor& processor) : juce::AudioProcessorEditor(processor)
    {
        // JUCE expects an editor to have its size by the end of its constructor.
        setSize(800, 450);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202020)); }
};

// Makes a stand-in editor the processor's active editor.
inline juce::AudioProcessorEditor* openStandInEditor(PraxelAudioApplication& app)
{
    // The factory is static and so shared by every application in the process; it is set just for
    // the call below and cleared afterwards.
    PraxelAudioApplication::setEditorFactory(
        [](PraxelAudioApplication& owner, PraxelMainEditorPeer*&) { return new StandInEditor(owner); });
    // The caller owns the returned editor and must delete it before the application goes.
    juce::AudioProcessorEditor* editor = app.createEditorIfNeeded();
    PraxelAudioApplication::setEditorFactory(nullptr);
    return editor;
}

constexpr int probe = 0; // a host parameter every program carries

class MessageLog : public Corvane::MessageListener
{
public:
    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message& message) override
    {
        // Recorded before the hook runs, so the hook already finds this message in the count.
        types.push_back(message.type);
        if (message.type == PraxelPresetManager::destroyingMessage && onDestroying)
            onDestroying();
    }
    int count(int type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }

    std::vector<int> types;
    std::function<void()> onDestroying;
};

/** The application with a factory bank and a user bank "User" of presets A,
    B and C (their probe parameter 0.1, 0.2, 0.3), A current, and a preset
    manager whose dialogs the test answers. */
class PresetBanksTest : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse: JUCE starts before the application
    // and stops after it, and the manager goes before the application it refers to.
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication app;
    Corvane::ProgramBankAggregator& banks = app.getProgramBankAggregator();
    std::unique_ptr<PraxelPresetManager> manager;
    // Not owned: it points into the current manager's dialogs, and makeManager renews it.
    ScriptedDialogs* dialogs = nullptr;
    MessageLog log;

    void SetUp() override
    {
        emptyProductFolders();
        // The clipboard is static, so a preset copied in one case would otherwise carry over into
        // the next.
        PraxelPresetManager::clearClipboard();
        // Must come before the banks are removed, as it copies from bank 0. The copy is kept for
        // later cases.
        if (prototype == nullptr)
            prototype = std::make_unique<Corvane::Program>(banks.getBank(0).getPrototype());
        banks.removeAllBanks();
        addBank("Factory", {"Balanced Start"}, true);
        addBank("User", {"A", "B", "C"}, false);
        // Bank 1 is "User" and preset 0 is "A".
        select(1, 0);
        makeManager(app.getProgramBankPersistenceManager());
    }
    void TearDown() override
    {
        // The log is declared after the manager and so is destroyed first; without this the
        // manager would outlive its listener.
        if (manager != nullptr)
            manager->removeListener(&log);
    }
    void makeManager(Corvane::ProgramBankPersistenceManager* persistence)
    {
        // Detached before the old manager is destroyed by the assignment below, so the log hears
        // nothing of its end.
        if (manager != nullptr)
            manager->removeListener(&log);
        manager = std::make_unique<PraxelPresetManager>(app, persistence, app.getBackwardCompatibilityHandler());
        auto scripted = std::make_unique<ScriptedDialogs>();
        // Taken before ownership moves to the manager, when the unique_ptr becomes null.
        dialogs = scripted.get();
        manager->setDialogs(std::move(scripted));
        manager->addListener(&log);
    }

    Corvane::Program makePreset(const char* name, float value, bool readOnly = false)
    {
        Corvane::Program program = Corvane::Program::createCopyNamed(name, *prototype);
        program.setParameterValue(probe, value);
        // Follows the change of value, so the preset starts out with the probe as its saved value.
        program.markAsSaved();
        program.setReadOnly(readOnly);
        return program;
    }
    // Presets whose probe parameter differs: 0.1, 0.2, ... in bank order.
    void addBank(const char* name, std::initializer_list<const char*> presets, bool readOnly)
    {
        std::unique_ptr<Corvane::ProgramBank> bank;
        // Starts again for each bank, so "Balanced Start" and "A" both hold 0.1. The list needs at
        // least one name, since the bank is created from the first.
        float value = 0.1f;
        for (const char* presetName : presets)
        {
            const Corvane::Program program = makePreset(presetName, value, readOnly);
            // A bank starts with its first preset.
            if (bank == nullptr)
                bank = std::make_unique<Corvane::ProgramBank>(name, program, banks.getApplicationDescriptor());
            else
                bank->addProgram(program, false);
            value += 0.1f;
        }
        bank->setCurrentProgramIndex(0);
        bank->setReadOnly(readOnly);
        banks.addBank(*bank, false);
    }
    void select(int bank, int preset)
    {
        app.setCurrentBankAndProgram(bank, preset, true);
        // A failed assertion here leaves only this helper; the calling test runs on, marked as
        // failed.
        ASSERT_EQ(banks.getCurrentBankIndex(), bank);
        ASSERT_EQ(banks.getCurrentBank().getCurrentProgramIndex(), preset);
    }
    Corvane::Program& preset(int bank, int index) { return banks.getBank(bank).getProgram(index); }
    // Reads the value the host sees, as opposed to the one stored in a preset.
    float hostValue() { return AppTest::hostParameter(app, probe).getValue(); }

    static Corvane::File bankFile(const char* name)
    {
        return PluginProperties::getPresetsFolder().getChildFile(Corvane::String(name) + ".bank");
    }
    void storeBank(int index)
    {
        // The file is named after the bank, so bank 1 goes to "User.bank", where bankFile("User")
        // looks for it.
        const Corvane::ProgramBank& bank = banks.getBank(index);
        ASSERT_TRUE(app.getProgramBankPersistenceManager()
                        ->save(PluginProperties::getPresetsFolder().getChildFile(bank.getName() + ".bank"), bank)
                        .ok);
    }
    // The bank as its file holds it.
    Corvane::ProgramBank readBankFile(const char* name)
    {
        Corvane::ProgramBank bank(name, *prototype, banks.getApplicationDescriptor());
        const Corvane::Result read = app.getProgramBankPersistenceManager()->load(bankFile(name), bank, nullptr);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can't be used in a
        // function that returns a value.
        EXPECT_TRUE(read.ok) << read.message.toUTF8();
        return bank;
    }
    static std::vector<std::string> presetNames(const Corvane::ProgramBank& bank)
    {
        // Names keep the bank's order, so a comparison also checks the position of each preset.
        std::vector<std::string> names;
        for (int i = 0; i < bank.getNumPrograms(); ++i)
            names.emplace_back(bank.getProgram(i).getName().toUTF8());
        return names;
    }

    static inline std::unique_ptr<Corvane::Program> prototype;
};
} // namespace PresetsTest
