/*
 * Sends synthetic mouse and wheel events to four slider controls and checks the values, label
 * editors and drag callbacks that result. The table-driven cases build a fresh control through
 * make() for each row and give it a known value without notification before the gesture, so one
 * row cannot affect the next; SCOPED_TRACE then names the row that failed. The last case nests
 * sliders inside scaled windows and converts points between window and slider coordinates, which
 * shows in whose pixels a drag is measured.
 */
#include "ControlsFixture.h"

#include "framework/juce_ext/editors/AudioProcessorEditor.h"
#include "ui/controls/CenterFillSlider.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/ImageSlider.h"
#include "ui/controls/SliderMidiAware.h"

#include <functional>
#include <memory>

using namespace controls_test;

namespace
{
enum class Kind
{
    sliderMidiAware,
    filmStripKnob,
    centerFill,
    imageSlider
};

// Used only for failure traces. The return after the switch is reached only by a value outside the
// enumerators, which would otherwise run off the end of a function that must return something.
const char* name(Kind kind)
{
    switch (kind)
    {
        case Kind::sliderMidiAware: return "SliderMidiAware";
        case Kind::filmStripKnob: return "FilmStripKnob";
        case Kind::centerFill: return "CenterFillSlider";
        case Kind::imageSlider: return "ImageSlider";
    }
    return "";
}

// The asymmetric 20 x 10 size shows which side sets an ImageSlider's thickness: with length 100
// the bounds come out as 20 x 100 upright and 100 x 10 lying down. The software image type keeps
// the pixels in ordinary memory on every platform.
juce::Image thumb()
{
    juce::Image image(juce::Image::ARGB, 20, 10, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), juce::Colours::blue);
    return image;
}

// The sizes given here are repeated as expected bounds in the first test, so change both together:
// the strip's 60 pixel frames make the knob 60 x 60, and 100 by 20 is the lying CenterFillSlider.
std::unique_ptr<juce::Slider> make(Kind kind)
{
    switch (kind)
    {
        case Kind::sliderMidiAware: return std::make_unique<SliderMidiAware>(juce::Slider::RotaryVerticalDrag, "s");
        case Kind::filmStripKnob: return std::make_unique<FilmStripKnob>(colourStrip(101, 60), 101, false, "k");
        case Kind::centerFill: return std::make_unique<CenterFillSlider>(0, 100, 20, "c");
        case Kind::imageSlider: return std::make_unique<ImageSlider>(thumb(), 100, juce::Slider::LinearVertical, "i");
    }
    return nullptr;
}

struct Counts
{
    int drags = 0, changes = 0;
};

// The lambdas keep references to counts, so it has to be alive whenever the slider fires.
// Assigning the callbacks also replaces whatever was stored in them before.
void count(juce::Slider& slider, Counts& counts)
{
    slider.onDragStart = [&] { ++counts.drags; };
    slider.onValueChange = [&] { ++counts.changes; };
}
} // namespace

TEST_F(ControlsTest, SlidersStartOnTheNormalisedRangeWithoutTextBoxOrPopup)
{
    for (Kind kind : { Kind::sliderMidiAware, Kind::filmStripKnob, Kind::centerFill, Kind::imageSlider })
    {
        SCOPED_TRACE(name(kind));
        auto slider = make(kind);
        EXPECT_EQ(slider->getMinimum(), 0.0);
        EXPECT_EQ(slider->getMaximum(), 1.0);
        EXPECT_EQ(slider->getInterval(), 0.0);
        EXPECT_EQ(slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE(slider->getSliderSnapsToMousePosition());
        // The cast to a reference throws std::bad_cast when a control does not implement the
        // interface, so this line checks the inheritance as well as the modifiers.
        EXPECT_EQ(dynamic_cast<MidiConfigurableControl&>(*slider).getConfigurationMenuModifiers(), 32);
        // These are the values the reset gestures return to in the next test: the bottom of the
        // range for CenterFillSlider, the middle for the other three.
        EXPECT_EQ(slider->getDoubleClickReturnValue(), kind == Kind::centerFill ? 0.0 : 0.5);
    }
    EXPECT_EQ(make(Kind::centerFill)->getBounds(), juce::Rectangle<int>(0, 0, 100, 20));
    // Orientation 1 swaps the sides: length 100 then runs down and thickness 20 across.
    EXPECT_EQ(CenterFillSlider(1, 100, 20, "v").getBounds(), juce::Rectangle<int>(0, 0, 20, 100));
    EXPECT_EQ(make(Kind::imageSlider)->getBounds(), juce::Rectangle<int>(0, 0, 20, 100));
    EXPECT_EQ(ImageSlider(thumb(), 100, juce::Slider::LinearHorizontal, "h").getBounds(),
              juce::Rectangle<int>(0, 0, 100, 10));
    EXPECT_EQ(make(Kind::filmStripKnob)->getBounds(), juce::Rectangle<int>(0, 0, 60, 60));
}

TEST_F(ControlsTest, ResetGesturesReturnToTheDefaultExceptWithTheRightButton)
{
    const struct
    {
        Kind kind;
        bool doubleClick; // else a single click
        int flags;
        // A row expecting 0.8 says the gesture was ignored, because that is the value set before
        // it.
        double expected;
    } rows[] = {
        { Kind::sliderMidiAware, true, flags::left, 0.5 },
        { Kind::sliderMidiAware, false, flags::left | flags::alt, 0.5 },
        { Kind::sliderMidiAware, true, flags::right, 0.8 },
        { Kind::filmStripKnob, true, flags::left, 0.5 },
        { Kind::filmStripKnob, true, flags::right | flags::alt, 0.8 },
        { Kind::centerFill, true, flags::left, 0.0 },
        { Kind::centerFill, false, flags::left | flags::alt, 0.0 },
        { Kind::centerFill, true, flags::right, 0.8 },
        { Kind::imageSlider, true, flags::left, 0.5 },
        { Kind::imageSlider, false, flags::left | flags::alt, 0.5 },
        { Kind::imageSlider, true, flags::right, 0.8 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << name(row.kind) << " flags " << row.flags << " double " << row.doubleClick);
        auto slider = make(row.kind);
        // 0.8 differs from both defaults, 0.5 and 0.0, so a reset and an ignored gesture cannot be
        // confused.
        slider->setValue(0.8, juce::dontSendNotification);
        // The single click is a press and release with no movement, so a changed value can come
        // only from the modifiers and not from dragging.
        if (row.doubleClick)
            doubleClick(*slider, row.flags);
        else
            pressDragRelease(*slider, row.flags, 0.0f, 0.0f);
        EXPECT_DOUBLE_EQ(slider->getValue(), row.expected);
    }
}

TEST_F(ControlsTest, DragsMoveFromTheValueAtPressAndUpRaises)
{
    // The y axis grows downwards, so a negative dy is an upward drag and raises the value. From
    // 0.5, 25 of 250 pixels up adds 0.1 and gives 0.6; 50 of 250 down takes away 0.2 and gives
    // 0.3; 20 of 200 up gives 0.6 again.
    const struct
    {
        Kind kind;
        float dy;
        double expected;
    } rows[] = {
        { Kind::sliderMidiAware, -25.0f, 0.6 }, // 250 pixels for the whole range
        { Kind::filmStripKnob, 50.0f, 0.3 },
        { Kind::centerFill, -20.0f, 0.6 }, // 200 pixels, dragged up and down even lying flat
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(name(row.kind));
        auto slider = make(row.kind);
        slider->setValue(0.5, juce::dontSendNotification);
        pressDragRelease(*slider, flags::left, 0.0f, row.dy);
        EXPECT_NEAR(slider->getValue(), row.expected, 1e-9);
    }
}

TEST_F(ControlsTest, CtrlWheelMovesATenthOfThePlainStep)
{
    for (Kind kind : { Kind::sliderMidiAware, Kind::filmStripKnob })
    {
        SCOPED_TRACE(name(kind));
        auto slider = make(kind);
        // Going back to 0.5 before each turn makes the results comparable: every call returns the
        // signed change from the same start, far from the ends of the range where a step could be
        // cut short.
        auto stepWith = [&](int rawFlags, float delta) {
            slider->setValue(0.5, juce::dontSendNotification);
            wheel(*slider, rawFlags, delta);
            return slider->getValue() - 0.5;
        };
        const double plain = stepWith(0, 0.1f);
        // A plain step of zero would make the comparisons below hold without any wheel handling at
        // all, so the test stops here in that case.
        ASSERT_GT(plain, 0.0);
        EXPECT_NEAR(stepWith(flags::ctrl, 0.1f), plain / 10.0, 1e-6);
        EXPECT_NEAR(stepWith(flags::ctrl, -0.1f), -plain / 10.0, 1e-6);
        // Only ctrl alone is fine.
        EXPECT_NEAR(stepWith(flags::ctrl | flags::shift, 0.1f), plain, 1e-6);
        EXPECT_NEAR(stepWith(flags::alt, 0.1f), plain, 1e-6);
    }
}

TEST_F(ControlsTest, ValueEditorGestureOpensTheLabelOrSwallowsTheClick)
{
    const struct
    {
        Kind kind;
        bool withLabel;
        int flags;
        // The two flags are never both true in a row. Both false means the click is swallowed: no
        // editor opens, and the value does not move either.
        bool opensEditor;
        bool drags;
    } rows[] = {
        { Kind::sliderMidiAware, true, flags::right | flags::ctrl, true, false },
        { Kind::sliderMidiAware, false, flags::right | flags::ctrl, false, false },
        { Kind::filmStripKnob, true, flags::right | flags::ctrl, true, false },
        { Kind::filmStripKnob, false, flags::right | flags::ctrl, false, false },
        // Exactly right and ctrl on these; anything more is a drag.
        { Kind::sliderMidiAware, true, flags::right | flags::ctrl | flags::shift, false, true },
        { Kind::filmStripKnob, true, flags::right | flags::ctrl | flags::alt, false, true },
        // Right and ctrl whatever else is held on these.
        { Kind::imageSlider, true, flags::right | flags::ctrl, true, false },
        { Kind::imageSlider, true, flags::right | flags::ctrl | flags::shift, true, false },
        { Kind::imageSlider, false, flags::right | flags::ctrl | flags::shift, false, false },
        { Kind::centerFill, false, flags::right | flags::ctrl | flags::shift, false, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << name(row.kind) << " label " << row.withLabel << " flags " << row.flags);
        auto slider = make(row.kind);
        slider->setValue(0.5, juce::dontSendNotification);
        KnobListeningValueLabel label;
        label.setVisible(false);
        if (row.withLabel)
        {
            // The mapper lives only until the end of this block, while the editor opens later,
            // during the gesture. The setter therefore must not depend on the caller's object
            // staying alive.
            const Corvane::ParameterTextToValueMapper<double> mapper(0, 10, 0, 1, "dB");
            // The film strip rows with a label need this first cast to succeed too. A
            // CenterFillSlider matches neither branch, and its row asks for no label.
            if (auto* knob = dynamic_cast<SliderMidiAware*>(slider.get()))
                knob->setValueLabelWithMapper(&label, mapper);
            else if (auto* image = dynamic_cast<ImageSlider*>(slider.get()))
                image->setValueLabelWithMapper(&label, mapper);
        }
        Counts counts;
        count(*slider, counts);
        // The 30 pixels of travel separate a drag from a swallowed click: with no movement the
        // value would stay at 0.5 in both cases.
        pressDragRelease(*slider, row.flags, 0.0f, -30.0f);
        EXPECT_EQ(label.isBeingEdited(), row.opensEditor);
        EXPECT_EQ(label.isVisible(), row.opensEditor);
        EXPECT_EQ(counts.drags > 0, row.drags);
        EXPECT_EQ(slider->getValue() != 0.5, row.drags);
        // An open juce::Label editor makes the label modal, so the count is 1 exactly when an
        // editor is open, and an editor left over from an earlier row would show up here.
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), row.opensEditor ? 1 : 0);
        // Passing true discards the text and ends the modal state, so the next row starts from a
        // count of 0.
        label.hideEditor(true);
    }
}

namespace
{
// Stands in for the main editor: laid out from a 1600 x 900 design size and
// shown at the zoom.
struct ScaledWindow : Corvane::juce_ext::AudioProcessorEditor
{
    explicit ScaledWindow(double zoom) : AudioProcessorEditor(nullptr, nullptr)
    {
        // The zoom is the ratio of the actual size to this base size: 0.75 gives 1200 x 675, and
        // 2.0 gives 3200 x 1800.
        setBaseSize(1600, 900);
        setSize(juce::roundToInt(1600 * zoom), juce::roundToInt(900 * zoom));
    }
};

// A rack panel inside the window, with a design size and a zoom of its own,
// which must not change how far its knobs are dragged.
struct Panel : Corvane::juce_ext::AudioProcessorEditor
{
    Panel() : AudioProcessorEditor(nullptr, nullptr) { setBaseSize(1240, 304); }
};

// Drags the slider up by this many of the window's pixels from where it is
// pressed, and returns the value it reaches from 0.
double valueAfterDrag(juce::Slider& slider, juce::Component& window, float windowPixels)
{
    slider.setValue(0.0, juce::dontSendNotification);
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    // The distance is applied in window coordinates and the end point is converted back, because a
    // mouse event carries the slider's own coordinates. For a slider drawn at 0.5, 125 window
    // pixels become 250 of its own.
    const auto start = window.getLocalPoint(&slider, centre);
    const auto end = slider.getLocalPoint(&window, start - juce::Point<float>(0.0f, windowPixels));
    // All three events carry the same press point, and the drag has to come between press and
    // release as it would from a real mouse.
    slider.mouseDown(mouseEvent(slider, centre, flags::left, centre));
    slider.mouseDrag(mouseEvent(slider, end, flags::left, centre, 1, true));
    slider.mouseUp(mouseEvent(slider, end, flags::left, centre, 1, true));
    return slider.getValue();
}
} // namespace

TEST_F(ControlsTest, AFullRangeDragTakesTheWindowsPixelsTimesTheZoomWhateverTheDrawingTransform)
{
    const struct
    {
        Kind kind;
        double pixelsAtScaleOne;
    } kinds[] = {{Kind::sliderMidiAware, 250.0}, {Kind::filmStripKnob, 250.0}, {Kind::centerFill, 200.0}};
    for (const auto& k : kinds)
        for (const float transform : {0.4f, 0.5f, 1.0f})
            for (const double zoom : {0.75, 1.0, 2.0})
            {
                SCOPED_TRACE(testing::Message() << name(k.kind) << ", drawn at " << transform << ", zoom " << zoom);
                ScaledWindow window(zoom);
                // The panel's 992 x 243 against its base of 1240 x 304 is a ratio of 0.8 at zoom
                // 1. A slider that measured against the nearest scaled editor instead of the
                // window would reach about 0.625 rather than 0.5, well outside the tolerance.
                Panel panel;
                window.addAndMakeVisible(panel);
                // The panel at its own scale, about 0.8 of the window's.
                panel.setBounds(40, 60, juce::roundToInt(992 * zoom), juce::roundToInt(243.2 * zoom));
                // Declared after the panel and the window, so the slider is destroyed first and
                // each child goes before its parent.
                auto slider = make(k.kind);
                panel.addAndMakeVisible(*slider);
                slider->setTopLeftPosition(30, 20);
                if (transform != 1.0f)
                    slider->setTransform(juce::AffineTransform::scale(transform));

                // At zoom 2 a knob needs 500 window pixels for its whole range, so 250 of them
                // give 0.5; at zoom 0.75 a CenterFillSlider needs 150.
                const double full = k.pixelsAtScaleOne * zoom;
                EXPECT_NEAR(valueAfterDrag(*slider, window, static_cast<float>(full / 2.0)), 0.5, 0.005);
                EXPECT_NEAR(valueAfterDrag(*slider, window, static_cast<float>(0.9 * full)), 0.9, 0.005);
            }

    // Without a scaled window the top-level component's pixels count, at scale 1.
    juce::Component top;
    juce::Component holder;
    top.addAndMakeVisible(holder);
    holder.setTransform(juce::AffineTransform::scale(0.5f));
    auto knob = make(Kind::filmStripKnob);
    holder.addAndMakeVisible(*knob);
    // The 125 pixels of top are 250 of the knob's own at scale 0.5. Counting top's pixels gives
    // 125 / 250 = 0.5, whereas counting the knob's own would reach the end of the range.
    EXPECT_NEAR(valueAfterDrag(*knob, top, 125.0f), 0.5, 0.005);
}
