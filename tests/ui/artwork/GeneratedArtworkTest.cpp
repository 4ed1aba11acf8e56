/*
 * Checks the generated image archives against a table of expected pictures: size, frame count,
 * transparency, the turning of knob pointers, and visible differences between frames and between
 * selectors. The picture tests take a table row through load to a decoded strip, and frameOf cuts
 * single frames out of it where they are needed. Small pixel helpers reduce images to an angle, a
 * mean or a flag, which the tests compare with their limits. The last test needs no decoding: it
 * runs the artwork tool again into a temporary folder and compares the archive files byte for
 * byte.
 */
#include "support/TempFolder.h"
#include "ui/artwork/GeneratedArchives.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace
{
// Selects which pixels of a picture's first and last frame must be transparent.
enum class Ground
{
    any,
    clearCorners, // transparent around the picture
    clearCentre,  // an outline, transparent inside
};

// One row of the table. Width and height describe a single frame, so a strip is height times
// frames tall: 129 frames of 128 by 128 make an image of 128 by 16512. The frame count also
// decides which tests use the row, as the knob test takes 129 and the two-frame test takes 2.
struct ExpectedEntry
{
    const char* archive;
    const char* entry;
    int frames;
    int width;
    int height; // of one frame
    Ground ground;
};

// What the editors, views and popups ask for.
const ExpectedEntry expectedEntries[] = {
    {"Brelanza Tollan OD", "KnobDefault.png", 129, 128, 128, Ground::clearCorners},
    {"Brelanza Tollan OD", "KnobMicrophone.png", 129, 192, 192, Ground::clearCorners},
    {"Brelanza Tollan OD", "ButtonPower.png", 2, 64, 64, Ground::clearCorners},
    {"Brelanza Tollan OD", "Speaker.png", 1, 1000, 1000, Ground::clearCorners},
    {"Brelanza Tollan OD", "IconClose.png", 1, 56, 56, Ground::clearCorners},
    {"Brelanza Tollan OD", "IconNext.png", 1, 56, 56, Ground::clearCorners},
    {"Brelanza Tollan OD", "IconPrev.png", 1, 56, 56, Ground::clearCorners},
    {"Brelanza Tollan OD", "Background.png", 1, 1600, 900, Ground::any},
    {"Brelanza Tollan OD", "IconResize.png", 1, 56, 56, Ground::clearCorners},
    {"Brelanza Tollan OD", "IconSave.png", 1, 56, 56, Ground::clearCorners},
    {"Brelanza Tollan OD", "IconGear.png", 1, 56, 56, Ground::clearCorners},
    {"Brelanza Tollan OD", "IconMidi.png", 1, 56, 56, Ground::clearCorners},
    {"Brelanza Tollan OD", "IconTuner.png", 1, 56, 56, Ground::clearCorners},
    {"Brelanza Tollan OD", "ButtonLock.png", 2, 56, 56, Ground::clearCorners},

    {"Zuza", "Knob.png", 129, 160, 160, Ground::clearCorners},
    {"Zuza", "ButtonFootswitch.png", 2, 220, 220, Ground::clearCorners},
    {"Zuza", "IndicatorPowerRed.png", 2, 50, 50, Ground::clearCorners},
    {"Zuza", "IndicatorPowerYellow.png", 2, 50, 50, Ground::clearCorners},
    {"Zuza", "Background.png", 1, 1464, 1600, Ground::clearCorners},
    {"Zuza", "Selector.png", 1, 256, 256, Ground::any},
    {"Comp", "Knob.png", 129, 160, 160, Ground::clearCorners},
    {"Comp", "ButtonFootswitch.png", 2, 220, 220, Ground::clearCorners},
    {"Comp", "IndicatorPower.png", 2, 50, 50, Ground::clearCorners},
    {"Comp", "Background.png", 1, 1600, 1600, Ground::clearCorners},
    {"Comp", "Selector.png", 1, 256, 256, Ground::any},
    {"Scream", "Knob.png", 129, 160, 160, Ground::clearCorners},
    {"Scream", "ButtonFootswitch.png", 2, 220, 220, Ground::clearCorners},
    {"Scream", "IndicatorPower.png", 2, 50, 50, Ground::clearCorners},
    {"Scream", "Background.png", 1, 1872, 1600, Ground::clearCorners},
    {"Scream", "Selector.png", 1, 256, 256, Ground::any},
    {"Rattus", "Knob.png", 129, 160, 160, Ground::clearCorners},
    {"Rattus", "ButtonFootswitch.png", 2, 220, 220, Ground::clearCorners},
    {"Rattus", "IndicatorPower.png", 2, 50, 50, Ground::clearCorners},
    {"Rattus", "Background.png", 1, 1600, 1600, Ground::clearCorners},
    {"Rattus", "Selector.png", 1, 256, 256, Ground::any},

    {"Brelanza Tollan Overdrive", "KnobL1.png", 129, 112, 112, Ground::clearCorners},
    {"Brelanza Tollan Overdrive", "KnobL2.png", 129, 112, 112, Ground::clearCorners},
    {"Brelanza Tollan Overdrive", "KnobC1.png", 129, 112, 112, Ground::clearCorners},
    {"Brelanza Tollan Overdrive", "KnobR1.png", 129, 112, 112, Ground::clearCorners},
    {"Brelanza Tollan Overdrive", "KnobR2.png", 129, 112, 112, Ground::clearCorners},
    {"Brelanza Tollan Overdrive", "ButtonSmall.png", 2, 72, 72, Ground::clearCorners},
    {"Brelanza Tollan Overdrive", "ButtonBig.png", 2, 96, 96, Ground::clearCorners},
    {"Brelanza Tollan Overdrive", "IndicatorStatus.png", 2, 60, 60, Ground::clearCorners},
    {"Brelanza Tollan Overdrive", "Background.png", 1, 3200, 1800, Ground::any},
    {"Brelanza Tollan Overdrive", "Selector.png", 1, 256, 256, Ground::any},

    {"Dual Delay", "Knob.png", 129, 128, 128, Ground::clearCorners},
    {"Dual Delay", "ButtonPower.png", 2, 80, 80, Ground::clearCorners},
    {"Dual Delay", "BackgroundRim.png", 2, 2422, 594, Ground::clearCentre},
    {"Dual Delay", "Background.png", 1, 2480, 608, Ground::any},
    {"Dual Delay", "Selector.png", 1, 256, 256, Ground::any},
    {"Reverb", "Knob.png", 129, 128, 128, Ground::clearCorners},
    {"Reverb", "ButtonPower.png", 2, 80, 80, Ground::clearCorners},
    {"Reverb", "BackgroundRim.png", 2, 2422, 594, Ground::clearCentre},
    {"Reverb", "Background.png", 1, 2480, 608, Ground::any},
    {"Reverb", "Selector.png", 1, 256, 256, Ground::any},
    {"Chorus", "Knob.png", 129, 128, 128, Ground::clearCorners},
    {"Chorus", "ButtonPower.png", 2, 80, 80, Ground::clearCorners},
    {"Chorus", "BackgroundRim.png", 2, 2422, 594, Ground::clearCentre},
    {"Chorus", "Background.png", 1, 2480, 608, Ground::any},
    {"Chorus", "Selector.png", 1, 256, 256, Ground::any},
};

juce::Image load(const ExpectedEntry& e)
{
    return UiTest::loadGeneratedImage(e.archive, e.entry);
}

// Cuts by the table's size, not the image's: frame 64 of a knob 160 high starts at row 10240. JUCE
// clips the area to the image, so a strip that is too short gives a smaller or invalid frame.
juce::Image frameOf(const juce::Image& strip, const ExpectedEntry& e, int index)
{
    return strip.getClippedImage({0, index * e.height, e.width, e.height});
}

// Adds the absolute differences of the four channels, so that a rise in one cannot cancel a fall
// in another. The result runs from 0 for equal colours to 1020.
int channelDistance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) + std::abs(a.getBlue() - b.getBlue())
         + std::abs(a.getAlpha() - b.getAlpha());
}

// Where a knob's pointer is, as an angle clockwise from twelve o'clock in
// degrees: the centroid, on the knob's face, of what sets this frame apart
// from the per-pixel median of three frames.
std::optional<double> pointerAngle(const juce::Image& frame, const juce::Image& other1, const juce::Image& other2)
{
    // One size and one centre serve both axes, so the frame has to be square, and the other two
    // must have the same size.
    const double size = frame.getWidth();
    const double centre = size / 2;
    double sumX = 0, sumY = 0, sumWeight = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            // Measured from the middle of the pixel, which keeps the offsets symmetric about the
            // centre.
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            // The radius is a fraction of the width, so the same ring fits knobs of every size. At
            // 160 pixels it keeps distances from 16 to 60.8, leaving out the hub and the rim.
            const double radius = std::sqrt(dx * dx + dy * dy) / size;
            if (radius < 0.1 || radius > 0.38)
                continue;
            const juce::Colour pixels[3] = {frame.getPixelAt(x, y), other1.getPixelAt(x, y), other2.getPixelAt(x, y)};
            // Where the pointer covers a pixel in just one of the three frames, the other two
            // agree on the face and outvote it. Red values of 220, 40 and 42 give 42, so only the
            // frame with 220 stands out.
            auto median = [&](auto channel) {
                int v[3] = {channel(pixels[0]), channel(pixels[1]), channel(pixels[2])};
                std::sort(v, v + 3);
                return v[1];
            };
            const juce::Colour middle = juce::Colour::fromRGBA(
                static_cast<juce::uint8>(median([](juce::Colour c) { return static_cast<int>(c.getRed()); })),
                static_cast<juce::uint8>(median([](juce::Colour c) { return static_cast<int>(c.getGreen()); })),
                static_cast<juce::uint8>(median([](juce::Colour c) { return static_cast<int>(c.getBlue()); })),
                static_cast<juce::uint8>(median([](juce::Colour c) { return static_cast<int>(c.getAlpha()); })));
            const int weight = channelDistance(pixels[0], middle);
            // Slight differences in shading are dropped here; over the whole ring they could pull
            // the centroid away from the pointer.
            if (weight < 60)
                continue;
            sumX += dx * weight;
            sumY += dy * weight;
            sumWeight += weight;
        }
    if (sumWeight <= 0)
        return std::nullopt;
    // Image y grows downwards, so it is negated, and passing x first makes the angle zero at the
    // top and positive clockwise. A centroid at x = -10, y = 10 gives -135 degrees.
    return juce::radiansToDegrees(std::atan2(sumX / sumWeight, -sumY / sumWeight));
}

// Averages channelDistance over the pixels of a, so the result also lies between 0 and 1020.
// Positions outside b read as transparent. An image a without pixels gives 0 / 0, which fails a
// greater-than check.
double meanDifference(const juce::Image& a, const juce::Image& b)
{
    double sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            sum += channelDistance(a.getPixelAt(x, y), b.getPixelAt(x, y));
    return sum / (a.getWidth() * a.getHeight());
}

// Stops at the first pixel that is not fully transparent. An image without pixels counts as clear,
// which is why the caller asks isValid first.
bool isClear(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

std::string readFile(const std::filesystem::path& path)
{
    return Corvane::test::readBytes(path.string());
}
} // namespace

TEST(GeneratedArtwork, EveryPictureExistsDecodesAndHasItsFrames)
{
    for (const auto& e : expectedEntries)
    {
        SCOPED_TRACE(std::string(e.archive) + " / " + e.entry);
        const juce::Image image = load(e);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), e.width);
        EXPECT_EQ(image.getHeight(), e.height * e.frames);
        EXPECT_TRUE(image.hasAlphaChannel());

        // Visits only the first and last frame: 129 frames step by 128, two step by 1. For a
        // single frame the step would be 0 and the loop would not end, so it is raised to 1.
        for (int index = 0; index < e.frames; index += std::max(1, e.frames - 1))
        {
            const juce::Image frame = frameOf(image, e, index);
            const int w = e.width, h = e.height;
            switch (e.ground)
            {
                case Ground::clearCorners:
                    for (const auto& p : {juce::Point<int>(0, 0), {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
                        EXPECT_EQ(frame.getPixelAt(p.x, p.y).getAlpha(), 0) << "frame " << index << " at " << p.toString();
                    // Transparent corners alone would also be met by an empty picture, so
                    // something must be drawn in the frame.
                    EXPECT_FALSE(frame.isValid() && isClear(frame)) << "frame " << index << " shows nothing";
                    break;
                case Ground::clearCentre:
                    EXPECT_EQ(frame.getPixelAt(w / 2, h / 2).getAlpha(), 0) << "frame " << index;
                    break;
                case Ground::any:
                    break;
            }
        }
    }
}

TEST(GeneratedArtwork, KnobPointersTurnClockwiseThroughTheirRange)
{
    for (const auto& e : expectedEntries)
    {
        if (e.frames != 129)
            continue;
        SCOPED_TRACE(std::string(e.archive) + " / " + e.entry);
        const juce::Image strip = load(e);
        ASSERT_TRUE(strip.isValid());
        const juce::Image first = frameOf(strip, e, 0), middle = frameOf(strip, e, 64), last = frameOf(strip, e, 128);
        // Each position is measured against the two others, which lie far enough round the dial
        // for the median to show the bare face.
        const auto atFirst = pointerAngle(first, middle, last);
        const auto atMiddle = pointerAngle(middle, first, last);
        const auto atLast = pointerAngle(last, first, middle);
        ASSERT_TRUE(atFirst && atMiddle && atLast);
        // The pointer sweeps 270 degrees in 128 steps, about 2.1 degrees a frame, so the tolerance
        // allows for roughly seven frames.
        EXPECT_NEAR(*atFirst, -135.0, 15.0);
        EXPECT_NEAR(*atMiddle, 0.0, 15.0);
        EXPECT_NEAR(*atLast, 135.0, 15.0);
        EXPECT_LT(*atFirst, *atMiddle);
        EXPECT_LT(*atMiddle, *atLast);
    }
}

TEST(GeneratedArtwork, BothHalvesOfEveryTwoFramePictureDiffer)
{
    for (const auto& e : expectedEntries)
    {
        if (e.frames != 2)
            continue;
        SCOPED_TRACE(std::string(e.archive) + " / " + e.entry);
        const juce::Image image = load(e);
        ASSERT_TRUE(image.isValid());
        // The limit is a mean over the whole frame, so a small change is enough: a picture of 50
        // by 50 passes once its summed distance exceeds 1250.
        EXPECT_GT(meanDifference(frameOf(image, e, 0), frameOf(image, e, 1)), 0.5);
    }
}

TEST(GeneratedArtwork, SelectorsShowEachModelsOwnFace)
{
    std::vector<juce::Image> selectors;
    for (const auto& e : expectedEntries)
        if (std::string(e.entry) == "Selector.png")
            selectors.push_back(load(e));
    // Must follow the table: a new archive with a selector changes this number. It also keeps the
    // pair loop below from passing with nothing to compare.
    ASSERT_EQ(selectors.size(), 8u);
    for (size_t a = 0; a < selectors.size(); ++a)
        for (size_t b = a + 1; b < selectors.size(); ++b)
            EXPECT_GT(meanDifference(selectors[a], selectors[b]), 1.0) << a << " and " << b;
}

TEST(GeneratedArtwork, ASecondRunWritesTheSameBytes)
{
    Corvane::test::TempFolder folder;
    // The quotes keep paths with spaces in one piece for the shell, and the tool's error output is
    // discarded, so only its exit status shows a failure.
    const std::string command = std::string("\"") + BRELANZA_ARTWORK_TOOL + "\" --archives \"" + folder.path
                              + "\" --fonts \"" + BRELANZA_ARTWORK_FONTS_DIR + "\" 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<std::string> archives;
    // Compares with the last name only, which is enough because the rows of an archive stand
    // together. Split rows would have the same archive compared twice.
    for (const auto& e : expectedEntries)
        if (archives.empty() || archives.back() != e.archive)
            archives.push_back(e.archive);
    for (const auto& archive : archives)
    {
        SCOPED_TRACE(archive);
        const std::string again = readFile(std::filesystem::path(folder.path) / (archive + ".rsc"));
        const std::string built = readFile(std::filesystem::path(BRELANZA_GENERATED_RESOURCES_DIR) / (archive + ".rsc"));
        // A missing file reads as empty, so without this check two missing archives would count as
        // equal.
        ASSERT_FALSE(again.empty());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of both archives.
        EXPECT_TRUE(again == built);
    }
}
