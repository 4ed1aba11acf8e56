/*
 * Checks the state of a freshly built cabinet view and how its sliders talk to the host
 * parameters. The first three tests only read: child order and visibility, MIDI learn targets with
 * their menus, and accessibility titles. The last three drive sliders with synchronous
 * notifications, so the parameter and the value label can be read back on the next line. The
 * expected host indices, titles and texts are written out as literals, so a renumbered parameter
 * or a reworded control fails here. Nearly everything is checked for both slots, slot 0 being the
 * one titled "1".
 */
#include "CabinetViewFixture.h"

#include "framework/midi/MidiLearnRequest.h"

#include <algorithm>

using namespace cabinet_view_test;

namespace
{
// Gives the place among the direct children of parent, or -1 when child sits elsewhere or has no
// parent. The tests therefore use "at least 0" to mean "was added to the view".
int childIndex(juce::Component& parent, juce::Component& child)
{
    return parent.getIndexOfChildComponent(&child);
}
} // namespace

// Sorts the controls into three groups: added and visible, added but hidden, and built without a
// parent. A control that moves from one group to another needs its entry moved here as well.
TEST_F(CabinetViewTest, TheChildrenInTheirOrderWithTheHiddenOnesHidden)
{
    CabinetComponent& v = *view;
    EXPECT_EQ(v.getName(), "CabinetView");
    EXPECT_EQ(v.getBounds(), juce::Rectangle<int>(0, 0, 1600, 900));

    auto& s1 = v.getSlot(0);
    auto& s2 = v.getSlot(1);
    // Only the relative order counts. Other children, such as the knobs, may stand between two
    // entries, since the loop asks for a rising index and not for consecutive ones.
    const std::vector<juce::Component*> visibleInOrder {
        &s1.micPositioner, &s2.micPositioner, &s1.internalCabinetSelector, &s2.internalCabinetSelector,
        &s1.externalIRSelector, &s2.externalIRSelector, &s1.nextMicrophoneButton, &s1.previousMicrophoneButton,
        &s2.nextMicrophoneButton, &s2.previousMicrophoneButton, &s1.nextIRButton, &s1.previousIRButton,
        &s2.nextIRButton, &s2.previousIRButton, &s1.internalCabinetPowerButton, &s2.internalCabinetPowerButton,
        &s1.externalIRPowerButton, &s2.externalIRPowerButton, &s1.blendShareLabel, &s2.blendShareLabel,
        &s1.panValueLabel, &s2.panValueLabel, &s1.cabinetNameLabel, &s2.cabinetNameLabel,
        &v.getCaptionLabel(0), &v.getCaptionLabel(1), &v.getCaptionLabel(2), &v.getCaptionLabel(3),
        &v.getCaptionLabel(4), &v.getCaptionLabel(5), &v.getCaptionLabel(6),
    };
    // Starts below the lowest valid index, so a first entry at index 0 still passes the "greater
    // than last" check.
    int last = -1;
    for (size_t i = 0; i < visibleInOrder.size(); ++i)
    {
        const int index = childIndex(v, *visibleInOrder[i]);
        // Stops the test at a control that is not a child. Its -1 would otherwise be stored in
        // last and make the order check of the following entry meaningless.
        ASSERT_GE(index, 0) << "child " << i;
        EXPECT_GT(index, last) << "child " << i << " keeps its place in the order";
        EXPECT_TRUE(visibleInOrder[i]->isVisible()) << "child " << i;
        last = index;
    }

    // For these controls only parentage and visibility are fixed. Their place in the child order
    // may change without failing the test.
    for (auto* s : { &s1, &s2 })
    {
        for (auto& knob : s->knobs)
        {
            EXPECT_GE(childIndex(v, knob), 0);
            EXPECT_TRUE(knob.isVisible());
        }
        // The casts give both pointers one type. A braced list in a range-for cannot be deduced
        // from a mix of slider and button pointers.
        for (juce::Component* c : { static_cast<juce::Component*>(&s->panSlider), static_cast<juce::Component*>(&s->phaseButton) })
        {
            EXPECT_GE(childIndex(v, *c), 0);
            EXPECT_TRUE(c->isVisible());
        }
        // Hidden controls must still be children, so that showing them later takes no more than a
        // visibility change.
        std::vector<juce::Component*> hidden { &s->equalizerPanel, &s->cabinetWarningIcon, &s->irWarningIcon };
        for (auto& label : s->valueLabels)
            hidden.push_back(&label);
        for (juce::Component* c : hidden)
        {
            EXPECT_GE(childIndex(v, *c), 0) << "a hidden child";
            EXPECT_FALSE(c->isVisible());
        }
        // Built and placed but never shown, as the product ships.
        for (juce::Component* c : { static_cast<juce::Component*>(&s->equalizerButton), static_cast<juce::Component*>(&s->panLeftLabel),
                                    static_cast<juce::Component*>(&s->panRightLabel), static_cast<juce::Component*>(&s->internalCabinetTitleLabel),
                                    static_cast<juce::Component*>(&s->externalIRTitleLabel), static_cast<juce::Component*>(&s->irInfoIcon) })
            EXPECT_EQ(c->getParentComponent(), nullptr);
    }
    // The blend slider is checked for parentage alone; its visibility is not fixed here.
    EXPECT_GE(childIndex(v, v.getBlendSlider()), 0);
    EXPECT_EQ(v.getProcessingModeButton().getParentComponent(), nullptr);
    for (const Knob k : knobs)
        EXPECT_EQ(v.getLinkButton(k).getParentComponent(), nullptr);

    EXPECT_EQ(s1.panLeftLabel.getText(), "L");
    EXPECT_EQ(s1.panRightLabel.getText(), "R");
    EXPECT_EQ(v.getProcessingModeButton().getButtonText(), "MIX MODE");
    EXPECT_EQ(s1.externalIRSelector.getTextWhenNothingSelected(), "NO EXTERNAL IR DETECTED");
    // The selector's own text is fully transparent, so a name set in the box does not show there.
    EXPECT_EQ(s1.internalCabinetSelector.findColour(juce::ComboBox::textColourId), juce::Colours::transparentBlack);
    EXPECT_TRUE(s1.irInfoIcon.getTooltip().startsWith("When using external IRs"));
    // The tooltip is split at its line breaks, so adding or removing a line fails even when its
    // opening words stay the same.
    EXPECT_EQ(juce::StringArray::fromLines(s1.irInfoIcon.getTooltip()).size(), 4);
}

// Collects the learnable controls with their host indices, then compares both the index and the
// control's own learn request with one literal list. The two selectors per slot are checked apart
// at the end, because they have a copy item and no learning.
TEST_F(CabinetViewTest, MidiLearnGoesToEachBoundControlsOwnParameterOnly)
{
    CabinetComponent& v = *view;
    struct Learnable
    {
        MidiConfigurableControl* control;
        // Comes from knobHostIndex for the knobs and from a literal for the other controls, so the
        // first comparison in the loop really tests knobHostIndex.
        int hostIndex;
    };
    std::vector<Learnable> learnables;
    // Pushes the knobs of slot 0 first and then those of slot 1. The expected list below follows
    // this push order, so the two must be changed together.
    for (int slot = 0; slot < 2; ++slot)
        for (const Knob k : knobs)
            learnables.push_back({ &v.getSlot(slot).knobs[k], CabinetComponent::knobHostIndex(slot, k) });
    learnables.push_back({ &v.getBlendSlider(), 262 });
    learnables.push_back({ &v.getSlot(0).panSlider, 954 });
    learnables.push_back({ &v.getSlot(1).panSlider, 955 });
    learnables.push_back({ &v.getSlot(0).phaseButton, 252 });
    learnables.push_back({ &v.getSlot(1).phaseButton, 260 });

    // Six knobs of slot 0, six of slot 1, then blend, both pans and both phase buttons. The
    // numbers are not a plain run: 252 and 260 fall between the knob indices but belong to the
    // phase buttons, and the last knob of each slot has 952 or 953.
    const std::vector<int> expectedHosts { 248, 249, 250, 251, 253, 952, 256, 257, 258, 259, 261, 953, 262, 954, 955, 252, 260 };
    // Must stop on a mismatch, because the loop indexes both vectors with the same i. The count is
    // 2 * 6 knobs + 5 others = 17.
    ASSERT_EQ(learnables.size(), expectedHosts.size());
    // A menu drops a separator at its top.
    const std::vector<juce::String> learnItems { MidiConfigurableControl::presetLearnItemText,
                                                 MidiConfigurableControl::globalLearnItemText, "-" };
    for (size_t i = 0; i < learnables.size(); ++i)
    {
        // The target is read from the control itself, so two controls bound to each other's
        // parameter are caught even though both indices are valid.
        const MidiLearnRequest& request = learnables[i].control->getMidiLearnTarget();
        EXPECT_EQ(learnables[i].hostIndex, expectedHosts[i]);
        EXPECT_EQ(request.target, expectedHosts[i]) << i;
        // The learn range covers the full normalised span of 0 to 1.
        EXPECT_EQ(request.min, 0.0f);
        EXPECT_EQ(request.max, 1.0f);
        EXPECT_FALSE(request.tap);
        // The cast converts the application pointer to its listener base, so that two pointers of
        // the same type are compared.
        EXPECT_EQ(learnables[i].control->getMidiLearnListener(), static_cast<MidiLearnListener*>(application.get()));
        EXPECT_EQ(menuTexts(learnables[i].control->getConfigurationMenu()), learnItems) << i;
    }

    for (int slot = 0; slot < 2; ++slot)
        for (ComboBoxWithClickCallback* box : { &v.getSlot(slot).internalCabinetSelector, &v.getSlot(slot).externalIRSelector })
        {
            // The exact match also proves that neither learn item is in the menu of a selector.
            EXPECT_EQ(menuTexts(box->getConfigurationMenu()), std::vector<juce::String> { "Copy from other slot" });
            EXPECT_EQ(box->getMidiLearnListener(), nullptr);
        }
}

// Compares the titles of both slots with one table of templates, then those of the shared
// controls. Controls without a parent, such as the equalizer and link buttons, must carry their
// titles too.
TEST_F(CabinetViewTest, TitlesNameEachControlForAccessibility)
{
    CabinetComponent& v = *view;
    struct Titled
    {
        juce::Component* control;
        const char* title;
    };
    for (int slot = 0; slot < 2; ++slot)
    {
        auto& s = v.getSlot(slot);
        // Slots count from 0 in code but from 1 in titles: slot 0 turns "Cabinet # Pan" into
        // "Cabinet 1 Pan".
        const juce::String n(slot + 1);
        const std::vector<Titled> titles {
            { &s.internalCabinetPowerButton, "Internal Cabinet # Model" },
            { &s.externalIRPowerButton, "External Cabinet # Impulse Response" },
            { &s.previousMicrophoneButton, "Internal Cabinet # Previous Microphone" },
            { &s.nextMicrophoneButton, "Internal Cabinet # Next Microphone" },
            { &s.previousIRButton, "External Cabinet # Previous Impulse Response" },
            { &s.nextIRButton, "External Cabinet # Next Impulse Response" },
            { &s.equalizerButton, "Cabinet # Equalizer" },
            { &s.phaseButton, "Cabinet # Phase Switch" },
            { &s.panSlider, "Cabinet # Pan" },
            { &s.knobs[CabinetComponent::angle], "Cabinet # Microphone Angle" },
            { &s.knobs[CabinetComponent::distance], "Cabinet # Microphone Distance" },
            { &s.knobs[CabinetComponent::highPass], "Cabinet # High Pass Filter" },
            { &s.knobs[CabinetComponent::lowPass], "Cabinet # Low Pass Filter" },
            { &s.knobs[CabinetComponent::level], "Cabinet # Level Level" },
            { &s.knobs[CabinetComponent::room], "Cabinet # Room Level" },
        };
        for (const Titled& t : titles)
            EXPECT_EQ(t.control->getTitle(), juce::String(t.title).replace("#", n));
        // These labels stay out of the accessibility tree; the names are carried by the titles of
        // the controls instead.
        EXPECT_FALSE(s.internalCabinetTitleLabel.isAccessible());
        EXPECT_FALSE(s.externalIRTitleLabel.isAccessible());
    }
    const std::vector<Titled> shared {
        { &v.getBlendSlider(), "Cabinets Blend" },
        { &v.getLinkButton(CabinetComponent::distance), "Link Microphone Distance Settings" },
        { &v.getLinkButton(CabinetComponent::angle), "Link Microphone Angle Settings" },
        { &v.getLinkButton(CabinetComponent::highPass), "Link Cabinet HPF Settings" },
        { &v.getLinkButton(CabinetComponent::lowPass), "Link Cabinet LPF Settings" },
        { &v.getLinkButton(CabinetComponent::level), "Link Cabinet Level Settings" },
        { &v.getLinkButton(CabinetComponent::room), "Link Cabinet Room Settings" },
        { &v.getProcessingModeButton(), "Cabinets processing mode (blend or pan)" },
    };
    for (const Titled& t : shared)
        EXPECT_EQ(t.control->getTitle(), t.title);
    for (int c = 0; c < CabinetComponent::numCaptions; ++c)
        EXPECT_FALSE(v.getCaptionLabel(c).isAccessible());
}

// Moves each slider away, double-clicks it, and expects the slider and its host parameter to agree
// on the default. Where a text is given, the value label must have followed as well.
TEST_F(CabinetViewTest, DoubleClickReturnsEachControlToItsDefault)
{
    CabinetComponent& v = *view;
    struct Case
    {
        juce::Slider* slider;
        int hostIndex;
        double expected; // -1: the parameter's own default
        const char* label;
    };
    std::vector<Case> cases;
    for (int slot = 0; slot < 2; ++slot)
    {
        auto& s = v.getSlot(slot);
        cases.push_back({ &s.knobs[CabinetComponent::distance], CabinetComponent::knobHostIndex(slot, CabinetComponent::distance), 0.0, "0%" });
        // The two bytes are the degree sign in UTF-8, which is why the comparison below goes
        // through fromUTF8 and not through a plain string.
        cases.push_back({ &s.knobs[CabinetComponent::angle], CabinetComponent::knobHostIndex(slot, CabinetComponent::angle), 0.0, "0\xc2\xb0" });
        cases.push_back({ &s.knobs[CabinetComponent::highPass], CabinetComponent::knobHostIndex(slot, CabinetComponent::highPass), 0.0, "10Hz" });
        cases.push_back({ &s.knobs[CabinetComponent::lowPass], CabinetComponent::knobHostIndex(slot, CabinetComponent::lowPass), 1.0, "22.0KHz" });
        cases.push_back({ &s.knobs[CabinetComponent::level], CabinetComponent::knobHostIndex(slot, CabinetComponent::level), 0.0, "-18dB" });
        cases.push_back({ &s.knobs[CabinetComponent::room], CabinetComponent::knobHostIndex(slot, CabinetComponent::room), 0.0, "0%" });
        // Gives 954 for slot 0 and 955 for slot 1. The null label skips the text check below.
        cases.push_back({ &s.panSlider, 954 + slot, -1.0, nullptr });
    }
    cases.push_back({ &v.getBlendSlider(), 262, 0.5, nullptr });

    for (const Case& c : cases)
    {
        // 0.37 equals none of the literal defaults 0, 0.5 and 1, so a double click that did
        // nothing would fail for those. The synchronous notification lets the listeners run before
        // the click.
        c.slider->setValue(0.37, juce::sendNotificationSync);
        c.slider->mouseDoubleClick(eventAtCentre(*c.slider, juce::ModifierKeys::leftButtonModifier, 2));
        // Any value from 0 up is taken literally, so 0.0 is a real expectation. Only the pans,
        // with -1, ask the parameter.
        const double expected = c.expected >= 0.0 ? c.expected : parameter(c.hostIndex).getDefaultValue();
        EXPECT_NEAR(c.slider->getValue(), expected, 1e-6) << c.slider->getTitle();
        EXPECT_NEAR(parameter(c.hostIndex).getValue(), expected, 1e-6) << c.slider->getTitle();
        if (c.label != nullptr)
        {
            // Value labels belong to the knob type, so the slider is cast down first. The asserts
            // guard the two pointers used on the next line.
            auto* knob = dynamic_cast<SliderMidiAware*>(c.slider);
            ASSERT_NE(knob, nullptr);
            ASSERT_NE(knob->getValueLabel(), nullptr);
            // Spaces are removed before comparing, so the test does not depend on a gap between
            // number and unit.
            EXPECT_EQ(knob->getValueLabel()->getText().removeCharacters(" "), juce::String::fromUTF8(c.label))
                << c.slider->getTitle();
        }
    }
}

// Sets each knob of both slots to 0, 0.5 and 1 and reads the text its label shows, which ties the
// normalised value to the displayed range.
TEST_F(CabinetViewTest, ValueLabelsShowTheKnobsInTheirUnits)
{
    // Linear mappings: the bottom, the middle and the top of each range.
    struct Case
    {
        Knob knob;
        const char* texts[3];
    };
    // The middle text follows from the ends: the high pass gives 10 + 0.5 * 390 = 205 Hz, the low
    // pass 6 + 0.5 * 16 = 14 kHz, and the level -18 + 0.5 * 36 = 0 dB.
    const Case cases[] {
        { CabinetComponent::distance, { "0%", "50%", "100%" } },
        // 22.5 degrees: the mapper rounds half to even.
        { CabinetComponent::angle, { "0\xc2\xb0", "22\xc2\xb0", "45\xc2\xb0" } },
        { CabinetComponent::highPass, { "10Hz", "205Hz", "400Hz" } },
        { CabinetComponent::lowPass, { "6.0KHz", "14.0KHz", "22.0KHz" } },
        { CabinetComponent::level, { "-18dB", "0dB", "18dB" } },
        { CabinetComponent::room, { "0%", "50%", "100%" } },
    };
    // Runs parallel to the three texts of a case; index i picks the value and its text together.
    const double values[] { 0.0, 0.5, 1.0 };
    for (int slot = 0; slot < 2; ++slot)
        for (const Case& c : cases)
            for (int i = 0; i < 3; ++i)
            {
                FilmStripKnob& knob = view->getSlot(slot).knobs[c.knob];
                knob.setValue(values[i], juce::sendNotificationSync);
                EXPECT_EQ(knob.getValueLabel()->getText().removeCharacters(" "), juce::String::fromUTF8(c.texts[i]))
                    << knob.getTitle() << " at " << values[i];
            }
}

// Uses different values for the two knobs, so a swap of their parameters would show.
TEST_F(CabinetViewTest, TheDistanceAndAngleKnobsMoveThePositionersParameters)
{
    for (int slot = 0; slot < 2; ++slot)
    {
        auto& s = view->getSlot(slot);
        // The distance parameter of the slot; the angle is the next one. Slot 0 thus checks 248
        // and 249, slot 1 checks 256 and 257.
        const int z = slot == 0 ? 248 : 256;
        s.knobs[CabinetComponent::distance].setValue(0.8, juce::sendNotificationSync);
        s.knobs[CabinetComponent::angle].setValue(0.3, juce::sendNotificationSync);
        // The knob holds a double and the parameter a float, so 0.8 is compared with a small
        // tolerance.
        EXPECT_NEAR(parameter(z).getValue(), 0.8f, 1e-6f);
        EXPECT_NEAR(parameter(z + 1).getValue(), 0.3f, 1e-6f);
    }
}
