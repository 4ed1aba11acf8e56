#include "MainEditorFixture.h"

#include "support/UiPainting.h"

#include <functional>

using namespace EditorTest;

namespace
{
const char* const viewNames[] = { "stompboxes", "amplifier", "cabinet", "equalizer", "effects" };

// More than one colour inside the rectangle of the picture.
bool holdsSeveralColours(const juce::Image& image, juce::Rectangle<int> area)
{
    return ! Corvane::test::isOneColour(image.getClippedImage(area));
}

// The box around every pixel that differs between two pictures of one size.
juce::Rectangle<int> differingBox(const juce::Image& a, const juce::Image& b)
{
    int left = a.getWidth(), top = a.getHeight(), right = -1, bottom = -1;
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pa.getPixelColour(x, y) != pb.getPixelColour(x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
}

void checkRegions(const juce::Image& shot, double scale, const std::string& what)
{
    const auto s = [scale](int v) { return static_cast<int>(v * scale); };
    EXPECT_TRUE(holdsSeveralColours(shot, { 0, 0, s(1600), s(80) })) << what << ": top bar";
    EXPECT_TRUE(holdsSeveralColours(shot, { 0, s(80), s(1600), s(760) })) << what << ": view";
    EXPECT_TRUE(holdsSeveralColours(shot, { 0, s(840), s(1600), s(60) })) << what << ": footer";
}
} // namespace

TEST_F(MainEditorTest, EachModuleViewAtTheDesignSize)
{
    Editor& e = openEditor();
    e.setSize(1600, 900);
    for (int view = 0; view < 5; ++view)
    {
        e.showView(view);
        e.onIdle();
        const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(e, "editor", viewNames[view]);
        EXPECT_TRUE(shots.saved);
        ASSERT_EQ(shots.oneX.getBounds(), juce::Rectangle<int>(0, 0, 1600, 900));
        ASSERT_EQ(shots.twoX.getBounds(), juce::Rectangle<int>(0, 0, 3200, 1800));
        checkRegions(shots.oneX, 1.0, viewNames[view]);
        checkRegions(shots.twoX, 2.0, viewNames[view]);
    }
}

TEST_F(MainEditorTest, TheDefaultViewAtTheSmallestAndLargestScale)
{
    for (const double scale : { 0.55, 2.0 })
    {
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        e.onIdle();
        const juce::Image shot = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_EQ(shot.getWidth(), static_cast<int>(1600 * scale));
        ASSERT_EQ(shot.getHeight(), static_cast<int>(900 * scale));
        const juce::String name = scale < 1.0 ? "window-0.55" : "window-2";
        ASSERT_TRUE(Corvane::test::writePng(shot, Corvane::test::testArtefactsFolder().getChildFile("editor").getChildFile(name + ".png")));
        checkRegions(shot, scale, name.toStdString());
    }
}

// Hiding one control changes only pixels within its own bounds, and twice as
// far across at twice the scale.
TEST_F(MainEditorTest, EachControlPaintsOnlyWithinItsBounds)
{
    using Pick = std::function<juce::Component&(Editor&)>;
    const struct
    {
        const char* name;
        Pick child;
    } controls[] = {
        { "preset selector", [](Editor& e) -> juce::Component& { return e.getPresetSelector(); } },
        { "previous", [](Editor& e) -> juce::Component& { return e.getPreviousButton(); } },
        { "next", [](Editor& e) -> juce::Component& { return e.getNextButton(); } },
        { "save", [](Editor& e) -> juce::Component& { return e.getSaveButton(); } },
        { "routing selector", [](Editor& e) -> juce::Component& { return e.getRoutingSelector(); } },
        { "routing lock", [](Editor& e) -> juce::Component& { return e.getRoutingLockButton(); } },
        { "resize", [](Editor& e) -> juce::Component& { return e.getResizeButton(); } },
        { "logo", [](Editor& e) -> juce::Component& { return e.getLogoButton(); } },
        { "settings", [](Editor& e) -> juce::Component& { return e.getSettingsButton(); } },
        { "MIDI", [](Editor& e) -> juce::Component& { return e.getMidiButton(); } },
        { "tuner", [](Editor& e) -> juce::Component& { return e.getTunerButton(); } },
        { "shown view", [](Editor& e) -> juce::Component& { return *e.getModuleView(e.getActiveView()); } },
        { "footer", [](Editor& e) -> juce::Component& { return e.getFooter(); } },
    };
    std::map<std::string, juce::Rectangle<int>> boxes[2];
    for (const double scale : { 1.0, 2.0 })
    {
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        e.onIdle();
        const juce::Image all = Corvane::test::paintComponent(e, 1.0f);
        for (const auto& c : controls)
        {
            juce::Component& child = c.child(e);
            child.setVisible(false);
            const juce::Image without = Corvane::test::paintComponent(e, 1.0f);
            child.setVisible(true);
            const juce::Rectangle<int> box = differingBox(all, without);
            EXPECT_FALSE(box.isEmpty()) << c.name << " paints nothing at " << scale;
            EXPECT_TRUE(child.getBounds().expanded(2).contains(box))
                << c.name << " at " << scale << ": " << box.toString() << " outside " << child.getBounds().toString();
            boxes[scale > 1.0 ? 1 : 0][c.name] = box;
        }
    }
    for (const auto& c : controls)
    {
        const juce::Rectangle<int> one = boxes[0][c.name], two = boxes[1][c.name];
        EXPECT_NEAR(two.getWidth(), 2 * one.getWidth(), 4) << c.name;
        EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 4) << c.name;
    }
}
