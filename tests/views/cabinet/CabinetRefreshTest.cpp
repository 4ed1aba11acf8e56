/*
 * Checks both directions between the cabinet view and the program: a refresh brings parameters and
 * keys into the controls, and user actions write them back. Tests of the first kind set values,
 * call refresh and read the controls; the others call a handler or change a control and read the
 * parameters and keys. Counting listeners on the parameters show that a refresh echoes nothing to
 * the host and that a linked change arrives once. Later tests step through catalogues with broken
 * entries and drive a microphone drag with made-up mouse events.
 */
#include "CabinetViewFixture.h"

#include "app/declarations/PraxelText.h"
#include "framework/juce_ext/JuceConversions.h"

using namespace cabinet_view_test;
namespace Text = Praxel::Text;

namespace
{
// JUCE reports two flags, one for the component and one for its children; the first alone decides
// here.
bool takesClicks(const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks(self, children);
    return self;
}
} // namespace

TEST_F(CabinetRefreshTest, ModesReadOutsAndSourcesFollowTheProgram)
{
    struct Case
    {
        const char* what;
        // These are host values from 0 to 1. The texts below are null for the mode that is not
        // showing, and they must not be compared then.
        float mode, blend, pan1, pan2;
        const char* modeText;
        const char* share1;
        const char* share2;
        const char* pan1Text;
        const char* pan2Text;
    };
    // A blend of 0.337 shows as 33%, not rounded up to 34%, and the first slot shows 67%, so the
    // pair adds up to 100. Pan is measured from the middle: 0.25 is half of the way to the left,
    // hence "50% L", and exactly 0.5 reads "CTR". Mode 0.5 already counts as pan.
    const Case cases[] {
        { "mix below one half", 0.49f, 0.337f, 0.5f, 0.5f, "MIX MODE", "67%", "33%", nullptr, nullptr },
        { "pan from one half", 0.5f, 0.337f, 0.25f, 0.5f, "PAN MODE", nullptr, nullptr, "50% L", "CTR" },
        { "pan at the ends", 1.0f, 0.5f, 1.0f, 0.0f, "PAN MODE", nullptr, nullptr, "100% R", "100% L" },
        { "mix at the ends", 0.0f, 1.0f, 0.5f, 0.5f, "MIX MODE", "0%", "100%", nullptr, nullptr },
    };
    for (const Case& c : cases)
    {
        parameter(974).setValueNotifyingHost(c.mode);
        parameter(262).setValueNotifyingHost(c.blend);
        parameter(954).setValueNotifyingHost(c.pan1);
        parameter(955).setValueNotifyingHost(c.pan2);
        refresh();
        // A case with share texts is a mix case, so this one test picks both the expected
        // visibility and the texts to compare.
        const bool mix = c.share1 != nullptr;
        EXPECT_EQ(view->getProcessingModeButton().getButtonText(), c.modeText) << c.what;
        EXPECT_EQ(view->getBlendSlider().isVisible(), mix) << c.what;
        for (int slot = 0; slot < 2; ++slot)
        {
            auto& s = view->getSlot(slot);
            EXPECT_EQ(s.panSlider.isVisible(), ! mix) << c.what;
            EXPECT_EQ(s.blendShareLabel.isVisible(), mix) << c.what;
            EXPECT_EQ(s.panValueLabel.isVisible(), ! mix) << c.what;
            EXPECT_EQ(s.panLeftLabel.isVisible(), ! mix) << c.what;
        }
        if (mix)
        {
            EXPECT_EQ(view->getSlot(0).blendShareLabel.getText(), c.share1) << c.what;
            EXPECT_EQ(view->getSlot(1).blendShareLabel.getText(), c.share2) << c.what;
        }
        else
        {
            EXPECT_EQ(view->getSlot(0).panValueLabel.getText(), c.pan1Text) << c.what;
            EXPECT_EQ(view->getSlot(1).panValueLabel.getText(), c.pan2Text) << c.what;
        }
    }
}

TEST_F(CabinetRefreshTest, CabinetNamesWarningsAndOpacities)
{
    Catalogue catalogue({ { "A - X", loadable }, { "B - Broken", notACabinet } });
    useCatalogue(*catalogue.manager);
    // Loading entry 1, "B - Broken", makes it fail now, so that the catalogue knows of the failure
    // when the cases refresh the view.
    catalogue.manager->loadCabinet(1);

    struct Case
    {
        const char* what;
        Corvane::Variant model;
        Corvane::Variant type;
        const char* name;
        bool warning;
        bool internal;
    };
    // The name is shown as stored, even when no entry matches it. With the internal source, a
    // missing and a failed cabinet both warn, but null does not, because the resistive load is a
    // valid choice. A null type counts as external.
    const Case cases[] {
        { "disconnected", Corvane::Variant(), text(Text::cabTypeInternal), "Disconnected (Resistive Load)", false, true },
        { "a cabinet of the catalogue", text("A - X"), text(Text::cabTypeInternal), "A - X", false, true },
        { "a name not in the catalogue", text("Gone - Mic"), text(Text::cabTypeInternal), "Gone - Mic", true, true },
        { "a name differing in case", text("a - x"), text(Text::cabTypeInternal), "a - x", true, true },
        { "a cabinet that failed", text("B - Broken"), text(Text::cabTypeInternal), "B - Broken", true, true },
        { "the external source", text("A - X"), text(Text::cabTypeExternal), "A - X", false, false },
        { "a null type", text("A - X"), Corvane::Variant(), "A - X", false, false },
    };
    for (const Case& c : cases)
        for (int slot = 0; slot < 2; ++slot)
        {
            setKey(slot == 0 ? Text::cab1Model : Text::cab2Model, c.model);
            setKey(slot == 0 ? Text::cab1Type : Text::cab2Type, c.type);
            refresh();
            auto& s = view->getSlot(slot);
            EXPECT_EQ(s.cabinetNameLabel.getText(), c.name) << c.what;
            EXPECT_EQ(s.cabinetWarningIcon.isVisible(), c.warning) << c.what;
            // The name dims for either reason, a source not in use or a warning, while the
            // selector beside it dims for the source alone.
            const float nameAlpha = c.internal && ! c.warning ? 1.0f : 0.4f;
            EXPECT_FLOAT_EQ(s.cabinetNameLabel.getAlpha(), nameAlpha) << c.what;
            // Exact comparison works for these opacities because JUCE stores them in 255ths: 0.4
            // is 102 of them and 0.8 is 204.
            EXPECT_FLOAT_EQ(s.internalCabinetSelector.getAlpha(), c.internal ? 1.0f : 0.4f) << c.what;
            EXPECT_FLOAT_EQ(s.knobs[CabinetComponent::room].getAlpha(), c.internal ? 1.0f : 0.4f) << c.what;
            // Level stays at full opacity with either source, while room dims along with the
            // internal cabinet.
            EXPECT_FLOAT_EQ(s.knobs[CabinetComponent::level].getAlpha(), 1.0f) << c.what;
            EXPECT_FLOAT_EQ(s.externalIRSelector.getAlpha(), c.internal ? 0.4f : 1.0f) << c.what;
            EXPECT_FLOAT_EQ(s.irInfoIcon.getAlpha(), c.internal ? 0.0f : 0.8f) << c.what;
            EXPECT_FLOAT_EQ(s.equalizerPanel.getAlpha(), c.internal ? 1.0f : 0.4f) << c.what;
            EXPECT_EQ(s.internalCabinetPowerButton.getToggleState(), c.internal) << c.what;
            EXPECT_EQ(s.externalIRPowerButton.getToggleState(), ! c.internal) << c.what;
            // The source in use ignores clicks; the other one takes them.
            EXPECT_EQ(takesClicks(s.internalCabinetPowerButton), ! c.internal) << c.what;
            EXPECT_EQ(takesClicks(s.externalIRPowerButton), c.internal) << c.what;
        }
}

TEST_F(CabinetRefreshTest, KnobsAndToggleFollowTheHostWithoutEchoingIt)
{
    for (int slot = 0; slot < 2; ++slot)
        for (const Knob k : knobs)
        {
            const int index = CabinetComponent::knobHostIndex(slot, k);
            // 0.625 is exact in a float. The value is set before the counter listens, so any
            // change counted below would come from the refresh.
            parameter(index).setValueNotifyingHost(0.625f);
            HostCounter counter;
            parameter(index).addListener(&counter);
            refresh();
            // The counter lives for one pass of the loop, so it has to be taken off the parameter
            // before the pass ends, or the parameter would keep a dangling pointer.
            parameter(index).removeListener(&counter);
            EXPECT_NEAR(view->getSlot(slot).knobs[k].getValue(), 0.625, 1e-6);
            EXPECT_EQ(counter.changes[index], 0) << "the refresh writes nothing back";
        }
    // Switched on for one slot alone, so that a mix-up of the two phase buttons would show.
    parameter(260).setValueNotifyingHost(1.0f);
    refresh();
    EXPECT_TRUE(view->getSlot(1).phaseButton.getToggleState());
    EXPECT_FALSE(view->getSlot(0).phaseButton.getToggleState());
}

TEST_F(CabinetRefreshTest, LinkedKnobsMoveTheOtherSlotOnceAndOnlyWhileLinked)
{
    for (const Knob k : knobs)
        for (int from = 0; from < 2; ++from)
            for (const bool linked : { true, false })
            {
                setKey(CabinetComponent::linkKey(k), Corvane::Variant(linked));
                const int own = CabinetComponent::knobHostIndex(from, k);
                const int other = CabinetComponent::knobHostIndex(1 - from, k);
                // Both sides start at 0.1 with the knobs refreshed to it, so the later move is a
                // real change and an unlinked twin can be seen to stay at 0.1.
                parameter(own).setValueNotifyingHost(0.1f);
                parameter(other).setValueNotifyingHost(0.1f);
                refresh();
                HostCounter counter;
                parameter(own).addListener(&counter);
                parameter(other).addListener(&counter);
                // A value a float cannot hold: the linked one is narrowed.
                view->getSlot(from).knobs[k].setValue(0.7300000001, juce::sendNotificationSync);
                // The refresh belongs to the measurement. It brings the narrowed float back to a
                // knob that holds the longer double; if the knob reported that as a new move, the
                // own count would be 2 and not 1.
                refresh();
                parameter(own).removeListener(&counter);
                parameter(other).removeListener(&counter);
                EXPECT_EQ(counter.changes[own], 1) << CabinetComponent::linkKey(k);
                EXPECT_EQ(counter.changes[other], linked ? 1 : 0) << CabinetComponent::linkKey(k) << " from " << from;
                // The expected value is cast to float because that is what a parameter can hold.
                EXPECT_FLOAT_EQ(parameter(other).getValue(), linked ? static_cast<float>(0.7300000001) : 0.1f);
                if (linked)
                {
                    EXPECT_NEAR(view->getSlot(1 - from).knobs[k].getValue(), 0.73, 1e-6) << "follows at the tick";
                }
            }
    // Other knobs stay apart from a link that is not theirs.
    setKey(Text::cabsLinkRoom, Corvane::Variant(true));
    setKey(Text::cabsLinkLevel, Corvane::Variant(false));
    parameter(261).setValueNotifyingHost(0.2f);
    view->getSlot(0).knobs[CabinetComponent::level].setValue(0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(parameter(261).getValue(), 0.2f);
}

TEST_F(CabinetRefreshTest, APositionerDragCopiesDistanceThenAngleButNeverThePosition)
{
    struct Case
    {
        bool distance, angle;
    };
    for (const Case c : { Case { true, true }, Case { true, false }, Case { false, true }, Case { false, false } })
        for (int from = 0; from < 2; ++from)
        {
            setKey(Text::cabsLinkDistance, Corvane::Variant(c.distance));
            setKey(Text::cabsLinkAngle, Corvane::Variant(c.angle));
            // Four parameters in a row belong to each microphone: X, Y, distance and angle, at
            // offsets 0 to 3 from this index.
            const int own = from == 0 ? 246 : 254, other = from == 0 ? 254 : 246;
            for (int i = 0; i < 4; ++i)
            {
                // The source gets 0.6, 0.65, 0.7 and 0.75 and the target 0.1 throughout, so a
                // value copied to the wrong place would be recognised.
                parameter(own + i).setValueNotifyingHost(0.6f + 0.05f * i);
                parameter(other + i).setValueNotifyingHost(0.1f);
            }
            // The handler is called directly; the address of the positioner tells it which slot
            // moved.
            view->micPositionChanged(&view->getSlot(from).micPositioner);
            EXPECT_FLOAT_EQ(parameter(other).getValue(), 0.1f) << "X is never linked";
            EXPECT_FLOAT_EQ(parameter(other + 1).getValue(), 0.1f) << "Y is never linked";
            EXPECT_FLOAT_EQ(parameter(other + 2).getValue(), c.distance ? 0.7f : 0.1f);
            EXPECT_FLOAT_EQ(parameter(other + 3).getValue(), c.angle ? 0.75f : 0.1f);
        }
}

TEST_F(CabinetRefreshTest, CallbacksWriteTheProgramKeys)
{
    auto& s2 = view->getSlot(1);

    for (int slot = 0; slot < 2; ++slot)
    {
        auto& s = view->getSlot(slot);
        const char* type = slot == 0 ? Text::cab1Type : Text::cab2Type;
        // External comes first, so the internal click that follows has a different value to
        // replace.
        s.externalIRPowerButton.onClick();
        EXPECT_EQ(key(type).getString(), Corvane::String(Text::cabTypeExternal));
        s.internalCabinetPowerButton.onClick();
        EXPECT_EQ(key(type).getString(), Corvane::String(Text::cabTypeInternal));
    }

    for (const Knob k : knobs)
    {
        FilmStripIconButton& link = view->getLinkButton(k);
        for (const bool state : { true, false })
        {
            // The state is set silently and the handler then called by hand, in the order of a
            // real click: the handler reads the new toggle state and stores it.
            link.setToggleState(state, juce::dontSendNotification);
            link.onClick();
            const Corvane::Variant flag = key(CabinetComponent::linkKey(k));
            ASSERT_TRUE(flag.isBool()) << "off is false, not null";
            EXPECT_EQ(flag.getBool(), state);
        }
    }

    struct Mode
    {
        float from, to;
    };
    // The button swaps between the two ends using the same limit as the display: below 0.5 goes to
    // 1, and 0.5 or more goes to 0. A value such as 0.3 from the host therefore ends at 1 and not
    // at 0.7.
    for (const Mode m : { Mode { 0.3f, 1.0f }, Mode { 0.5f, 0.0f }, Mode { 1.0f, 0.0f }, Mode { 0.0f, 1.0f } })
    {
        parameter(974).setValueNotifyingHost(m.from);
        view->getProcessingModeButton().onClick();
        EXPECT_FLOAT_EQ(parameter(974).getValue(), m.to) << m.from;
    }

    // The button's toggle state decides whether the panel shows, so it has to be set before the
    // handler runs.
    s2.equalizerButton.setToggleState(true, juce::dontSendNotification);
    s2.equalizerButton.onClick();
    EXPECT_TRUE(s2.equalizerPanel.isVisible());
    s2.equalizerButton.setToggleState(false, juce::dontSendNotification);
    s2.equalizerButton.onClick();
    EXPECT_FALSE(s2.equalizerPanel.isVisible());
}

TEST_F(CabinetRefreshTest, CopyFromTheOtherSlotCopiesTheOneKeyNullIncluded)
{
    // Finds the entry by its text and runs its action without opening the menu. The lambda returns
    // nothing, as ASSERT_TRUE and FAIL require; a failure in it leaves the lambda but not the
    // test.
    auto runCopy = [](ComboBoxWithClickCallback& box) {
        for (juce::PopupMenu::MenuItemIterator it(box.getConfigurationMenu()); it.next();)
            if (it.getItem().text == "Copy from other slot")
            {
                ASSERT_TRUE(it.getItem().action != nullptr);
                it.getItem().action();
                return;
            }
        FAIL() << "no copy item";
    };
    setKey(Text::cab1Model, text("A - X"));
    // The null on the other side must overwrite "A - X"; a copy that skipped null would leave the
    // old cabinet in place.
    setKey(Text::cab2Model, Corvane::Variant());
    setKey(Text::cab1Type, text(Text::cabTypeInternal));
    runCopy(view->getSlot(0).internalCabinetSelector);
    EXPECT_TRUE(key(Text::cab1Model).isNull());
    setKey(Text::cab2Model, text("B - Y"));
    runCopy(view->getSlot(0).internalCabinetSelector);
    EXPECT_EQ(key(Text::cab1Model).getString(), Corvane::String("B - Y"));
    runCopy(view->getSlot(0).externalIRSelector);
    EXPECT_TRUE(key(Text::cab1IRPath).isNull());
    EXPECT_EQ(key(Text::cab1Type).getString(), Corvane::String(Text::cabTypeInternal)) << "the type stays";
}

TEST_F(CabinetRefreshTest, MicrophoneSteppingSkipsBrokenEntriesAndWraps)
{
    // The broken entries have not been marked as failed here, so stepping has to find that out by
    // itself. They sit in the middle and at the end, which covers skipping within the list and
    // skipping while wrapping.
    Catalogue catalogue({ { "A - 1", loadable }, { "A - 2", loadable }, { "A - 3", notACabinet }, { "B - 1", loadable }, { "B - 2", removedAfterScan } });
    useCatalogue(*catalogue.manager);
    struct Case
    {
        const char* what;
        Corvane::Variant from;
        bool forward;
        const char* expected;
    };
    // Null and a name that matches nothing behave alike: forward starts at the first entry,
    // backward at the last. Backward from null therefore meets "B - 2", passes over it and ends at
    // "B - 1". Forward from "B - 1" also passes "B - 2" before it wraps to "A - 1".
    const Case cases[] {
        { "next from null", Corvane::Variant(), true, "A - 1" },
        { "previous from null", Corvane::Variant(), false, "B - 1" },
        { "next over a broken entry", text("A - 2"), true, "B - 1" },
        { "next from the last loadable wraps", text("B - 1"), true, "A - 1" },
        { "previous from the first wraps", text("A - 1"), false, "B - 1" },
        { "a name differing in case starts at the first", text("a - 2"), true, "A - 1" },
        { "a name differing in case starts at the last", text("a - 2"), false, "B - 1" },
    };
    for (const Case& c : cases)
        for (int slot = 0; slot < 2; ++slot)
        {
            const char* model = slot == 0 ? Text::cab1Model : Text::cab2Model;
            setKey(model, c.from);
            auto& s = view->getSlot(slot);
            (c.forward ? s.nextMicrophoneButton : s.previousMicrophoneButton).onClick();
            ASSERT_TRUE(key(model).isString()) << c.what;
            EXPECT_EQ(Corvane::juce_ext::toJuce(key(model).getString()), c.expected) << c.what;
        }

    // With nothing loadable, a search that wraps must still stop after going round, and it leaves
    // null in place of the old name.
    Catalogue broken({ { "A - 1", notACabinet }, { "A - 2", removedAfterScan } });
    useCatalogue(*broken.manager);
    setKey(Text::cab1Model, text("A - 1"));
    view->getSlot(0).nextMicrophoneButton.onClick();
    EXPECT_TRUE(key(Text::cab1Model).isNull()) << "nothing loads";
}

namespace
{
// A mouse event on a component at a point, pressed at another.
juce::MouseEvent mouseOn(juce::Component& c, juce::Point<float> at, juce::Point<float> pressedAt, int rawFlags)
{
    // The time moves on by a millisecond with each call, so no two events carry the same stamp and
    // later ones are never older.
    static juce::int64 stamp = juce::Time::currentTimeMillis();
    const juce::Time time(++stamp);
    // The same component is passed as the receiver and the origin, so both points are in its own
    // coordinates. The final arguments say one click and not dragged.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(rawFlags),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, time, pressedAt, time, 1, false);
}
} // namespace

TEST_F(CabinetRefreshTest, DraggingAMicrophoneMovesTheKnobsParametersAndItsLinkedTwinOncePerStep)
{
    setKey(Text::cabsLinkDistance, Corvane::Variant(true));
    setKey(Text::cabsLinkAngle, Corvane::Variant(true));
    for (int from = 0; from < 2; ++from)
    {
        // With the internal source the panel rests at full opacity, which the check after the
        // release depends on.
        setKey(from == 0 ? Text::cab1Type : Text::cab2Type, text(Text::cabTypeInternal));
        const int own = from == 0 ? 246 : 254, other = from == 0 ? 254 : 246;
        for (int i = 0; i < 4; ++i)
        {
            parameter(own + i).setValueNotifyingHost(0.5f);
            parameter(other + i).setValueNotifyingHost(0.2f);
        }
        auto& s = view->getSlot(from);
        // The positioner has to take over the new parameter values before its pointer is read
        // below; otherwise the press would use a position from before the reset.
        s.micPositioner.handleIdleTick(true);
        refresh();
        // Created after the starting values are written, so those writes are not counted.
        HostCounter counter;
        for (int i = 0; i < 4; ++i)
        {
            parameter(own + i).addListener(&counter);
            parameter(other + i).addListener(&counter);
        }

        // A distance drag in two steps: control and the left button, downwards.
        const auto press = s.micPositioner.getPointer().getBoundsInParent().getCentre().toFloat();
        const int mods = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
        s.micPositioner.mouseDown(mouseOn(s.micPositioner, press, press, mods));
        s.micPositioner.mouseDrag(mouseOn(s.micPositioner, press + juce::Point<float>(0, 10), press, mods));
        // The fade is applied by the refresh and not by the drag event. An opacity of 0.25 is
        // 63.75 of 255 steps and is kept as 64, hence the tolerance of one step.
        refresh();
        // Opacities are kept in 256 steps.
        EXPECT_NEAR(s.equalizerPanel.getAlpha(), 0.25f, 1.0f / 255) << "the panel fades while the microphone moves";
        s.micPositioner.mouseDrag(mouseOn(s.micPositioner, press + juce::Point<float>(0, 20), press, mods));
        // Released at the point of the second step, so the release brings no movement and must add
        // no third write to the counts.
        s.micPositioner.mouseUp(mouseOn(s.micPositioner, press + juce::Point<float>(0, 20), press, 0));
        refresh();
        EXPECT_FLOAT_EQ(s.equalizerPanel.getAlpha(), 1.0f);

        for (int i = 0; i < 4; ++i)
        {
            parameter(own + i).removeListener(&counter);
            parameter(other + i).removeListener(&counter);
        }
        const float moved = parameter(own + 2).getValue();
        // The distance starts at 0.5, so any larger value shows that dragging downwards raises it.
        // How far is left open, since that depends on the positioner's scale.
        EXPECT_GT(moved, 0.5f) << "the drag moves the distance the knob shows";
        EXPECT_FLOAT_EQ(static_cast<float>(s.knobs[CabinetComponent::distance].getValue()), moved);
        EXPECT_FLOAT_EQ(parameter(other + 2).getValue(), moved);
        EXPECT_FLOAT_EQ(parameter(other + 3).getValue(), 0.5f) << "the angle is copied too";
        EXPECT_EQ(counter.changes[own + 2], 2) << "one write per step, never echoed back";
        EXPECT_EQ(counter.changes[other + 2], 2);
        // The linked angle is written at both steps too, although this drag is about the distance:
        // a step copies whatever is linked, changed or not.
        EXPECT_EQ(counter.changes[other + 3], 2);
        EXPECT_EQ(counter.changes[own], 0);
        EXPECT_EQ(counter.changes[other], 0) << "X is never linked";
        EXPECT_EQ(counter.changes[other + 1], 0) << "Y is never linked";
    }
}

TEST_F(CabinetRefreshTest, ChoosingTheResistiveLoadAfterAFailedCabinetClearsTheWarning)
{
    Catalogue catalogue({ { "A - Broken", notACabinet } });
    catalogue.failTheBrokenOnes();
    useCatalogue(*catalogue.manager);
    setKey(Text::cab1Type, text(Text::cabTypeInternal));
    setKey(Text::cab1Model, text("A - Broken"));
    refresh();
    auto& s = view->getSlot(0);
    // The warning must be up first, or its absence at the end would prove nothing.
    ASSERT_TRUE(s.cabinetWarningIcon.isVisible());
    // The choice reaches the handler only if it changes the selected id, so the rebuild has to
    // select the failed cabinet before id 1 is chosen.
    view->rebuildInternalCabinetMenus();
    s.internalCabinetSelector.setSelectedId(1, juce::sendNotificationSync);
    refresh();
    EXPECT_FALSE(s.cabinetWarningIcon.isVisible());
    EXPECT_EQ(s.cabinetNameLabel.getText(), "Disconnected (Resistive Load)");
    EXPECT_FLOAT_EQ(s.cabinetNameLabel.getAlpha(), 1.0f);
}

TEST_F(CabinetRefreshTest, MicrophoneSteppingWithOneOrNoCabinetToLoad)
{
    Catalogue one({ { "A - 1", loadable }, { "A - 2", notACabinet } });
    useCatalogue(*one.manager);
    // From the one loadable entry, either direction passes the broken one and comes round to where
    // it started, so the name is kept and not cleared.
    for (const bool forward : { true, false })
    {
        setKey(Text::cab1Model, text("A - 1"));
        (forward ? view->getSlot(0).nextMicrophoneButton : view->getSlot(0).previousMicrophoneButton).onClick();
        EXPECT_EQ(key(Text::cab1Model).getString(), Corvane::String("A - 1")) << "the only one that loads";
    }

    // With no entries at all, a step in either direction must replace the old name with null. The
    // name is set again for each direction, so the second pass cannot succeed on the null left by
    // the first.
    Catalogue empty({});
    useCatalogue(*empty.manager);
    for (const bool forward : { true, false })
    {
        setKey(Text::cab2Model, text("A - X"));
        auto& s = view->getSlot(1);
        (forward ? s.nextMicrophoneButton : s.previousMicrophoneButton).onClick();
        EXPECT_TRUE(key(Text::cab2Model).isNull());
    }
}
