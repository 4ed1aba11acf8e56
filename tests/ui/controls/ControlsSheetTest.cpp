/*
 * Paints a whole set of controls on one component, saves pictures of it for viewing and checks a
 * few facts about what was drawn. The artwork comes from knobStrip and faderThumb, which draw it
 * in memory. The Sheet constructor puts the controls into their states, and the test then only
 * reads them, repainting single knobs to compare their pixels. Values are set without
 * notification, so the pictures rest on the stored values alone.
 */
#include "ControlsFixture.h"

#include "ui/controls/CenterFillSlider.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/ImageSlider.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/SliderMidiAware.h"
#include "ui/lookandfeel/Theme.h"

#include <memory>

using namespace controls_test;

namespace
{
// A knob strip as the artwork draws them: a dark cap with a light pointer,
// turned through 270 degrees over the frames.
juce::Image knobStrip(int frames, int size)
{
    // Frames are stacked from top to bottom, frame i starting at y = i * size. With 129 frames of
    // 96 pixels the strip is 12384 pixels high.
    juce::Image strip(juce::Image::ARGB, size, size * frames, true, juce::SoftwareImageType());
    juce::Graphics g(strip);
    for (int i = 0; i < frames; ++i)
    {
        const auto area = juce::Rectangle<float>(0, static_cast<float>(i * size), static_cast<float>(size),
                                                 static_cast<float>(size))
                              .reduced(static_cast<float>(size) * 0.08f);
        g.setColour(juce::Colour(42, 42, 45));
        g.fillEllipse(area);
        g.setColour(juce::Colour(16, 16, 17));
        g.drawEllipse(area, static_cast<float>(size) * 0.03f);
        // Runs from -135 to +135 degrees. Of 129 frames, frame 0 gives -0.75 pi, frame 64 gives
        // -0.75 + 1.5 * 64 / 128 = 0, straight up, and frame 128 gives +0.75 pi. There must be at
        // least two frames, because the division is by frames - 1.
        const float angle = juce::MathConstants<float>::pi * (-0.75f + 1.5f * static_cast<float>(i) / (frames - 1));
        const auto centre = area.getCentre();
        const float radius = area.getWidth() * 0.5f;
        juce::Path pointer;
        // Built around the origin, from 0.9 to 0.35 of the radius above it, so that the rotation
        // turns it about the cap's centre before the translation moves it into its frame.
        pointer.addRoundedRectangle(-radius * 0.06f, -radius * 0.9f, radius * 0.12f, radius * 0.55f, radius * 0.05f);
        g.setColour(Theme::getTextColour());
        g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(centre));
    }
    return strip;
}

// A fader cap with its grip line across the direction of travel.
juce::Image faderThumb(bool forVerticalTravel)
{
    const int w = forVerticalTravel ? 28 : 14, h = forVerticalTravel ? 14 : 28;
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.setColour(juce::Colour(200, 200, 204));
    g.fillRoundedRectangle(image.getBounds().toFloat().reduced(1.0f), 3.0f);
    g.setColour(juce::Colour(40, 40, 40));
    // The line is 2 pixels thick and centred on the 14-pixel side (6 + 2 + 6), with 2 pixels left
    // free at both ends of the 28-pixel side.
    if (forVerticalTravel)
        g.fillRect(2, 6, 24, 2);
    else
        g.fillRect(6, 2, 2, 24);
    return image;
}

// Every control of the kit in a few states, for review.
class Sheet : public juce::Component
{
public:
    Sheet()
    {
        setSize(760, 330);
        const juce::Image strip = knobStrip(129, 96);
        const double knobValues[] = { 0.0, 0.5, 1.0, 0.4 };
        for (int i = 0; i < 4; ++i)
        {
            auto& knob = *knobs.emplace_back(std::make_unique<FilmStripKnob>(strip, 129, false, "knob"));
            knob.setSize(80, 80);
            knob.setTopLeftPosition(20 + i * 100, 30);
            knob.setValue(knobValues[i], juce::dontSendNotification);
            addAndMakeVisible(knob);
        }
        // Of three even positions 0, 0.5 and 1, the one nearest to 0.4 is 0.5, so this knob must
        // look like knobs[1].
        knobs[3]->setNumSteps(3); // shows its middle position

        rotary.setBounds(440, 30, 80, 80);
        rotary.setValue(0.7, juce::dontSendNotification);
        linear.setBounds(540, 30, 180, 40);
        linear.setValue(0.3, juce::dontSendNotification);
        addAndMakeVisible(rotary);
        addAndMakeVisible(linear);

        const double fills[] = { 0.0, 0.25, 1.0 };
        for (int i = 0; i < 3; ++i)
        {
            auto& bar = *bars.emplace_back(std::make_unique<CenterFillSlider>(0, 120, 12, "balance"));
            bar.setTopLeftPosition(20 + i * 140, 150);
            bar.setFillColour(Theme::getAccentColour());
            bar.setValue(fills[i], juce::dontSendNotification);
            addAndMakeVisible(bar);
        }

        vertical.setTopLeftPosition(460, 130);
        vertical.setValueLineColour(Theme::getAccentColour());
        vertical.setValueLineWidthFactor(0.15f);
        vertical.setValue(0.8, juce::dontSendNotification);
        horizontal.setTopLeftPosition(520, 180);
        horizontal.setValueLineColour(Theme::getAccentColour());
        horizontal.setValueLineWidthFactor(0.2f);
        horizontal.setValue(0.2, juce::dontSendNotification);
        addAndMakeVisible(vertical);
        addAndMakeVisible(horizontal);

        shown.setTopLeftPosition(30, 250);
        editing.setTopLeftPosition(130, 250);
        knobs[1]->setValueLabelWithMapper(&shown, gain);
        knobs[2]->setValueLabelWithMapper(&editing, gain);
        shown.setAlwaysVisible(true);
        editing.setAlwaysVisible(true);
        addAndMakeVisible(shown);
        addAndMakeVisible(editing);
        // Left open so that the pictures include a label in its editing state, which the test
        // checks again after the snapshots.
        editing.showEditor();
    }

    void paint(juce::Graphics& g) override { g.fillAll(Theme::getPopupBackgroundColour()); }

    // Held by pointer, so a knob keeps its address as a child of the sheet when the vector grows.
    std::vector<std::unique_ptr<FilmStripKnob>> knobs;
    SliderMidiAware rotary { juce::Slider::RotaryHorizontalVerticalDrag, "rotary" };
    SliderMidiAware linear { juce::Slider::LinearHorizontal, "linear" };
    std::vector<std::unique_ptr<CenterFillSlider>> bars;
    ImageSlider vertical { faderThumb(true), 160, juce::Slider::LinearVertical, "band" };
    ImageSlider horizontal { faderThumb(false), 200, juce::Slider::LinearHorizontal, "position" };
    Corvane::ParameterTextToValueMapper<double> gain { -18.0, 18.0, 0, 1, "dB" };
    KnobListeningValueLabel shown, editing;
};
} // namespace

TEST_F(ControlsTest, SheetOfEveryControl)
{
    Sheet sheet;
    const auto shots = Corvane::test::saveSnapshots(sheet, "ui", "controls");
    EXPECT_TRUE(shots.saved);
    EXPECT_EQ(shots.twoX.getWidth(), 2 * shots.oneX.getWidth());
    // Each knob shows the frame of its value; the stepped one at 0.4 its middle.
    auto picture = [&](size_t i) { return Corvane::test::paintComponent(*sheet.knobs[i]); };
    // Walks over the size of the first image, so both pictures must be equally large; the knobs
    // are all 80 x 80.
    auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    // These three show that the picture depends on the value. Without them the equality below
    // would also hold for knobs that always paint one frame.
    EXPECT_FALSE(same(picture(0), picture(1)));
    EXPECT_FALSE(same(picture(0), picture(2)));
    EXPECT_FALSE(same(picture(1), picture(2)));
    EXPECT_TRUE(same(picture(1), picture(3)));
    // The label follows knobs[1] at 0.5, and the middle of -18 to 18 is -18 + 0.5 * 36 = 0.
    EXPECT_EQ(sheet.shown.getText(), "0 dB");
    EXPECT_TRUE(sheet.editing.isBeingEdited());
}
