#include "MainEditorFixture.h"

#include "cabinet/resources_juce/PictureCache.h"
#include "ui/images/ScaledPicture.h"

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

// Every view of two instances' editors, as a user clicks through them: the
// large pictures are held only at the size they are drawn, one copy for
// every knob and editor that draws one at that size; a view that went gets
// its copies back packed, not decoded again; and once both editors are
// closed the cache holds nothing.
TEST_F(MainEditorTest, EveryViewOfTwoEditorsSharesItsCopiesAndTheLastCloseLeavesNothing)
{
    PictureCache& cache = PictureCache::getInstance();
    // Icons and buttons are drawn at their own size: a few small pictures
    // stay decoded whole while an editor is open, no strip or background.
    constexpr long long smallPictures = 4ll << 20;
    auto other = std::make_unique<PraxelAudioApplication>();
    Editor& first = openEditor();
    std::unique_ptr<juce::AudioProcessorEditor> made(other->createEditorIfNeeded());
    auto* second = dynamic_cast<Editor*>(made.get());
    ASSERT_NE(second, nullptr);

    for (int view = Editor::stompboxView; view <= Editor::effectsView; ++view)
    {
        first.showView(view);
        paint(first);
    }
    const long long scalings = cache.getNumScalings();
    const long long decodes = cache.getNumDecodes();
    const int copies = cache.getNumScaled();
    EXPECT_GT(copies, 0);
    EXPECT_GT(ScaledPicture::getNumHoldingCopies(), 2 * copies) << "knobs of one strip and size share a copy";
    EXPECT_LT(cache.getDecodedBytes(), smallPictures) << "a strip or background stayed decoded whole";

    for (int view = Editor::stompboxView; view <= Editor::effectsView; ++view)
    {
        second->showView(view);
        paint(*second);
    }
    EXPECT_EQ(cache.getNumScalings(), scalings) << "the second editor made copies the first had";
    EXPECT_EQ(cache.getNumDecodes(), decodes);
    EXPECT_EQ(cache.getNumScaled(), copies);

    // A view's pictures released, then the view shown again: unpacked, not decoded.
    ScaledPicture::releaseWithin(first.getStompboxesView());
    ScaledPicture::releaseWithin(second->getStompboxesView());
    EXPECT_LT(cache.getNumScaled(), copies);
    EXPECT_GT(cache.getNumPacked(), 0);
    const long long unpackings = cache.getNumUnpackings();
    first.showView(Editor::stompboxView);
    paint(first);
    EXPECT_GT(cache.getNumUnpackings(), unpackings);
    EXPECT_EQ(cache.getNumDecodes(), decodes);

    other->editorBeingDeleted(second);
    made.reset();
    EXPECT_GT(cache.getNumScaled(), 0) << "the open editor's copies went with the other";
    closeEditor();
    EXPECT_EQ(cache.getNumSessions(), 0);
    EXPECT_EQ(cache.getNumScaled(), 0);
    EXPECT_EQ(ScaledPicture::getNumHoldingCopies(), 0) << "module editors outliving the window kept copies";
    EXPECT_EQ(cache.getNumDecoded(), 0);
    EXPECT_EQ(cache.getDecodedBytes(), 0);
    EXPECT_EQ(cache.getNumPacked(), 0);
    other.reset();
}
