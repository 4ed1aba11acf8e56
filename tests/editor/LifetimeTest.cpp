/*
 * Opens and closes the editor and checks what it announces, what outlives it and what it shows
 * while open. Small local helpers stand in for the editor's partners: one notes messages, one
 * notes dialog texts, one supplies a tempo. The tests act on the application or send a message by
 * hand, then compare texts, pointers or files with what was noted before. Helpers on a test's
 * stack are registered by address, so the order of closing, removing and joining at the end of a
 * test matters.
 */
#include "MainEditorFixture.h"

#include "framework/juce_ext/JuceConversions.h"
#include "app/presets/PraxelPresetDialogs.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace EditorTest;

namespace
{
// Records who sent which message, in order.
class Recorder : public Corvane::MessageListener
{
public:
    // Joins sender and type, so that one vector comparison checks both and their order: type 13
    // from PraxelPresetManager becomes "PraxelPresetManager 13". A null sender turns into an empty
    // string, since a std::string must not be built from a null pointer.
    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message& message) override
    {
        received.push_back(std::string(message.sender != nullptr ? message.sender : "") + " "
                           + std::to_string(message.type));
    }
    std::vector<std::string> received;
};

class MovingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm.load());
        return info;
    }
    // Atomic because the tempo test stores it from a second thread; a load gets one whole stored
    // value.
    std::atomic<double> bpm { 120.0 };
};

juce::String selectorText(Editor& e)
{
    return e.getPresetSelector().getText();
}
} // namespace

TEST_F(MainEditorTest, TheEditorSaysGoodbyeBeforeItsPresetManager)
{
    Editor& e = openEditor();
    ASSERT_EQ(app().controller.getEditor(), &e);
    ASSERT_EQ(app().controller.getPresetManager(), e.getPresetManager());
    Recorder recorder;
    e.addListener(&recorder);
    e.getPresetManager()->addListener(&recorder);
    closeEditor();
    // Comparing the whole vectors fails on a swapped order and on an extra message too.
    EXPECT_EQ(recorder.received,
              std::vector<std::string>({ "PraxelAudioApplicationEditor 0", "PraxelPresetManager 13" }));
    EXPECT_EQ(app().controller.getEditor(), nullptr);
    EXPECT_EQ(app().controller.getPresetManager(), nullptr);
}

TEST_F(MainEditorTest, ModuleEditorsOutliveThreeEditorsInTurn)
{
    std::vector<PraxelModuleEditor*> moduleEditors;
    // Empty slots are skipped, so the list holds the occupied ones in slot order; the loop after
    // each close must gather in the same way for the two lists to be comparable.
    for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
        if (auto* instance = app().controller.getSlotInstance(slot))
            moduleEditors.push_back(instance->getEditor());
    ASSERT_FALSE(moduleEditors.empty());
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        Editor& e = openEditor();
        EXPECT_EQ(app().controller.getEditor(), &e) << cycle;
        EXPECT_GE(e.getAmplifierView().getModuleEditorRefreshes(), 1) << "the controller refreshed the views";
        EXPECT_EQ(e.getAmplifierView().getHostedEditor(), app().controller.getSlotInstance(Praxel::Slot::Amplifier)->getEditor());
        EXPECT_TRUE(e.isTimerRunning()) << "the 30 ms tick runs";
        EXPECT_EQ(e.getTimerInterval(), 30);
        closeEditor();
        EXPECT_EQ(app().controller.getEditor(), nullptr) << cycle;
        std::vector<PraxelModuleEditor*> now;
        for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
            if (auto* instance = app().controller.getSlotInstance(slot))
            {
                now.push_back(instance->getEditor());
                if (instance->getEditor() != nullptr)
                {
                    EXPECT_EQ(instance->getEditor()->getParentComponent(), nullptr) << "detached, not deleted";
                }
            }
        // Compares addresses: a module editor made anew elsewhere, or one more or fewer, fails.
        EXPECT_EQ(now, moduleEditors) << cycle;
    }
}

TEST_F(MainEditorTest, PresetManagerNewsRefreshesTheSelectorText)
{
    Editor& e = openEditor();
    Corvane::Program& current = app().getProgramBankAggregator().getCurrentBank().getCurrentProgram();
    // The factory preset refuses a new name; the selector's refresh is what is tested.
    current.setReadOnly(false);
    const struct
    {
        int type;
        bool refreshes;
    } cases[] = { { 3, true }, { 4, true }, { 5, true }, { 6, true }, { 7, true }, { 8, true },
                  { 9, false }, { 10, false }, { 11, false }, { 12, false } };
    int n = 0;
    for (const auto& c : cases)
    {
        const juce::String before = selectorText(e);
        // A new name per case keeps an earlier refresh from passing for a later one. At type 9 the
        // program is called "Renamed 7" while the selector must still read "Renamed 6", left by
        // type 8.
        const juce::String renamed = "Renamed " + juce::String(++n);
        current.setName(Corvane::juce_ext::fromJuce(renamed));
        e.getPresetManager()->sendMessage({ c.type, PraxelPresetManagerPeer::senderName, nullptr });
        EXPECT_EQ(selectorText(e), c.refreshes ? renamed : before) << c.type;
    }
    // The same types from anybody else change nothing.
    Corvane::MessageBroadcaster stranger;
    stranger.addListener(&e);
    current.setName("Stranger");
    stranger.sendMessage({ 3, "Stranger", nullptr });
    EXPECT_NE(selectorText(e), "Stranger");
    // The stranger goes with this test body, before the fixture closes the editor, so the link is
    // cut first.
    stranger.removeListener(&e);
}

// Records what the preset manager would tell the user instead of showing it.
class RecordingDialogs : public PraxelPresetDialogs
{
public:
    explicit RecordingDialogs(std::vector<std::string>& log) : log(log) {}
    // Like the other three overrides it ignores the answer argument, so no choice is reported
    // back.
    void showMessage(juce::MessageBoxIconType, const juce::String&, const juce::String& text, const juce::String&,
                     Answer) override
    {
        log.push_back(text.toStdString());
    }
    void showOkCancel(juce::MessageBoxIconType, const juce::String&, const juce::String& text, const juce::String&,
                      const juce::String&, Answer) override
    {
        log.push_back(text.toStdString());
    }
    void showYesNoCancel(juce::MessageBoxIconType, const juce::String&, const juce::String& text, const juce::String&,
                         const juce::String&, const juce::String&, Answer) override
    {
        log.push_back(text.toStdString());
    }
    void showForm(juce::MessageBoxIconType, const juce::String&, const juce::String& text, const juce::String&,
                  const juce::String&, std::unique_ptr<AlertHelper::CustomComponentsContainer>, Answer) override
    {
        log.push_back(text.toStdString());
    }
    // A reference: the vector must outlive the last call to these dialogs.
    std::vector<std::string>& log;
};

TEST_F(MainEditorTest, TheTagsEditorsSaveRewritesTheBankItNames)
{
    Editor& e = openEditor();
    std::vector<std::string> errors;
    e.getPraxelPresetManager().setDialogs(std::make_unique<RecordingDialogs>(errors));
    Corvane::ProgramBankAggregator& banks = app().getProgramBankAggregator();
    // The factory bank takes no save: the preset goes into a bank of the user's.
    const Corvane::Program mine = Corvane::Program::createCopyNamed("Mine", banks.getCurrentBank().getCurrentProgram());
    banks.addBank(Corvane::ProgramBank("Tags", mine, banks.getApplicationDescriptor()), true);
    ASSERT_FALSE(banks.getCurrentBank().isReadOnly());
    Corvane::File bankFile;
    ASSERT_TRUE(PraxelPresetManager::getBankFile(Corvane::juce_ext::toJuce(banks.getCurrentBank().getName()), bankFile).ok);
    // A file from an earlier run would fail the check that nothing was saved, and would let the
    // last check pass without a save.
    bankFile.deleteFile();

    const int banksCount = banks.getNumBanks();
    const int presets = banks.getBank(0).getNumPrograms();
    // Valid indices run from 0 to one less than the count, so -1 and the count itself are the
    // nearest wrong values on either side, tried for bank and preset in turn.
    for (const auto& indices : std::vector<PresetMetafieldsEditorComponent::SaveMessage>{
             { -1, 0 }, { banksCount, 0 }, { 0, -1 }, { 0, presets }, { 1 << 30, 1 << 30 } })
        e.getPresetMetafieldsEditor().sendMessage({ 0, PresetMetafieldsEditorComponent::senderName, &indices });
    e.getPresetMetafieldsEditor().sendMessage({ 0, PresetMetafieldsEditorComponent::senderName, nullptr });
    const PresetMetafieldsEditorComponent::SaveMessage current { banks.getCurrentBankIndex(),
                                                                 banks.getCurrentBank().getCurrentProgramIndex() };
    // Another type, or another sender, is no save either.
    e.getPresetMetafieldsEditor().sendMessage({ 1, PresetMetafieldsEditorComponent::senderName, &current });
    e.getPresetMetafieldsEditor().sendMessage({ 0, "Somebody", &current });
    EXPECT_FALSE(bankFile.existsAsFile()) << "indices that name no preset save nothing";

    // The same payload as the two refused sends: type 0 and the component's own sender name must
    // come together for a save.
    e.getPresetMetafieldsEditor().sendMessage({ 0, PresetMetafieldsEditorComponent::senderName, &current });
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(bankFile.existsAsFile()) << "the preset's bank is written";
    bankFile.deleteFile();
}

// The audio thread moves the tempo while the editor ticks: the field only
// ever shows a tempo that was written.
TEST_F(MainEditorTest, TheTempoFieldNeverShowsATornTempo)
{
    StandaloneScope standalone;
    MovingPlayHead head;
    app().setPlayHead(&head);
    Editor& e = openEditor();
    // Holds "60.0" to "200.0", written with one decimal as the field is expected to show them.
    std::set<juce::String> written;
    for (int bpm = 60; bpm <= 200; ++bpm)
        written.insert(juce::String(static_cast<double>(bpm), 1));
    written.insert("120.0");
    std::atomic<bool> stop { false };
    std::thread audio([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // i % 141 runs from 0 to 140, giving 60 to 200, and i = 141 starts again at 60, so the
            // set covers every tempo stored here.
            head.bpm = 60.0 + (i % 141);
            app().getPlayHeadPosition();
        }
    });
    for (int tick = 0; tick < 2000; ++tick)
    {
        e.onIdle();
        const juce::String shown = e.getTempoField().getText();
        if (! shown.isEmpty())
        {
            ASSERT_EQ(written.count(shown), 1u) << shown;
        }
    }
    // The thread uses the flag, the head and the application by reference, so it has to end before
    // the editor closes and the head is taken away.
    stop = true;
    audio.join();
    closeEditor();
    app().setPlayHead(nullptr);
}
