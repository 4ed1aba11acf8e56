/*
 * Checks how a bounds constrainer holds a window to two ceilings: the configured maximum size and
 * a share of the user area of the display the window is on. The fixture first reads the primary
 * display's user area, and most rectangles here are derived from it. Bounds then go through
 * checkBounds directly or, for a real desktop window, through setBoundsForComponent. The
 * configured maximum is read back afterwards, because the display's limit may shape a result but
 * must not replace the stored setting.
 */
#include "PopupsFixture.h"

#include "ui/popups/ScreenAwareComponentBoundsConstrainer.h"

using namespace popups_test;

namespace
{
class ConstrainerTest : public PopupsTest
{
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // can rely on userArea being filled.
        if (! displayReady())
            GTEST_SKIP() << "the constrainer reads the displays";
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE(display, nullptr);
        userArea = display->userArea;
    }

    juce::Rectangle<int> check(ScreenAwareComponentBoundsConstrainer& constrainer, juce::Rectangle<int> bounds,
                               juce::Rectangle<int> previous)
    {
        // checkBounds edits its first argument in place, which is why bounds is taken by value and
        // handed back. The empty rectangle sets no containing area, and the flags say that the
        // bottom and right edges are being dragged.
        constrainer.checkBounds(bounds, previous, {}, false, false, true, true);
        return bounds;
    }

    juce::Rectangle<int> userArea;
};
} // namespace

TEST_F(ConstrainerTest, AWindowDraggedLargerThanItsDisplayStopsAtTheUserArea)
{
    ScreenAwareComponentBoundsConstrainer constrainer(1.0f);
    constrainer.setSizeLimits(200, 100, 20000, 20000);
    juce::Component window;
    window.setBounds(userArea.getX() + 10, userArea.getY() + 10, 800, 450);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);

    constrainer.setBoundsForComponent(&window, window.getBounds().withSize(userArea.getWidth() + 900,
                                                                          userArea.getHeight() + 700),
                                      false, false, true, true);
    EXPECT_LE(window.getWidth(), userArea.getWidth());
    EXPECT_LE(window.getHeight(), userArea.getHeight());
    EXPECT_EQ(constrainer.getMaximumWidth(), 20000);
    EXPECT_EQ(constrainer.getMaximumHeight(), 20000);
}

TEST_F(ConstrainerTest, TheSmallerOfTheDisplayShareAndTheConfiguredMaximumApplies)
{
    const juce::Rectangle<int> previous(userArea.getX(), userArea.getY(), 400, 300);
    const juce::Rectangle<int> huge = previous.withSize(userArea.getWidth() * 3, userArea.getHeight() * 3);
    // The expected half is cut to whole pixels: a user area 1365 wide gives 682, not 683. The last
    // row needs a display larger than 700 x 500.
    const struct
    {
        const char* name;
        float fraction;
        int maxWidth, maxHeight;
        int expectedWidth, expectedHeight;
    } rows[] = {
        { "whole display", 1.0f, 20000, 20000, userArea.getWidth(), userArea.getHeight() },
        { "half the display", 0.5f, 20000, 20000, static_cast<int>(static_cast<float>(userArea.getWidth()) * 0.5f),
          static_cast<int>(static_cast<float>(userArea.getHeight()) * 0.5f) },
        { "own maximum smaller", 1.0f, 700, 500, 700, 500 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ScreenAwareComponentBoundsConstrainer constrainer(row.fraction);
        constrainer.setSizeLimits(200, 100, row.maxWidth, row.maxHeight);
        // The second round uses the same constrainer, so a limit left over from the first would
        // show.
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            const auto checked = check(constrainer, huge, previous);
            EXPECT_EQ(checked.getWidth(), row.expectedWidth);
            EXPECT_EQ(checked.getHeight(), row.expectedHeight);
            EXPECT_EQ(constrainer.getMaximumWidth(), row.maxWidth);
            EXPECT_EQ(constrainer.getMaximumHeight(), row.maxHeight);
        }
    }
}

TEST_F(ConstrainerTest, ARectangleOnNoDisplayIsCheckedWithTheConfiguredMaximumAlone)
{
    ScreenAwareComponentBoundsConstrainer constrainer(1.0f);
    constrainer.setSizeLimits(200, 100, 6000, 5000);
    // Both this rectangle and the previous one lie far from the displays, so 9000 x 9000 is cut to
    // 6000 x 5000 by the configured maximum.
    const juce::Rectangle<int> faraway(-200000, -200000, 9000, 9000);
    const auto checked = check(constrainer, faraway, faraway.withSize(400, 300));
    EXPECT_EQ(checked.getWidth(), 6000);
    EXPECT_EQ(checked.getHeight(), 5000);
    EXPECT_EQ(constrainer.getMaximumWidth(), 6000);
}

TEST_F(ConstrainerTest, AnEmptyRectangleIsPlacedByTheOneBefore)
{
    ScreenAwareComponentBoundsConstrainer constrainer(1.0f);
    constrainer.setSizeLimits(0, 0, 20000, 20000);
    // The window is on the display before: the display's limit holds for the next step.
    const juce::Rectangle<int> previous(userArea.getX(), userArea.getY(), 400, 300);
    // Zero width makes the rectangle empty, so it overlaps no display itself. The minimum of 0 set
    // above lets that width stand.
    auto bounds = juce::Rectangle<int>(userArea.getX(), userArea.getY(), 0, userArea.getHeight() * 4);
    constrainer.checkBounds(bounds, previous, {}, false, false, true, true);
    EXPECT_LE(bounds.getHeight(), userArea.getHeight());
}
