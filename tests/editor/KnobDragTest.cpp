#include "SlotViewsFixture.h"

#include "ui/controls/FilmStripKnob.h"

namespace
{
using namespace SlotViewsTest;
using EditorTest::Editor;

juce::MouseEvent leftButtonEvent(juce::Component& component, juce::Point<float> position, juce::Point<float> down,
                                 bool dragged)
{
    static juce::int64 stamp = juce::Time::currentTimeMillis();
    const juce::Time time(++stamp);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, time, down, time, 1, dragged);
}

// Drags the knob up by this many of the window's pixels from 0 and returns
// the value it reaches.
double valueAfterDrag(juce::Slider& knob, juce::Component& window, float windowPixels)
{
    knob.setValue(0.0, juce::dontSendNotification);
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const auto end = knob.getLocalPoint(&window, window.getLocalPoint(&knob, centre) - juce::Point<float>(0.0f, windowPixels));
    knob.mouseDown(leftButtonEvent(knob, centre, centre, false));
    knob.mouseDrag(leftButtonEvent(knob, end, centre, true));
    knob.mouseUp(leftButtonEvent(knob, end, centre, true));
    return knob.getValue();
}

FilmStripKnob* knobTitled(juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
        if (auto* knob = dynamic_cast<FilmStripKnob*>(child); knob != nullptr && child->getTitle() == title)
            return knob;
    return nullptr;
}

// The product's knobs in the product's window: the footer's gate knob, drawn
// at 0.4 of its frame, and the Dual Delay's, drawn at half, take 250 of the
// window's pixels at scale 1 for their whole range, and as many more as the
// window is zoomed.
TEST_F(SlotViewTest, KnobsTakeTwoHundredAndFiftyWindowPixelsTimesTheZoomForTheirRange)
{
    setSlot(app(), Slot::Effect1, Model::DualDelay);
    Editor& e = openEditor();
    e.showView(Editor::effectsView);
    for (const double zoom : {0.75, 1.0, 2.0})
    {
        e.setSize(juce::roundToInt(1600 * zoom), juce::roundToInt(900 * zoom));
        auto* delay = editorOf(app(), Slot::Effect1);
        ASSERT_NE(delay, nullptr);
        ASSERT_TRUE(e.isParentOf(delay));
        const struct
        {
            const char* name;
            juce::Slider* knob;
        } knobs[] = {{"gate", &e.getFooter().getGateKnob()},
                     {"output", &e.getFooter().getOutputKnob()},
                     {"delay mix", knobTitled(*delay, "Mix A")}};
        for (const auto& k : knobs)
        {
            SCOPED_TRACE(testing::Message() << k.name << " at zoom " << zoom);
            ASSERT_NE(k.knob, nullptr);
            const double full = 250.0 * zoom;
            EXPECT_NEAR(valueAfterDrag(*k.knob, e, static_cast<float>(full / 2.0)), 0.5, 0.005);
            EXPECT_NEAR(valueAfterDrag(*k.knob, e, static_cast<float>(0.9 * full)), 0.9, 0.005);
        }
    }
}
} // namespace
