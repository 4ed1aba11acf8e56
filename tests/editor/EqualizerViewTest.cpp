/*
 * Checks that the equaliser view and the host parameters 981 to 991 follow each other and that the
 * view keeps its layout when scaled. Towards the parameters, values travel through slider
 * notifications, clicks and hand-made mouse events. Towards the controls they travel through
 * onIdle, so a test that sets a parameter must tick the view before reading a control. All tests
 * but the last use a view of their own, made on first use; the last opens the complete editor,
 * because it needs a view that can be hidden.
 */
#include "MainEditorFixture.h"

#include "framework/juce_ext/JuceConversions.h"
#include "framework/parameters/ParameterTextToValueMapper.h"
#include "views/equalizer/EqualizerComponent.h"

#include <cmath>
#include <functional>

using namespace EditorTest;

namespace
{
// Parameters are addressed by host index throughout: 981 is the power switch, 982 to 990 are bands
// 1 to 9, and 991 is the master level. The view's accessors count bands from 0, so band index b
// belongs to parameter 982 + b.
class EqualizerView : public MainEditorTest
{
protected:
    EqualizerComponent& view()
    {
        if (equalizer == nullptr)
            equalizer = std::make_unique<EqualizerComponent>(app(), "EqualizerView");
        return *equalizer;
    }
    // Ends the view before the base fixture takes down the application whose parameters it is
    // bound to.
    ~EqualizerView() override { equalizer.reset(); }

    juce::AudioProcessorParameter& parameter(int index) { return *app().getParameters()[index]; }

    std::unique_ptr<EqualizerComponent> equalizer;
};

// Builds a JUCE mouse event by hand, so a component's handlers can be called without a window or a
// pointer. Both positions are in the target's own coordinates, and the target is also given as the
// originating component. Pass 2 for clicks when calling a double-click handler.
juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> at, juce::Point<float> downAt, int flags,
                            bool dragged, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(flags),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &target, &target, now, downAt, now, clicks, dragged);
}

// A left press at one point of the slider, a drag to another, a release.
void drag(juce::Slider& slider, juce::Point<float> from, juce::Point<float> to,
          const std::function<void()>& whileDragging = {})
{
    const int left = juce::ModifierKeys::leftButtonModifier;
    // All three events keep from as the press position, so the slider can measure the drag from
    // there. The release carries no button flag, since the button is already up.
    slider.mouseDown(mouseEvent(slider, from, from, left, false));
    slider.mouseDrag(mouseEvent(slider, to, from, left, true));
    // The only moment when state that lasts just for the gesture can be read: after the drag,
    // before the release.
    if (whileDragging)
        whileDragging();
    slider.mouseUp(mouseEvent(slider, to, from, 0, true));
}

// Where a control is drawn in the view: its bounds through its transform.
juce::Rectangle<float> drawnBounds(const juce::Component& c)
{
    // getBounds ignores a component's transform, so it alone would give the untransformed size and
    // not what the user sees.
    return c.getBounds().toFloat().transformedBy(c.getTransform());
}

// The text expected for a slider position. Positions 0 to 1 span -12 to 12 dB, so 0.75 gives -12 +
// 0.75 * 24 = 6 dB.
juce::String gainText(double normalised)
{
    const Corvane::ParameterTextToValueMapper<double> mapper(-12.0, 12.0, 0, 1, "dB");
    return Corvane::juce_ext::toJuce(mapper.normalisedToTextWithUnit(normalised));
}
} // namespace

TEST_F(EqualizerView, EachControlIsBoundToItsHostParameterAndNamedAfterIt)
{
    EqualizerComponent& v = view();
    struct Binding
    {
        std::string name;
        juce::Component* control;
        int index;
    };
    std::vector<Binding> bindings;
    for (int band = 0; band < 9; ++band)
        bindings.push_back({ "band " + std::to_string(band + 1), &v.getBandSlider(band), 982 + band });
    bindings.push_back({ "master", &v.getMasterKnob(), 991 });
    bindings.push_back({ "power", &v.getPowerButton(), 981 });
    // Each slider to a value of its own, so a crossed binding shows.
    std::vector<double> targets;
    for (size_t k = 0; k < bindings.size(); ++k)
    {
        const auto& b = bindings[k];
        SCOPED_TRACE(b.name);
        auto& p = parameter(b.index);
        EXPECT_EQ(b.control->getTitle(), p.getName(72));
        EXPECT_EQ(b.control->getParentComponent(), &v);
        // Targets rise by 0.08 per control: band 1 gets 0.05, band 9 gets 0.69 and the master
        // 0.77. The power button takes a place in the list, which keeps the indices aligned, but
        // is no slider and is left alone.
        targets.push_back(0.05 + 0.08 * static_cast<double>(k));
        if (auto* slider = dynamic_cast<juce::Slider*>(b.control))
            slider->setValue(targets.back(), juce::sendNotificationSync);
    }
    // A separate loop, so that all sliders have moved before any parameter is compared. A slider
    // writing to another's parameter then leaves its own without its target.
    for (size_t k = 0; k < bindings.size(); ++k)
    {
        if (dynamic_cast<juce::Slider*>(bindings[k].control) != nullptr)
        {
            EXPECT_NEAR(parameter(bindings[k].index).getValue(), targets[k], 1e-6) << bindings[k].name;
        }
    }
    // Brings the button in line with the parameter first, so the click starts from the state that
    // wasOn records.
    v.onIdle();
    auto& power = parameter(981);
    const bool wasOn = power.getValue() >= 0.5f;
    // The click is posted, not run at once, so the parameter may be read only after the dispatch.
    v.getPowerButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ(power.getValue(), wasOn ? 0.0f : 1.0f) << "a click toggles the equaliser";
    EXPECT_EQ(parameter(981).getName(72), "GEQ Status");
    EXPECT_EQ(parameter(982).getName(72), "GEQ Gain 1");
    EXPECT_EQ(parameter(991).getName(72), "GEQ Level");
}

TEST_F(EqualizerView, TheTickShowsTheParametersAsTheyStand)
{
    EqualizerComponent& v = view();
    struct Case
    {
        float power;
        bool on;
        float gain;
        double decibels;
    };
    // The first two cases sit on both sides of the switching point: 0.5 counts as on, 0.4999 as
    // off. The gains cover both ends, the middle and one value between.
    for (const Case c : { Case { 0.5f, true, 0.0f, -12.0 }, Case { 0.4999f, false, 0.5f, 0.0 },
                          Case { 1.0f, true, 1.0f, 12.0 }, Case { 0.0f, false, 0.75f, 6.0 } })
    {
        SCOPED_TRACE(c.power);
        parameter(981).setValue(c.power);
        for (int band = 0; band < 9; ++band)
            parameter(982 + band).setValue(c.gain);
        // The master gets the complement of the bands' gain, 0.25 against 0.75 for instance, so a
        // mix-up between the two shows in every case but the one at 0.5.
        parameter(991).setValue(1.0f - c.gain);
        v.onIdle();
        EXPECT_EQ(v.getPowerButton().getToggleState(), c.on);
        for (int band = 0; band < 9; ++band)
        {
            // Exact comparison works because 0, 0.5, 0.75 and 1 have exact float and double forms.
            EXPECT_DOUBLE_EQ(v.getBandSlider(band).getValue(), c.gain) << band;
            EXPECT_EQ(v.getBandValueLabel(band).getText(), gainText(c.gain)) << band;
        }
        EXPECT_DOUBLE_EQ(v.getMasterKnob().getValue(), 1.0f - c.gain);
        // The gain in decibels, the unit after it.
        const juce::String shown = v.getBandValueLabel(4).getText();
        // getDoubleValue reads the number at the start of the text and stops at the unit, so this
        // checks the figure apart from its formatting.
        EXPECT_DOUBLE_EQ(shown.getDoubleValue(), c.decibels) << shown;
        EXPECT_TRUE(shown.endsWith("dB")) << shown;
    }
    EXPECT_EQ(v.getBandLabel(0).getText(), "50Hz");
    EXPECT_EQ(v.getBandLabel(8).getText(), "8.0kHz");
    EXPECT_EQ(v.getMasterLabel().getText(), "MASTER");
}

TEST_F(EqualizerView, TheMasterReadOutShowsOnlyWhileTheKnobIsDraggedAndTheBandReadOutsAlways)
{
    EqualizerComponent& v = view();
    v.onIdle();
    for (int band = 0; band < 9; ++band)
        EXPECT_TRUE(v.getBandValueLabel(band).isVisible()) << band;
    auto& knob = v.getMasterKnob();
    auto& readOut = v.getMasterValueLabel();
    EXPECT_FALSE(readOut.isVisible());
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    bool shownWhileDragging = false;
    // The visibility is stored from inside the drag, because by the time drag returns the release
    // has already hidden the label.
    drag(knob, centre, centre + juce::Point<float>(0.0f, -30.0f), [&] { shownWhileDragging = readOut.isVisible(); });
    EXPECT_TRUE(shownWhileDragging);
    EXPECT_FALSE(readOut.isVisible()) << "hidden again when the drag ends";
    // The hidden label keeps its text, which must match the value where the drag ended.
    EXPECT_EQ(readOut.getText(), gainText(knob.getValue()));
    for (int band = 0; band < 9; ++band)
        EXPECT_TRUE(v.getBandValueLabel(band).isVisible()) << band;
}

TEST_F(EqualizerView, ADoubleClickReturnsTheParametersOwnDefault)
{
    EqualizerComponent& v = view();
    const auto doubleClick = [](juce::Component& c) {
        const auto at = c.getLocalBounds().getCentre().toFloat();
        c.mouseDoubleClick(mouseEvent(c, at, at, juce::ModifierKeys::leftButtonModifier, false, 2));
    };
    // The first, fifth and ninth bands, and the master.
    for (const int index : { 982, 986, 990, 991 })
    {
        SCOPED_TRACE(index);
        auto& p = parameter(index);
        const float fallback = p.getDefaultValue();
        // Goes to the far side of the default, 0.1 if that is above 0.5 and 0.9 otherwise, so that
        // the return is a real change.
        p.setValue(fallback > 0.5f ? 0.1f : 0.9f);
        // Without this tick the slider could still show the default, and the double click would
        // have nothing to undo.
        v.onIdle();
        juce::Slider& control = index == 991 ? static_cast<juce::Slider&>(v.getMasterKnob())
                                             : static_cast<juce::Slider&>(v.getBandSlider(index - 982));
        doubleClick(control);
        EXPECT_FLOAT_EQ(p.getValue(), fallback);
        EXPECT_DOUBLE_EQ(control.getValue(), fallback);
    }
}

TEST_F(EqualizerView, ADragOverTheDrawnTravelSpansTheWholeRange)
{
    EqualizerComponent& v = view();
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        v.setSize(static_cast<int>(1600 * scale), static_cast<int>(900 * scale));
        auto& slider = v.getBandSlider(3);
        parameter(985).setValue(0.0f);
        v.onIdle();
        ASSERT_DOUBLE_EQ(slider.getValue(), 0.0);
        // The sensitivity is the drag distance in pixels that covers the whole range. Equal to the
        // height, it makes half the height worth half the range.
        EXPECT_EQ(slider.getMouseDragSensitivity(), slider.getHeight());
        // Local units of the slider: its whole height is what the user sees as its travel.
        const float x = static_cast<float>(slider.getWidth()) / 2.0f;
        const float height = static_cast<float>(slider.getHeight());
        // From the bottom edge, where the value is 0, up to the middle: the parameter must arrive
        // at 0.5.
        drag(slider, { x, height }, { x, height / 2.0f });
        EXPECT_NEAR(parameter(985).getValue(), 0.5, 1e-3);
        // Presses at the bottom again although the value now stands at 0.5; reaching the top edge
        // must still give the full 1.
        drag(slider, { x, height }, { x, 0.0f });
        EXPECT_NEAR(parameter(985).getValue(), 1.0, 1e-6);
        // The transform shrinks the slider, so the drawn travel is 0.35 * 780 = 273 at scale 1 and
        // 546 at scale 2.
        EXPECT_NEAR(drawnBounds(slider).getHeight(), 0.35 * 780 * scale, 0.5) << "the travel as drawn";
    }
}

TEST_F(EqualizerView, AtTwiceTheScaleEverythingDoublesButTheReadOutBoxes)
{
    EqualizerComponent& v = view();
    struct Place
    {
        std::string name;
        std::function<juce::Component&()> control;
        float x, y, width, height;
    };
    // Centres and sizes at scale 1. Bands stand 94 apart, so band 9 is at 424 + 8 * 94 = 1176. The
    // lambdas name their return type because a deduced one would drop the reference and try to
    // copy the component.
    const std::vector<Place> places {
        { "band 1", [&]() -> juce::Component& { return v.getBandSlider(0); }, 424, 440, 0.35f * 96, 0.35f * 780 },
        { "band 9", [&]() -> juce::Component& { return v.getBandSlider(8); }, 1176, 440, 0.35f * 96, 0.35f * 780 },
        { "master", [&]() -> juce::Component& { return v.getMasterKnob(); }, 278, 440, 0.5f * 150, 0.5f * 150 },
        { "power", [&]() -> juce::Component& { return v.getPowerButton(); }, 1322, 440, 0.25f * 256, 0.25f * 256 },
        { "band label 5", [&]() -> juce::Component& { return v.getBandLabel(4); }, 800, 586, 120, 32 },
        { "master label", [&]() -> juce::Component& { return v.getMasterLabel(); }, 278, 511, 120, 32 },
    };
    for (const double s : { 1.0, 2.0 })
    {
        SCOPED_TRACE(s);
        v.setSize(static_cast<int>(1600 * s), static_cast<int>(900 * s));
        for (const auto& p : places)
        {
            SCOPED_TRACE(p.name);
            const auto drawn = drawnBounds(p.control());
            // One pixel at scale 1 and two at scale 2, since an error from rounding in design
            // units grows with the scale.
            const float tolerance = static_cast<float>(s);
            EXPECT_NEAR(drawn.getCentreX(), p.x * s, tolerance);
            EXPECT_NEAR(drawn.getCentreY(), p.y * s, tolerance);
            EXPECT_NEAR(drawn.getWidth(), p.width * s, tolerance);
            EXPECT_NEAR(drawn.getHeight(), p.height * s, tolerance);
        }
        for (int band : { 0, 8 })
        {
            auto& readOut = v.getBandValueLabel(band);
            // Only the centre follows the scale: band 9's box is centred on 1176, 292 at first and
            // on 2352, 584 at twice the size, while the box stays 60 by 24.
            EXPECT_EQ(readOut.getBounds().getCentre(),
                      juce::Point<int>(static_cast<int>((424 + 94 * band) * s), static_cast<int>(292 * s)));
            EXPECT_EQ(readOut.getWidth(), 60);
            EXPECT_EQ(readOut.getHeight(), 24);
            EXPECT_FLOAT_EQ(readOut.getFont().getHeight(), static_cast<float>(14 * s));
            EXPECT_FLOAT_EQ(v.getBandLabel(band).getFont().getHeight(), static_cast<float>(14 * s));
        }
        EXPECT_EQ(v.getMasterValueLabel().getBounds().getCentre(),
                  juce::Point<int>(static_cast<int>(278 * s), static_cast<int>(392 * s)));
        EXPECT_EQ(v.getMasterValueLabel().getWidth(), 60);
    }
}

TEST_F(EqualizerView, AValueChangedWhileTheViewIsHiddenShowsAtTheFirstTickAfter)
{
    Editor& e = openEditor();
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    EqualizerComponent& v = e.getEqualizerView();
    e.showView(Editor::equalizerView);
    // One tick while the view shows, so the slider is in step with its parameter before the view
    // is hidden.
    e.onIdle();
    e.showView(Editor::amplifierView);
    const double before = v.getBandSlider(6).getValue();
    // Lies at least 0.375 away from the old value, and both candidates are exact in binary, so the
    // exact comparisons below hold.
    const float automated = before > 0.5 ? 0.125f : 0.875f;
    parameter(988).setValue(automated);
    // The ticks go to the whole editor, which must not pass them on to a view that is hidden.
    for (int i = 0; i < 4; ++i)
        e.onIdle();
    EXPECT_DOUBLE_EQ(v.getBandSlider(6).getValue(), before) << "the hidden view ticked";
    e.showView(Editor::equalizerView);
    // A single tick must be enough to catch up on the slider and its read-out.
    e.onIdle();
    EXPECT_DOUBLE_EQ(v.getBandSlider(6).getValue(), automated);
    EXPECT_EQ(v.getBandValueLabel(6).getText(), gainText(automated));
    e.removeFromDesktop();
}
