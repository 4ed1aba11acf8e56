/*
 * Checks which pictures ImageHelper finds, in which archive, and what it hands back when there is
 * none. The expected sizes come from the small archives that the fixture environment writes before
 * the first test runs, so a change there has to be matched here. Since selector widths differ from
 * model to model, a picture's width also tells which archive it was read from. The application
 * icons are checked separately against the data in AppIconData.
 */
#include "ui/images/ImageHelper.h"

#include "ui/images/ResourceFixtures.h"
#include "support/RunTogether.h"
#include "ui/images/AppIconData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

using Praxel::Model;

TEST(ImageHelper, ProductArchiveIsNamedAfterTheProduct)
{
    EXPECT_EQ(ImageHelper::getProductArchiveName(), Corvane::String("Brelanza Tollan OD"));
}

TEST(ImageHelper, ProductPicturesAndMissingOnes)
{
    const juce::Image knob = ImageHelper::getImage("KnobDefault.png");
    ASSERT_TRUE(knob.isValid());
    EXPECT_EQ(knob.getWidth(), 12);

    // Missing, undecodable or misnamed entries give nothing, and the loader
    // keeps serving what it has afterwards.
    const juce::String names[] = {"Missing.png", "Broken.png", "knobdefault.png", " KnobDefault.png", "",
                                  juce::String::repeatedString("x", 1000), "Background.png"};
    for (const auto& name : names)
    {
        // Cutting the name to 40 characters keeps the trace readable for the entry of 1000.
        SCOPED_TRACE(name.substring(0, 40).toStdString());
        EXPECT_TRUE(ImageHelper::getImage(name).isNull());
        EXPECT_TRUE(ImageHelper::getImage("KnobDefault.png").isValid());
    }
}

TEST(ImageHelper, ModelPicturesComeFromTheModelsOwnArchive)
{
    const juce::Image background = ImageHelper::getModelImage("Background.png", Model::DualDelay);
    ASSERT_TRUE(background.isValid());
    EXPECT_EQ(background.getWidth(), 30);
    EXPECT_EQ(background.getHeight(), 10);
    EXPECT_TRUE(ImageHelper::getModelImage("Background.png", Model::Reverb).isNull());
    EXPECT_TRUE(ImageHelper::getModelImage("KnobDefault.png", Model::DualDelay).isNull())
        << "a model picture never falls back to the product archive";
}

TEST(ImageHelper, ValuesThatNameNoModelGiveNoPicture)
{
    // Selector.png is in the archive of each model but Chorus, so an index wrongly wrapped or
    // clamped onto one of those models would yield a picture and fail here.
    for (int value : {8, -1, 9, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        EXPECT_TRUE(ImageHelper::getModelImage("Selector.png", Model::fromIndex(value)).isNull()) << value;
}

TEST(ImageHelper, DrawableImages)
{
    auto knob = ImageHelper::createDrawableImage("KnobDefault.png");
    auto* knobImage = dynamic_cast<juce::DrawableImage*>(knob.get());
    ASSERT_NE(knobImage, nullptr);
    EXPECT_EQ(knobImage->getImage().getWidth(), 12);

    // A missing picture still gives a drawable, just one with a null image, so callers get an
    // object either way. createAppIconDrawable differs: it returns a null pointer.
    auto missing = ImageHelper::createDrawableImage("Missing.png");
    auto* missingImage = dynamic_cast<juce::DrawableImage*>(missing.get());
    ASSERT_NE(missingImage, nullptr);
    EXPECT_TRUE(missingImage->getImage().isNull());
}

TEST(ImageHelper, ApplicationIcons)
{
    struct Case
    {
        const char* fileName;
        int size; // 0: no icon
    };
    // Icons are asked for by file name, dot and case included. The resource name with its
    // underscore, a trailing space and the names of other icons find nothing.
    const Case cases[] = {
        {"Vrw_Icon_Mac_512x512.png", 512}, {"Vrw_Icon_Win_256x256.png", 256}, {"vrw_icon_win_256x256.png", 0},
        {"Vrw_Icon_Win_256x256_png", 0},   {"IconSearch.svg", 0},            {"IconReset.svg", 0},
        {"", 0},                           {"Vrw_Icon_Win_256x256.png ", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        auto icon = ImageHelper::createAppIconDrawable(c.fileName);
        if (c.size == 0)
        {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getDrawableBounds().getWidth(), c.size);
        EXPECT_EQ(icon->getDrawableBounds().getHeight(), c.size);
    }
}

TEST(ImageHelper, IconResourcesAreFoundByTheirResourceNames)
{
    for (int i = 0; i < AppIconData::namedResourceListSize; ++i)
    {
        int size = 0;
        const char* data = AppIconData::getNamedResource(AppIconData::namedResourceList[i], size);
        ASSERT_NE(data, nullptr);
        EXPECT_GT(size, 0);
        const juce::Image image = juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
        // The order of the list matters: the first entry is the 512 pixel icon and the later ones
        // are 256 pixels wide.
        EXPECT_EQ(image.getWidth(), i == 0 ? 512 : 256);
        // A resource name is the file name with dots turned into underscores, so
        // Vrw_Icon_Mac_512x512.png becomes Vrw_Icon_Mac_512x512_png.
        EXPECT_EQ(juce::String(AppIconData::originalFilenames[i]).replaceCharacter('.', '_'),
                  juce::String(AppIconData::namedResourceList[i]));
    }
    for (const char* other : {"Vrw_Icon_Mac_512x512.png", "IconSearch.svg", "", "Vrw_Icon_Mac_512x512_pn"})
    {
        // Starting from 123 proves that a failed lookup writes 0 instead of leaving the old size
        // beside a null pointer.
        int size = 123;
        EXPECT_EQ(AppIconData::getNamedResource(other, size), nullptr) << other;
        EXPECT_EQ(size, 0) << other;
    }
    int size = 123;
    EXPECT_EQ(AppIconData::getNamedResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(ImageHelper, HalfScaleTransform)
{
    const auto& first = ImageHelper::getHalfScaleTransform();
    EXPECT_EQ(&first, &ImageHelper::getHalfScaleTransform());
    float x = 2, y = 4;
    // The point is changed in place, from (2, 4) to (1, 2).
    first.transformPoint(x, y);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
}

TEST(ImageHelper, EachSelectorFactoryReadsItsOwnArchive)
{
    for (int value = 0; value < Model::numModels; ++value)
    {
        const auto* descriptor = Model::getDescriptor(Model::fromIndex(value));
        SCOPED_TRACE(descriptor->getName().toStdString());
        const auto factory = descriptor->getSelectorImageFactory();
        ASSERT_TRUE(static_cast<bool>(factory));
        const juce::Image selector = factory();
        if (value == Model::Chorus)
        {
            EXPECT_TRUE(selector.isNull()) << "the fixture's chorus archive has no selector";
            continue;
        }
        ASSERT_TRUE(selector.isValid());
        // The width is 20 plus the model value, so a factory bound to the wrong model would show
        // up as a wrong number, not merely as another picture.
        EXPECT_EQ(selector.getWidth(), UiTest::fixtureSelectorWidth(value));
        EXPECT_EQ(ImageHelper::getModelImage("Selector.png", Model::fromIndex(value)).getWidth(), selector.getWidth());
    }
}

TEST(ImageHelper, SelectorPicturesFromManyThreadsAtOnce)
{
    constexpr int numThreads = 8;
    std::atomic<int> wrong{0};
    Corvane::test::runTogether(numThreads, [&](int t) {
        for (int round = 0; round < 20; ++round)
        {
            // Offsetting by the thread number makes threads want different models in one round and
            // the same model in neighbouring rounds: thread 0 in round 1 and thread 1 in round 0
            // both ask for model 1.
            const int value = (t + round) % Model::numModels;
            const juce::Image selector = Model::getDescriptor(Model::fromIndex(value))->getSelectorImageFactory()();
            // A null image has width 0, so the missing Chorus selector fits the same comparison.
            const int expected = value == Model::Chorus ? 0 : UiTest::fixtureSelectorWidth(value);
            // Workers only count mismatches; the expectation runs once on the test thread after
            // runTogether returns.
            if (selector.getWidth() != expected)
                wrong.fetch_add(1);
        }
    });
    EXPECT_EQ(wrong.load(), 0);
}
