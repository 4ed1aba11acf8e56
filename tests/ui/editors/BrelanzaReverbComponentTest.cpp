/*
 * Checks the reverb editor while it is bound to two reverb processors, a and b, with a recorder
 * for the messages it sends. A test changes one side, such as a knob, a button, a parameter or the
 * slot, runs a tick where the editor has to catch up, and then looks at the other side. The reverb
 * type is held as metadata text and not as a parameter, so the type buttons are checked against
 * that text. Positions refer to an editor of 1240 x 304.
 */
#include "effects/reverb/BrelanzaReverb.h"
#include "ui/editors/BrelanzaReverbComponent.h"
#include "ui/editors/EffectEditorFixture.h"

using Corvane::BrelanzaReverb;
using EffectEditorTest::BoundEditor;

namespace
{
// The using-declarations make inherited members public without adding any of their own, so the
// tests handle the very controls the editor works with.
struct ReverbProbe : BrelanzaReverbComponent
{
    ReverbProbe() : BrelanzaReverbComponent(nullptr) {}
    using BrelanzaReverbComponent::knob;
    using BrelanzaReverbComponent::powerButton;
    using BrelanzaReverbComponent::rim;
    using BrelanzaReverbComponent::spillover;
    using BrelanzaReverbComponent::typeButtons;
    using BrelanzaReverbComponent::valueLabels;
};

struct ReverbEditor : BoundEditor<ReverbProbe, BrelanzaReverb>
{
    ReverbEditor() : BoundEditor(Praxel::Model::Reverb) {}
    // Takes one of the editor's type constants, such as digitalType, which index its buttons. The
    // reverb's own model constants are a separate set and do not belong here.
    TextButtonMidiAware& type(int t) { return editor->typeButtons[t]; }
};

TEST(ReverbEditor, ReadoutsFollowTheProcessorAndTypedValuesComeBack)
{
    ReverbEditor r;
    const struct
    {
        int knob;
        double v;
        const char* text;
        const char* typed;
    } cases[] = {{ReverbProbe::lowCutKnob, 0.5, "118 Hz", "118"},   {ReverbProbe::lowCutKnob, 0.0, "20 Hz", "20"},
                 {ReverbProbe::highCutKnob, 0.0, "4.0 KHz", "4.0"}, {ReverbProbe::highCutKnob, 1.0, "22.1 KHz", "22.1"},
                 {ReverbProbe::preDelayKnob, 0.5, "100 ms", "100"}, {ReverbProbe::decayKnob, 0.5, "50 %", "50"},
                 {ReverbProbe::spreadKnob, 0.25, "25.0 %", "25"},   {ReverbProbe::mixKnob, 1.0, "100.0 %", "100"}};
    for (const auto& c : cases)
    {
        auto& label = r.editor->valueLabels[c.knob];
        // Set silently, so the label is updated by hand in the next step.
        r.editor->knob(c.knob).setValue(c.v, juce::dontSendNotification);
        label.updateFromSlider();
        EXPECT_EQ(label.getText().toStdString(), c.text) << c.knob;
        double typed = -1.0;
        // The round trip starts from the number without its unit: "118" becomes a knob position,
        // and that position has to read "118 Hz" again. The texts are compared, not the positions,
        // because a read-out is rounded and 118 need not lead back to exactly 0.5.
        ASSERT_TRUE(label.getMapper().textToNormalisedValue(Corvane::String(c.typed), typed)) << c.typed;
        EXPECT_EQ(label.getMapper().normalisedToTextWithUnit(typed).toStdString(), c.text) << c.typed;
    }
    r.editor->knob(ReverbProbe::mixKnob).setValue(0.0, juce::dontSendNotification);
    r.editor->valueLabels[ReverbProbe::mixKnob].updateFromSlider();
    EXPECT_EQ(r.editor->valueLabels[ReverbProbe::mixKnob].getText().toStdString(), "0.0 %");

    // The low cut read-out is the frequency the reverb filters at.
    r.setBoth(BrelanzaReverb::hpfFrequencyParameter, 0.5f);
    // A tolerance of 0.5 Hz accepts the frequencies that round to the 118 of the read-out.
    EXPECT_NEAR(r.a->getParameterRealValue(BrelanzaReverb::hpfFrequencyParameter), 118.0f, 0.5f);
}

TEST(ReverbEditor, TypeButtonsMirrorTheModel)
{
    ReverbEditor r;
    r.tick();
    EXPECT_TRUE(r.type(ReverbProbe::studioType).getToggleState());
    // The lit button is disabled, so the current type cannot be chosen a second time, while the
    // other two stay open to clicks.
    EXPECT_FALSE(r.type(ReverbProbe::studioType).isEnabled());
    for (int t : {ReverbProbe::digitalType, ReverbProbe::chamberType})
    {
        EXPECT_FALSE(r.type(t).getToggleState());
        EXPECT_TRUE(r.type(t).isEnabled());
    }

    // Plays a click in two steps, the new toggle state first and then the handler, so the handler
    // finds the button as a real click leaves it.
    r.type(ReverbProbe::digitalType).setToggleState(true, juce::dontSendNotification);
    r.type(ReverbProbe::digitalType).onClick();
    // Checked before the next tick: the click handler itself writes both processors. The tick is
    // needed for the buttons, which then take their lit and enabled states from the model.
    for (BrelanzaReverb* p : {r.a, r.b})
        EXPECT_EQ(p->getMetadataValue(BrelanzaReverb::modelKey()).getString().toStdString(), "Digital");
    ASSERT_EQ(r.recorder->messages.size(), 1u);
    EXPECT_EQ(r.recorder->messages[0].type, PraxelModuleEditor::metadataChangedMessage);
    EXPECT_EQ(r.recorder->messages[0].sender, PraxelModuleEditor::senderName);
    EXPECT_EQ(r.recorder->messages[0].metadata.getValue().getString().toStdString(), "Digital");
    r.tick();
    EXPECT_TRUE(r.type(ReverbProbe::digitalType).getToggleState());
    EXPECT_FALSE(r.type(ReverbProbe::digitalType).isEnabled());
    EXPECT_FALSE(r.type(ReverbProbe::studioType).getToggleState());
    EXPECT_TRUE(r.type(ReverbProbe::studioType).isEnabled());
    EXPECT_FALSE(r.type(ReverbProbe::chamberType).getToggleState());
}

TEST(ReverbEditor, AModelNoTypeNamesLightsNoneAndWritesNothing)
{
    // The names match exactly, so "studio" in lower case lights nothing, and neither does a number
    // or a missing value.
    for (const Corvane::Variant& model : {Corvane::Variant(Corvane::String("studio")), Corvane::Variant(3),
                                         Corvane::Variant(), Corvane::Variant(Corvane::String(""))})
    {
        ReverbEditor r;
        r.loadMetadata(BrelanzaReverb::modelKey(), model);
        r.tick();
        for (int t = 0; t < ReverbProbe::numTypes; ++t)
        {
            EXPECT_FALSE(r.type(t).getToggleState());
            EXPECT_TRUE(r.type(t).isEnabled());
        }
        // An unknown model is shown as it is and not replaced by a default. With no button lit all
        // of them stay enabled, so the user can still pick a type.
        EXPECT_TRUE(r.recorder->messages.empty());
    }
}

TEST(ReverbEditor, SpreadActsOnlyInAnEffectSlot)
{
    ReverbEditor r;
    const struct
    {
        // 10 and 17 are the ends of the range that enables the knob, and 9 and 18 lie just outside
        // it. Slot 13 comes after 18 to show that the knob wakes up again. No tick runs here,
        // because the slot change has to reach the knob directly.
        int slot;
        bool enabled;
    } cases[] = {{10, true}, {17, true}, {-1, false}, {9, false}, {18, false}, {13, true}, {0, false}};
    for (const auto& c : cases)
    {
        r.instance->setSlot(c.slot);
        EXPECT_EQ(r.editor->knob(ReverbProbe::spreadKnob).isEnabled(), c.enabled) << c.slot;
        EXPECT_FLOAT_EQ(r.editor->knob(ReverbProbe::spreadKnob).getAlpha(), c.enabled ? 1.0f : 0.4f) << c.slot;
    }
}

TEST(ReverbEditor, PowerAndSpilloverLieAboveTheRimKnobsAndTypesBelowIt)
{
    ReverbEditor r;
    r.editor->setSize(1240, 304);
    auto& e = *r.editor;
    // getComponentAt() gives the frontmost component that accepts the point. The power button has
    // to win over the rim, and the knobs and types behind the rim are found only if the rim lets
    // the point through.
    EXPECT_EQ(e.getComponentAt(1169, 118), &e.powerButton);
    EXPECT_EQ(e.getComponentAt(1009, 118), &e.spillover);
    EXPECT_EQ(e.getComponentAt(157, 172), &e.knob(ReverbProbe::lowCutKnob));
    EXPECT_EQ(e.getComponentAt(542, 172), &e.typeButtons[ReverbProbe::digitalType]);
    EXPECT_EQ(e.getComponentAt(620, 172), &e.typeButtons[ReverbProbe::chamberType]);
    EXPECT_EQ(e.getComponentAt(698, 172), &e.typeButtons[ReverbProbe::studioType]);
    // A higher child index is further to the front, so these lines check the drawing order apart
    // from the clicks.
    EXPECT_GT(e.getIndexOfChildComponent(&e.powerButton), e.getIndexOfChildComponent(&e.rim));
    EXPECT_GT(e.getIndexOfChildComponent(&e.spillover), e.getIndexOfChildComponent(&e.rim));
    EXPECT_LT(e.getIndexOfChildComponent(&e.typeButtons[0]), e.getIndexOfChildComponent(&e.rim));
}

TEST(ReverbEditor, Screenshots)
{
    const struct
    {
        const char* name;
        int model;
        int height;
    } shots[] = {{"reverb-studio", BrelanzaReverb::studioModel, 304},
                 {"reverb-digital", BrelanzaReverb::digitalModel, 304},
                 {"reverb-chamber", BrelanzaReverb::chamberModel, 304},
                 {"reverb-studio-small", BrelanzaReverb::studioModel, 167},
                 {"reverb-chamber-small", BrelanzaReverb::chamberModel, 167},
                 {"reverb-digital-large", BrelanzaReverb::digitalModel, 608}};
    for (const auto& s : shots)
    {
        ReverbEditor r;
        r.a->setMetadataValue(BrelanzaReverb::modelKey(), Corvane::Variant(BrelanzaReverb::modelName(s.model)));
        r.setBoth(BrelanzaReverb::tailSpilloverParameter, s.model == BrelanzaReverb::digitalModel ? 1.0f : 0.0f);
        r.setBoth(BrelanzaReverb::timeParameter, 0.8f);
        // The chamber shots: switched off, waiting in the spare pool.
        r.instance->setSlot(s.model == BrelanzaReverb::chamberModel ? -1 : 12);
        r.setBoth(BrelanzaReverb::statusParameter, s.model == BrelanzaReverb::chamberModel ? 0.0f : 1.0f);
        // Keeps the 1240 : 304 shape: a height of 167 gives a width of 681, and 608 gives 2480.
        r.editor->setSize(juce::roundToInt(1240.0 * s.height / 304.0), s.height);
        // Runs after the parameters and the size are set, so the picture shows them.
        r.tick();
        EffectEditorTest::saveScreenshots(*r.editor, s.name);
    }
}
} // namespace
