#include "ui/images/ImageHelper.h"
#include "ui/images/ScaledPicture.h"

#include "cabinet/resources_juce/PictureCache.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Each frame of the copy against that frame rescaled on its own, as a knob
// drew it before: nothing of the neighbouring frames bleeds in.
void expectFramesRescaledOneByOne(const juce::Image& copy, const juce::Image& picture, int numFrames, int width,
                                  int height)
{
    ASSERT_EQ(copy.getWidth(), width);
    ASSERT_EQ(copy.getHeight(), height * numFrames);
    const int sourceHeight = picture.getHeight() / numFrames;
    for (int frame = 0; frame < numFrames; ++frame)
    {
        const juce::Image alone = picture.getClippedImage({0, frame * sourceHeight, picture.getWidth(), sourceHeight})
                                      .rescaled(width, height, juce::Graphics::mediumResamplingQuality);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const juce::Colour a = copy.getPixelAt(x, frame * height + y), b = alone.getPixelAt(x, y);
                // Resampling may round one step apart, no more.
                ASSERT_LE(std::abs(a.getAlpha() - b.getAlpha()), 1) << "frame " << frame << " at " << x << ", " << y;
                ASSERT_LE(std::abs(a.getRed() - b.getRed()), 1) << "frame " << frame << " at " << x << ", " << y;
                ASSERT_LE(std::abs(a.getGreen() - b.getGreen()), 1) << "frame " << frame << " at " << x << ", " << y;
                ASSERT_LE(std::abs(a.getBlue() - b.getBlue()), 1) << "frame " << frame << " at " << x << ", " << y;
            }
    }
}
} // namespace

// A picture of the archives at one size: one copy for every holder, each
// frame scaled as the knob scaled it before; another size is another copy,
// and the picture's own size is the picture.
TEST(ScaledPicture, HoldersOfOneSizeShareOneCopyOfFramesScaledOneByOne)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::Image picture = ImageHelper::getImage("KnobDefault.png");
    ASSERT_EQ(picture.getHeight(), 12);
    juce::Component owner;
    ScaledPicture first(owner), second(owner), other(owner), whole(owner);
    const juce::Image& made = first.get(picture, 2, 5, 4, juce::Graphics::mediumResamplingQuality);
    expectFramesRescaledOneByOne(made, picture, 2, 5, 4);
    EXPECT_EQ(second.get(picture, 2, 5, 4, juce::Graphics::mediumResamplingQuality).getPixelData(), made.getPixelData());
    EXPECT_NE(other.get(picture, 2, 9, 7, juce::Graphics::mediumResamplingQuality).getPixelData(), made.getPixelData());
    expectFramesRescaledOneByOne(other.get(picture, 2, 9, 7, juce::Graphics::mediumResamplingQuality), picture, 2, 9, 7);
    const juce::Image& own = whole.get(picture, 2, 12, 6, juce::Graphics::mediumResamplingQuality);
    expectFramesRescaledOneByOne(own, picture, 2, 12, 6);
    EXPECT_EQ(ScaledPicture::getNumHoldingCopies(), 4);

    // Nothing for what cannot be drawn.
    ScaledPicture none(owner);
    EXPECT_FALSE(none.get({}, 1, 5, 5, juce::Graphics::mediumResamplingQuality).isValid());
    EXPECT_FALSE(none.get(picture, 1, 0, 5, juce::Graphics::mediumResamplingQuality).isValid());
    EXPECT_FALSE(none.get(picture, 13, 5, 5, juce::Graphics::mediumResamplingQuality).isValid());
}

// A copy goes once its component has not shown for the delay: hidden, under
// a hidden parent, or in no window. One that shows keeps it, and one shown
// again in time too; the next paint makes a released copy again.
TEST(ScaledPicture, ACopyGoesAWhileAfterItsComponentStoppedShowing)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    if (! hasDisplay())
        GTEST_SKIP() << "a component shows only in a window";
    const juce::Image picture = ImageHelper::getImage("KnobDefault.png");
    juce::Component window, shown, hidden, inHiddenParent, hiddenParent, backInTime, nowhere;
    window.setSize(40, 40);
    for (juce::Component* child : {&shown, &hiddenParent, &backInTime})
        window.addAndMakeVisible(child);
    window.addChildComponent(hidden);
    hiddenParent.addAndMakeVisible(inHiddenParent);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);

    struct Holder
    {
        const char* what;
        juce::Component& owner;
        bool keeps;
    } holders[] = {
        {"shown", shown, true},
        {"hidden", hidden, false},
        {"under a hidden parent", inHiddenParent, false},
        {"shown again in time", backInTime, true},
        {"in no window", nowhere, false},
    };
    std::vector<std::unique_ptr<ScaledPicture>> pictures;
    for (const Holder& holder : holders)
    {
        pictures.push_back(std::make_unique<ScaledPicture>(holder.owner));
        ASSERT_TRUE(pictures.back()->get(picture, 1, 6, 6, juce::Graphics::mediumResamplingQuality).isValid());
    }
    hiddenParent.setVisible(false);
    backInTime.setVisible(false);
    // The first look notes which stopped showing; nothing goes yet.
    ScaledPicture::releaseUnshown();
    for (auto& held : pictures)
        EXPECT_TRUE(held->holdsCopy());
    backInTime.setVisible(true);
    ScaledPicture::releaseUnshown();
    juce::Thread::sleep(ScaledPicture::releaseDelayMilliseconds + 100);
    ScaledPicture::releaseUnshown();
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i]->holdsCopy(), holders[i].keeps) << holders[i].what;

    EXPECT_TRUE(pictures[1]->get(picture, 1, 6, 6, juce::Graphics::mediumResamplingQuality).isValid());
    ScaledPicture::releaseWithin(window);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(pictures[i]->holdsCopy()) << holders[i].what << ": released with what holds it";
    window.removeFromDesktop();
}
