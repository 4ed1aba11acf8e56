/*
 * Tests how a PraxelModuleEditor moves values between its controls and the two processors bound to
 * it. An edit from a control, a direct call or a metadata call has to be accepted by both
 * processors before either is written, and is then reported as one message that the recorder
 * catches. In the other direction handleIdleTick copies what the first processor holds into the
 * bound controls without raising callbacks. The tests that use the shared processors and editor
 * call bind() before they expect an edit to land; those that need a different starting state build
 * their own pair, editor and recorder.
 */
#include "EditorsFixture.h"

#include "effects/pedals/zuza/ZuzaOverdriveDual.h"
#include "effects/reverb/BrelanzaReverb.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/editors/ModuleEditorContainer.h"
#include "ui/images/ImageHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

using namespace editors_test;
using Corvane::ParametricComponent;

namespace
{
constexpr int gainA = 1, toneA = 2, presenceA = 3, statusA = 0;

// A Zuza processor whose reads and validation a test may override, to show a
// value no real processor stores or to refuse one it would take.
class PlantedZuza : public Corvane::ZuzaOverdriveDual
{
public:
    PlantedZuza() : Corvane::ZuzaOverdriveDual("Zuza", 44100.0f) {}

    float getParameterValue(int index) const override
    {
        // The planted value wins for its one index only, so the other parameters still show what
        // the base class really stores. It bypasses the base's storage and can therefore be NaN,
        // infinite or out of range.
        return planted && index == planted->first ? planted->second : ZuzaOverdriveDual::getParameterValue(index);
    }

    bool validateParameter(int index, float value) override
    {
        // The refusal is added to the base's own check, so what the base refuses stays refused.
        // While refusedIndex is -1 no real index matches it and the base decides alone.
        return index != refusedIndex && ZuzaOverdriveDual::validateParameter(index, value);
    }

    std::optional<std::pair<int, float>> planted;
    int refusedIndex = -1;
};

// Three knobs, a footswitch and a slider of its own that it never binds.
class TestEditor : public PraxelModuleEditor
{
public:
    TestEditor()
    {
        for (auto* knob : {&gain, &tone, &presence})
            knob->setSize(40, 40);
        footswitch.setSize(40, 40);
        // A JUCE button leaves its toggle state alone on a click unless told otherwise, and the
        // click test relies on each click flipping it.
        footswitch.setClickingTogglesState(true);
        addMakeVisibleAndBindSlider(&gain, gainA, true, true);
        addMakeVisibleAndBindSlider(&tone, toneA, true, true);
        addMakeVisibleAndBindSlider(&presence, presenceA, true, true);
        addMakeVisibleAndBindButton(&footswitch, statusA, true, true);
        // The range and the value are set before the editor becomes a listener, and without
        // notification, so construction leaves no entry in changes.
        loose.setRange(0.0, 1.0);
        loose.setValue(0.125, juce::dontSendNotification);
        addAndMakeVisible(loose);
        // The editor listens to this slider but holds no parameter index for it, so a callback
        // arrives that must lead to no write.
        loose.addListener(this);
        setBaseSize(800, 800);
    }

    // Notes each control move the editor is told of, apart from the messages sent out: a refused
    // edit leaves an entry here although nothing is reported.
    void onControlValueChanged(int index, float value) override { changes.emplace_back(index, value); }

    static juce::Image knobStrip() { return ImageHelper::getModelImage("Knob.png", Praxel::Model::Zuza); }

    FilmStripKnob gain {knobStrip(), 129, false, {}};
    FilmStripKnob tone {knobStrip(), 129, false, {}};
    FilmStripKnob presence {knobStrip(), 129, false, {}};
    FilmStripToggleButton footswitch {ImageHelper::getModelImage("ButtonFootswitch.png", Praxel::Model::Zuza), false, {}};
    juce::Slider loose;
    std::vector<std::pair<int, float>> changes;
};

// Counts every callback a control makes to its listeners.
struct CallbackCounter : juce::Slider::Listener, juce::Button::Listener
{
    void sliderValueChanged(juce::Slider*) override { ++calls; }
    void buttonClicked(juce::Button*) override { ++calls; }
    // Toggling a button can raise this as well as buttonClicked, so both are counted and a total
    // of zero rules out either.
    void buttonStateChanged(juce::Button*) override { ++calls; }
    int calls = 0;
};

class ModuleEditorBase : public testing::Test
{
protected:
    // Kept out of the constructor so that a test can look at the editor, or change it, before it
    // has any processor.
    void bind() { bindLikeAnInstance(editor, a, b); }

    // Declared before the editor because bind() attaches it to these two objects; members are
    // destroyed in reverse order, so the processors outlive it.
    PlantedZuza a, b;
    TestEditor editor;
    // Declared last since it is built from the editor, and so it is also gone before the editor
    // is.
    MessageRecorder recorder {editor};
};

// The recorder's hook reads both processors at the moment the message arrives. Finding 0.75 in
// both shows the order: write the first, write the second, then report. 0.75 has an exact float
// form, so plain equality works after the conversion from double.
TEST_F(ModuleEditorBase, AKnobEditReachesBothProcessorsAndIsReportedOnceAfterwards)
{
    bind();
    std::vector<std::pair<float, float>> heldWhenReported;
    recorder.whenHeard = [&](const Corvane::Message&) {
        heldWhenReported.emplace_back(a.getParameterValue(gainA), b.getParameterValue(gainA));
    };
    // A synchronous notification runs the listeners inside setValue, so the message can be checked
    // on the next line without a message loop.
    editor.gain.setValue(0.75, juce::sendNotificationSync);

    ASSERT_EQ(recorder.messages.size(), 1u);
    const Recorded& m = recorder.messages[0];
    EXPECT_EQ(m.type, PraxelModuleEditor::parameterChangedMessage);
    EXPECT_EQ(m.sender, "PraxelModuleEditor");
    EXPECT_EQ(m.parameter.index, gainA);
    EXPECT_EQ(m.parameter.value, 0.75f);
    ASSERT_EQ(heldWhenReported.size(), 1u);
    EXPECT_EQ(heldWhenReported[0], std::make_pair(0.75f, 0.75f));
    EXPECT_EQ(editor.changes, (std::vector<std::pair<int, float>> {{gainA, 0.75f}}));

    // Every module editor shares the one sender text, by address too.
    TestEditor other;
    MessageRecorder otherRecorder(other);
    bindLikeAnInstance(other, a, b);
    other.tone.setValue(0.25, juce::sendNotificationSync);
    ASSERT_EQ(otherRecorder.messages.size(), 1u);
    EXPECT_EQ(otherRecorder.senders[0], recorder.senders[0]);
}

TEST_F(ModuleEditorBase, MidiLearnItemsBecomeMessagesOfTheirScope)
{
    bind();
    ASSERT_TRUE(chooseMenuItem(editor.tone.getConfigurationMenu(), "MIDI Learn - Global"));
    ASSERT_TRUE(chooseMenuItem(editor.footswitch.getConfigurationMenu(), "MIDI Learn - Preset"));
    // These two direct calls carry 5 and -1 where the menu items supply their scope. Neither
    // stands for global or preset, so they are dropped and the count stays at the two messages
    // from the menus.
    editor.onMidiLearnRequest(5, MidiLearnRequest {toneA, 0.0f, 1.0f, Corvane::Variant(), false});
    editor.onMidiLearnRequest(-1, MidiLearnRequest {toneA, 0.0f, 1.0f, Corvane::Variant(), false});

    ASSERT_EQ(recorder.messages.size(), 2u);
    const Recorded& global = recorder.messages[0];
    EXPECT_EQ(global.type, PraxelModuleEditor::globalMidiLearnMessage);
    EXPECT_EQ(global.sender, "PraxelModuleEditor");
    EXPECT_EQ(global.learn.index, toneA);
    EXPECT_EQ(global.learn.minimum, 0.0f);
    EXPECT_EQ(global.learn.maximum, 1.0f);
    EXPECT_TRUE(global.learn.data.isNull());
    EXPECT_FALSE(global.learn.tap);
    EXPECT_EQ(recorder.messages[1].type, PraxelModuleEditor::presetMidiLearnMessage);
    EXPECT_EQ(recorder.messages[1].learn.index, statusA);
    // A learn request changes nothing.
    EXPECT_EQ(a.getParameterValue(toneA), 0.5f);
}

// A plain juce::Slider has no configuration menu, yet asking for one with the last argument must
// still bind it to its index. The knob is added with both flags false, so it ends up hidden and
// its menu offers no learn item.
TEST_F(ModuleEditorBase, AControlWithoutMidiLearnHasNoLearnItems)
{
    juce::Slider plain;
    FilmStripKnob knob {TestEditor::knobStrip(), 129, false, {}};
    editor.addMakeVisibleAndBindSlider(&plain, toneA, true, true);
    editor.addMakeVisibleAndBindSlider(&knob, gainA, false, false);
    EXPECT_FALSE(chooseMenuItem(knob.getConfigurationMenu(), "MIDI Learn - Global"));
    EXPECT_FALSE(knob.isVisible());
    EXPECT_EQ(editor.getBoundParameterIndex(&plain), toneA);
}

// Uses a pair of reverbs and an editor of its own because the "Model" entry belongs to the reverb,
// not to the fixture's Zuza processors.
TEST_F(ModuleEditorBase, AMetadataEditIsReportedWithCopiesOfKeyAndValue)
{
    Corvane::BrelanzaReverb first("Reverb", 44100.0f), second("Reverb", 44100.0f);
    PraxelModuleEditor reverbEditor;
    MessageRecorder reverbRecorder(reverbEditor);
    bindLikeAnInstance(reverbEditor, first, second);

    {
        Corvane::String key("Model");
        Corvane::Variant value(Corvane::String("Chamber"));
        EXPECT_TRUE(reverbEditor.setMetadataValue(key, value).ok);
        // Both arguments are overwritten and then go out of scope before the message is examined.
        // A message that only referred to them could show "Changed" and 3, or destroyed objects,
        // instead of "Model" and "Chamber".
        key = "Changed";
        value = Corvane::Variant(3);
    }
    ASSERT_EQ(reverbRecorder.messages.size(), 1u);
    const Recorded& m = reverbRecorder.messages[0];
    EXPECT_EQ(m.type, PraxelModuleEditor::metadataChangedMessage);
    EXPECT_EQ(m.metadata.getName().toStdString(), "Model");
    EXPECT_EQ(m.metadata.getValue().getString().toStdString(), "Chamber");
    EXPECT_EQ(second.getMetadataValue("Model").getString().toStdString(), "Chamber");

    // The reverb refuses a type it does not know: nothing changes, nothing is said.
    EXPECT_FALSE(reverbEditor.setMetadataValue("Model", Corvane::Variant(Corvane::String("Cave"))).ok);
    EXPECT_EQ(reverbRecorder.messages.size(), 1u);
    EXPECT_EQ(first.getMetadataValue("Model").getString().toStdString(), "Chamber");
}

// bind() is left out on purpose. The processors a and b exist but the editor knows nothing of
// them, so moving the knob to 0.9 must leave the gain at its starting 0.5.
TEST_F(ModuleEditorBase, BeforeBindingNothingIsWrittenOrSent)
{
    // An unbound editor is told apart from a refused edit: here the message names the index, while
    // a bound editor answers "KO".
    const Corvane::Result r = editor.setParameterValue(5, 0.3f, true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "Parameter binding not found for index: 5");
    editor.gain.setValue(0.9, juce::sendNotificationSync);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(a.getParameterValue(gainA), 0.5f);
    // The idle push has nothing to show yet: the knob keeps where it was put.
    editor.handleIdleTick(false);
    EXPECT_EQ(editor.gain.getValue(), 0.9);
}

// The second binding replaces the first instead of adding to it: 0.625 goes to parameter 5 in both
// processors, and parameter 3 keeps its starting 0.0.
TEST_F(ModuleEditorBase, ASliderBoundTwiceWritesOnlyItsLastIndex)
{
    juce::Slider slider;
    // A plain juce::Slider starts with a range of 0 to 10, so it is narrowed to the 0 to 1 that
    // parameters use.
    slider.setRange(0.0, 1.0);
    editor.addMakeVisibleAndBindSlider(&slider, 3, true, false);
    editor.addMakeVisibleAndBindSlider(&slider, 5, true, false);
    bind();
    slider.setValue(0.625, juce::sendNotificationSync);

    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].parameter.index, 5);
    EXPECT_EQ(a.getParameterValue(5), 0.625f);
    EXPECT_EQ(b.getParameterValue(5), 0.625f);
    EXPECT_EQ(a.getParameterValue(3), 0.0f);
    // JUCE draws the last child in front, so adding the slider twice leaves it once on top of the
    // other controls.
    EXPECT_EQ(editor.getChildComponent(editor.getNumChildComponents() - 1), &slider);
}

TEST_F(ModuleEditorBase, AnUnboundSliderNeverWritesAndIsNeverPushed)
{
    bind();
    // A copy taken before the edit. Comparing every parameter with it also catches a write that
    // lands on a wrong index, not just one on an expected index.
    const Corvane::Program before = a.getProgram();
    editor.loose.setValue(0.875, juce::sendNotificationSync);
    editor.handleIdleTick(false);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(editor.loose.getValue(), 0.875);
    for (int i = 0; i < a.getNumParameters(); ++i)
        EXPECT_EQ(a.getParameterValue(i), before.getParameterValue(i)) << i;
    EXPECT_EQ(editor.getBoundParameterIndex(&editor.loose), -1);
}

// Edits that one processor would refuse go to neither, answer "KO" and are not reported.
TEST_F(ModuleEditorBase, AnEditEitherProcessorRefusesReachesNeither)
{
    struct Case
    {
        const char* name;
        std::function<void(PlantedZuza& a, PlantedZuza& b)> refuse;
    };
    // Each processor refuses in turn, once by a lock and once by its value check. The cases where
    // the second refuses matter most: an editor that wrote the first before asking the second
    // would leave the two different.
    const std::vector<Case> cases = {
        {"second locked", [](PlantedZuza&, PlantedZuza& b) { b.addParameterFlags(gainA, ParametricComponent::Flag::Locked); }},
        {"first locked", [](PlantedZuza& a, PlantedZuza&) { a.addParameterFlags(gainA, ParametricComponent::Flag::Locked); }},
        {"second rejects the value", [](PlantedZuza&, PlantedZuza& b) { b.refusedIndex = gainA; }},
        {"first rejects the value", [](PlantedZuza& a, PlantedZuza&) { a.refusedIndex = gainA; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlantedZuza first, second;
        TestEditor e;
        MessageRecorder heard(e);
        bindLikeAnInstance(e, first, second);
        // Applied after binding, so the editor has to ask the processors at each edit and cannot
        // rely on what it saw when they were bound.
        c.refuse(first, second);

        // Three routes lead to the same parameter: the normalised value, the real value and the
        // knob. Only the last passes through a control, which is why changes holds one entry below
        // and not three.
        EXPECT_EQ(e.setParameterValue(gainA, 0.8f, true).message.toStdString(), "KO");
        EXPECT_FALSE(e.setParameterRealValue(gainA, 0.8f).ok);
        e.gain.setValue(0.9, juce::sendNotificationSync);
        EXPECT_EQ(first.getParameterValue(gainA), 0.5f);
        EXPECT_EQ(second.getParameterValue(gainA), 0.5f);
        EXPECT_TRUE(heard.messages.empty());
        // The control still told its editor, which may have its own use for it.
        EXPECT_EQ(e.changes.size(), 1u);
        // The next tick returns the knob to what the first processor holds.
        EXPECT_EQ(e.gain.getValue(), 0.9);
        e.handleIdleTick(false);
        EXPECT_EQ(e.gain.getValue(), 0.5);
    }
}

TEST_F(ModuleEditorBase, AnIndexNoProcessorHasIsRefused)
{
    bind();
    for (int index : {16, 99, -1})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(editor.setParameterValue(index, 0.5f, true).message.toStdString(), "KO");
        EXPECT_EQ(editor.setParameterRealValue(index, 0.5f).message.toStdString(), "KO");
    }
    EXPECT_TRUE(recorder.messages.empty());

    // In component mode with nothing bound, no processor has any index.
    TestEditor empty;
    MessageRecorder heard(empty);
    // Nothing is bound after the mode is chosen, so both the parameter and the metadata edit must
    // fail without a processor to ask. Only the ok flag is checked here, not the wording.
    empty.setBindingMode(Corvane::juce_ext::AudioProcessorEditor::BindingMode::Components);
    EXPECT_FALSE(empty.setParameterValue(gainA, 0.5f, true).ok);
    EXPECT_FALSE(empty.setMetadataValue("Model", Corvane::Variant(1)).ok);
    EXPECT_TRUE(heard.messages.empty());
}

// Pass 0 locks the first reverb and pass 1 the second. Whichever it is, both must stay at
// "Studio", the model they start with.
TEST_F(ModuleEditorBase, AMetadataEditEitherProcessorRefusesReachesNeither)
{
    for (int locked = 0; locked < 2; ++locked)
    {
        SCOPED_TRACE(locked);
        Corvane::BrelanzaReverb first("Reverb", 44100.0f), second("Reverb", 44100.0f);
        (locked == 0 ? first : second).addMetadataFlags("Model", ParametricComponent::Flag::Locked);
        PraxelModuleEditor e;
        MessageRecorder heard(e);
        bindLikeAnInstance(e, first, second);
        EXPECT_EQ(e.setMetadataValue("Model", Corvane::Variant(Corvane::String("Chamber"))).message.toStdString(), "KO");
        EXPECT_EQ(first.getMetadataValue("Model").getString().toStdString(), "Studio");
        EXPECT_EQ(second.getMetadataValue("Model").getString().toStdString(), "Studio");
        EXPECT_TRUE(heard.messages.empty());
    }
}

// The real value 2.5 in a range of 0 to 10 is 2.5 / 10 = 0.25 normalised, and the message carries
// 0.25, not 2.5. Both processors get the same range, as otherwise one real value would normalise
// differently in each.
TEST_F(ModuleEditorBase, ARealValueEditReportsTheNormalisedValueTheProcessorsHold)
{
    bind();
    a.setParameterRange(gainA, Corvane::ParameterRange(0.0f, 10.0f));
    b.setParameterRange(gainA, Corvane::ParameterRange(0.0f, 10.0f));
    EXPECT_TRUE(editor.setParameterRealValue(gainA, 2.5f).ok);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.messages[0].parameter.value, 0.25f);
    EXPECT_FLOAT_EQ(b.getParameterValue(gainA), 0.25f);
}

// The message tells what was stored, not what was asked for: 1.5 is held at 1.0 and reported so.
// For NaN the test fixes no particular result, only that it is finite and the same in the message
// and the processor.
TEST_F(ModuleEditorBase, AValueBeyondTheRangeIsReportedAsStored)
{
    bind();
    EXPECT_TRUE(editor.setParameterValue(gainA, 1.5f, true).ok);
    EXPECT_TRUE(editor.setParameterValue(toneA, std::numeric_limits<float>::quiet_NaN(), true).ok);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].parameter.value, 1.0f);
    // NaN is unequal even to itself, so this comparison would already fail if NaN had been stored
    // and reported.
    EXPECT_EQ(recorder.messages[1].parameter.value, a.getParameterValue(toneA));
    EXPECT_TRUE(std::isfinite(recorder.messages[1].parameter.value));
}

TEST_F(ModuleEditorBase, TheIdlePushShowsTheFirstProcessorWithoutCallbacks)
{
    bind();
    CallbackCounter counter;
    for (juce::Slider* s : {static_cast<juce::Slider*>(&editor.gain), static_cast<juce::Slider*>(&editor.tone)})
        s->addListener(&counter);
    editor.footswitch.addListener(&counter);

    struct Row
    {
        float status;
        bool shownOn;
    };
    // On begins at exactly 0.5, and 0.4999 is still off. The rows alternate between on and off, so
    // from the second row each push has to change the switch and one that did nothing would be
    // noticed.
    for (const Row row : {Row {0.5f, true}, Row {0.4999f, false}, Row {1.0f, true}, Row {0.0f, false}})
    {
        SCOPED_TRACE(row.status);
        a.setParameterValue(statusA, row.status);
        a.setParameterValue(toneA, row.status);
        b.setParameterValue(toneA, 0.9f); // only the first is read
        editor.handleIdleTick(false);
        EXPECT_EQ(editor.footswitch.getToggleState(), row.shownOn);
        EXPECT_FLOAT_EQ(static_cast<float>(editor.tone.getValue()), row.status);
    }
    EXPECT_EQ(counter.calls, 0);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_TRUE(editor.changes.empty());
    // The counter is a local that dies before the fixture's editor, so it is taken off the
    // controls, which would otherwise keep pointers to it.
    editor.footswitch.removeListener(&counter);
    editor.gain.removeListener(&counter);
    editor.tone.removeListener(&counter);
}

// NaN and anything below 0 show as 0.0, anything above 1 as 1.0. The empty message list shows that
// the corrected value stays in the control.
TEST_F(ModuleEditorBase, AnyFloatAProcessorReportsShowsInRangeAndIsNeverWrittenBack)
{
    bind();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const auto& [value, shown] : std::vector<std::pair<float, double>> {{nan, 0.0}, {1.75f, 1.0}, {-3.0f, 0.0},
                                                                             {inf, 1.0}, {-inf, 0.0}})
    {
        SCOPED_TRACE(value);
        a.planted = std::make_pair(gainA, value);
        editor.handleIdleTick(false);
        EXPECT_EQ(editor.gain.getValue(), shown);
        // Only one pair can be planted, so the gain reads its real 0.5 again and the next tick
        // puts the knob back there. Each later row thus starts away from both 0.0 and 1.0, and its
        // push has to move the knob.
        a.planted = std::make_pair(statusA, value);
        editor.handleIdleTick(false);
        // NaN compares false with 0.5, so the switch is expected off, in line with the knob's 0.0;
        // 1.75 and plus infinity turn it on.
        EXPECT_EQ(editor.footswitch.getToggleState(), value >= 0.5f);
    }
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(b.getParameterValue(gainA), 0.5f);
}

TEST_F(ModuleEditorBase, TheIdleDividerSkipsThePushOnTheTicksBetween)
{
    bind();
    editor.setIdleDivider(3);
    // Set silently, as a notified change would write 0.7 to both processors. The knob at 0.7 and
    // the processor at 0.2 then differ, and the one that shows tells whether a push ran.
    editor.gain.setValue(0.7, juce::dontSendNotification);
    a.setParameterValue(gainA, 0.2f);
    // Without an application editor the base counts no ticks, so every tick
    // stays between refreshes.
    editor.handleIdleTick(true);
    EXPECT_EQ(editor.gain.getValue(), 0.7);
    editor.setIdleDivider(1);
    editor.handleIdleTick(false);
    EXPECT_FLOAT_EQ(static_cast<float>(editor.gain.getValue()), 0.2f);
}

// The knob is first moved to 0.9 so that its return to the default 0.0 can be seen, and both
// gestures must carry that return through to the two processors.
TEST_F(ModuleEditorBase, DoubleClickAndAltClickReturnAKnobToItsDefault)
{
    bind();
    for (const bool alt : {false, true})
    {
        SCOPED_TRACE(alt ? "alt-click" : "double-click");
        editor.presence.setValue(0.9, juce::sendNotificationSync);
        // Drops the report of the move to 0.9. Only the last message is compared, so a gesture may
        // report steps on the way as long as it ends on the default.
        recorder.messages.clear();
        if (alt)
            click(editor.presence, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        else
            editor.presence.mouseDoubleClick(mouseEvent(editor.presence, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_EQ(editor.presence.getValue(), 0.0);
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages.back().parameter.index, presenceA);
        EXPECT_EQ(recorder.messages.back().parameter.value, 0.0f);
        EXPECT_EQ(a.getParameterValue(presenceA), 0.0f);
        EXPECT_EQ(b.getParameterValue(presenceA), 0.0f);
    }
}

TEST_F(ModuleEditorBase, BoundControlsAreTitledByTheirParameter)
{
    bind();
    EXPECT_EQ(editor.gain.getTitle(), "Gain A");
    EXPECT_EQ(editor.presence.getTitle(), "Presence A");
    EXPECT_EQ(editor.footswitch.getTitle(), "Status A");
    // Both start as the opposite of what is expected, so the call has to set them. The editor lets
    // clicks on its bare area pass through while its controls still receive theirs.
    bool own = true, children = false;
    editor.getInterceptsMouseClicks(own, children);
    EXPECT_FALSE(own);
    EXPECT_TRUE(children);
}

// The first tick brings the switch to the processor's on state, so the first click writes 0 and
// the second 1. Without it the switch and the parameter could start out different.
TEST_F(ModuleEditorBase, AFootswitchClickWritesOneOrZero)
{
    bind();
    editor.handleIdleTick(false); // the pedal starts on
    ASSERT_TRUE(editor.footswitch.getToggleState());
    for (const float expected : {0.0f, 1.0f})
    {
        click(editor.footswitch, juce::ModifierKeys::leftButtonModifier);
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages.back().parameter.index, statusA);
        EXPECT_EQ(recorder.messages.back().parameter.value, expected);
        EXPECT_EQ(b.getParameterValue(statusA), expected);
    }
    // One message for each click: the press and the release must not be reported separately.
    EXPECT_EQ(recorder.messages.size(), 2u);
}

// A view that rebuilds its editors but keeps the container's change callback.
struct QuietView : ModuleEditorContainer
{
    using ModuleEditorContainer::ModuleEditorContainer;
    void onModuleEditorsChanged() override { ++rebuilds; }
    int rebuilds = 0;
};

// A change arrives once through a broadcaster and once by a direct call with a null source;
// neither may lead to a rebuild.
TEST(ModuleEditorContainer, AChangeNotificationWithoutAnOverrideDoesNothing)
{
    // No object lives at this address. The view may keep and compare the pointer, but must not
    // read through it while being built or notified.
    auto* controller = reinterpret_cast<PraxelController*>(std::uintptr_t {0x1000});
    QuietView view(controller);
    juce::ChangeBroadcaster selection;
    selection.addChangeListener(&view);
    // Delivered inside the call and not through the message queue, so the rebuild count is final
    // when it is checked.
    selection.sendSynchronousChangeMessage();
    view.changeListenerCallback(nullptr);
    EXPECT_EQ(view.rebuilds, 0);
    EXPECT_EQ(view.getController(), controller);
    selection.removeChangeListener(&view);
}
} // namespace
