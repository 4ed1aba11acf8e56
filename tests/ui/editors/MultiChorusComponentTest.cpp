/*
 * Tests the chorus editor while it is bound to two chorus processors: its read-outs, the swap
 * between rate and tempo, the voices knob and the power rim. The probe makes the component's
 * controls reachable, and the shared BoundEditor supplies the processors, the recorder and the
 * idle tick. A test writes parameters with setBoth and then calls tick() before looking at a
 * control, because the controls follow the processors only then.
 */
#include "effects/modulation/MultiChorus.h"
#include "ui/editors/EffectEditorFixture.h"
#include "ui/editors/MultiChorusComponent.h"

#include <set>

using Corvane::MultiChorus;
using EffectEditorTest::BoundEditor;

namespace
{
// The using-declarations bring the component's controls into a public scope, so tests can reach
// them without the component exposing them itself.
struct ChorusProbe : MultiChorusComponent
{
    ChorusProbe() : MultiChorusComponent(nullptr) {}
    using MultiChorusComponent::bpmSync;
    using MultiChorusComponent::knob;
    using MultiChorusComponent::powerButton;
    using MultiChorusComponent::rim;
    using MultiChorusComponent::valueLabel;
};

struct ChorusEditor : BoundEditor<ChorusProbe, MultiChorus>
{
    ChorusEditor() : BoundEditor(Praxel::Model::Chorus) {}
};

// The knob is moved silently, so its label hears nothing of it and has to be told to refresh
// before its text is read.
std::string readoutAt(ChorusProbe& editor, int k, double v)
{
    editor.knob(k).setValue(v, juce::dontSendNotification);
    editor.valueLabel(k).updateFromSlider();
    return editor.valueLabel(k).getText().toStdString();
}

// The way back is judged by its text, not by the knob position: 0.2 and 1/3 both read "2" voices,
// so typing "2" cannot return to both. Typed text may also leave out the unit and the decimals, as
// "50" does for "50.0 %". The high cut is not linear: half way reads 2850 Hz, far below half of
// 24000.
TEST(ChorusEditor, ReadoutsFollowTheProcessorAndTypedValuesComeBack)
{
    ChorusEditor c;
    const struct
    {
        int knob;
        double v;
        const char* text;
        const char* typed;
    } cases[] = {{ChorusProbe::rateKnob, 0.5, "0.59 Hz", "0.59"},
                 {ChorusProbe::highCutKnob, 0.5, "2850 Hz", "2850"},
                 {ChorusProbe::highCutKnob, 1.0, "24000 Hz", "24000"},
                 {ChorusProbe::lowCutKnob, 0.0, "5 Hz", "5"},
                 {ChorusProbe::voicesKnob, 0.2, "2", "2"},
                 {ChorusProbe::voicesKnob, 0.5, "4", "4"},
                 {ChorusProbe::voicesKnob, 1.0, "8", "8"},
                 {ChorusProbe::voicesKnob, 1.0 / 3.0, "2", "2"},
                 {ChorusProbe::tempoKnob, 0.5, "1/4", "1/4"},
                 {ChorusProbe::depthKnob, 0.5, "50.0 %", "50"},
                 {ChorusProbe::mixKnob, 1.0, "100.0 %", "100"}};
    for (const auto& k : cases)
    {
        EXPECT_EQ(readoutAt(*c.editor, k.knob, k.v), k.text) << k.knob << " at " << k.v;
        double typed = -1.0;
        const auto& mapper = c.editor->valueLabel(k.knob).getMapper();
        ASSERT_TRUE(mapper.textToNormalisedValue(Corvane::String(k.typed), typed)) << k.typed;
        EXPECT_EQ(mapper.normalisedToTextWithUnit(typed).toStdString(), k.text) << k.typed;
    }
    // The rate read-out is the rate the chorus sweeps at.
    c.setBoth(MultiChorus::rateParameter, 0.5f);
    EXPECT_NEAR(c.a->getParameterRealValue(MultiChorus::rateParameter), 0.59f, 1e-5f);
}

// Sync counts as on from exactly 0.5, and 0.4999 still shows the rate knob. One knob must be
// hidden whenever the other shows. Each row has a fresh editor, so the result cannot be left over
// from the row before.
TEST(ChorusEditor, SyncSwapsRateForTempoAtTheIdleTick)
{
    const struct
    {
        float sync;
        bool tempoShown;
    } cases[] = {{0.5f, true}, {0.4999f, false}, {1.0f, true}, {0.0f, false}};
    for (const auto& s : cases)
    {
        ChorusEditor c;
        c.setBoth(MultiChorus::bpmSyncParameter, s.sync);
        c.tick();
        EXPECT_EQ(c.editor->knob(ChorusProbe::tempoKnob).isVisible(), s.tempoShown) << s.sync;
        EXPECT_EQ(c.editor->knob(ChorusProbe::rateKnob).isVisible(), ! s.tempoShown) << s.sync;
        EXPECT_EQ(c.editor->bpmSync.getToggleState(), s.tempoShown);
    }
}

// Only the picture snaps: 0.2 and 0.3 give the same frame, yet 0.3 reaches both processors and the
// message unrounded.
TEST(ChorusEditor, VoicesKnobShowsThreePositionsButSendsEveryValue)
{
    ChorusEditor c;
    auto& voices = c.editor->knob(ChorusProbe::voicesKnob);
    voices.setValue(0.2, juce::dontSendNotification);
    const int low = voices.frameForValue();
    voices.setValue(0.3, juce::sendNotificationSync);
    EXPECT_EQ(voices.frameForValue(), low);
    EXPECT_FLOAT_EQ(c.a->getParameterValue(MultiChorus::voicesParameter), 0.3f);
    EXPECT_FLOAT_EQ(c.b->getParameterValue(MultiChorus::voicesParameter), 0.3f);
    ASSERT_FALSE(c.recorder->messages.empty());
    EXPECT_FLOAT_EQ(c.recorder->messages.back().parameter.value, 0.3f);
    // Walks the knob from 0.00 to 1.00 in hundredths; the set drops repeats, so its size is the
    // number of distinct positions drawn.
    std::set<int> frames;
    for (int i = 0; i <= 100; ++i)
    {
        voices.setValue(i / 100.0, juce::dontSendNotification);
        frames.insert(voices.frameForValue());
    }
    EXPECT_EQ(frames.size(), 3u);
}

TEST(ChorusEditor, RimShowsThePowerStateAndPassesClicks)
{
    ChorusEditor c;
    for (float status : {0.0f, 1.0f, 0.0f})
    {
        c.setBoth(MultiChorus::statusParameter, status);
        c.tick();
        EXPECT_EQ(c.editor->rim.getToggleState(), status >= 0.5f);
        EXPECT_EQ(c.editor->powerButton.getToggleState(), c.editor->rim.getToggleState());
    }
    // The pixel positions below hold for this size only, the one the screenshots also scale from.
    c.editor->setSize(1240, 304);
    const auto depthCentre = EffectEditorTest::visibleCentre(c.editor->knob(ChorusProbe::depthKnob));
    EXPECT_EQ(depthCentre, juce::Point<int>(938, 172));
    // getComponentAt gives the frontmost component that accepts the point. Getting the knob and
    // the buttons here, and not the rim, shows that the rim does not swallow their clicks.
    EXPECT_EQ(c.editor->getComponentAt(depthCentre), &c.editor->knob(ChorusProbe::depthKnob));
    EXPECT_EQ(c.editor->getComponentAt(1169, 118), &c.editor->powerButton);
    EXPECT_EQ(c.editor->getComponentAt(620, 172), &c.editor->bpmSync);
    EXPECT_FALSE(c.editor->rim.isEnabled());
    bool self = true, children = false;
    c.editor->rim.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
}

TEST(ChorusEditor, Screenshots)
{
    const struct
    {
        const char* name;
        float sync;
        int height;
    } shots[] = {{"chorus", 0.0f, 304}, {"chorus-sync", 1.0f, 304}, {"chorus-small", 0.0f, 167}, {"chorus-sync-small", 1.0f, 167},
                 {"chorus-sync-large", 1.0f, 608}};
    for (const auto& s : shots)
    {
        ChorusEditor c;
        c.setBoth(MultiChorus::bpmSyncParameter, s.sync);
        c.setBoth(MultiChorus::depthParameter, 0.7f);
        c.setBoth(MultiChorus::voicesParameter, 1.0f);
        c.setBoth(MultiChorus::lpfFrequencyParameter, 0.6f);
        // Keeps the shape of 1240 by 304: a height of 167 gives 1240 * 167 / 304 = 681.2, rounded
        // to 681, and 608 gives 2480.
        c.editor->setSize(juce::roundToInt(1240.0 * s.height / 304.0), s.height);
        // Without this tick the picture would show the controls as they were before the parameters
        // were set.
        c.tick();
        EffectEditorTest::saveScreenshots(*c.editor, s.name);
    }
}
} // namespace
