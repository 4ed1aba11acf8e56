/*
 * Checks the dual delay editor along two routes: a probe that opens its controls and binds them to
 * two plain processors, and a module from the factory whose controls are found by title and whose
 * processors are crossfaders. Controls write to both processors at once, while changes made on the
 * processors reach the display on a tick. Tap tests put in a clock of their own before the first
 * tap and move it by hand, so the intervals are exact. Parameters run from 0 to 1, and several
 * tests follow a value on to the engine, so that read-out, parameter and played delay agree.
 */
#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"
#include "effects/delay/DualDelay.h"
#include "framework/midi/TapTempoHistory.h"
#include "framework/processors/SpecializedAudioProcessorCrossfader.h"
#include "ui/editors/DualDelayComponent.h"
#include "ui/editors/EffectEditorFixture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using Corvane::DualDelay;
using Corvane::LabDelayV2;
using EffectEditorTest::BoundEditor;

namespace
{
// Calling onClick() on these members runs the handlers the editor installed, so a test takes the
// same path as a click.
struct DelayProbe : DualDelayComponent
{
    DelayProbe() : DualDelayComponent(nullptr) {}
    using DualDelayComponent::analog;
    using DualDelayComponent::bpmSync;
    using DualDelayComponent::digital;
    using DualDelayComponent::dual;
    using DualDelayComponent::knob;
    using DualDelayComponent::nameLabels;
    using DualDelayComponent::panLeftReadout;
    using DualDelayComponent::panRightReadout;
    using DualDelayComponent::panSlider;
    using DualDelayComponent::powerButton;
    using DualDelayComponent::rim;
    using DualDelayComponent::single;
    using DualDelayComponent::spillover;
    using DualDelayComponent::tapA;
    using DualDelayComponent::tapB;
    using DualDelayComponent::tempoReadout;
    using DualDelayComponent::valueLabels;
};

struct DelayEditor : BoundEditor<DelayProbe, DualDelay>
{
    DelayEditor() : BoundEditor(Praxel::Model::DualDelay) {}

    // A clock the test moves; the taps read it.
    Corvane::int64 now = 100000;
    void useTestClock()
    {
        // The clock counts milliseconds and captures this, so the fixture must stay where it is
        // while its editor can still be tapped.
        editor->setTapClock([this] { return now; });
    }
};

// Moves the knob silently, refreshes its label by hand and returns the text with its unit. The
// knob and the label keep the new state, which the round-trip test reads again afterwards.
std::string readoutAt(DelayProbe& editor, int k, double v)
{
    editor.knob(k).setValue(v, juce::dontSendNotification);
    editor.valueLabels[k].updateFromSlider();
    return editor.valueLabels[k].getText().toStdString();
}

TEST(DualDelayEditor, ReadoutsShowTheEnginesOwnRangesAndTypedValuesComeBack)
{
    DelayEditor d;
    const struct
    {
        int knob;
        double v;
        const char* text;
    } cases[] = {{DelayProbe::timeAKnob, 0.25, "504 ms"},   {DelayProbe::timeBKnob, 0.25, "504 ms"},
                 {DelayProbe::timeAKnob, 0.0, "5 ms"},      {DelayProbe::lowCutKnob, 0.5, "2401 Hz"},
                 {DelayProbe::highCutKnob, 1.0, "24000 Hz"}, {DelayProbe::rateKnob, 1.0, "10.0 Hz"},
                 {DelayProbe::rateKnob, 0.0, "0.1 Hz"},     {DelayProbe::offsetKnob, 1.0, "15 ms"},
                 {DelayProbe::mixAKnob, 0.5, "50.0 %"},     {DelayProbe::depthKnob, 1.0, "100.0 %"},
                 {DelayProbe::tempoAKnob, 0.5, "1/4"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(readoutAt(*d.editor, c.knob, c.v), c.text) << c.knob;
        const std::string text = d.editor->valueLabels[c.knob].getText().toStdString();
        // Cuts the unit off at the first space, so "504 ms" is typed as "504". A division is kept
        // whole, because the space in a label such as "1/32 T" belongs to its name.
        const std::string bare = text.substr(0, text.find(' ') == std::string::npos || c.knob == DelayProbe::tempoAKnob
                                                   ? text.size()
                                                   : text.find(' '));
        double typed = -1.0;
        ASSERT_TRUE(d.editor->valueLabels[c.knob].getMapper().textToNormalisedValue(Corvane::String(bare.c_str()), typed))
            << text;
        // Typing what the read-out shows must give the same read-out again, although rounding may
        // shift the position a little.
        EXPECT_EQ(d.editor->valueLabels[c.knob].getMapper().normalisedToTextWithUnit(typed).toStdString(), text);
        if (c.v == 0.0 || c.v == 1.0 || c.v == 0.5)
        {
            // A division covers 1/21 of the knob's travel, so a typed one may land up to half of
            // that, about 0.024, away from 0.5. The continuous knobs have to come back within
            // 0.002.
            EXPECT_NEAR(typed, c.v, c.knob == DelayProbe::tempoAKnob ? 0.5 / 21.0 : 2e-3) << text;
        }
    }
    // A knob at its end keeps its decimal.
    EXPECT_EQ(readoutAt(*d.editor, DelayProbe::mixAKnob, 0.0), "0.0 %");
    EXPECT_EQ(readoutAt(*d.editor, DelayProbe::feedbackBKnob, 0.0), "0.0 %");

    // What the read-out says is what the engine plays.
    d.setBoth(DualDelay::delayTimeAParameter, 0.25f);
    // The engine holds the unrounded 503.75 ms that the read-out gives as 504.
    EXPECT_NEAR(d.a->getEngineDual().getParameterRealValue(LabDelayV2::delayTimeParameter), 503.75f, 1e-2f);
}

// One state to load and what the editor has to show for it: sync, mode and model go in, and the
// three flags are the expected result.
struct IdleCase
{
    const char* name;
    float sync, mode;
    // Loaded without validation; null for a missing value.
    Corvane::Variant model;
    bool syncShown, isDual, analogLit;
};

TEST(DualDelayEditor, IdleTickFollowsSyncModeAndModel)
{
    // The rows probe the edges. A switch counts as on from 0.5, so 0.4999 leaves sync off and 0.49
    // means single mode. For the model only the exact text "Analog" lights the analog button; a
    // missing value, "analog" or a number lights the digital one.
    const IdleCase cases[] = {
        {"sync exactly 0.5", 0.5f, 1.0f, Corvane::Variant(Corvane::String("Digital")), true, true, false},
        {"sync just below", 0.4999f, 1.0f, Corvane::Variant(Corvane::String("Analog")), false, true, true},
        {"mode 0.49", 0.0f, 0.49f, Corvane::Variant(Corvane::String("Digital")), false, false, false},
        {"model missing", 0.0f, 1.0f, Corvane::Variant(), false, true, false},
        {"model lower case", 0.0f, 1.0f, Corvane::Variant(Corvane::String("analog")), false, true, false},
        {"model a number", 1.0f, 0.0f, Corvane::Variant(5), true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DelayEditor d;
        d.setBoth(DualDelay::bpmSyncParameter, c.sync);
        d.setBoth(DualDelay::modeParameter, c.mode);
        d.loadMetadata(Corvane::String("Model"), c.model);
        // What the processor holds before the tick, kept to show at the end that the tick left it
        // alone.
        const Corvane::Variant loaded = d.a->getMetadataValue(Corvane::String("Model"));
        d.tick();
        auto& e = *d.editor;

        for (int k : {DelayProbe::tempoAKnob, DelayProbe::tempoBKnob})
        {
            // Tempo and time knobs take turns: with sync on the divisions are shown, with sync off
            // the milliseconds.
            EXPECT_EQ(e.knob(k).isVisible(), c.syncShown);
            EXPECT_EQ(e.valueLabels[k].isVisible(), c.syncShown);
        }
        for (int k : {DelayProbe::timeAKnob, DelayProbe::timeBKnob})
        {
            EXPECT_EQ(e.knob(k).isVisible(), ! c.syncShown);
            EXPECT_EQ(e.valueLabels[k].isVisible(), ! c.syncShown);
        }
        for (auto* tap : {&e.tapA, &e.tapB})
        {
            // Tapping sets a time in milliseconds, which has no use while the tempo sets the
            // delay, so both taps are disabled and dimmed under sync.
            EXPECT_EQ(tap->isEnabled(), ! c.syncShown);
            EXPECT_FLOAT_EQ(tap->getAlpha(), c.syncShown ? 0.4f : 1.0f);
        }

        EXPECT_EQ(e.dual.getToggleState(), c.isDual);
        // The button of the current mode is lit and disabled, the other one is free to be clicked.
        EXPECT_EQ(e.dual.isEnabled(), ! c.isDual);
        EXPECT_EQ(e.single.getToggleState(), ! c.isDual);
        EXPECT_EQ(e.single.isEnabled(), c.isDual);
        // Single mode dims the knobs of line B. The loop reads the alpha of the time and the tempo
        // knob alike, including the one that sync has hidden.
        for (int k : {DelayProbe::mixBKnob, DelayProbe::timeBKnob, DelayProbe::tempoBKnob, DelayProbe::feedbackBKnob})
            EXPECT_FLOAT_EQ(e.knob(k).getAlpha(), c.isDual ? 1.0f : 0.4f);
        EXPECT_FLOAT_EQ(e.knob(DelayProbe::mixAKnob).getAlpha(), 1.0f);
        EXPECT_FLOAT_EQ(e.tapB.getAlpha(), c.syncShown ? 0.4f : 1.0f) << "line B's tap keeps its own alpha";

        EXPECT_EQ(e.analog.getToggleState(), c.analogLit);
        EXPECT_EQ(e.analog.isEnabled(), ! c.analogLit);
        EXPECT_EQ(e.digital.getToggleState(), ! c.analogLit);
        EXPECT_EQ(e.digital.isEnabled(), c.analogLit);

        // Showing a state writes nothing back.
        EXPECT_TRUE(d.recorder->messages.empty());
        const Corvane::Variant after = d.a->getMetadataValue(Corvane::String("Model"));
        // A missing model has to stay missing, so null is tested by itself and not through the
        // comparison.
        EXPECT_TRUE(after.isNull() ? loaded.isNull() : after == loaded);
    }
}

TEST(DualDelayEditor, PanSliderMovesTheLinesApartAndShowsBoth)
{
    DelayEditor d;
    // Sent synchronously, so both processors are written before the next line reads them. One
    // slider moves the lines as mirror images: at 0.75 line B goes to 0.75 and line A to 1 - 0.75
    // = 0.25.
    d.editor->panSlider.setValue(0.75, juce::sendNotificationSync);
    for (DualDelay* p : {d.a, d.b})
    {
        EXPECT_FLOAT_EQ(p->getParameterValue(DualDelay::panAParameter), 0.25f);
        EXPECT_FLOAT_EQ(p->getParameterValue(DualDelay::panBParameter), 0.75f);
    }
    d.tick();
    EXPECT_EQ(d.editor->panLeftReadout.getText().toStdString(), "L 75%");
    EXPECT_EQ(d.editor->panRightReadout.getText().toStdString(), "75% R");
    bool sentPanA = false;
    // Searches the messages instead of reading a fixed position, so the test does not depend on
    // how many the slider sends or in which order. The type is tested first, since parameter
    // fields belong to messages of type 0.
    for (const auto& m : d.recorder->messages)
        sentPanA = sentPanA || (m.type == 0 && m.parameter.index == DualDelay::panAParameter && m.parameter.value == 0.25f);
    EXPECT_TRUE(sentPanA);
}

TEST(DualDelayEditor, TempoReadoutIsRebuiltOnlyWhenTheTempoChanges)
{
    DelayEditor d;
    d.a->setTempo(120.0f);
    d.tick();
    EXPECT_EQ(d.editor->tempoReadout.getText().toStdString(), "120.0");
    // A text the editor would not write itself. If it survives the tick, the label was left alone.
    d.editor->tempoReadout.setText("marker", juce::dontSendNotification);
    d.tick();
    EXPECT_EQ(d.editor->tempoReadout.getText().toStdString(), "marker") << "the same tempo set the text again";
    d.a->setTempo(96.5f);
    d.tick();
    EXPECT_EQ(d.editor->tempoReadout.getText().toStdString(), "96.5");

    // Whatever the host reports is shown without harm.
    for (float tempo : {0.0f, std::numeric_limits<float>::quiet_NaN(), 960.0f, 1e9f, -1.0f,
                        std::numeric_limits<float>::infinity()})
    {
        // Two ticks for each tempo: NaN is unequal even to itself, so a plain comparison with the
        // last tempo sees a change again on the second tick.
        d.a->setTempo(tempo);
        d.tick();
        d.tick();
        EXPECT_TRUE(d.editor->tempoReadout.getText().isNotEmpty()) << tempo;
    }
}

TEST(DualDelayEditor, TapTempoSetsTheDelayTimeOfTheAveragedInterval)
{
    DelayEditor d;
    d.useTestClock();
    // The taps fall at 100000, 100500 and 101000, and the third completes the tempo. An interval
    // of 500 ms on the range of 5 to 2000 is (500 - 5) / 1995, about 0.248.
    for (int i = 0; i < 3; ++i, d.now += 500)
        d.editor->tapA.onClick();
    for (DualDelay* p : {d.a, d.b})
        EXPECT_FLOAT_EQ(p->getParameterValue(DualDelay::delayTimeAParameter), 495.0f / 1995.0f);
    EXPECT_NEAR(d.a->getEngineDual().getParameterRealValue(LabDelayV2::delayTimeParameter), 500.0f, 0.01f);
    ASSERT_EQ(d.recorder->messages.size(), 1u) << "two taps are no tempo yet";
    EXPECT_EQ(d.recorder->messages[0].parameter.index, DualDelay::delayTimeAParameter);

    // Slower than the longest delay: the longest.
    DelayEditor slow;
    slow.useTestClock();
    // Intervals of 2500 ms exceed the range of 2000 ms, so the parameter stops at 1.0.
    for (int i = 0; i < 3; ++i, slow.now += 2500)
        slow.editor->tapA.onClick();
    EXPECT_FLOAT_EQ(slow.a->getParameterValue(DualDelay::delayTimeAParameter), 1.0f);

    // A pause of more than three seconds starts again; so does a fresh averager.
    d.recorder->messages.clear();
    // The loop above left the clock 500 ms past the last tap, so this pause is 3501 ms. The two
    // taps after it are the first of a new series and too few to set a time.
    d.now += 3001;
    d.editor->tapA.onClick();
    d.now += 500;
    d.editor->tapA.onClick();
    EXPECT_TRUE(d.recorder->messages.empty());
}

TEST(DualDelayEditor, TapsOfTwoEditorsAndOfTwoButtonsNeverMix)
{
    DelayEditor first, second;
    first.useTestClock();
    second.useTestClock();
    // Interleaved taps: each editor's own series is 600 ms apart.
    for (int i = 0; i < 3; ++i)
    {
        first.editor->tapA.onClick();
        // The second editor taps 100 ms after the first. Were the histories shared, the intervals
        // would alternate between 100 and 500 ms and neither editor would arrive at 600.
        second.now = first.now + 100;
        second.editor->tapA.onClick();
        first.now += 600;
    }
    EXPECT_FLOAT_EQ(first.a->getParameterValue(DualDelay::delayTimeAParameter), 595.0f / 1995.0f);
    EXPECT_FLOAT_EQ(second.a->getParameterValue(DualDelay::delayTimeAParameter), 595.0f / 1995.0f);

    // TAP B has its own history and writes line B's time only.
    DelayEditor d;
    d.useTestClock();
    d.editor->tapA.onClick();
    d.now += 400;
    d.editor->tapB.onClick();
    d.now += 400;
    d.editor->tapB.onClick();
    // Three taps have been made by now, one on A and two on B. A shared history would already have
    // set a time here; B needs one more tap of its own.
    EXPECT_TRUE(d.recorder->messages.empty());
    d.now += 400;
    d.editor->tapB.onClick();
    ASSERT_EQ(d.recorder->messages.size(), 1u);
    EXPECT_EQ(d.recorder->messages[0].parameter.index, DualDelay::delayTimeBParameter);
    EXPECT_FLOAT_EQ(d.a->getParameterValue(DualDelay::delayTimeBParameter), 395.0f / 1995.0f);
    // A single tap sets nothing, so line A still has its starting value.
    EXPECT_FLOAT_EQ(d.a->getParameterValue(DualDelay::delayTimeAParameter), 0.5f);
}

TEST(DualDelayEditor, MidiTapBindingLearnedFromTheTapButtonLandsOnTheSameTime)
{
    DelayEditor d;
    d.editor->onMidiLearnRequest(1, d.editor->tapA.getMidiLearnTarget());
    ASSERT_EQ(d.recorder->messages.size(), 1u);
    // A copy, because the taps below add a message to the list, which may move its elements.
    const auto learned = d.recorder->messages[0];
    EXPECT_EQ(learned.type, PraxelModuleEditor::globalMidiLearnMessage);
    EXPECT_EQ(learned.learn.index, DualDelay::delayTimeAParameter);
    // The limits are in milliseconds, not in the parameter's 0 to 1. The history needs them to
    // turn an interval into a parameter value: 730 ms becomes 725 / 1995, about 0.363.
    EXPECT_EQ(learned.learn.minimum, 5.0f);
    EXPECT_EQ(learned.learn.maximum, 2000.0f);
    EXPECT_TRUE(learned.learn.tap);
    EXPECT_EQ(d.editor->tapB.getMidiLearnTarget().target, DualDelay::delayTimeBParameter);

    d.useTestClock();
    Corvane::TapTempoHistory history;
    float midiValue = -1.0f;
    bool complete = false;
    for (int i = 0; i < 3; ++i, d.now += 730)
    {
        d.editor->tapA.onClick();
        // Both roads get the same time stamps. The result is overwritten on each tap, so after the
        // loop it tells whether the third tap completed the tempo.
        complete = history.addTap(d.now, learned.learn.minimum, learned.learn.maximum, midiValue);
    }
    ASSERT_TRUE(complete);
    EXPECT_NEAR(midiValue, d.a->getParameterValue(DualDelay::delayTimeAParameter), 1e-6f);

    // The mode buttons learn a fixed mode.
    EXPECT_EQ(d.editor->dual.getMidiLearnTarget().target, DualDelay::modeParameter);
    EXPECT_EQ(d.editor->dual.getMidiLearnTarget().min, 1.0f);
    EXPECT_EQ(d.editor->single.getMidiLearnTarget().max, 0.0f);
}

TEST(DualDelayEditor, SwitchesSetModeAndModelOnBothProcessors)
{
    DelayEditor d;
    d.tick();
    // The handler runs without a change of the toggle state, so the button alone has to stand for
    // its mode.
    d.editor->single.onClick();
    EXPECT_EQ(d.a->getParameterValue(DualDelay::modeParameter), 0.0f);
    EXPECT_EQ(d.b->getParameterValue(DualDelay::modeParameter), 0.0f);
    d.editor->digital.onClick();
    for (DualDelay* p : {d.a, d.b})
        EXPECT_EQ(p->getMetadataValue(Corvane::String("Model")).getString().toStdString(), "Digital");
    // One message for each click, in click order: the mode parameter first, then the model as
    // metadata.
    ASSERT_EQ(d.recorder->messages.size(), 2u);
    EXPECT_EQ(d.recorder->messages[1].type, PraxelModuleEditor::metadataChangedMessage);
    EXPECT_EQ(d.recorder->messages[1].metadata.getName().toStdString(), "Model");
    d.tick();
    // The tick takes the lit state from the stored model; the handler was called directly and no
    // toggle state was set here.
    EXPECT_TRUE(d.editor->digital.getToggleState());
    EXPECT_FALSE(d.editor->digital.isEnabled());
    EXPECT_TRUE(d.editor->analog.isEnabled());
}

TEST(DualDelayEditor, LayoutScalesWithTheHeight)
{
    DelayEditor d;
    // Twice the design size of 1240 x 304, so the expected points are doubled design points: the
    // tempo read-out at 684, 160 has to appear at 1368, 320.
    d.editor->setSize(2480, 608);
    EXPECT_EQ(d.editor->tempoReadout.getBounds(), juce::Rectangle<int>(128, 36).withCentre({1368, 320}));
    EXPECT_EQ(EffectEditorTest::visibleCentre(d.editor->knob(DelayProbe::mixAKnob)), juce::Point<int>(894, 144));
    EXPECT_EQ(d.editor->knob(DelayProbe::mixAKnob).getBoundsInParent().getWidth(), 128) << "drawn at half its frame";
    // The rim's frame scales to a fraction of a pixel more than the design area.
    EXPECT_LE(EffectEditorTest::visibleCentre(d.editor->rim).getDistanceFrom({1240, 304}), 2);
    // Line B's time read-out sits below its knob's row and line A's mix read-out near the top, so
    // the two show that labels scale over the height too.
    EXPECT_EQ(EffectEditorTest::visibleCentre(d.editor->valueLabels[DelayProbe::timeBKnob]), juce::Point<int>(1396, 488));
    EXPECT_EQ(d.editor->valueLabels[DelayProbe::mixAKnob].getBounds().getCentre(), juce::Point<int>(894, 56));

    // The rim lets clicks through to what lies below it.
    EXPECT_EQ(d.editor->getComponentAt(894, 144), &d.editor->knob(DelayProbe::mixAKnob));
    EXPECT_EQ(d.editor->getComponentAt(2338, 100), &d.editor->powerButton);
    EXPECT_FALSE(d.editor->rim.isEnabled());
}

// The editor as the product makes it: by the model's factory, bound to the
// module's processors, each a crossfader of two delays. It is reached only as
// a user reaches it: knobs and buttons by their titles, read-outs through the
// knobs.
struct FactoryDelay
{
    using Crossfader = Corvane::SpecializedAudioProcessorCrossfader<double>;

    FactoryDelay()
        : instance(PraxelModelFactories::getFactory(Praxel::Model::DualDelay)(
              PraxelModelProcessors::getModelName(Praxel::Model::DualDelay)))
    {
        // Borrowed from the instance, which the initialiser list has already built, and valid as
        // long as that lives.
        editor = dynamic_cast<DualDelayComponent*>(instance->getEditor());
        editor->setVisible(true);
        // Set before a test can tap, and bound to this object, which therefore has to stay in
        // place.
        editor->setTapClock([this] { return now; });
    }

    // A cast to a reference throws if the processor is of another type, so a module built without
    // crossfaders ends the test at once.
    Crossfader& processor(int i) const { return dynamic_cast<Crossfader&>(*instance->getProcessor(i)); }

    template <typename Control>
    Control* titled(const juce::String& title) const
    {
        // Looks through the direct children and takes the first that has both the wanted type and
        // the title. Without a match the result is null, which the callers test before they use
        // it.
        for (auto* child : editor->getChildren())
            if (auto* control = dynamic_cast<Control*>(child); control != nullptr && child->getTitle() == title)
                return control;
        return nullptr;
    }

    // Both processors, as a preset or the host sets them, then a refresh tick.
    void show(int index, float value)
    {
        // Written to the processors and not through the knobs, so what the editor shows afterwards
        // has come through the refresh.
        processor(0).setParameterValue(index, value);
        processor(1).setParameterValue(index, value);
        editor->handleIdleTick(false);
        editor->onIdle();
    }

    // What the knob's read-out shows; a pop-up one while the knob is held.
    std::string readoutOf(const juce::String& knobTitle) const
    {
        auto* knob = titled<FilmStripKnob>(knobTitle);
        // A failure is returned as text, so the comparison in the calling test prints the reason.
        if (knob == nullptr || knob->getValueLabel() == nullptr)
            return "no knob " + knobTitle.toStdString();
        auto& label = *knob->getValueLabel();
        // A read-out that is already on show is read without touching the knob.
        if (label.isVisible())
            return label.getText().toStdString();
        constexpr int left = juce::ModifierKeys::leftButtonModifier;
        knob->mouseDown(editors_test::mouseEvent(*knob, left));
        // Read between press and release, because the pop-up is there only while the knob is held.
        // The release afterwards puts the knob back at rest for the next call.
        const std::string shown = label.isVisible() ? label.getText().toStdString() : "not shown while held";
        knob->mouseUp(editors_test::mouseEvent(*knob, left));
        return shown;
    }

    void tap(const juce::String& buttonTitle)
    {
        if (auto* button = titled<TextButtonMidiAware>(buttonTitle))
            button->onClick();
        else
            ADD_FAILURE() << "no button " << buttonTitle;
    }

    // Runs blocks until the crossfader has taken every change over.
    void play()
    {
        for (int i = 0; i < 2; ++i)
        {
            Crossfader& x = processor(i);
            // Feeds silence in blocks of 64 samples, with one input buffer for both channels,
            // since the delay settings matter here and not the sound.
            x.setBlockSize(64);
            std::vector<double> in(64, 0.0), left(64), right(64);
            // The limit ends the loop if a fade does not finish; 2000 blocks are 128000 samples,
            // about 2.9 seconds at 44100 Hz.
            for (int b = 0; b < 2000; ++b)
            {
                x.processStereo(in.data(), in.data(), left.data(), right.data(), 64);
                // At least two blocks are run, so a fade that has not shown up after the first
                // block is not taken for a finished one.
                if (! x.isCrossfading() && b > 0)
                    break;
            }
        }
    }

    // A line's delay in the engine that plays, in samples at 44100 Hz: line 0
    // plays A, line 1 plays B.
    int playedDelay(int line) const
    {
        // Looks at the active one of the crossfader's two delays. Call play() first, since a
        // change may still be on its way to that one. The second processor is not looked at.
        const auto& delay = dynamic_cast<const DualDelay&>(processor(0).getActiveProcessor());
        return delay.getActiveEngine()->getLine(line).getDelayInSamples();
    }

    Corvane::int64 now = 500000;
    std::unique_ptr<PraxelModule::Instance> instance;
    DualDelayComponent* editor = nullptr;
};

TEST(DualDelayEditorFromTheFactory, ReadoutsShowMillisecondsHertzAndDivisions)
{
    // The sync column goes with the knob: the tempo rows set it to 1, because the divisions are on
    // show only then. At 8.5 / 21 the value lies in the middle of part 8, clear of rounding at its
    // edges. At 1.0 the product is 21, one past the last index of 20, and the last label, "2 D",
    // has to appear.
    const struct
    {
        const char* knob;
        int parameter;
        float value;
        float sync;
        const char* text;
    } cases[] = {
        // 5 to 2000 ms, the engine's own range: 5 + 0.25 x 1995 = 503.75.
        {"Delay Time A", DualDelay::delayTimeAParameter, 0.25f, 0.0f, "504 ms"},
        {"Delay Time A", DualDelay::delayTimeAParameter, 0.0f, 0.0f, "5 ms"},
        {"Delay Time B", DualDelay::delayTimeBParameter, 1.0f, 0.0f, "2000 ms"},
        {"Delay Time B", DualDelay::delayTimeBParameter, 0.2f, 0.0f, "404 ms"},
        // 0.1 to 10 Hz, one decimal: 0.1 + 0.3 x 9.9 = 3.07.
        {"Pitch Mod Rate", DualDelay::pitchModRateParameter, 0.3f, 0.0f, "3.1 Hz"},
        {"Pitch Mod Rate", DualDelay::pitchModRateParameter, 0.0f, 0.0f, "0.1 Hz"},
        {"Pitch Mod Rate", DualDelay::pitchModRateParameter, 1.0f, 0.0f, "10.0 Hz"},
        // 1 Hz to 24 kHz on the taper v / (9 - 8v): 0.5 gives 1 + 0.1 x 23999.
        {"HPF Frequency", DualDelay::hpfFrequencyParameter, 0.5f, 0.0f, "2401 Hz"},
        {"LPF Frequency", DualDelay::lpfFrequencyParameter, 1.0f, 0.0f, "24000 Hz"},
        {"Offset", DualDelay::offsetParameter, 1.0f, 0.0f, "15 ms"},
        {"Mix A", DualDelay::mixAParameter, 0.5f, 0.0f, "50.0 %"},
        // Divisions: part floor(21 v) of the 21 labels.
        {"Delay Tempo A", DualDelay::delayTempoAParameter, 0.5f, 1.0f, "1/4"},
        {"Delay Tempo A", DualDelay::delayTempoAParameter, 0.0f, 1.0f, "1/32 T"},
        {"Delay Tempo B", DualDelay::delayTempoBParameter, 1.0f, 1.0f, "2 D"},
        {"Delay Tempo B", DualDelay::delayTempoBParameter, 8.5f / 21.0f, 1.0f, "1/8 D"},
    };
    // One module serves all rows, so whatever a row needs has to be set by the row itself.
    FactoryDelay d;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.knob << " at " << c.value);
        // Sync goes first, so that the right knob is on show before its parameter changes.
        d.show(DualDelay::bpmSyncParameter, c.sync);
        d.show(c.parameter, c.value);
        EXPECT_EQ(d.readoutOf(c.knob), c.text);
    }

    // The tempo read-out follows the module's own tempo.
    d.processor(0).setTempo(132.0f);
    // Besides turning sync on, this runs the refresh that brings the new tempo to the label.
    d.show(DualDelay::bpmSyncParameter, 1.0f);
    bool shown = false;
    // The tempo read-out is recognised by its text among the editor's labels, not by a title.
    for (auto* child : d.editor->getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            shown = shown || label->getText() == "132.0";
    EXPECT_TRUE(shown);
}

// Follows a tapped interval from button and MIDI binding through the parameter to the delay that
// plays, and back to the read-out.
TEST(DualDelayEditorFromTheFactory, TapsSetTheTimeThatPlaysTheTappedIntervalOnBothRoads)
{
    const struct
    {
        const char* button;
        int parameter;
        int interval;
        // The interval clamped to the longest delay, 2000 ms.
        double playedMs;
    } cases[] = {
        {"Tap Tempo A", DualDelay::delayTimeAParameter, 500, 500.0},
        {"Tap Tempo B", DualDelay::delayTimeBParameter, 500, 500.0},
        {"Tap Tempo A", DualDelay::delayTimeAParameter, 2500, 2000.0},
        {"Tap Tempo B", DualDelay::delayTimeBParameter, 1234, 1234.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.button << " every " << c.interval << " ms");
        FactoryDelay d;
        auto* button = d.titled<TextButtonMidiAware>(c.button);
        ASSERT_NE(button, nullptr);
        // The binding's limits come from the button itself, so the MIDI road works with the range
        // the editor hands out.
        const MidiLearnRequest learned = button->getMidiLearnTarget();
        EXPECT_EQ(learned.target, c.parameter);
        EXPECT_TRUE(learned.tap);

        // The same taps on the button and through a MIDI tap binding learned from it.
        Corvane::TapTempoHistory midi;
        float midiValue = -1.0f;
        bool midiComplete = false;
        const float before = d.processor(0).getParameterValue(c.parameter);
        for (int i = 0; i < 3; ++i, d.now += c.interval)
        {
            // Runs ahead of the tap, so it sees the value after none, one and two taps and finds a
            // time that is set too early.
            EXPECT_EQ(d.processor(0).getParameterValue(c.parameter), before) << "changed before the third tap";
            d.tap(c.button);
            midiComplete = midi.addTap(d.now, learned.min, learned.max, midiValue);
        }
        ASSERT_TRUE(midiComplete);
        const float value = d.processor(0).getParameterValue(c.parameter);
        EXPECT_EQ(d.processor(1).getParameterValue(c.parameter), value);
        // Exact equality, not a tolerance: the same intervals and limits have to give the same
        // float on both roads.
        EXPECT_EQ(midiValue, value) << "the MIDI road sets another value for the same taps";

        // What plays is the tapped interval, and the read-out says so.
        d.play();
        const int line = c.parameter == DualDelay::delayTimeAParameter ? 0 : 1;
        // 44.1 samples make a millisecond at 44100 Hz, so 500 ms are 22050 samples. 1234 ms are
        // 54419.4, and the engine's answer is a whole number, hence the tolerance of one sample.
        EXPECT_NEAR(d.playedDelay(line), c.playedMs * 44.1, 1.0);
        // Sync off puts the time knobs on show, and the refresh moves them to the tapped value.
        d.show(DualDelay::bpmSyncParameter, 0.0f);
        const char* knob = line == 0 ? "Delay Time A" : "Delay Time B";
        // The expected times are whole milliseconds, so the cast loses nothing.
        EXPECT_EQ(d.readoutOf(knob), std::to_string(static_cast<int>(c.playedMs)) + " ms");
    }
}

TEST(DualDelayEditor, Screenshots)
{
    // Two states, dual analog without sync and single digital with sync, each at the design
    // height, at 167 and at double size.
    const struct
    {
        const char* name;
        float sync, mode;
        const char* model;
        int height;
    } shots[] = {{"dual-delay-dual-analog", 0.0f, 1.0f, "Analog", 304},
                 {"dual-delay-single-digital-sync", 1.0f, 0.0f, "Digital", 304},
                 {"dual-delay-dual-analog-small", 0.0f, 1.0f, "Analog", 167},
                 {"dual-delay-single-digital-sync-small", 1.0f, 0.0f, "Digital", 167},
                 {"dual-delay-dual-analog-large", 0.0f, 1.0f, "Analog", 608},
                 {"dual-delay-single-digital-sync-large", 1.0f, 0.0f, "Digital", 608}};
    for (const auto& s : shots)
    {
        DelayEditor d;
        d.setBoth(DualDelay::bpmSyncParameter, s.sync);
        d.setBoth(DualDelay::modeParameter, s.mode);
        // SPILLOVER on in the synchronised shots, off in the others.
        d.setBoth(DualDelay::tailSpilloverParameter, s.sync);
        d.setBoth(DualDelay::mixAParameter, 0.3f);
        d.setBoth(DualDelay::panAParameter, 0.2f);
        d.setBoth(DualDelay::panBParameter, 0.8f);
        // Time A and tempo B are set in both states, but sync decides which kind of knob a shot
        // shows.
        d.setBoth(DualDelay::delayTimeAParameter, 0.2f);
        d.setBoth(DualDelay::delayTempoBParameter, 0.7f);
        d.a->setMetadataValue(Corvane::String("Model"), Corvane::Variant(Corvane::String(s.model)));
        d.a->setTempo(128.0f);
        d.editor->setSize(juce::roundToInt(1240.0 * s.height / 304.0), s.height);
        // Comes last, so that the mode, the model and the tempo set above are all on show in the
        // picture.
        d.tick();
        EffectEditorTest::saveScreenshots(*d.editor, s.name);
    }
}
} // namespace
