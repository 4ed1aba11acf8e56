/*
 * Checks the zoom steps of the resize button in two ways: the step function alone, with the screen
 * given as a predicate, and real clicks on an open editor. Sizes are the design size of 1600 x 900
 * times the zoom factor. The click tests need a primary display of an exact size and are skipped
 * on others, while the step table runs anywhere.
 */
#include "TopBarFixture.h"

using namespace EditorTest;

namespace
{
struct ZoomCase
{
    double from;
    double to;
};

// Whether the design size at a step fits within a user area.
std::function<bool(int, int)> fitsWithin(int width, int height)
{
    return [width, height](int w, int h) { return w <= width && h <= height; };
}

/** The resize button on the display the test runs on: a CTest entry of its
    own starts a virtual screen of the given size for each. */
class ZoomTest : public TopBarTest
{
protected:
    void checkSteps(int screenWidth, int screenHeight, std::initializer_list<ZoomCase> cases)
    {
        const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        // The user area is compared, not the whole display, so a panel that takes space from it
        // also causes the skip. GTEST_SKIP returns from this function only, so callers should have
        // nothing after the call.
        if (display == nullptr || display->userArea.getWidth() != screenWidth
            || display->userArea.getHeight() != screenHeight)
            GTEST_SKIP() << "needs a screen of " << screenWidth << " x " << screenHeight
                         << " (its own CTest entry starts one)";
        addBank("Mine", 1, false);
        select(0, 0);
        Editor& e = openTopBar();
        for (const ZoomCase& c : cases)
        {
            // Each case sets its own starting size, so the cases do not depend on one another's
            // order.
            e.setSize(static_cast<int>(1600 * c.from), static_cast<int>(900 * c.from));
            e.getResizeButton().triggerClick();
            dispatchPendingMessages();
            EXPECT_EQ(e.getWidth(), static_cast<int>(1600 * c.to)) << c.from;
            EXPECT_EQ(e.getHeight(), static_cast<int>(900 * c.to)) << c.from;
            // The click changes the size; the session's factor is read only after a tick.
            e.onIdle();
            ASSERT_TRUE(session(Text::guiScalingFactor).isNumber());
            EXPECT_NEAR(session(Text::guiScalingFactor).toDouble(), c.to, 1e-9) << c.from << ": the tick stores it";
        }
    }
};
} // namespace

TEST(TopBarZoomSteps, TheNextStepIsTheNextLargerThatFits)
{
    // On 1920 x 1080 the step after 1.0 is 1.5, or 2400 x 1350, which is too large, so the zoom
    // wraps to the smallest, 0.55. A factor between steps, such as 0.6, goes up to the next one,
    // 0.75. On 800 x 400 not even 0.55 fits, as it needs 880 x 495.
    const struct
    {
        int width, height;
        double from, to;
    } cases[] = {
        { 3840, 2160, 1.0, 1.5 }, { 3840, 2160, 2.0, 0.55 }, { 3840, 2160, 0.6, 0.75 }, { 3840, 2160, 1.5, 2.0 },
        { 3840, 2160, 0.55, 0.75 }, { 3840, 2160, 0.999, 1.5 }, { 3840, 2160, 2.5, 0.55 },
        { 1700, 1000, 1.0, 0.55 },  { 1500, 850, 0.75, 0.55 },  { 1920, 1080, 1.0, 0.55 },
        { 1920, 1080, 0.55, 0.75 },
        // Nothing fits: the next step all the same.
        { 800, 400, 1.0, 1.5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TopBarActions::nextZoomStep(c.from, fitsWithin(c.width, c.height)), c.to)
            << c.width << " x " << c.height << " from " << c.from;
}

TEST_F(ZoomTest, OnA3840x2160Screen)
{
    checkSteps(3840, 2160, { { 1.0, 1.5 }, { 2.0, 0.55 }, { 0.6, 0.75 }, { 1.5, 2.0 } });
}

TEST_F(ZoomTest, OnA1700x1000Screen)
{
    checkSteps(1700, 1000, { { 1.0, 0.55 } });
}

// The step after 0.75 is 1.0, whose 1600 x 900 exceeds this screen both ways, so the click wraps.
TEST_F(ZoomTest, OnA1500x850Screen)
{
    checkSteps(1500, 850, { { 0.75, 0.55 } });
}
