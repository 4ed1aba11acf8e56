/*
 * Drives the footer of a real application object and compares what it shows with what the
 * application holds. Application state reaches the controls on tick(), so a case that changes a
 * peak, a status or a stored level ticks before it reads the footer. Input goes the other way: a
 * click ends in the host's showView or in a section's status parameter, and a knob writes to a
 * host parameter or to the session. The tables of cases run in order on one footer, so a row
 * starts from the state the row before it left.
 */
#include "FooterFixture.h"

#include "support/UiPainting.h"

#include <cmath>
#include <limits>

using namespace bar_views_test;

namespace
{
// A control and the centre it should have, in the coordinates of the 1600 by 900 design. The
// pointer refers to a part of the footer and is good only while the fixture's host lives.
struct Placed
{
    const char* what;
    juce::Component* control;
    int x, y;
};

// Gives the expected centres at full size; the caller multiplies them by the scale. The view
// buttons stand 128 apart from x 608, and the two sides mirror each other about x 800: the input 2
// meter at 94 answers the output 1 meter at 1506.
std::vector<Placed> designCentres(FooterComponent& f)
{
    return {
        { "LEARN", &f.getLearnButton(), 142, 820 },
        { "stompbox view", &f.getViewButton(0), 608, 820 },
        { "amplifier view", &f.getViewButton(1), 736, 820 },
        { "cabinet view", &f.getViewButton(2), 864, 820 },
        { "equaliser view", &f.getViewButton(3), 992, 820 },
        { "effects view", &f.getViewButton(4), 1120, 820 },
        { "input knob", &f.getInputKnob(), 84, 820 },
        { "output knob", &f.getOutputKnob(), 1516, 820 },
        { "gate knob", &f.getGateKnob(), 480, 820 },
        { "GATE", &f.getGateCaption(), 480, 844 },
        { "input 1 meter", &f.getMeter(FooterComponent::input1Meter), 84, 450 },
        { "input 2 meter", &f.getMeter(FooterComponent::input2Meter), 94, 450 },
        { "output 1 meter", &f.getMeter(FooterComponent::output1Meter), 1506, 450 },
        { "output 2 meter", &f.getMeter(FooterComponent::output2Meter), 1516, 450 },
        { "input value", &f.getInputValueLabel(), 84, 764 },
        { "output value", &f.getOutputValueLabel(), 1516, 764 },
        { "gate value", &f.getGateValueLabel(), 480, 766 },
        { "calibration popup", &f.getInputCalibrationPopup(), 800, 450 },
    };
}
} // namespace

// At three quarters the host is 1200 by 675, so LEARN is expected near 106.5, 615. The tolerance
// of 1 takes up the rounding to whole pixels, both in the layout and in centreInParent, which
// halves integers.
TEST_F(FooterTest, EveryControlSitsOnItsCentreAtOneAndThreeQuarters)
{
    for (const double scale : { 1.0, 0.75 })
    {
        SCOPED_TRACE(scale);
        // Resizing runs the host's resized() at once, which passes the new bounds to the footer,
        // so the controls can be measured straight after this call.
        host->setSize(juce::roundToInt(1600 * scale), juce::roundToInt(900 * scale));
        for (const Placed& p : designCentres(footer()))
        {
            const auto c = centreInParent(*p.control);
            EXPECT_NEAR(c.x, p.x * scale, 1.0) << p.what;
            EXPECT_NEAR(c.y, p.y * scale, 1.0) << p.what;
        }
        const auto meter = footer().getMeter(FooterComponent::output2Meter).getBounds();
        EXPECT_NEAR(meter.getWidth(), 8 * scale, 1.0);
        EXPECT_NEAR(meter.getHeight(), 360 * scale, 1.0);
        EXPECT_NEAR(footer().getLearnButton().getWidth(), 48 * scale, 1.0);
        // The value labels keep their own size at every scale.
        EXPECT_EQ(footer().getGateValueLabel().getWidth(), 60);
        // The knobs and buttons are drawn at a fraction of their pictures.
        const auto& input = footer().getInputKnob();
        // getWidth() is the size before the component's transform and getBoundsInParent() the size
        // after it, so their ratio is the fraction the knob is drawn at. The fraction is expected
        // to be the same at both scales.
        EXPECT_NEAR(input.getBoundsInParent().getWidth(), input.getWidth() * 0.5, 1.0);
        const auto& gate = footer().getGateKnob();
        EXPECT_NEAR(gate.getBoundsInParent().getWidth(), gate.getWidth() * 0.4, 1.0);
        const auto& view = footer().getViewButton(2);
        EXPECT_NEAR(view.getBoundsInParent().getWidth(), view.getWidth() * 0.475, 1.0);
        // The caption has no picture to shrink; its font height carries the scale, 12 at full size
        // and 9 at three quarters.
        EXPECT_NEAR(footer().getGateCaption().getFont().getHeight(), 12.0 * scale, 0.01);
    }
}

// The footer fills the host and was added after the module view, so it lies on top everywhere. A
// point can reach the module view only if the footer declines it in its hit test.
TEST_F(FooterTest, AClickOnAnEmptyPartReachesTheModuleViewBeneath)
{
    // getComponentAt() finds nothing in an invisible component, and a JUCE component starts out
    // invisible.
    host->setVisible(true);
    for (const juce::Point<int> empty : { juce::Point<int>(300, 500), juce::Point<int>(800, 880), juce::Point<int>(1300, 820) })
        EXPECT_EQ(host->getComponentAt(empty), &host->moduleView) << empty.toString();
    // The footer's bounds begin at the host's origin, so a centre measured inside the footer is
    // the same point in the host.
    EXPECT_EQ(host->getComponentAt(centreInParent(footer().getLearnButton())), &footer().getLearnButton());
    EXPECT_EQ(host->getComponentAt(centreInParent(footer().getViewButton(3))), &footer().getViewButton(3));
    EXPECT_FALSE(footer().getMeter(FooterComponent::input1Meter).isEnabled()) << "the meters take no mouse input";
}

// The finite rows fit 9x / (1 + 8x), where x is the peak divided by 3 for an input and by 1 for an
// output, held at 1 at most. An input peak of 0.75 gives x = 0.25 and 2.25 / 3 = 0.75; an output
// peak of 0.5 gives 4.5 / 5 = 0.9. Not-a-number must show an empty meter and infinity a full one.
TEST_F(FooterTest, TheMetersShowThePeaksThroughTheirCurve)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // A pointer to member names the detector without an application; the loop applies it to
        // app().
        Corvane::PeakDetector<float> PraxelAudioApplication::*peak;
        FooterComponent::Meter meter;
        float value;
        double shown;
    } cases[] = {
        { &PraxelAudioApplication::inputMeterLeft, FooterComponent::input1Meter, 1.5f, 0.9 },
        { &PraxelAudioApplication::inputMeterLeft, FooterComponent::input1Meter, 3.0f, 1.0 },
        { &PraxelAudioApplication::inputMeterRight, FooterComponent::input2Meter, 6.0f, 1.0 },
        { &PraxelAudioApplication::inputMeterRight, FooterComponent::input2Meter, 0.75f, 9.0 * 0.25 / 3.0 },
        { &PraxelAudioApplication::outputMeterLeft, FooterComponent::output1Meter, 0.5f, 0.9 },
        { &PraxelAudioApplication::outputMeterLeft, FooterComponent::output1Meter, 1.0f, 1.0 },
        { &PraxelAudioApplication::outputMeterRight, FooterComponent::output2Meter, 2.0f, 1.0 },
        { &PraxelAudioApplication::outputMeterRight, FooterComponent::output2Meter, 0.0f, 0.0 },
        { &PraxelAudioApplication::inputMeterLeft, FooterComponent::input1Meter, nan, 0.0 },
        { &PraxelAudioApplication::outputMeterLeft, FooterComponent::output1Meter, inf, 1.0 },
    };
    // Rows that share a meter also check that it falls at once: input 2 goes from a peak of 6.0 to
    // 0.75, and output 2 from 2.0 to 0.0, with a single tick between.
    for (const auto& c : cases)
    {
        (app().*c.peak).setValue(c.value);
        tick();
        // Within one of the meter's 360 steps.
        EXPECT_NEAR(footer().getMeter(c.meter).getShownValue(), c.shown, 1.0 / 360.0) << c.meter << " at " << c.value;
    }
}

TEST_F(FooterTest, WithAMonoInputTheSecondInputMeterStaysEmpty)
{
    {
        // One input and two outputs. The tick stays inside this scope so that the footer reads the
        // peaks before the feeder's destructor calls releaseResources(); the expectations then
        // look at what the meters kept.
        AudioFeeder feeder(app(), 1, 2);
        feeder.feedConstant(0.5f);
        tick();
    }
    EXPECT_GT(footer().getMeter(FooterComponent::input1Meter).getShownValue(), 0.1);
    // Compared exactly, not within a tolerance: nothing of the first channel may leak into the
    // second meter.
    EXPECT_EQ(footer().getMeter(FooterComponent::input2Meter).getShownValue(), 0.0);
}

TEST_F(FooterTest, AClickShowsTheViewAndTheNextTickLightsOnlyItsButton)
{
    tick();
    // The host starts at view 1, so each of these clicks is a real change of view.
    for (int view : { 3, 0, 4 })
    {
        SCOPED_TRACE(view);
        click(footer().getViewButton(view));
        EXPECT_EQ(host->activeView, view);
        tick();
        for (int i = 0; i < FooterComponent::numViewButtons; ++i)
            EXPECT_EQ(footer().getViewButton(i).getToggleState(), i == view) << i;
    }
    // A click on the button already lit toggles it off only until the tick.
    click(footer().getViewButton(4));
    tick();
    EXPECT_TRUE(footer().getViewButton(4).getToggleState());
}

// The flip goes to an end of the range and is not a mirror image: 0.7 becomes 0.0, not 0.3. A
// status of 0.5 counts as on and goes to 0.0, while 0.49 counts as off and goes to 1.0.
TEST_F(FooterTest, CtrlClickFlipsTheSectionAndLeavesTheView)
{
    const struct
    {
        int view;
        float before;
        float after;
    } cases[] = { { 3, 0.5f, 0.0f }, { 3, 0.49f, 1.0f }, { 0, 1.0f, 0.0f }, { 2, 0.0f, 1.0f }, { 4, 0.7f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.view);
        juce::AudioProcessorParameter& status = parameter(FooterComponent::sectionStatusParameters[c.view]);
        status.setValueNotifyingHost(c.before);
        // Counting the calls to showView catches a call that asks for the view already active,
        // which activeView alone would hide.
        const int shown = host->shown;
        {
            // triggerClick() only posts a message. The modifier has to stay held until click() has
            // dispatched it, because the button reads the current modifiers when the message is
            // handled.
            ScopedModifiers ctrl(juce::ModifierKeys::ctrlModifier);
            click(footer().getViewButton(c.view));
        }
        EXPECT_FLOAT_EQ(status.getValue(), c.after);
        EXPECT_EQ(host->shown, shown) << "the view does not change";
        EXPECT_EQ(host->activeView, 1);
    }
    EXPECT_EQ(FooterComponent::sectionStatusParameters[3], 981) << "the equaliser's status";
}

// On and off divide at one half, the same border the Ctrl-click uses.
TEST_F(FooterTest, AButtonIsDimmedWhileItsSectionIsOff)
{
    const struct
    {
        float status;
        float alpha;
    } cases[] = { { 1.0f, 1.0f }, { 0.5f, 1.0f }, { 0.49f, 0.4f }, { 0.0f, 0.4f } };
    // The statuses change one section at a time: when section 0 goes to 0.49 the others still
    // stand at 0.5, so a button has to follow its own parameter to pass.
    for (const auto& c : cases)
        for (int view = 0; view < FooterComponent::numViewButtons; ++view)
        {
            parameter(FooterComponent::sectionStatusParameters[view]).setValueNotifyingHost(c.status);
            tick();
            EXPECT_FLOAT_EQ(footer().getViewButton(view).getAlpha(), c.alpha) << view << " at " << c.status;
        }
}

TEST_F(FooterTest, LearnRequestsAreOnTheViewButtonsAndTheOutputAndGateKnobs)
{
    const struct
    {
        MidiConfigurableControl* control;
        // The index of the host parameter to be learned: 263 and 1 are the parameters the output
        // and gate knobs are bound to, and 981 is the equaliser's entry in
        // sectionStatusParameters.
        int target;
    } learnable[] = {
        { &footer().getViewButton(0), 2 },   { &footer().getViewButton(1), 3 }, { &footer().getViewButton(2), 4 },
        { &footer().getViewButton(3), 981 }, { &footer().getViewButton(4), 5 }, { &footer().getOutputKnob(), 263 },
        { &footer().getGateKnob(), 1 },
    };
    for (const auto& l : learnable)
    {
        EXPECT_EQ(l.control->getMidiLearnListener(), &app()) << l.target;
        EXPECT_EQ(l.control->getMidiLearnTarget().target, l.target);
        EXPECT_FLOAT_EQ(l.control->getMidiLearnTarget().min, 0.0f);
        EXPECT_FLOAT_EQ(l.control->getMidiLearnTarget().max, 1.0f);
        EXPECT_FALSE(l.control->getMidiLearnTarget().tap);
    }
    // The input knob works on the stored session level instead of a host parameter, and it must
    // have no listener for learning. LEARN is not even of a type that could have one.
    EXPECT_EQ(footer().getInputKnob().getMidiLearnListener(), nullptr);
    EXPECT_EQ(dynamic_cast<MidiConfigurableControl*>(&footer().getLearnButton()), nullptr);
}

TEST_F(FooterTest, TheInputKnobAndTheStoredInputLevelFollowEachOther)
{
    // A synchronous notification runs the knob's listeners before setValue() returns, so the
    // session can be read on the next line without a tick.
    footer().getInputKnob().setValue(0.3, juce::sendNotificationSync);
    ASSERT_TRUE(session(Text::inputLevel).isNumber());
    EXPECT_DOUBLE_EQ(session(Text::inputLevel).toDouble(), 0.3);

    const struct
    {
        // Only numbers count as a level, whole ones included. The text "0.6", an object and true
        // must put the knob at 0.0, not leave it where it was.
        Corvane::Variant stored;
        double shown;
    } cases[] = {
        { Corvane::Variant(0.8), 0.8 },
        { Corvane::Variant(1), 1.0 },
        { Corvane::Variant("0.6"), 0.0 },
        { Corvane::Variant(Corvane::Variant::Type::Object), 0.0 },
        { Corvane::Variant(true), 0.0 },
    };
    for (const auto& c : cases)
    {
        // No row expects 0.5, so a tick that failed to move the knob would show. Without a
        // notification this step leaves the stored level alone.
        footer().getInputKnob().setValue(0.5, juce::dontSendNotification);
        setSession(Text::inputLevel, c.stored);
        tick();
        EXPECT_DOUBLE_EQ(footer().getInputKnob().getValue(), c.shown) << c.shown;
        // Had the tick stored the knob's position, the text, the object and the boolean would have
        // turned into a number.
        EXPECT_EQ(session(Text::inputLevel).getType(), c.stored.getType()) << "the tick writes nothing back";
    }
}

TEST_F(FooterTest, TheOutputAndGateKnobsAreBoundToTheirHostParameters)
{
    const struct
    {
        FilmStripKnob& knob;
        int index;
    } bound[] = { { footer().getOutputKnob(), 263 }, { footer().getGateKnob(), 1 } };
    for (const auto& b : bound)
    {
        // Knob to parameter works at once, through the listeners; parameter to knob waits for the
        // tick. Both 0.25 and 0.625 are exact in binary, so passing through float loses nothing
        // and equality can be asked for.
        b.knob.setValue(0.25, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(parameter(b.index).getValue(), 0.25f) << b.index;
        parameter(b.index).setValueNotifyingHost(0.625f);
        tick();
        EXPECT_DOUBLE_EQ(b.knob.getValue(), 0.625) << b.index;
        EXPECT_EQ(b.knob.getTitle(), parameter(b.index).getName(72)) << b.index;
    }
}

TEST_F(FooterTest, TheValueLabelsMapOverTheirRanges)
{
    // The text is low + position * (high - low). The output runs from -24 to 24, so 0.75 gives -24
    // + 36 = 12; the input runs from -12 to 12, so 0.25 gives -12 + 6 = -6. The gate reads OFF at
    // zero and at 1e-10, but 1e-9 already counts as a level and reads -90.0.
    const struct
    {
        FilmStripKnob& knob;
        KnobListeningValueLabel& label;
        double position;
        const char* text;
    } cases[] = {
        { footer().getGateKnob(), footer().getGateValueLabel(), 0.0, "OFF" },
        // The gate's own range, -90..0 dB: half way is -45.
        { footer().getGateKnob(), footer().getGateValueLabel(), 0.5, "-45.0 dB" },
        { footer().getGateKnob(), footer().getGateValueLabel(), 1.0, "0.0 dB" },
        { footer().getGateKnob(), footer().getGateValueLabel(), 1e-9, "-90.0 dB" },
        { footer().getGateKnob(), footer().getGateValueLabel(), 1e-10, "OFF" },
        { footer().getOutputKnob(), footer().getOutputValueLabel(), 0.0, "-24.0 dB" },
        { footer().getOutputKnob(), footer().getOutputValueLabel(), 0.75, "12.0 dB" },
        { footer().getOutputKnob(), footer().getOutputValueLabel(), 1.0, "24.0 dB" },
        { footer().getInputKnob(), footer().getInputValueLabel(), 0.0, "-12.0 dB" },
        { footer().getInputKnob(), footer().getInputValueLabel(), 0.5, "0.0 dB" },
        { footer().getInputKnob(), footer().getInputValueLabel(), 1.0, "12.0 dB" },
        { footer().getInputKnob(), footer().getInputValueLabel(), 0.25, "-6.0 dB" },
    };
    for (const auto& c : cases)
    {
        c.knob.setValue(c.position, juce::sendNotificationSync);
        c.label.updateFromSlider();
        EXPECT_EQ(c.label.getText(), c.text) << c.position;
    }
}

TEST_F(FooterTest, LearnShowsAndHidesTheCalibrationPopupAndFollowsIt)
{
    if (! displayReady())
        GTEST_SKIP() << "a popup shows only in a window";
    // isShowing() is true only if the whole chain of parents is visible and ends in a window, so
    // the host itself goes on the desktop.
    host->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    host->setVisible(true);
    InputLevelListenerComponent& popup = footer().getInputCalibrationPopup();
    juce::TextButton& learn = footer().getLearnButton();

    click(learn);
    // The click opens and closes the popup without a tick; the button's lit state is checked after
    // one.
    EXPECT_TRUE(popup.isShowing());
    tick();
    EXPECT_TRUE(learn.getToggleState());
    click(learn);
    EXPECT_FALSE(popup.isVisible());
    tick();
    EXPECT_FALSE(learn.getToggleState());

    // Closed by its own button, the popup turns LEARN off at the next tick.
    click(learn);
    tick();
    // An assertion, because the rest means nothing unless LEARN is lit before the popup is closed.
    ASSERT_TRUE(learn.getToggleState());
    click(popup.getCloseButton());
    EXPECT_FALSE(popup.isVisible());
    tick();
    EXPECT_FALSE(learn.getToggleState());
    host->removeFromDesktop();
}

TEST_F(FooterTest, PaintsAtOneAndTwoTimes)
{
    // Four different levels and one switched-off section put partly filled meters and a dimmed
    // button into the picture. The tick must come before the snapshot, or the footer would still
    // show its earlier state.
    app().inputMeterLeft.setValue(1.5f);
    app().inputMeterRight.setValue(0.6f);
    app().outputMeterLeft.setValue(0.5f);
    app().outputMeterRight.setValue(0.2f);
    parameter(FooterComponent::sectionStatusParameters[0]).setValueNotifyingHost(0.0f);
    tick();
    const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(footer(), "views", "footer");
    EXPECT_TRUE(shots.saved);
    EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
}
