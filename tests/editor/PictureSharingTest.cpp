#include "MainEditorFixture.h"

#include "cabinet/resources_juce/PictureCache.h"

#include <memory>

using namespace EditorTest;

namespace
{
void render(juce::AudioProcessor& processor)
{
    processor.setPlayConfigDetails(2, 2, 48000.0, 512);
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample(c, i, 0.2f * std::sin(0.05f * static_cast<float>(b * 512 + i)));
        processor.processBlock(buffer, midi);
    }
}

// Paints the editor as its window would, which is when pictures are decoded.
void paint(juce::Component& editor)
{
    const juce::Image painted = editor.createComponentSnapshot(editor.getLocalBounds());
    ASSERT_TRUE(painted.isValid());
}
} // namespace

// A host may make instances that only render audio: they decode no picture,
// and their pictures are not held for them.
TEST_F(MainEditorTest, ARenderOnlyInstanceDecodesNoPicture)
{
    PictureCache& cache = PictureCache::getInstance();
    const long long before = cache.getNumDecodes();
    render(app());
    const auto another = std::make_unique<PraxelAudioApplication>();
    render(*another);
    EXPECT_EQ(cache.getNumDecodes(), before);
    EXPECT_EQ(cache.getNumDecoded(), 0);
    EXPECT_EQ(cache.getNumSessions(), 0);
}

// Two instances' editors opened and closed in turn: the second decodes
// nothing the first has, and the pictures go with the last to close.
TEST_F(MainEditorTest, EditorsOfTwoInstancesShareThePicturesAndTheLastReleasesThem)
{
    PictureCache& cache = PictureCache::getInstance();
    auto other = std::make_unique<PraxelAudioApplication>();

    Editor& first = openEditor();
    EXPECT_EQ(cache.getNumSessions(), 1);
    paint(first);
    const int decoded = cache.getNumDecoded();
    const long long decodes = cache.getNumDecodes();
    EXPECT_GT(decoded, 0);

    std::unique_ptr<juce::AudioProcessorEditor> second(other->createEditorIfNeeded());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache.getNumSessions(), 2);
    paint(*second);
    EXPECT_EQ(cache.getNumDecodes(), decodes) << "the second editor decoded pictures the first had";
    EXPECT_EQ(cache.getNumDecoded(), decoded);

    closeEditor();
    EXPECT_EQ(cache.getNumSessions(), 1);
    EXPECT_EQ(cache.getNumDecoded(), decoded) << "pictures went while an editor still showed them";
    paint(*second);
    EXPECT_EQ(cache.getNumDecodes(), decodes);

    other->editorBeingDeleted(second.get());
    second.reset();
    EXPECT_EQ(cache.getNumSessions(), 0);
    EXPECT_EQ(cache.getNumDecoded(), 0);

    // Opened again, it decodes what it draws anew.
    paint(openEditor());
    EXPECT_GT(cache.getNumDecodes(), decodes);
    EXPECT_GT(cache.getNumDecoded(), 0);
    closeEditor();
    other.reset();
}
