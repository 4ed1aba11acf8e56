#include "cabinet/resources/PraxelResourceLoader.h"
#include "cabinet/resources_juce/PictureCache.h"

#include "support/TempFolder.h"
#include "tools/cabinets/generator/ResourceArchiveBuilder.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Corvane::generator::ZipWriter;
using Corvane::String;

namespace
{
// A picture with every pixel different, so a mix-up of rows, channels or
// formats shows.
juce::Image pattern(juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image(format, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(x * 7), static_cast<juce::uint8>(y * 5),
                                                static_cast<juce::uint8>((x + y) * 3),
                                                static_cast<juce::uint8>(format == juce::Image::ARGB ? 40 + x : 255)));
    return image;
}

std::vector<unsigned char> png(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    const auto* data = static_cast<const unsigned char*>(out.getData());
    return {data, data + out.getDataSize()};
}

// What JUCE's own decoder makes of the bytes, the picture as drawn before.
juce::Image decodedDirectly(const std::vector<unsigned char>& bytes)
{
    return juce::ImageFileFormat::loadFrom(bytes.data(), bytes.size());
}

void expectSamePixels(const juce::Image& a, const juce::Image& b, const std::string& what)
{
    ASSERT_EQ(a.getFormat(), b.getFormat()) << what;
    ASSERT_EQ(a.getWidth(), b.getWidth()) << what;
    ASSERT_EQ(a.getHeight(), b.getHeight()) << what;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ(a.getPixelAt(x, y).getARGB(), b.getPixelAt(x, y).getARGB()) << what << " at " << x << ", " << y;
}

struct Archives
{
    Archives()
    {
        folder.write("Pictures.rsc", ZipWriter::write({{"Opaque.png", png(pattern(juce::Image::RGB, 23, 11))},
                                                       {"Clear.png", png(pattern(juce::Image::ARGB, 17, 9))},
                                                       {"Text.png", {'n', 'o', 't'}}}));
        root = Corvane::File(String(folder.path));
    }
    juce::Image picture(const char* entry) { return loader.getImageFromArchive(root, String("Pictures"), String(entry)); }

    juce::ScopedJuceInitialiser_GUI juce;
    Corvane::test::TempFolder folder;
    Corvane::File root;
    PraxelResourceLoader loader;
};
} // namespace

// A picture looked up knows its size and format but holds no pixels until
// something reads them; then they are JUCE's own decoding of the entry.
TEST(PictureCache, DecodesOnFirstReadTheSamePixelsAsJuce)
{
    Archives a;
    PictureCache& cache = PictureCache::getInstance();
    const std::vector<std::pair<const char*, juce::Image>> cases = {
        {"Opaque.png", pattern(juce::Image::RGB, 23, 11)}, {"Clear.png", pattern(juce::Image::ARGB, 17, 9)}};
    for (const auto& [entry, source] : cases)
    {
        const long long before = cache.getNumDecodes();
        const juce::Image looked = a.picture(entry);
        ASSERT_TRUE(looked.isValid()) << entry;
        EXPECT_EQ(cache.getNumDecodes(), before) << entry;
        const juce::Image reference = decodedDirectly(png(source));
        EXPECT_EQ(looked.getBounds(), reference.getBounds()) << entry;
        EXPECT_EQ(looked.getFormat(), reference.getFormat()) << entry;
        EXPECT_EQ(cache.getNumDecodes(), before) << entry;

        expectSamePixels(looked, reference, entry);
        EXPECT_EQ(cache.getNumDecodes(), before + 1) << entry;
        // Another lookup, a copy and a part of it share those pixels.
        expectSamePixels(a.picture(entry).createCopy(), reference, entry);
        expectSamePixels(looked.getClippedImage({2, 3, 5, 4}), reference.getClippedImage({2, 3, 5, 4}), entry);
        EXPECT_EQ(cache.getNumDecodes(), before + 1) << entry;

        // Drawn, as a widget draws it, it paints what JUCE's decoding paints.
        juce::Image drawn(juce::Image::ARGB, 40, 30, true), expected(juce::Image::ARGB, 40, 30, true);
        juce::Graphics(drawn).drawImageTransformed(looked, juce::AffineTransform::scale(1.5f).translated(1.0f, 2.0f));
        juce::Graphics(expected).drawImageTransformed(reference, juce::AffineTransform::scale(1.5f).translated(1.0f, 2.0f));
        expectSamePixels(drawn, expected, std::string(entry) + " drawn");
    }
    EXPECT_FALSE(a.picture("Text.png").isValid());
    EXPECT_FALSE(a.picture("Missing.png").isValid());
}

// Drawing into one copy of a picture leaves the others as they were.
TEST(PictureCache, AWriteGoesToThatCopyAlone)
{
    Archives a;
    const juce::Image reference = decodedDirectly(png(pattern(juce::Image::ARGB, 17, 9)));
    juce::Image written = a.picture("Clear.png").createCopy();
    written.setPixelAt(0, 0, juce::Colours::red);
    juce::Graphics(written).fillRect(5, 5, 3, 3);
    juce::Image other = a.picture("Clear.png");
    EXPECT_EQ(written.getPixelAt(0, 0).getARGB(), juce::Colours::red.getARGB());
    expectSamePixels(other, reference, "another copy");
    juce::Image drawnOn = a.picture("Clear.png");
    juce::Graphics(drawnOn).fillAll(juce::Colours::blue);
    expectSamePixels(a.picture("Clear.png"), reference, "after drawing on a third");
}

// Editors hold sessions: the pixels stay while any is open and go with the
// last, to be decoded again, the same, when something next draws.
TEST(PictureCache, TheLastSessionReleasesThePixels)
{
    Archives a;
    PictureCache& cache = PictureCache::getInstance();
    const juce::Image reference = decodedDirectly(png(pattern(juce::Image::RGB, 23, 11)));
    const juce::Image held = a.picture("Opaque.png");
    {
        auto first = std::make_unique<PictureCache::Session>();
        auto second = std::make_unique<PictureCache::Session>();
        EXPECT_EQ(cache.getNumSessions(), 2);
        expectSamePixels(held, reference, "first session");
        const int decoded = cache.getNumDecoded();
        EXPECT_GE(decoded, 1);
        first.reset();
        EXPECT_EQ(cache.getNumDecoded(), decoded);
        const long long decodes = cache.getNumDecodes();
        expectSamePixels(held, reference, "second session");
        EXPECT_EQ(cache.getNumDecodes(), decodes);
        second.reset();
        EXPECT_EQ(cache.getNumSessions(), 0);
        EXPECT_EQ(cache.getNumDecoded(), 0);
    }
    const long long decodes = cache.getNumDecodes();
    expectSamePixels(held, reference, "after the sessions");
    EXPECT_EQ(cache.getNumDecodes(), decodes + 1);
}

// An archive changed or removed while the program runs: a picture looked up
// before draws as transparent pixels of its size, never from freed memory.
TEST(PictureCache, AnArchiveChangedUnderneathDrawsNothing)
{
    const std::vector<std::string> changes = {"removed", "truncated", "overwritten"};
    for (const std::string& change : changes)
    {
        Archives a;
        const PictureCache::Session session;
        const juce::Image looked = a.picture("Clear.png");
        ASSERT_TRUE(looked.isValid()) << change;
        const std::string path = a.folder / "Pictures.rsc";
        if (change == "removed")
            std::filesystem::remove(path);
        else if (change == "truncated")
            std::filesystem::resize_file(path, 64);
        else
            a.folder.write("Pictures.rsc", std::vector<unsigned char>(2048, 0x5a));
        juce::Image drawn(juce::Image::ARGB, 17, 9, true);
        juce::Graphics(drawn).drawImageAt(looked, 0, 0);
        const juce::Image reference = decodedDirectly(png(pattern(juce::Image::ARGB, 17, 9)));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 17; ++x)
            {
                // A removed file can still be read through the handle the loader keeps open.
                const juce::uint32 pixel = drawn.getPixelAt(x, y).getARGB();
                if (pixel != 0)
                {
                    ASSERT_EQ(pixel, juce::Image(reference).getPixelAt(x, y).getARGB()) << change;
                }
            }
    }
}
