#include "MainEditorFixture.h"

#include "cabinet/resources_juce/PictureCache.h"
#include "ui/images/ScaledPicture.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace EditorTest;

namespace
{
juce::Image paint(juce::Component& editor)
{
    return editor.createComponentSnapshot(editor.getLocalBounds());
}

void setZoom(Editor& e, double zoom)
{
    e.setSize(juce::roundToInt(Editor::designWidth * zoom), juce::roundToInt(Editor::designHeight * zoom));
}

// The sizes of every copy the cache holds or keeps packed, each once.
std::vector<std::array<int, 3>> copySizes()
{
    std::vector<std::array<int, 3>> sizes = PictureCache::getInstance().getCopySizes();
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

int numDifferentPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + 1;
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            different += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return different;
}

constexpr int hiddenViews[] = {Editor::stompboxView, Editor::cabinetView, Editor::equalizerView, Editor::effectsView};
} // namespace

// The editor's first paint makes what shows; the hidden views' pictures are
// made on worker threads while the amplifier view shows.
class ViewPicturesTest : public MainEditorTest
{
protected:
    // Opened on the amplifier view, painted once and the hidden views' step
    // run at once; false when the workers did not finish in time.
    bool openAndPrepare(double zoom)
    {
        setSession(Text::activeView, Corvane::Variant("Amp"));
        Editor& e = openEditor();
        setZoom(e, zoom);
        paint(e);
        e.getViewPictures().prepareHiddenViews();
        return waitForPreparation();
    }

    bool waitForPreparation()
    {
        return pumpUntil([this] { return ! editor->getViewPictures().isPreparing(); }, 60000);
    }
};

// Each view shown after the preparation unpacks its copies and decodes
// nothing, and looks exactly as a view that made its pictures as it painted.
TEST_F(ViewPicturesTest, AViewShownAfterThePreparationDecodesNothingAndLooksTheSame)
{
    PictureCache& cache = PictureCache::getInstance();
    ASSERT_TRUE(openAndPrepare(0.75)) << "the hidden views' pictures were not made in time";
    EXPECT_GT(cache.getNumPacked(), 0);
    std::vector<juce::Image> prepared;
    for (const int view : hiddenViews)
    {
        const long long decodes = cache.getNumDecodes();
        const long long unpackings = cache.getNumUnpackings();
        editor->showView(view);
        prepared.push_back(paint(*editor));
        EXPECT_EQ(cache.getNumDecodes(), decodes) << "view " << view << " decoded pictures as it showed";
        EXPECT_GT(cache.getNumUnpackings(), unpackings) << "view " << view << " made its copies itself";
    }

    // Without the preparation, each view makes its pictures as it paints.
    closeEditor();
    ASSERT_EQ(cache.getNumSessions(), 0);
    setSession(Text::activeView, Corvane::Variant("Amp"));
    Editor& e = openEditor();
    setZoom(e, 0.75);
    paint(e);
    e.getViewPictures().stop();
    for (size_t i = 0; i < std::size(hiddenViews); ++i)
    {
        const long long decodes = cache.getNumDecodes();
        e.showView(hiddenViews[i]);
        const juce::Image unprepared = paint(e);
        EXPECT_GT(cache.getNumDecodes(), decodes) << "view " << hiddenViews[i] << " had its pictures made before";
        EXPECT_EQ(numDifferentPixels(prepared[i], unprepared), 0) << "view " << hiddenViews[i];
    }
}

// The last editor closed while its views' pictures are being made: the jobs
// stop, the workers are joined, and the cache keeps nothing, then or later.
TEST_F(ViewPicturesTest, ClosingTheEditorMidPreparationStopsTheJobsAndLeavesTheCacheEmpty)
{
    PictureCache& cache = PictureCache::getInstance();
    Editor& e = openEditor();
    paint(e);
    e.getViewPictures().prepareHiddenViews();
    ASSERT_TRUE(e.getViewPictures().isPreparing());
    EXPECT_GT(cache.getNumWorkers(), 0);

    closeEditor();
    for (const bool later : {false, true})
    {
        if (later)
            juce::Thread::sleep(300);
        EXPECT_EQ(cache.getNumWorkers(), 0) << (later ? "later" : "at once");
        EXPECT_EQ(cache.getNumSessions(), 0);
        EXPECT_EQ(cache.getNumPacked(), 0) << (later ? "later" : "at once");
        EXPECT_EQ(cache.getNumScaled(), 0) << (later ? "later" : "at once");
        EXPECT_EQ(cache.getNumDecoded(), 0) << (later ? "later" : "at once");
        EXPECT_EQ(cache.getDecodedBytes(), 0) << (later ? "later" : "at once");
    }
}

// A zoom change while the hidden views' pictures are being made: what was
// made or being made at the old size goes, and the cache ends with the very
// copies an editor opened at the new size has.
TEST_F(ViewPicturesTest, AZoomChangeMidPreparationLeavesOnlyCopiesAtTheNewSize)
{
    const struct
    {
        double from, to;
    } cases[] = {{0.75, 1.0}, {1.0, 0.75}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(openAndPrepare(c.to));
        const auto atNewSize = copySizes();
        ASSERT_FALSE(atNewSize.empty());
        closeEditor();

        setSession(Text::activeView, Corvane::Variant("Amp"));
        Editor& e = openEditor();
        setZoom(e, c.from);
        paint(e);
        e.getViewPictures().prepareHiddenViews();
        // Some copies made at the old size, others still to come.
        for (int waited = 0; PictureCache::getInstance().getNumPacked() == 0 && waited < 20000; waited += 2)
            juce::Thread::sleep(2);
        ASSERT_GT(PictureCache::getInstance().getNumPacked(), 0);
        EXPECT_TRUE(e.getViewPictures().isPreparing());
        setZoom(e, c.to);
        paint(e);
        e.getViewPictures().prepareHiddenViews();
        ASSERT_TRUE(waitForPreparation());
        EXPECT_EQ(copySizes(), atNewSize) << "from zoom " << c.from << " to " << c.to;
        closeEditor();
    }
}

// A view clicked while its pictures are still being made makes what it
// lacks itself and looks as it does without any preparation; the jobs still
// under way then change nothing of it.
TEST_F(ViewPicturesTest, AViewShownMidPreparationLooksAsWithoutIt)
{
    for (const int view : {Editor::stompboxView, Editor::effectsView})
    {
        setSession(Text::activeView, Corvane::Variant("Amp"));
        Editor& unprepared = openEditor();
        setZoom(unprepared, 0.75);
        paint(unprepared);
        unprepared.getViewPictures().stop();
        unprepared.showView(view);
        const juce::Image reference = paint(unprepared);
        closeEditor();

        setSession(Text::activeView, Corvane::Variant("Amp"));
        Editor& e = openEditor();
        setZoom(e, 0.75);
        paint(e);
        e.getViewPictures().prepareHiddenViews();
        ASSERT_TRUE(e.getViewPictures().isPreparing());
        e.showView(view);
        EXPECT_EQ(numDifferentPixels(paint(e), reference), 0) << "view " << view << " mid-preparation";
        ASSERT_TRUE(waitForPreparation());
        EXPECT_EQ(numDifferentPixels(paint(e), reference), 0) << "view " << view << " after the preparation";
        closeEditor();
    }
}
