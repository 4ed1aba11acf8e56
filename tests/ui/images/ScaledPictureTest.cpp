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

namespace
{
// Draws the knob picture scaled through a holder, and a selector picture at
// its own size.
class Drawing : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int size = juce::roundToInt(static_cast<float>(getWidth()) * scale);
        if (held.get(strip, 2, size, size, juce::Graphics::mediumResamplingQuality).isValid())
            held.drawFrame(g, 0, 0.0f, 0.0f, scale);
        g.drawImageAt(whole, 0, 0);
        ++paints;
    }

    juce::Image strip = ImageHelper::getImage("KnobDefault.png");
    juce::Image whole = ImageHelper::getModelImage("Selector.png", Praxel::Model::Zuza);
    ScaledPicture held {*this};
    int paints = 0;
};
} // namespace

// What a component would draw is asked for without anything made: the
// copies at the pixel scale of its holders, shown or not, and the pictures
// drawn whole; hidden children and those under an opaque sibling are not
// painted, as on screen. A copy at another size goes.
TEST(ScaledPicture, AskingFindsWhatAPaintWouldDrawWithoutMakingIt)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    PictureCache& cache = PictureCache::getInstance();
    const PictureCache::Session session;
    juce::Component view;
    Drawing shown, hidden, covered;
    juce::Component cover;
    view.setSize(40, 40);
    shown.setBounds(0, 0, 10, 10);
    hidden.setBounds(10, 0, 10, 10);
    covered.setBounds(20, 20, 10, 10);
    cover.setBounds(15, 15, 20, 20);
    cover.setOpaque(true);
    view.addAndMakeVisible(shown);
    view.addChildComponent(hidden);
    view.addAndMakeVisible(covered);
    view.addAndMakeVisible(cover);
    ASSERT_TRUE(shown.held.get(shown.strip, 2, 7, 7, juce::Graphics::mediumResamplingQuality).isValid());

    const long long scalings = cache.getNumScalings(), decodes = cache.getNumDecodes();
    const std::vector<PictureCache::ScaleRequest> asked = ScaledPicture::askWithin(view, 2.0f);
    EXPECT_EQ(cache.getNumScalings(), scalings);
    EXPECT_EQ(cache.getNumDecodes(), decodes);
    EXPECT_EQ(shown.paints, 1);
    EXPECT_EQ(hidden.paints, 0);
    EXPECT_EQ(covered.paints, 0);
    EXPECT_FALSE(shown.held.holdsCopy()) << "the copy at another size was kept";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0].whole);
    EXPECT_EQ(asked[0].picture.getPixelData(), shown.strip.getPixelData());
    EXPECT_EQ(asked[0].numFrames, 2);
    EXPECT_EQ(asked[0].frameWidth, 20);
    EXPECT_EQ(asked[0].frameHeight, 20);
    EXPECT_TRUE(asked[1].whole);
    EXPECT_EQ(asked[1].picture.getPixelData(), shown.whole.getPixelData());

    // Made when the view shows: the copy asked for, nothing decoded again.
    ScaledPicture::prepareWithin(view);
    ASSERT_TRUE(shown.held.holdsCopy());
    const juce::Image& made = shown.held.get(shown.strip, 2, 20, 20, juce::Graphics::mediumResamplingQuality);
    EXPECT_EQ(made.getWidth(), 20);
    EXPECT_EQ(made.getHeight(), 40);
    EXPECT_EQ(cache.getNumScalings(), scalings + 1);
}
