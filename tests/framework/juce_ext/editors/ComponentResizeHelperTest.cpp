/*
 * Checks how child components are sized and placed when their owner is resized away from a 1600 by
 * 900 design size. Most tests give a child its design bounds, resize the owner, call one placement
 * method of the helper and compare the resulting pixels. The parameterised tests take their
 * expected values from a separate integer calculation, so they do not share rounding errors with
 * the helper. A child has to be registered while it still has its design bounds, because later
 * placement works from that record. The closing tests cover what becomes of records when a child
 * or the helper is destroyed first.
 */
#include "framework/juce_ext/editors/ComponentResizeHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

using Corvane::juce_ext::ComponentResizeHelper;

namespace
{
// (value × height) / base, nearest, ties to even, in exact integer arithmetic.
int reference(int value, int height, int base)
{
    // Widened before multiplying, so the product cannot overflow a 32-bit int.
    const std::int64_t n = static_cast<std::int64_t>(value) * height;
    std::int64_t q = n / base;
    std::int64_t r = n % base;
    // Integer division truncates towards zero, so a negative product leaves a negative remainder.
    // Moving it into 0..base-1 and lowering q gives floor division, which the tie test below
    // relies on.
    if (r < 0)
    {
        r += base;
        --q;
    }
    // 125 at height 450 gives 56250 / 900, so q is 62 and r is 450: a tie with q even, which stays
    // 62. 215 gives q 107 with the same remainder, and the odd q goes up to 108.
    if (2 * r > base || (2 * r == base && (q % 2 != 0)))
        ++q;
    return static_cast<int>(q);
}

class ResizeHelperTest : public testing::Test
{
protected:
    ResizeHelperTest() { owner.setSize(1600, 900); }

    // Declared first so that JUCE is running before the owner is built and shuts down after it.
    // The helper comes last because it is constructed on the owner, and so it is also destroyed
    // before it.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component owner;
    ComponentResizeHelper helper { owner, 1600, 900 };
};

struct ScaleCase
{
    // Divided by the design height of 900 this is the scale: 495 gives 0.55, 450 gives 0.5.
    int ownerHeight;
    juce::Rectangle<int> design;
};

// Owner heights for scales 0.55, 0.75, 1, 1.333 and 2; design rectangles whose
// scaled sizes and centres fall on exact halves at some of them.
const ScaleCase scaleCases[] = {
    { 495, { 100, 200, 50, 30 } }, { 495, { 0, 0, 10, 30 } },      { 495, { 7, 13, 90, 50 } },
    { 675, { 100, 200, 50, 30 } }, { 675, { 1, 1, 2, 6 } },        { 675, { 1590, 890, 10, 10 } },
    { 900, { 100, 200, 50, 30 } }, { 900, { 3, 5, 7, 9 } },        { 1200, { 100, 200, 50, 30 } },
    { 1200, { 9, 21, 3, 33 } },    { 1800, { 100, 200, 50, 30 } }, { 1800, { 1, 1, 1, 1 } },
    { 450, { 100, 200, 50, 30 } }, { 450, { 3, 3, 5, 5 } },
};

class ScaledGeometryTest : public ResizeHelperTest, public testing::WithParamInterface<ScaleCase>
{
};

TEST_P(ScaledGeometryTest, CentrePositionScalesSizeAndCentreByHeight)
{
    const ScaleCase c = GetParam();
    juce::Component child;
    child.setBounds(c.design);
    helper.registerComponent(child);
    // A width off the design aspect ratio must not change what the height decides.
    owner.setSize(3000, c.ownerHeight);

    // The half size is truncated, so a width of 7 at x 3 has its centre at 6.
    const int cx = c.design.getX() + c.design.getWidth() / 2;
    const int cy = c.design.getY() + c.design.getHeight() / 2;
    helper.setCentrePosition(child, cx, cy);

    const int w = reference(c.design.getWidth(), c.ownerHeight, 900);
    const int h = reference(c.design.getHeight(), c.ownerHeight, 900);
    const int sx = reference(cx, c.ownerHeight, 900);
    const int sy = reference(cy, c.ownerHeight, 900);
    // The top left is the scaled centre less half the scaled size, truncated. For the first row
    // the size is 28 by 16 (27.5 and 16.5 to even) and the centre (69, 118), so the child lands at
    // (55, 110).
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(sx - w / 2, sy - h / 2, w, h));
}

TEST_P(ScaledGeometryTest, TopLeftXFollowsWidthAndTheRestFollowsHeight)
{
    const ScaleCase c = GetParam();
    juce::Component child;
    child.setBounds(c.design);
    // Gives a width scale of 1.25, which no row has as its height scale, so an x taken from the
    // wrong axis shows up: 100 must become 125.
    const int ownerWidth = 2000;
    owner.setSize(ownerWidth, c.ownerHeight);

    // The child was not registered beforehand, so the size it has at this call is the one that
    // gets scaled.
    helper.setTopLeftPosition(child, c.design.getX(), c.design.getY());

    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(reference(c.design.getX(), ownerWidth, 1600),
                                                      reference(c.design.getY(), c.ownerHeight, 900),
                                                      reference(c.design.getWidth(), c.ownerHeight, 900),
                                                      reference(c.design.getHeight(), c.ownerHeight, 900)));
}

TEST_P(ScaledGeometryTest, ReturningToDesignSizeRestoresDesignBounds)
{
    const ScaleCase c = GetParam();
    juce::Component child;
    child.setBounds(c.design);
    helper.registerComponent(child);
    // Passing through 333 and back would pile up rounding errors if each step started from the
    // current bounds. Starting from the record every time, the final step at 900 has to give the
    // design bounds exactly.
    for (int height : { c.ownerHeight, 333, c.ownerHeight, 900 })
    {
        owner.setSize(height * 16 / 9, height);
        helper.restoreCentrePosition(child);
    }
    EXPECT_EQ(child.getBounds(), c.design);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledGeometryTest, testing::ValuesIn(scaleCases));

TEST_F(ResizeHelperTest, HalfScaleRoundsCentreTiesToEven)
{
    juce::Component child;
    child.setBounds(100, 200, 50, 30);
    helper.registerComponent(child);
    owner.setSize(800, 450);
    EXPECT_DOUBLE_EQ(helper.getScale(), 0.5);

    helper.setCentrePosition(child, 125, 215);

    EXPECT_EQ(child.getWidth(), 25);
    EXPECT_EQ(child.getHeight(), 15);
    // 62.5 goes down to 62 and 107.5 up to 108; rounding halves upwards would give 63 for x.
    EXPECT_EQ(child.getBounds().getCentre(), juce::Point<int>(62, 108));
}

TEST_F(ResizeHelperTest, RecordIsTakenOnceAndNeverFollowsTheChild)
{
    juce::Component child;
    child.setBounds(100, 200, 50, 30);
    helper.registerComponent(child);
    child.setBounds(0, 0, 400, 400);
    // A second registration must not overwrite the record with the 400 by 400 bounds set just
    // before.
    helper.registerComponent(child);

    const ComponentResizeHelper::Dimensions& d = helper.getDimensions(child);
    EXPECT_EQ(d.width, 50);
    EXPECT_EQ(d.height, 30);
    EXPECT_EQ(d.centreX, 125);
    EXPECT_EQ(d.centreY, 215);

    helper.restoreCentrePosition(child);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(100, 200, 50, 30));
}

TEST_F(ResizeHelperTest, LabelFontHeightIsTruncatedThenScaled)
{
    juce::Label label;
    label.setFont(juce::Font(13.6f));
    label.setBounds(10, 20, 100, 20);
    helper.registerLabel(label);
    EXPECT_EQ(helper.getDimensions(label).fontHeight, 13);

    owner.setSize(800, 450);
    helper.restoreLabelLayout(label);

    // The recorded 13 is halved without rounding. Scaling the original 13.6 would give 6.8
    // instead.
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 6.5f);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(5, 10, 50, 10));
}

TEST_F(ResizeHelperTest, TextEditorFontIsScaled)
{
    juce::TextEditor editor;
    editor.setText("Crunch");
    owner.setSize(3200, 1800);

    helper.setTextEditorFontHeight(editor, 12.0f);

    EXPECT_FLOAT_EQ(editor.getFont().getHeight(), 24.0f);
    EXPECT_EQ(editor.getText(), juce::String("Crunch"));
}

TEST_F(ResizeHelperTest, UnregisteredComponentsAreLeftAlone)
{
    juce::Component child;
    child.setBounds(10, 10, 40, 20);
    owner.setSize(800, 450);

    // Without a record there is no design size to return to, so the call does nothing even though
    // the owner is at half scale.
    helper.restoreCentrePosition(child);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(10, 10, 40, 20));

    // Keeps its size and stays unknown to the helper.
    helper.setScaledCentre(child, 200, 100);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(80, 40, 40, 20));
    EXPECT_FALSE(helper.isRegistered(child));

    juce::Label label;
    label.setBounds(10, 10, 40, 20);
    helper.restoreLabelLayout(label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(10, 10, 40, 20));
}

TEST_F(ResizeHelperTest, CentreFromMiddleAndRelativeToReference)
{
    juce::Component reference;
    reference.setBounds(380, 180, 40, 40);
    juce::Component child;
    child.setBounds(0, 0, 20, 10);
    helper.registerComponent(reference);
    helper.registerComponent(child);
    owner.setSize(800, 450);
    helper.restoreCentrePosition(reference);
    ASSERT_EQ(reference.getBounds().getCentre(), juce::Point<int>(200, 100));

    // (200, 100) px is (400, 200) in design units; 30 to the right of it.
    helper.setCentreRelativeTo(child, reference, 30, -10);
    // The target is (430, 190) in design units, which is (215, 95) in pixels. The 10 by 5 child
    // then starts 5 to the left and, with 2.5 truncated, 2 above.
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(215 - 5, 95 - 2, 10, 5));

    helper.setCentreFromMiddle(child, -100, 50);
    // The middle of the design is (800, 450), so the offset leads to (700, 500) and, at half
    // scale, (350, 250).
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(350 - 5, 250 - 2, 10, 5));
}

TEST_F(ResizeHelperTest, ChildBornAtADeletedChildsAddressGetsItsOwnRecord)
{
    // Building both components in one buffer guarantees that they share an address, which the heap
    // would not. Their destructors therefore have to be called by hand.
    alignas(juce::Component) unsigned char storage[sizeof(juce::Component)];
    auto* first = new (storage) juce::Component();
    first->setBounds(100, 200, 50, 30);
    helper.registerComponent(*first);
    first->~Component();

    auto* second = new (storage) juce::Component();
    second->setBounds(10, 20, 60, 40);
    // Fails if the record of the first component outlived it, since the address is the same.
    EXPECT_FALSE(helper.isRegistered(*second));
    helper.registerComponent(*second);
    EXPECT_EQ(helper.getDimensions(*second).width, 60);
    EXPECT_EQ(helper.getDimensions(*second).centreY, 40);
    second->~Component();
}

TEST(ResizeHelperLifetime, ChildrenOutliveTheHelperSafely)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component owner;
    owner.setSize(1600, 900);
    auto child = std::make_unique<juce::Component>();
    {
        ComponentResizeHelper helper(owner, 1600, 900);
        helper.registerComponent(*child);
        ASSERT_TRUE(helper.isRegistered(*child));
    }
    // Would call back into the destroyed helper had it kept listening.
    child.reset();
    // The owner is left as it was: a new helper takes it and its new children.
    juce::Component second;
    ComponentResizeHelper again(owner, 1600, 900);
    again.registerComponent(second);
    EXPECT_TRUE(again.isRegistered(second));
}
} // namespace
