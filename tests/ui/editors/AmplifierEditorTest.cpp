/*
 * Checks the amplifier editor against two tables that give its knobs and buttons by member
 * pointer, parameter index, title and design position. Most tests take a module from the model's
 * factory, which binds the editor to two processors, and walk the tables; the layout and
 * background tests use a bare editor, because size alone decides what they look at. A change made
 * through a control is looked for on both processors and in the messages that a recorder collects.
 * The status button differs from the rest: it follows parameter 0 on an idle tick, and a click on
 * it changes nothing.
 */
#include "EditorsFixture.h"

#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"
#include "app/modules/PraxelModule.h"
#include "support/UiPainting.h"
#include "ui/editors/BrelanzaTollanOverdriveComponent.h"
#include "ui/images/ImageHelper.h"

#include <gtest/gtest.h>

#include <memory>

using namespace editors_test;

namespace
{
using Amp = BrelanzaTollanOverdriveComponent;

// Finds the factory by model and calls it with the model's name. The caller owns the instance and
// has to keep it alive while it uses a reference from editorOf.
std::unique_ptr<PraxelModule::Instance> makeAmplifier()
{
    return std::unique_ptr<PraxelModule::Instance>(PraxelModelFactories::getFactory(Praxel::Model::BrelanzaTollanOverdrive)("Brelanza Tollan Overdrive"));
}

// The cast also checks that the factory built this kind of editor. The reference points into the
// instance and ends with it.
Amp& editorOf(const PraxelModule::Instance& instance)
{
    auto* editor = dynamic_cast<Amp*>(instance.getEditor());
    EXPECT_NE(editor, nullptr);
    return *editor;
}

// The front panel as designed: each control's member, parameter, name and centres.
const std::vector<std::tuple<FilmStripKnob Amp::*, KnobListeningValueLabel Amp::*, int, const char*, juce::Point<int>,
                             juce::Point<int>, double>>&
knobTable()
{
    // Built on the first call and returned by reference, so the loops bind to the rows without
    // copying them. The first point is the knob's centre and the second its read-out's, both for a
    // 1600 x 900 editor. The last number is the lowest value the read-out shows: -5.0 marks the
    // Feedback scale of -5 to 5, and 0.0 the scale of 0 to 10. Because the rows hold member
    // pointers, one table serves whichever editor a test has built.
    static const std::vector<std::tuple<FilmStripKnob Amp::*, KnobListeningValueLabel Amp::*, int, const char*,
                                        juce::Point<int>, juce::Point<int>, double>>
        rows = {
            {&Amp::drive, &Amp::driveLabel, 4, "Drive", {439, 589}, {436, 637}, 0.0},
            {&Amp::overdrive, &Amp::overdriveLabel, 5, "Overdrive", {514, 589}, {510, 637}, 0.0},
            {&Amp::bass, &Amp::bassLabel, 7, "Bass", {587, 589}, {583, 637}, 0.0},
            {&Amp::middle, &Amp::middleLabel, 8, "Middle", {662, 589}, {658, 637}, 0.0},
            {&Amp::treble, &Amp::trebleLabel, 9, "Treble", {731, 589}, {732, 637}, 0.0},
            {&Amp::volume1, &Amp::volume1Label, 10, "Volume1", {806, 589}, {806, 637}, 0.0},
            {&Amp::volume2, &Amp::volume2Label, 11, "Volume2", {880, 589}, {880, 637}, 0.0},
            {&Amp::depth, &Amp::depthLabel, 12, "Depth", {954, 589}, {955, 637}, 0.0},
            {&Amp::feedback, &Amp::feedbackLabel, 13, "Feedback", {1034, 589}, {1028, 637}, -5.0},
            {&Amp::presence, &Amp::presenceLabel, 14, "Presence", {1108, 589}, {1102, 637}, 0.0},
        };
    return rows;
}

const std::vector<std::tuple<FilmStripToggleButton Amp::*, int, const char*, juce::Point<int>>>& buttonTable()
{
    // The rows do not follow the parameter order. Status carries parameter 0, and the switch test
    // uses that number to leave it out.
    static const std::vector<std::tuple<FilmStripToggleButton Amp::*, int, const char*, juce::Point<int>>> rows = {
        {&Amp::brite, 2, "Brite", {363, 564}},          {&Amp::boost, 3, "Boost", {363, 610}},
        {&Amp::extraBoost, 6, "Extra Boost", {1173, 590}}, {&Amp::channel, 1, "Channel", {1232, 590}},
        {&Amp::status, 0, "Status", {1298, 587}},
    };
    return rows;
}

juce::Point<float> visibleCentre(const juce::Component& c)
{
    // getBounds() leaves the component's transform out. The knobs are shown at half size through a
    // transform, so their bounds alone would give a centre that is not where they appear.
    return c.getBounds().toFloat().getCentre().transformedBy(c.getTransform());
}

TEST(AmplifierEditor, EveryControlIsBoundToItsParameterWithLearnItems)
{
    auto module = makeAmplifier();
    Amp& amp = editorOf(*module);
    EXPECT_EQ(amp.getNumBoundComponents(), 2);
    EXPECT_EQ(amp.getBounds(), juce::Rectangle<int>(0, 0, 1600, 900));
    // ASSERT_NE returns from the lambda alone, so a control that cannot learn MIDI does not stop
    // the checks of the controls after it.
    const auto check = [&](juce::Component& control, int parameter, const char* title) {
        SCOPED_TRACE(title);
        EXPECT_EQ(amp.getBoundParameterIndex(&control), parameter);
        EXPECT_EQ(control.getTitle(), title);
        EXPECT_TRUE(control.isVisible());
        auto* learning = dynamic_cast<MidiConfigurableControl*>(&control);
        ASSERT_NE(learning, nullptr);
        EXPECT_EQ(learning->getMidiLearnTarget().target, parameter);
        EXPECT_TRUE(chooseMenuItem(learning->getConfigurationMenu(), "MIDI Learn - Preset"));
    };
    MessageRecorder recorder(amp);
    for (const auto& [knob, label, parameter, title, centre, readout, minimum] : knobTable())
        check(amp.*knob, parameter, title);
    for (const auto& [button, parameter, title, centre] : buttonTable())
        check(amp.*button, parameter, title);
    // Choosing the learn item in check sends one message for a control: ten knobs and five buttons
    // make 15. Status is counted too, although it is disabled for clicks.
    EXPECT_EQ(recorder.messages.size(), knobTable().size() + buttonTable().size());
    EXPECT_FALSE(amp.status.isEnabled());
    // Two knobs share each picture.
    EXPECT_EQ(amp.drive.getNumFrames(), 129);
}

// At 0.55 of the design height every control and read-out sits at 0.55 of its design point.
TEST(AmplifierEditor, ControlsAndReadOutsScaleWithTheHeight)
{
    Amp amp;
    for (const double scale : {0.55, 1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        // The scales give 880 x 495, 1600 x 900 and 3200 x 1800. At 0.55 the Drive knob belongs at
        // 439 x 0.55 = 241.45, which whole-pixel bounds cannot hit exactly, hence the tolerance of
        // one pixel.
        amp.setSize(juce::roundToInt(1600 * scale), juce::roundToInt(900 * scale));
        const auto s = static_cast<float>(scale);
        for (const auto& [knob, label, parameter, title, centre, readout, minimum] : knobTable())
        {
            SCOPED_TRACE(title);
            const juce::Point<float> seen = visibleCentre(amp.*knob);
            EXPECT_NEAR(seen.x, centre.x * s, 1.0f);
            EXPECT_NEAR(seen.y, centre.y * s, 1.0f);
            // Unlike the knobs, the read-outs are placed by their plain bounds, with no transform
            // to apply.
            const juce::Point<float> text = (amp.*label).getBounds().toFloat().getCentre();
            EXPECT_NEAR(text.x, readout.x * s, 1.0f);
            EXPECT_NEAR(text.y, readout.y * s, 1.0f);
            // Drawn at half the knob's own size, which follows the scale.
            EXPECT_NEAR((amp.*knob).getBoundsInParent().getWidth(), 0.5 * (amp.*knob).getWidth(), 1.0);
        }
        for (const auto& [button, parameter, title, centre] : buttonTable())
        {
            SCOPED_TRACE(title);
            const juce::Point<float> seen = visibleCentre(amp.*button);
            EXPECT_NEAR(seen.x, centre.x * s, 1.0f);
            EXPECT_NEAR(seen.y, centre.y * s, 1.0f);
        }
    }
}

TEST(AmplifierEditor, ReadOutsShowZeroToTenAndFeedbackMinusFiveToFive)
{
    auto module = makeAmplifier();
    Amp& amp = editorOf(*module);
    for (const auto& [knob, label, parameter, title, centre, readout, minimum] : knobTable())
    {
        SCOPED_TRACE(title);
        // The negative minimum picks the expected texts. The same knob position of 0.5 reads "0.0"
        // on the Feedback scale and "5.0" on the others.
        const bool feedback = minimum < 0.0;
        const std::pair<double, const char*> rows[] = {
            {0.0, feedback ? "-5.0" : "0.0"}, {1.0, feedback ? "5.0" : "10.0"}, {0.5, feedback ? "0.0" : "5.0"}};
        for (const auto& [value, text] : rows)
        {
            (amp.*knob).setValue(value, juce::sendNotificationSync);
            (amp.*label).updateFromSlider(); // as when it shows
            EXPECT_EQ((amp.*label).getText(), text);
            // Updating the text must not bring the label up; it stays hidden while nobody holds
            // the knob.
            EXPECT_FALSE((amp.*label).isVisible());
        }
        // Starts outside 0 to 1, so a mapper that reports success without writing a result fails
        // the check. On the Feedback scale 2.5 is (2.5 + 5) / 10 = 0.75, and on the others 7.5 /
        // 10 gives the same.
        double normalised = -1.0;
        ASSERT_TRUE((amp.*label).getMapper().textToNormalisedValue(feedback ? "2.5" : "7.5", normalised));
        EXPECT_NEAR(normalised, 0.75, 1e-9);
    }
}

TEST(AmplifierEditor, TheStatusLampFollowsStatusButIgnoresClicks)
{
    auto module = makeAmplifier();
    Amp& amp = editorOf(*module);
    MessageRecorder recorder(amp);
    for (const float status : {0.0f, 1.0f, 0.0f})
    {
        // The processors are written directly, past the editor, so the lamp learns of the change
        // through the idle tick below.
        for (int p = 0; p < 2; ++p)
            module->getProcessor(p)->setParameterValue(0, status);
        amp.handleIdleTick(false);
        EXPECT_EQ(amp.status.getToggleState(), status >= 0.5f);
        click(amp.status, juce::ModifierKeys::leftButtonModifier);
        // The same expectation as before the click: neither the lamp nor the parameter may move.
        // The run 0, 1, 0 tries this with the lamp off and lit, and sees it go out again.
        EXPECT_EQ(amp.status.getToggleState(), status >= 0.5f);
        EXPECT_EQ(module->getProcessor(0)->getParameterValue(0), status);
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(AmplifierEditor, SwitchesAndKnobsKeepBothProcessorsEqual)
{
    auto module = makeAmplifier();
    Amp& amp = editorOf(*module);
    MessageRecorder recorder(amp);
    // Brings the buttons in line with the processors before the first click.
    amp.handleIdleTick(false);
    auto* a = module->getProcessor(0);
    auto* b = module->getProcessor(1);
    const auto expectEqual = [&] {
        // Compares the whole parameter list, not just the one that was moved, so a control that
        // also wrote a second parameter on one processor would be found.
        for (int i = 0; i < a->getNumParameters(); ++i)
            EXPECT_EQ(a->getParameterValue(i), b->getParameterValue(i)) << i;
    };
    for (const auto& [button, parameter, title, centre] : buttonTable())
    {
        if (parameter == 0)
            continue;
        SCOPED_TRACE(title);
        // Two clicks cover both switch positions whatever the button starts with, and leave it as
        // it was.
        for (int i = 0; i < 2; ++i)
        {
            recorder.messages.clear();
            click(amp.*button, juce::ModifierKeys::leftButtonModifier);
            // Fatal, because the lines below read the first message.
            ASSERT_EQ(recorder.messages.size(), 1u);
            EXPECT_EQ(recorder.messages[0].parameter.index, parameter);
            EXPECT_EQ(recorder.messages[0].parameter.value, (amp.*button).getToggleState() ? 1.0f : 0.0f);
            EXPECT_EQ(a->getParameterValue(parameter), recorder.messages[0].parameter.value);
            expectEqual();
        }
    }
    for (const auto& [knob, label, parameter, title, centre, readout, minimum] : knobTable())
        for (const double v : {0.0, 0.35, 1.0, 0.6})
        {
            (amp.*knob).setValue(v, juce::sendNotificationSync);
            // The cast makes the exact comparison valid: 0.35 as a float is not equal to 0.35 as a
            // double.
            EXPECT_EQ(a->getParameterValue(parameter), static_cast<float>(v)) << title;
            expectEqual();
        }
}

TEST(AmplifierEditor, TheBackgroundIsStretchedOverTheWholeEditor)
{
    Amp amp;
    const juce::Image picture = ImageHelper::getModelImage("Background.png", Praxel::Model::BrelanzaTollanOverdrive);
    ASSERT_TRUE(picture.isValid());
    // The first two sizes have the design's 16:9 shape. 1000 x 900 does not, so it shows that
    // width and height are stretched independently, without bars or cropping.
    for (const auto& [width, height] : {std::pair {1600, 900}, std::pair {880, 495}, std::pair {1000, 900}})
    {
        SCOPED_TRACE(width);
        amp.setSize(width, height);
        // Calls paint() itself, which draws the editor without its child controls; they would
        // otherwise cover parts of the picture.
        const juce::Image painted = Corvane::test::paintInto(width, height, [&](juce::Graphics& g) { amp.paint(g); });
        const juce::Image expected = picture.rescaled(width, height, juce::Graphics::highResamplingQuality);
        int far = 0, compared = 0;
        // Samples a grid of every 11th pixel. At 1600 x 900 that is 146 columns by 82 rows, 11972
        // points, and 11972 / 50 allows fewer than 239 to differ. This leaves room for a different
        // resampling along sharp edges.
        for (int y = 3; y < height; y += 11)
            for (int x = 3; x < width; x += 11, ++compared)
                if (! Corvane::test::coloursMatch(painted.getPixelAt(x, y), expected.getPixelAt(x, y), 24))
                    ++far;
        EXPECT_LT(far, compared / 50) << far << " of " << compared;
    }
}

TEST(AmplifierEditor, SlotChangesReachTheEditor)
{
    // Records the slots in order of arrival. The factory cannot supply this subclass, so the test
    // puts the module together itself.
    struct SlotRecordingAmp : Amp
    {
        void onSlotChanged(int slot) override { slots.push_back(slot); }
        std::vector<int> slots;
    };
    PraxelModuleProcessors processors = PraxelModelProcessors::create(Praxel::Model::BrelanzaTollanOverdrive, "Brelanza Tollan Overdrive");
    auto* editor = new SlotRecordingAmp();
    // release() hands both processors over to the instance. The raw editor pointer is kept to read
    // the slots while the instance is alive.
    PraxelModule::Instance instance(Praxel::Model::BrelanzaTollanOverdrive, editor, processors.first.release(),
                                    processors.second.release());
    instance.setSlot(8);
    instance.setSlot(-1);
    // The exact list also rules out extra calls, such as one made while the instance is being
    // built.
    EXPECT_EQ(editor->slots, (std::vector<int> {8, -1}));
}
} // namespace
