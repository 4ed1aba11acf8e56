/*
 * Decodes a generated picture from an archive into a JUCE image and checks that a missing entry, a
 * missing archive and an undecodable entry each give an invalid image instead of an error.
 */
#include "cabinet/resources/PraxelResourceLoader.h"

#include "support/TempFolder.h"
#include "tools/cabinets/generator/ResourceArchiveBuilder.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

using Corvane::generator::ResourceArchiveBuilder;
using Corvane::generator::ZipWriter;
using Corvane::String;

TEST(PraxelResourceImages, GeneratedPicturesDecode)
{
    // Declared first so that it is destroyed last: JUCE stays initialised until the images and the
    // loader are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    Corvane::test::TempFolder folder;
    folder.write("Zuza.rsc", ZipWriter::write(ResourceArchiveBuilder::modelEntries("Zuza")));
    // A well-formed archive whose entry is three bytes of text, so the lookup succeeds and the
    // failure comes from decoding.
    folder.write("Broken.rsc", ZipWriter::write({ { "Selector.png", { 'n', 'o', 't' } } }));
    const Corvane::File root(String(folder.path));
    PraxelResourceLoader loader;

    const juce::Image selector = loader.getImageFromArchive(root, String("Zuza"), String("Selector.png"));
    ASSERT_TRUE(selector.isValid());
    EXPECT_EQ(selector.getWidth(), 80);
    EXPECT_EQ(selector.getHeight(), 80);
    // The disc in the middle is lighter than the corner.
    EXPECT_GT(selector.getPixelAt(40, 40).getBrightness(), selector.getPixelAt(0, 0).getBrightness());

    EXPECT_FALSE(loader.getImageFromArchive(root, String("Zuza"), String("Missing.png")).isValid());
    EXPECT_FALSE(loader.getImageFromArchive(root, String("Nowhere"), String("Selector.png")).isValid());
    EXPECT_FALSE(loader.getImageFromArchive(root, String("Broken"), String("Selector.png")).isValid());
}
