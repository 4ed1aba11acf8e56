/*
 * Tests the four pedal editors and the text of their knob read-outs. Most tests take a module from
 * the product's factory, which comes with its editor already bound to two processors; the layout
 * and painting tests build an editor alone, as its geometry needs no processor. A moved knob or a
 * clicked footswitch writes both processors and sends a message, while lamps follow only at the
 * next handleIdleTick, so the tests tick before they read a lamp. The rest covers typed values,
 * slot changes and a pedal whose pictures are missing.
 */
#include "EditorsFixture.h"

#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"
#include "app/modules/PraxelModule.h"
#include "support/MessageLoop.h"
#include "support/UiPainting.h"
#include "ui/editors/BasicCompressorComponent.h"
#include "ui/editors/KnobReadout.h"
#include "ui/editors/RattusDistortionComponent.h"
#include "ui/editors/ScreamComponent.h"
#include "ui/editors/ZuzaOverdriveComponent.h"
#include "ui/images/ImageHelper.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace editors_test;

namespace
{
// A module instance of the product's factory, with its real editor and processors.
std::unique_ptr<PraxelModule::Instance> makeModule(Praxel::Model::Value model)
{
    // The unique_ptr takes over the new instance, so the module lasts as long as the test that
    // asked for it.
    return std::unique_ptr<PraxelModule::Instance>(
        PraxelModelFactories::getFactory(model)(PraxelModelProcessors::getModelName(model)));
}

// The editor belongs to the instance, so the reference may be used only while that instance is
// alive.
template <typename Editor>
Editor& editorOf(const PraxelModule::Instance& instance)
{
    auto* editor = dynamic_cast<Editor*>(instance.getEditor());
    EXPECT_NE(editor, nullptr);
    return *editor;
}

// Where a control is seen: its bounds' centre taken through its transform.
juce::Point<float> visibleCentre(const juce::Component& c)
{
    return c.getBounds().toFloat().getCentre().transformedBy(c.getTransform());
}

// A tolerance of one pixel allows for design points that fall between pixels once they are scaled.
void expectCentredAt(const juce::Component& c, float x, float y, const char* what)
{
    SCOPED_TRACE(what);
    const juce::Point<float> centre = visibleCentre(c);
    EXPECT_NEAR(centre.x, x, 1.0f);
    EXPECT_NEAR(centre.y, y, 1.0f);
}

// The loop asks for things common to the pedals, and a cast to StompboxEditor would accept any of
// them. The casts after it therefore name each class, which catches two factories that were
// swapped.
TEST(StompboxEditors, EachPedalsFactoryMakesItsOwnEditorBoundToBothProcessors)
{
    for (int m = 0; m < 4; ++m)
    {
        const auto model = Praxel::Model::fromIndex(m);
        SCOPED_TRACE(m);
        auto module = makeModule(model);
        PraxelModuleEditor* editor = module->getEditor();
        auto* pedal = dynamic_cast<StompboxEditor*>(editor);
        ASSERT_NE(pedal, nullptr);
        EXPECT_EQ(pedal->getModel(), model);
        // One bound component for each of the module's two processors.
        EXPECT_EQ(editor->getNumBoundComponents(), 2);
        EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 800, 800));
        ASSERT_NE(editor->getResizeHelper(), nullptr);
    }
    auto zuza = makeModule(Praxel::Model::Zuza);
    EXPECT_NE(dynamic_cast<ZuzaOverdriveComponent*>(zuza->getEditor()), nullptr);
    auto comp = makeModule(Praxel::Model::Comp);
    EXPECT_NE(dynamic_cast<BasicCompressorComponent*>(comp->getEditor()), nullptr);
    auto scream = makeModule(Praxel::Model::Scream);
    EXPECT_NE(dynamic_cast<ScreamComponent*>(scream->getEditor()), nullptr);
    auto rattus = makeModule(Praxel::Model::Rattus);
    EXPECT_NE(dynamic_cast<RattusDistortionComponent*>(rattus->getEditor()), nullptr);
}

TEST(StompboxEditors, ControlsAreBoundToTheirParametersWithLearnItems)
{
    struct Row
    {
        Praxel::Model::Value model;
        std::vector<std::pair<const char*, int>> titledIndices;
    };
    auto zuza = makeModule(Praxel::Model::Zuza);
    auto comp = makeModule(Praxel::Model::Comp);
    auto scream = makeModule(Praxel::Model::Scream);
    auto rattus = makeModule(Praxel::Model::Rattus);
    auto& z = editorOf<ZuzaOverdriveComponent>(*zuza);
    auto& c = editorOf<BasicCompressorComponent>(*comp);
    auto& s = editorOf<ScreamComponent>(*scream);
    auto& r = editorOf<RattusDistortionComponent>(*rattus);
    // The Zuza's channel B repeats channel A eight indices higher: gain 1 and 9, tone 2 and 10,
    // volume 4 and 12, status 0 and 8. A lamp and its footswitch share one index, so the lamp
    // shows what the switch writes.
    const std::vector<std::tuple<PraxelModuleEditor*, juce::Component*, int, const char*>> rows = {
        {&z, &z.gainA, 1, "Gain A"},         {&z, &z.toneA, 2, "Tone A"},         {&z, &z.volumeA, 4, "Volume A"},
        {&z, &z.indicatorA, 0, "Status A"},  {&z, &z.footswitchA, 0, "Status A"}, {&z, &z.gainB, 9, "Gain B"},
        {&z, &z.toneB, 10, "Tone B"},        {&z, &z.volumeB, 12, "Volume B"},    {&z, &z.indicatorB, 8, "Status B"},
        {&z, &z.footswitchB, 8, "Status B"}, {&c, &c.ratio, 2, "Ratio"},          {&c, &c.threshold, 1, "Threshold"},
        {&c, &c.makeupGain, 5, "Makeup Gain"}, {&c, &c.indicator, 0, "Status"},   {&c, &c.footswitch, 0, "Status"},
        {&s, &s.drive, 1, "Drive"},          {&s, &s.tone, 2, "Tone"},            {&s, &s.level, 3, "Level"},
        {&s, &s.indicator, 0, "Status"},     {&s, &s.footswitch, 0, "Status"},    {&r, &r.distortion, 1, "Distortion"},
        {&r, &r.filter, 2, "Filter"},        {&r, &r.volume, 3, "Volume"},        {&r, &r.indicator, 0, "Status"},
        {&r, &r.footswitch, 0, "Status"},
    };
    for (const auto& [editor, control, index, title] : rows)
    {
        SCOPED_TRACE(title);
        EXPECT_EQ(editor->getBoundParameterIndex(control), index);
        EXPECT_EQ(control->getTitle(), title);
        EXPECT_TRUE(control->isVisible());
        auto* learning = dynamic_cast<MidiConfigurableControl*>(control);
        ASSERT_NE(learning, nullptr);
        // The learn target has to equal the bound index and the listener has to be this editor;
        // otherwise choosing the item would teach a different parameter or tell the wrong editor.
        EXPECT_EQ(learning->getMidiLearnTarget().target, index);
        EXPECT_EQ(learning->getMidiLearnListener(), editor);
    }
    // Lamps are bound and visible like the other controls, but disabled, so that they display the
    // status without taking clicks.
    for (auto* lamp : {&z.indicatorA, &z.indicatorB, &c.indicator, &s.indicator, &r.indicator})
        EXPECT_FALSE(lamp->isEnabled());
}

// The scale is the height over 800. At 400 it is 0.5, so the Zuza's design point (270, 334) lands
// on (135, 167), and a knob of 160 drawn at 0.4 measures 32 pixels.
TEST(StompboxEditors, KnobsAndLabelsSitAtTheirDesignPointsTimesTheScale)
{
    ZuzaOverdriveComponent zuza;
    zuza.setSize(400, 400);
    expectCentredAt(zuza.volumeA, 135.0f, 167.0f, "Volume A");
    EXPECT_EQ(zuza.volumeALabel.getBounds().getCentre(), juce::Point<int>(135, 140));
    // Drawn at 0.4 of the knob's own size, which follows the scale.
    EXPECT_NEAR(zuza.volumeA.getBoundsInParent().getWidth(), 0.4 * 160 * 0.5, 1.0);

    for (const int height : {800, 440, 1600})
    {
        SCOPED_TRACE(height);
        RattusDistortionComponent rattus;
        rattus.setSize(height, height);
        // For a height of 440 this gives 0.55, which puts the distortion knob at (193.6, 134.2),
        // between whole pixels.
        const float s = static_cast<float>(height) / 800.0f;
        expectCentredAt(rattus.distortion, 352 * s, 244 * s, "Distortion");
        expectCentredAt(rattus.filter, 448 * s, 244 * s, "Filter");
        expectCentredAt(rattus.volume, 400 * s, 334 * s, "Volume");
        expectCentredAt(rattus.indicator, 400 * s, 254 * s, "indicator");
        expectCentredAt(rattus.footswitch, 400 * s, 514 * s, "footswitch");
        const juce::Point<float> label = rattus.volumeLabel.getBounds().toFloat().getCentre();
        EXPECT_NEAR(label.x, 400 * s, 1.0f);
        EXPECT_NEAR(label.y, 280 * s, 1.0f);
        EXPECT_EQ(rattus.volumeLabel.getWidth(), 60); // labels keep their size
    }
}

// At full size the Zuza stops 68 short of the right edge (800 - 68 = 732), the Scream starts 136
// left of the editor (800 + 136 = 936) and the compressor fills it. At 400 these distances halve,
// so the Scream begins at -68 and is 468 wide.
TEST(StompboxEditors, ThePaintRectangleReachesBeyondOrStopsShortAsEachPedalNeeds)
{
    ZuzaOverdriveComponent zuza;
    ScreamComponent scream;
    BasicCompressorComponent comp;
    EXPECT_EQ(zuza.getPaintArea(), juce::Rectangle<float>(0, 0, 732, 800));
    EXPECT_EQ(scream.getPaintArea(), juce::Rectangle<float>(-136, 0, 936, 800));
    EXPECT_EQ(comp.getPaintArea(), juce::Rectangle<float>(0, 0, 800, 800));
    scream.setSize(400, 400);
    EXPECT_EQ(scream.getPaintArea(), juce::Rectangle<float>(-68, 0, 468, 400));
    // The scale comes from the height alone: with no width at all, the overhang at height 400 is
    // still 136 * 0.5 = 68, and that is all that remains.
    scream.setSize(0, 400);
    EXPECT_EQ(scream.getPaintArea().getWidth(), 68.0f);
    // At this height the trim is 34, more than the width of 20, and the result must stop at 0
    // instead of going to -14.
    zuza.setSize(20, 400); // narrower than its trim: nothing to paint into
    EXPECT_EQ(zuza.getPaintArea().getWidth(), 0.0f);
}

// The background as painted at scale 1, against the picture scaled into the
// paint rectangle independently: the rectangle's left part is cut off for the
// Scream, and the Zuza's last 68 columns stay empty.
TEST(StompboxEditors, TheBackgroundIsFittedAndCentredInThePaintRectangle)
{
    struct Row
    {
        std::unique_ptr<StompboxEditor> editor;
        int left;
        int width;
    };
    // The left edge and width of each paint rectangle at scale 1, written out here and not taken
    // from getPaintArea(), so that the picture is checked independently of it.
    Row rows[] = {{std::make_unique<ZuzaOverdriveComponent>(), 0, 732}, {std::make_unique<ScreamComponent>(), -136, 936}};
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.left);
        const juce::Image picture = ImageHelper::getModelImage("Background.png", row.editor->getModel());
        ASSERT_TRUE(picture.isValid());
        // Cross-multiplied to compare the two ratios in whole numbers. When they match, fitting
        // leaves no bands, and the expected picture is simply a rescale to the rectangle.
        ASSERT_EQ(picture.getWidth() * 800, picture.getHeight() * row.width); // the rectangle's own aspect ratio
        const juce::Image painted = Corvane::test::paintInto(800, 800, [&](juce::Graphics& g) { row.editor->paint(g); });
        const juce::Image expected = picture.rescaled(row.width, 800, juce::Graphics::highResamplingQuality);
        int compared = 0, far = 0;
        // Samples every seventh pixel each way from 4, which makes 114 * 114 = 12996 points; fewer
        // than 12996 / 50 = 259 of them may differ.
        for (int y = 4; y < 800; y += 7)
            for (int x = 4; x < 800; x += 7)
            {
                // The column inside the paint rectangle. For the Scream x = 4 is column 140,
                // because its first 136 lie left of the editor; for the Zuza x = 732 is past the
                // last column, so nothing may be drawn there.
                const int sx = x - row.left;
                const juce::Colour want = sx < row.width ? expected.getPixelAt(sx, y) : juce::Colours::transparentBlack;
                ++compared;
                if (! Corvane::test::coloursMatch(painted.getPixelAt(x, y), want, 24))
                    ++far;
            }
        // Edges resample a little differently; the picture itself must line up.
        EXPECT_LT(far, compared / 50) << far << " of " << compared;
        // Only the Zuza's rectangle starts at 0 here, and column 790 lies in the strip from 732 to
        // 799 that it leaves empty.
        if (row.left == 0)
        {
            for (int y = 0; y < 800; y += 13)
                EXPECT_EQ(painted.getPixelAt(790, y).getAlpha(), 0) << y;
        }
    }
}

// Index 8 is channel B's status. The first click writes 0 and the second 1, in both processors,
// while channel A's lamp keeps its state throughout.
TEST(StompboxEditors, FootswitchBSwitchesChannelBOnlyAndItsLampFollowsAtTheNextTick)
{
    auto module = makeModule(Praxel::Model::Zuza);
    auto& zuza = editorOf<ZuzaOverdriveComponent>(*module);
    MessageRecorder recorder(zuza);
    // Brings the switches and lamps in line with the processors first, so that lampA holds a true
    // state and the first click starts from on.
    zuza.handleIdleTick(false);
    const bool lampA = zuza.indicatorA.getToggleState();
    for (const float expected : {0.0f, 1.0f})
    {
        SCOPED_TRACE(expected);
        const bool lampBBefore = zuza.indicatorB.getToggleState();
        recorder.messages.clear();
        click(zuza.footswitchB, juce::ModifierKeys::leftButtonModifier);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].parameter.index, 8);
        EXPECT_EQ(recorder.messages[0].parameter.value, expected);
        for (int p = 0; p < 2; ++p)
            EXPECT_EQ(module->getProcessor(p)->getParameterValue(8), expected);
        // The click goes to the footswitch; the lamp is a separate control that is refreshed by
        // the push alone, so it still shows the old state here.
        EXPECT_EQ(zuza.indicatorB.getToggleState(), lampBBefore);
        zuza.handleIdleTick(false);
        EXPECT_EQ(zuza.indicatorB.getToggleState(), expected >= 0.5f);
        EXPECT_EQ(zuza.indicatorA.getToggleState(), lampA);
    }
}

// Lamps and footswitches have the same class, and a lamp is recognised by being disabled. The
// click must change neither the lamp's own toggle nor the status it is bound to, and must send
// nothing.
TEST(StompboxEditors, ALeftClickOnALampNeitherTogglesNorWrites)
{
    for (int m = 0; m < 4; ++m)
    {
        SCOPED_TRACE(m);
        auto module = makeModule(Praxel::Model::fromIndex(m));
        PraxelModuleEditor& editor = *module->getEditor();
        MessageRecorder recorder(editor);
        editor.handleIdleTick(false);
        for (juce::Component* child : editor.getChildren())
            if (auto* lamp = dynamic_cast<FilmStripToggleButton*>(child); lamp != nullptr && ! lamp->isEnabled())
            {
                const bool before = lamp->getToggleState();
                const float status = module->getProcessor(0)->getParameterValue(editor.getBoundParameterIndex(lamp));
                click(*lamp, juce::ModifierKeys::leftButtonModifier);
                EXPECT_EQ(lamp->getToggleState(), before);
                EXPECT_EQ(module->getProcessor(0)->getParameterValue(editor.getBoundParameterIndex(lamp)), status);
            }
        EXPECT_TRUE(recorder.messages.empty());
    }
}

TEST(StompboxEditors, ReadOutsShowTheKnobsValueInThePedalsUnits)
{
    auto comp = makeModule(Praxel::Model::Comp);
    auto& c = editorOf<BasicCompressorComponent>(*comp);
    auto rattus = makeModule(Praxel::Model::Rattus);
    auto& r = editorOf<RattusDistortionComponent>(*rattus);
    struct Row
    {
        // Rows hold references to the knob and its label, so the modules above must outlive the
        // table.
        juce::Slider& knob;
        KnobListeningValueLabel& label;
        double value;
        const char* text;
    };
    const Row rows[] = {
        {c.makeupGain, c.makeupGainLabel, 0.5, "0.0 dB"}, {c.makeupGain, c.makeupGainLabel, 0.0, "-18.0 dB"},
        {c.threshold, c.thresholdLabel, 0.5, "-15.0 dB"}, {c.threshold, c.thresholdLabel, 0.0, "-36.0 dB"},
        {c.threshold, c.thresholdLabel, 1.0, "6.0 dB"},   {c.ratio, c.ratioLabel, 1.0, "4.0 : 1"},
        {c.ratio, c.ratioLabel, 0.0, "1.0 : 1"},          {r.volume, r.volumeLabel, 0.5, "5.0"},
        {r.distortion, r.distortionLabel, 1.0, "10.0"},   {r.filter, r.filterLabel, 0.0, "0.0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        row.knob.setValue(row.value, juce::sendNotificationSync);
        row.label.updateFromSlider(); // as when it shows
        EXPECT_EQ(row.label.getText(), row.text);
        EXPECT_FALSE(row.label.isVisible()); // shown only while the knob is turned
    }
}

// The threshold's read-out follows the range of the first processor bound,
// before any binding the product's own.
TEST(StompboxEditors, TheThresholdReadOutTakesTheFirstBoundProcessorsRange)
{
    BasicCompressorComponent comp;
    comp.threshold.setValue(0.5, juce::sendNotificationSync);
    comp.thresholdLabel.updateFromSlider();
    EXPECT_EQ(comp.thresholdLabel.getText(), "-15.0 dB");

    PraxelModuleProcessors declared = PraxelModelProcessors::createComp("Comp");
    // Index 1 is the threshold. Only the first processor gets the new range and the second keeps
    // its own, so the texts show which one is read: 0.0 gives -24.0, and 0.5 gives -24 + 15 =
    // -9.0.
    declared.first->setParameterRange(1, Corvane::ParameterRange(-24.0f, 6.0f));
    bindLikeAnInstance(comp, *declared.first, *declared.second);
    comp.threshold.setValue(0.0, juce::sendNotificationSync);
    comp.thresholdLabel.updateFromSlider();
    EXPECT_EQ(comp.thresholdLabel.getText(), "-24.0 dB");
    EXPECT_EQ(comp.thresholdLabel.getMapper().normalisedToTextWithUnit(0.5).toStdString(), "-9.0 dB");
}

// The inverse of the read-out: -15 in -36 to 6 is 21 / 42 = 0.5, and 9 in -18 to 18 is 27 / 36 =
// 0.75. The text carries no unit, as when a user types it.
TEST(StompboxEditors, TypedTextGoesBackThroughTheSameRange)
{
    auto comp = makeModule(Praxel::Model::Comp);
    auto& c = editorOf<BasicCompressorComponent>(*comp);
    double normalised = -1.0;
    ASSERT_TRUE(c.thresholdLabel.getMapper().textToNormalisedValue("-15", normalised));
    EXPECT_NEAR(normalised, 0.5, 1e-9);
    ASSERT_TRUE(c.makeupGainLabel.getMapper().textToNormalisedValue("9", normalised));
    EXPECT_NEAR(normalised, 0.75, 1e-9);
}

// Every control of every pedal, moved over its range, leaves both processors alike.
TEST(StompboxEditors, EveryControlKeepsBothProcessorsEqual)
{
    for (int m = 0; m < 4; ++m)
    {
        SCOPED_TRACE(m);
        auto module = makeModule(Praxel::Model::fromIndex(m));
        PraxelModuleEditor& editor = *module->getEditor();
        auto* a = module->getProcessor(0);
        auto* b = module->getProcessor(1);
        // Compares all parameters and not just the one that moved, so a write that reached a wrong
        // index in one processor is noticed too.
        const auto expectEqual = [&](const char* after) {
            for (int i = 0; i < a->getNumParameters(); ++i)
                EXPECT_EQ(a->getParameterValue(i), b->getParameterValue(i)) << after << ", parameter " << i;
        };
        // juce::Slider::setValue sends nothing when the value does not change. A knob that did not
        // yet match its processor could swallow the first 0.0, so the controls are brought in line
        // beforehand.
        editor.handleIdleTick(false);
        int moved = 0;
        for (juce::Component* child : editor.getChildren())
        {
            // Labels and other children without a parameter give a negative index and are passed
            // over.
            if (editor.getBoundParameterIndex(child) < 0)
                continue;
            if (auto* knob = dynamic_cast<juce::Slider*>(child))
                for (const double v : {0.0, 0.3, 0.77, 1.0, 0.5})
                {
                    knob->setValue(v, juce::sendNotificationSync);
                    EXPECT_EQ(a->getParameterValue(editor.getBoundParameterIndex(child)), static_cast<float>(v));
                    expectEqual("a knob");
                    ++moved;
                }
            else if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->isEnabled())
                for (int i = 0; i < 3; ++i)
                {
                    // Three clicks take the switch both ways whichever state it starts in.
                    click(*button, juce::ModifierKeys::leftButtonModifier);
                    expectEqual("a footswitch");
                    ++moved;
                }
        }
        // At least three knobs with five values each and one footswitch with three clicks, 18
        // moves in all. Without this the test would pass if the loop found no control.
        EXPECT_GE(moved, 3 * 5 + 3);
    }
}

struct SlotRecordingZuza : ZuzaOverdriveComponent
{
    void onSlotChanged(int slot) override { slots.push_back(slot); }
    std::vector<int> slots;
};

TEST(StompboxEditors, AnInstanceTellsItsEditorEachSlot)
{
    PraxelModuleProcessors processors = PraxelModelProcessors::create(Praxel::Model::Zuza, "Zuza");
    auto* editor = new SlotRecordingZuza();
    // Ownership passes to the instance here: the processors are released from their unique_ptrs,
    // and nothing in the test deletes the editor.
    PraxelModule::Instance instance(Praxel::Model::Zuza, editor, processors.first.release(),
                                    processors.second.release());
    EXPECT_EQ(editor->getModuleInstance(), &instance);
    instance.setSlot(10);
    instance.setSlot(-1);
    // Each call is passed on once and in order, and -1 reaches the editor like any other slot.
    EXPECT_EQ(editor->slots, (std::vector<int> {10, -1}));
}

// An editor whose model has no archive: every picture is missing.
struct PedalWithoutPictures : StompboxEditor
{
    PedalWithoutPictures() : StompboxEditor(nullptr, static_cast<Praxel::Model::Value>(42), -136, 68)
    {
        addKnob(knob, 1, {400, 244}, label);
        addLamp(lamp, 0, {400, 254});
        addFootswitch(footswitch, 0, {400, 514});
        finishConstruction();
    }
    // These initialisers use the base's picture helpers, which works because the base, and with it
    // the model, is complete before any member is built.
    FilmStripKnob knob {knobStrip(), knobFrames, false, {}};
    FilmStripToggleButton footswitch {image("ButtonFootswitch.png"), false, {}};
    FilmStripToggleButton lamp {image("IndicatorPower.png"), false, {}};
    KnobListeningValueLabel label;
};

TEST(StompboxEditors, MissingPicturesDrawNothing)
{
    PedalWithoutPictures pedal;
    for (const int height : {800, 440})
    {
        pedal.setSize(height, height);
        pedal.knob.setValue(0.7, juce::sendNotificationSync);
        const juce::Image shot = Corvane::test::paintComponent(pedal, 1.0f);
        // One colour alone would also allow an even fill; together with the clear pixel in the
        // middle it means that the whole picture is transparent.
        EXPECT_TRUE(Corvane::test::isOneColour(shot));
        EXPECT_EQ(shot.getPixelAt(height / 2, height / 2).getAlpha(), 0);
    }
}
} // namespace

namespace
{
// In -5 to 5 the value 0.496 is -0.04, which must read "0.0" and not "-0.0". In 1 to 4 the value
// 0.25 is 1.75 and reads "1.8". Values outside 0 to 1 are held at the ends, so 2.0 gives "10.0"
// and -1.0 gives "0.0", and NaN gives an empty text.
TEST(KnobReadout, OneDecimalAndTheUnitEvenAtZero)
{
    struct Row
    {
        double normalised, minimum, maximum;
        const char* unit;
        const char* text;
    };
    const Row rows[] = {
        {0.5, -5.0, 5.0, "", "0.0"},     {0.0, -5.0, 5.0, "", "-5.0"},     {0.496, -5.0, 5.0, "", "0.0"},
        {1.0, 0.0, 10.0, "", "10.0"},    {2.0, 0.0, 10.0, "", "10.0"},     {-1.0, 0.0, 10.0, "", "0.0"},
        {0.5, -18.0, 18.0, "dB", "0.0 dB"}, {0.25, 1.0, 4.0, ": 1", "1.8 : 1"},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 10.0, "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(KnobReadout::textFor(row.normalised, row.minimum, row.maximum, row.unit), row.text) << row.normalised;
}
} // namespace

namespace
{
// The read-out's text field, as ctrl plus right click opens it: the bare
// number, and a typed value reaches both processors through the knob.
TEST(StompboxEditors, ATypedValueGoesThroughTheKnobToBothProcessors)
{
    auto comp = makeModule(Praxel::Model::Comp);
    auto& c = editorOf<BasicCompressorComponent>(*comp);
    c.handleIdleTick(false);
    c.makeupGain.setValue(0.5, juce::sendNotificationSync);
    // Attached after the knob was set to 0.5, so the one message counted at the end comes from the
    // typed value.
    MessageRecorder recorder(c);
    // The label is normally hidden unless its knob is being turned, so the test shows it before
    // opening the field; once the entry is finished it must be hidden again.
    c.makeupGainLabel.setVisible(true);
    c.makeupGainLabel.showEditor();
    juce::TextEditor* field = c.makeupGainLabel.getCurrentTextEditor();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), "0.0");
    // In the range of -18 to 18 dB, 9 becomes (9 + 18) / 36 = 0.75, the value expected in the knob
    // and at index 5 of both processors.
    field->setText("9", true);
    field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    Corvane::test::runMessageLoop(30); // the field tells its label asynchronously
    EXPECT_NEAR(c.makeupGain.getValue(), 0.75, 1e-6);
    for (int p = 0; p < 2; ++p)
        EXPECT_NEAR(comp->getProcessor(p)->getParameterValue(5), 0.75f, 1e-6f);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].parameter.index, 5);
    EXPECT_FALSE(c.makeupGainLabel.isVisible());
}
} // namespace
