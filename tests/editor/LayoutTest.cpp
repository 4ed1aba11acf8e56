/*
 * Checks the editor's geometry: where its children sit, how large the window opens, and which
 * sizes a drag of the corner may give it. Places are written in a design space of 1600 by 900 and
 * multiplied by the scale, which is the window's height divided by 900. That scale travels in a
 * circle: the session holds it, a new editor opens at it, and a tick or the closing of the editor
 * writes the window's own scale back. Tests that store a scale therefore close the editor first
 * and open the next one afterwards.
 */
#include "MainEditorFixture.h"

#include <cmath>
#include <functional>

using namespace EditorTest;

namespace
{
// Nearest integer, ties to even, as the resize helper rounds.
int nearest(double v)
{
    // std::nearbyint follows the current rounding mode, which by default sends ties to the even
    // neighbour. The busy indicator's centre at scale 0.75 is such a tie: 630 * 0.75 = 472.5 gives
    // 472, where rounding halves up would give 473.
    return static_cast<int>(std::nearbyint(v));
}

// A child placed by its design centre: size and centre scaled, then centred
// the way juce::Component::setCentrePosition does.
juce::Rectangle<int> centred(int w, int h, int x, int y, double s)
{
    // Size and centre are rounded separately, and half the rounded size is then taken off by
    // integer division. The preset selector at 0.75 is 285 by 27 around (600, 30), so its corner
    // is (600 - 142, 30 - 13) = (458, 17). Rounding the scaled corner instead could land a pixel
    // away.
    const int width = nearest(w * s), height = nearest(h * s);
    return { nearest(x * s) - width / 2, nearest(y * s) - height / 2, width, height };
}

// A child placed by its design top-left corner.
juce::Rectangle<int> topLeft(int w, int h, int x, int y, double s, int windowWidth)
{
    // The left edge follows the window's width and the rest follows the height's scale. The
    // effects view in a window 1200 wide, at 0.75, starts at 180 * 1200 / 1600 = 135 and 80 * 0.75
    // = 60, and measures 930 by 525.
    return { nearest(static_cast<double>(x) * windowWidth / 1600.0), nearest(y * s), nearest(w * s), nearest(h * s) };
}

// One child and its place in the design space.
struct Placement
{
    const char* name;
    // A function instead of a reference, because the table outlives the editors: each scale opens
    // a new one, whose children have to be looked up again.
    std::function<juce::Component&(Editor&)> child;
    bool byCentre;
    // Design units. x and y are the child's centre when byCentre is set and its top-left corner
    // otherwise.
    int w, h, x, y;
};

// The popups share the centre (800, 450), the middle of the design. The looper view is placed by
// its centre too: 820 high around 490, it spans 80 to 900 and ends at the bottom edge. The mini
// tuner has the same centre as the tuner button.
const Placement placements[] = {
    { "stompbox view", [](Editor& e) -> juce::Component& { return e.getStompboxesView(); }, false, 1440, 900, 80, 80 },
    { "amplifier view", [](Editor& e) -> juce::Component& { return e.getAmplifierView(); }, false, 1600, 900, 0, 0 },
    { "cabinet view", [](Editor& e) -> juce::Component& { return e.getCabinetView(); }, false, 1600, 900, 0, 0 },
    { "equaliser view", [](Editor& e) -> juce::Component& { return e.getEqualizerView(); }, false, 1600, 900, 0, 0 },
    { "effects view", [](Editor& e) -> juce::Component& { return e.getEffectsView(); }, false, 1240, 700, 180, 80 },
    { "looper view", [](Editor& e) -> juce::Component& { return e.getLooperView(); }, true, 1600, 820, 800, 490 },
    { "footer", [](Editor& e) -> juce::Component& { return e.getFooter(); }, false, 1600, 900, 0, 0 },
    { "resize button", [](Editor& e) -> juce::Component& { return e.getResizeButton(); }, true, 36, 36, 40, 40 },
    { "preset selector", [](Editor& e) -> juce::Component& { return e.getPresetSelector(); }, true, 380, 36, 800, 40 },
    { "busy indicator", [](Editor& e) -> juce::Component& { return e.getBusyIndicator(); }, true, 20, 20, 630, 40 },
    { "previous button", [](Editor& e) -> juce::Component& { return e.getPreviousButton(); }, true, 28, 28, 628, 40 },
    { "next button", [](Editor& e) -> juce::Component& { return e.getNextButton(); }, true, 28, 28, 972, 40 },
    { "save button", [](Editor& e) -> juce::Component& { return e.getSaveButton(); }, true, 36, 36, 1012, 40 },
    { "routing selector", [](Editor& e) -> juce::Component& { return e.getRoutingSelector(); }, true, 180, 36, 1334, 40 },
    { "routing lock", [](Editor& e) -> juce::Component& { return e.getRoutingLockButton(); }, true, 28, 28, 1406, 40 },
    { "tempo field", [](Editor& e) -> juce::Component& { return e.getTempoField(); }, true, 100, 36, 244, 40 },
    { "TAP button", [](Editor& e) -> juce::Component& { return e.getTapButton(); }, true, 44, 28, 266, 40 },
    { "version label", [](Editor& e) -> juce::Component& { return e.getVersionLabel(); }, true, 80, 40, 800, 882 },
    { "developer label", [](Editor& e) -> juce::Component& { return e.getDeveloperLabel(); }, true, 200, 40, 1446, 882 },
    { "logo button", [](Editor& e) -> juce::Component& { return e.getLogoButton(); }, true, 36, 36, 1560, 40 },
    { "settings button", [](Editor& e) -> juce::Component& { return e.getSettingsButton(); }, true, 36, 36, 1520, 40 },
    { "MIDI button", [](Editor& e) -> juce::Component& { return e.getMidiButton(); }, true, 36, 36, 588, 40 },
    { "tuner button", [](Editor& e) -> juce::Component& { return e.getTunerButton(); }, true, 36, 36, 548, 40 },
    { "update view", [](Editor& e) -> juce::Component& { return e.getSoftwareUpdateView(); }, true, 530, 360, 800, 450 },
    { "MIDI popup", [](Editor& e) -> juce::Component& { return e.getMidiSettingsPopup(); }, true, 900, 780, 800, 450 },
    { "tempo popup", [](Editor& e) -> juce::Component& { return e.getTempoPopup(); }, true, 400, 300, 800, 450 },
    { "tuner popup", [](Editor& e) -> juce::Component& { return e.getTunerPopup(); }, true, 880, 419, 800, 450 },
    { "tags editor", [](Editor& e) -> juce::Component& { return e.getPresetMetafieldsEditor(); }, true, 480, 486, 800, 450 },
    { "mini tuner", [](Editor& e) -> juce::Component& { return e.getMiniTuner(); }, true, 72, 104, 548, 40 },
};
} // namespace

// The default scale is 0.75, so 1600 by 900 becomes 1200 by 675 and the selector's 380 by 36
// becomes 285 by 27. The corner's 16 pixels are not scaled, which puts it at 1200 - 16 = 1184 and
// 675 - 16 = 659.
TEST_F(MainEditorTest, OpensAtTheDefaultScaleWithTheSelectorAndCornerInPlace)
{
    Editor& e = openEditor();
    EXPECT_EQ(e.getWidth(), 1200);
    EXPECT_EQ(e.getHeight(), 675);
    EXPECT_EQ(e.getPresetSelector().getWidth(), 285);
    EXPECT_EQ(e.getPresetSelector().getHeight(), 27);
    EXPECT_EQ(e.getPresetSelector().getBounds().getCentre(), juce::Point<int>(600, 30));
    EXPECT_EQ(e.getResizeCorner().getBounds(), juce::Rectangle<int>(1184, 659, 16, 16));
}

TEST_F(MainEditorTest, EveryChildSitsAtItsDesignPlaceTimesTheScale)
{
    for (const double scale : { 0.55, 0.75, 1.0, 1.5, 2.0 })
    {
        // Closing comes before storing the scale, because an editor that closes may write its own
        // scale to the session and would replace the value meant for the next one.
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        ASSERT_EQ(e.getWidth(), static_cast<int>(1600 * scale));
        ASSERT_EQ(e.getHeight(), static_cast<int>(900 * scale));
        // Taken from the window's real height and not from the loop's scale, so the expected
        // places follow the size the window actually has.
        const double s = e.getHeight() / 900.0;
        for (const Placement& p : placements)
        {
            const juce::Rectangle<int> expected =
                p.byCentre ? centred(p.w, p.h, p.x, p.y, s) : topLeft(p.w, p.h, p.x, p.y, s, e.getWidth());
            EXPECT_EQ(p.child(e).getBounds(), expected) << p.name << " at " << scale;
        }
        // The resize corner keeps its pixel size in the corner.
        EXPECT_EQ(e.getResizeCorner().getBounds(),
                  juce::Rectangle<int>(e.getWidth() - 16, e.getHeight() - 16, 16, 16)) << scale;
        // Fonts scale without rounding to whole pixels: at 0.75 the three heights are 12, 9 and
        // 8.25.
        EXPECT_FLOAT_EQ(e.getTempoField().getFont().getHeight(), static_cast<float>(16 * s));
        EXPECT_FLOAT_EQ(e.getVersionLabel().getFont().getHeight(), static_cast<float>(12 * s));
        EXPECT_FLOAT_EQ(e.getDeveloperLabel().getFont().getHeight(), static_cast<float>(11 * s));
    }
}

TEST_F(MainEditorTest, RestoredScaleSetsTheWindowSizeWithinTheLimits)
{
    const struct
    {
        const char* what;
        // Finite numbers are brought within 0.55 to 2.0, so 1e9 opens at the largest size and 0 or
        // -3 at the smallest. What is not a finite number gives the default 0.75 instead: infinity
        // does not count as very large, and the string "2" is not converted.
        Corvane::Variant stored;
        int width, height;
    } cases[] = {
        { "default", Corvane::Variant(0.75), 1200, 675 },
        { "largest", Corvane::Variant(2.0), 3200, 1800 },
        { "huge", Corvane::Variant(1e9), 3200, 1800 },
        { "smallest", Corvane::Variant(0.55), 880, 495 },
        { "zero", Corvane::Variant(0.0), 880, 495 },
        { "negative", Corvane::Variant(-3), 880, 495 },
        { "not a number", Corvane::Variant(std::nan("")), 1200, 675 },
        { "infinite", Corvane::Variant(HUGE_VAL), 1200, 675 },
        { "a string", Corvane::Variant("2"), 1200, 675 },
        { "null", Corvane::Variant(), 1200, 675 },
    };
    for (const auto& c : cases)
    {
        closeEditor();
        setSession(Text::guiScalingFactor, c.stored);
        Editor& e = openEditor();
        EXPECT_EQ(e.getWidth(), c.width) << c.what;
        EXPECT_EQ(e.getHeight(), c.height) << c.what;
    }
}

TEST_F(MainEditorTest, EverySizeChangeReachesTheSessionAtTheNextTick)
{
    Editor& e = openEditor();
    e.onIdle();
    EXPECT_DOUBLE_EQ(session(Text::guiScalingFactor).toDouble(), 0.75);
    // A width of 1600 is scale 1.0. The window has its new size at once, while the session keeps
    // 0.75 until the tick.
    e.setSize(1600, 900);
    EXPECT_DOUBLE_EQ(session(Text::guiScalingFactor).toDouble(), 0.75) << "only the tick stores it";
    e.onIdle();
    ASSERT_TRUE(session(Text::guiScalingFactor).isNumber());
    EXPECT_DOUBLE_EQ(session(Text::guiScalingFactor).toDouble(), 1.0);

    // A damaged value is replaced by the window's own at the next tick.
    setSession(Text::guiScalingFactor, Corvane::Variant("huge"));
    // The window has not changed size since the last tick, so the tick has to look at the stored
    // value as well, not just at whether the size changed.
    e.onIdle();
    EXPECT_DOUBLE_EQ(session(Text::guiScalingFactor).toDouble(), 1.0);

    // And the next editor opens at the stored size.
    closeEditor();
    EXPECT_EQ(openEditor().getWidth(), 1600);
}

// Hosts close the window whenever they like, also right after a zoom.
TEST_F(MainEditorTest, ASizeChangeClosedBeforeTheNextTickHoldsForTheNextEditor)
{
    Editor& e = openEditor();
    e.onIdle();
    e.setSize(2400, 1350);
    // No tick runs between the zoom and this call, so closing itself has to store the scale: 2400
    // / 1600 = 1.5.
    closeEditor();
    ASSERT_TRUE(session(Text::guiScalingFactor).isNumber());
    EXPECT_DOUBLE_EQ(session(Text::guiScalingFactor).toDouble(), 1.5);
    Editor& next = openEditor();
    EXPECT_EQ(next.getWidth(), 2400);
    EXPECT_EQ(next.getHeight(), 1350);
}

TEST_F(MainEditorTest, TheResizeCornerKeepsTheLimitsAndTheProportions)
{
    Editor& e = openEditor();
    ScreenAwareComponentBoundsConstrainer& constrainer = e.getBoundsConstrainer();
    // The limits are the scales 0.55 and 2.0 applied to 1600 by 900.
    EXPECT_EQ(constrainer.getMinimumWidth(), 880);
    EXPECT_EQ(constrainer.getMinimumHeight(), 495);
    EXPECT_EQ(constrainer.getMaximumWidth(), 3200);
    EXPECT_EQ(constrainer.getMaximumHeight(), 1800);
    EXPECT_FLOAT_EQ(constrainer.getMaxScreenFraction(), 1.0f);
    EXPECT_NEAR(constrainer.getFixedAspectRatio(), 16.0 / 9.0, 1e-12);

    // The largest window a drag can make: the maximum, and no larger than the
    // user area of the display it is on (when there is one), at 16:9.
    const juce::Rectangle<int> previous = e.getBounds();
    int largestWidth = 3200, largestHeight = 1800;
    if (const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForRect(previous.withSize(4000, 2250)))
    {
        const juce::Rectangle<int> area = display->userArea;
        // One side that is too small is enough to shrink both. The height is the smaller of the
        // area's own and the one its width allows: an area of 1920 by 1040 allows min(1040, 1080)
        // = 1040, and then a width of 1040 * 16 / 9 = 1848.
        if (area.getWidth() < largestWidth || area.getHeight() < largestHeight)
        {
            largestHeight = std::min(area.getHeight(), area.getWidth() * 9 / 16);
            largestWidth = largestHeight * 16 / 9;
        }
    }

    // JUCE keeps the proportions by the side the drag changed least, after
    // the limits: the result is within the limits and 16:9 to the pixel.
    const struct
    {
        // The limits come first, then the proportions. 500 by 500 is raised to 880 by 500, which
        // is narrower than 16:9, so the height stays and the width becomes 889. 1700 by 900 is
        // wider than 16:9, so the width stays and the height becomes 956.
        int width, height, expectedWidth, expectedHeight;
    } drags[] = {
        { 500, 500, 889, 500 },
        { 500, 200, 880, 495 },
        { 1600, 1000, 1778, 1000 },
        { 1700, 900, 1700, 956 },
    };
    for (const auto& d : drags)
    {
        // A drag of the bottom-right corner.
        juce::Rectangle<int> bounds(previous.getX(), previous.getY(), d.width, d.height);
        // The limits rectangle is far larger than a desktop, so the window's position does not
        // affect the size. The four flags stand for top, left, bottom and right, and the last two
        // are set for a drag of the bottom-right corner.
        constrainer.checkBounds(bounds, previous, juce::Rectangle<int>(-100000, -100000, 200000, 200000), false, false,
                                true, true);
        EXPECT_EQ(bounds.getWidth(), d.expectedWidth) << d.width << " x " << d.height;
        EXPECT_EQ(bounds.getHeight(), d.expectedHeight) << d.width << " x " << d.height;
        // One pixel of height is worth 16 in this difference, so a side rounded to whole pixels
        // passes: 889 by 500 gives 8001 - 8000 = 1, and 1700 by 956 gives 15300 - 15296 = 4.
        EXPECT_LE(std::abs(bounds.getWidth() * 9 - bounds.getHeight() * 16), 16) << "16:9 within a pixel";
    }
    // One size that is already 16:9 and one that is not; both have to end at the same largest
    // window.
    for (const juce::Point<int> huge : { juce::Point<int>(4000, 2250), juce::Point<int>(5000, 5000) })
    {
        juce::Rectangle<int> bounds(previous.getX(), previous.getY(), huge.x, huge.y);
        constrainer.checkBounds(bounds, previous, juce::Rectangle<int>(-100000, -100000, 200000, 200000), false, false,
                                true, true);
        // Two pixels of tolerance, as the expected size above is cut down by integer division
        // while the constrainer may round: 1040 * 16 / 9 is 1848 here but 1849 when rounded.
        EXPECT_NEAR(bounds.getWidth(), largestWidth, 2) << huge.x;
        EXPECT_NEAR(bounds.getHeight(), largestHeight, 2) << huge.x;
        EXPECT_LE(std::abs(bounds.getWidth() * 9 - bounds.getHeight() * 16), 16) << "16:9 within a pixel";
    }
    EXPECT_EQ(constrainer.getMaximumWidth(), 3200) << "the configured maximum is back after each check";
}
