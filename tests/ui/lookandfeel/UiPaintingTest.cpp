/*
 * Checks the painting helpers that other look-and-feel tests measure with, by comparing their
 * answers with the numbers a known drawing was made from. The first test follows one component
 * through single and double size snapshots and then reads the written picture files back. The
 * second hands a drawing lambda straight to paintInto and measures the image it returns.
 */
#include "support/UiPainting.h"

#include <gtest/gtest.h>

namespace
{
// A dark panel with a red square child at (10, 5, 20, 10).
class Panel : public juce::Component
{
public:
    Panel()
    {
        setSize(60, 30);
        square.setBounds(10, 5, 20, 10);
        addAndMakeVisible(square);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(20, 30, 40)); }

private:
    struct Square : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(200, 10, 10)); }
    } square;
};
} // namespace

TEST(UiPainting, SnapshotsAtOneAndTwoTimesKeepGeometryAndReachDisk)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Panel panel;
    const auto shots = Corvane::test::saveSnapshots(panel, "support", "ui-painting-panel");
    // The loop below reads the written files, so a failed save ends the test here.
    ASSERT_TRUE(shots.saved);

    struct Row
    {
        const juce::Image* image;
        int scale;
        const char* file;
    };
    const Row rows[] = { { &shots.oneX, 1, "ui-painting-panel-1x.png" }, { &shots.twoX, 2, "ui-painting-panel-2x.png" } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(row.image->getWidth(), 60 * row.scale);
        EXPECT_EQ(row.image->getHeight(), 30 * row.scale);
        EXPECT_EQ(Corvane::test::boundsOfColour(*row.image, juce::Colour(200, 10, 10)),
                  juce::Rectangle<int>(10, 5, 20, 10) * row.scale);
        // Pixel (2, 2) is left of and above the square at both scales, as the square starts at
        // (10, 5) or (20, 10).
        EXPECT_EQ(Corvane::test::colourAt(*row.image, 2, 2), juce::Colour(20, 30, 40));
        EXPECT_FALSE(Corvane::test::isOneColour(*row.image));

        const auto file = Corvane::test::testArtefactsFolder().getChildFile("support").getChildFile(row.file);
        const juce::Image reread = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(reread.isValid());
        EXPECT_EQ(reread.getWidth(), row.image->getWidth());
        // (15, 8), or (30, 16) when doubled, lies inside the square, so the file must hold the
        // drawing and not just the right size.
        EXPECT_EQ(reread.getPixelAt(15 * row.scale, 8 * row.scale), juce::Colour(200, 10, 10));
    }
}

TEST(UiPainting, PaintIntoScalesTheDrawingAndAnswersEmptyForAbsentColours)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto draw = [](juce::Graphics& g) { g.setColour(juce::Colours::white); g.fillRect(4, 2, 3, 5); };
    const auto one = Corvane::test::paintInto(10, 10, draw, juce::Colours::black);
    const auto two = Corvane::test::paintInto(10, 10, draw, juce::Colours::black, 2.0f);
    EXPECT_EQ(Corvane::test::boundsOfColour(one, juce::Colours::white), juce::Rectangle<int>(4, 2, 3, 5));
    // The scale enlarges the image's pixels, not the drawing's coordinates: fillRect(4, 2, 3, 5)
    // lands on (8, 4, 6, 10).
    EXPECT_EQ(Corvane::test::boundsOfColour(two, juce::Colours::white), juce::Rectangle<int>(8, 4, 6, 10));
    EXPECT_TRUE(Corvane::test::boundsOfColour(one, juce::Colours::red).isEmpty());
    EXPECT_EQ(Corvane::test::countPixels(one, [](juce::Colour c) { return c == juce::Colours::white; }), 15);
    EXPECT_TRUE(Corvane::test::isOneColour(Corvane::test::paintInto(5, 5, [](juce::Graphics&) {})));
}
