/*
 * Gives a component a copy of its picture at the size it asks for, and goes back to PictureCache
 * only when the request changes or the copy is gone. Each ScaledPicture enters itself in one
 * locked list, which static functions walk to release, remake or list copies for a whole component
 * tree. While ask paints a tree on a context that draws nothing, a thread-local pointer switches
 * get from making copies to noting them. A release keeps the request, so the copy can be made
 * again. References are dropped before collect is called, and copies are scaled outside the list's
 * lock.
 */
#include "ui/images/ScaledPicture.h"

#include "cabinet/resources_juce/PictureCache.h"
#include "cabinet/resources_juce/PictureDecoding.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Every live ScaledPicture, and the timer that releases the copies of those
// that stopped showing; it runs only while some copy is held. Pictures are
// made and destroyed with module editors, which a host may build on its own
// thread while the message thread walks the list: the list has a lock. JUCE
// deletes it at shutdown, while its timer system still stands, so a plug-in
// module unloaded afterwards leaves nothing behind.
class Holders : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    ~Holders() override
    {
        stopTimer();
        // JUCE is shutting down, and the module may go next: no picture is
        // made ahead any more.
        PictureCache::getInstance().stopWorkers();
        // JUCE's singleton macros leave this call to the destructor; without it getInstance would
        // go on handing out the deleted object.
        clearSingletonInstance();
    }

    static Holders& get() { return *getInstance(); }

    void add(ScaledPicture* holder)
    {
        const juce::ScopedLock hold(lock);
        all.push_back(holder);
    }
    void remove(ScaledPicture* holder)
    {
        const juce::ScopedLock hold(lock);
        all.erase(std::remove(all.begin(), all.end(), holder), all.end());
    }
    // The lock is held for the whole walk, so callers leave work on the cache until it returns. A
    // visitor must not make or destroy a ScaledPicture: the lock lets its own thread in again, and
    // the vector would change under the loop.
    template <typename Visit>
    void forEach(Visit&& visit)
    {
        const juce::ScopedLock hold(lock);
        for (ScaledPicture* holder : all)
            visit(holder);
    }

    // Ticks at a third of the release delay, so every 500 ms for 1500. Hiding is noticed up to one
    // tick late, and a copy goes roughly 1.5 to 2 seconds after it. A running timer is left alone,
    // since starting it again would put off its next tick.
    void copyHeld()
    {
        if (! isTimerRunning())
            startTimer(ScaledPicture::releaseDelayMilliseconds / 3);
    }

    // With false, a call after JUCE has deleted the list makes a new one; with true, getInstance
    // would return null, which get dereferences.
    JUCE_DECLARE_SINGLETON(Holders, false)

private:
    Holders() = default;

    void timerCallback() override
    {
        ScaledPicture::releaseUnshown();
        // Counted after the release, so the tick that drops the last copy also stops the timer;
        // copyHeld starts it again.
        if (ScaledPicture::getNumHoldingCopies() == 0)
            stopTimer();
    }

    juce::CriticalSection lock;
    std::vector<ScaledPicture*> all;
};

JUCE_IMPLEMENT_SINGLETON(Holders)

bool isWithin(const juce::Component& component, const juce::Component& within)
{
    return &component == &within || within.isParentOf(&component);
}

// What the paint of askWithin asked for.
struct Asked
{
    std::vector<ScaledPicture*> holders;
    std::vector<juce::Image> whole;
    bool dropped = false;
};
// Null except during ask, which points it at its own result for one paint. Being per thread, it
// leaves get on another thread making copies as usual.
thread_local Asked* asking = nullptr;

// A software renderer that keeps its transforms and clips, so components
// are painted and clipped as on screen, and draws nothing: the pictures of
// the archives drawn whole are noted instead.
class AskingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    AskingContext(const juce::Image& target, float pixelScale, Asked& askedFor)
        : juce::LowLevelGraphicsSoftwareRenderer(target), asked(askedFor)
    {
        addTransform(juce::AffineTransform::scale(pixelScale));
    }

    void fillRect(const juce::Rectangle<int>&, bool) override {}
    void fillRect(const juce::Rectangle<float>&) override {}
    void fillRectList(const juce::RectangleList<float>&) override {}
    void fillPath(const juce::Path&, const juce::AffineTransform&) override {}
    void drawGlyph(int, const juce::AffineTransform&) override {}
    void drawLine(const juce::Line<float>&) override {}
    void drawImage(const juce::Image& image, const juce::AffineTransform&) override { note(image); }
    void setFill(const juce::FillType& fill) override
    {
        // Noted when the fill is set, because the fill methods that would use it are empty here.
        if (fill.isTiledImage())
            note(fill.image);
        juce::LowLevelGraphicsSoftwareRenderer::setFill(fill);
    }
    void clipToImageAlpha(const juce::Image& image, const juce::AffineTransform& transform) override
    {
        note(image);
        // The mask's bounding box replaces its alpha. That clip is never smaller than the mask, so
        // no component under it is skipped by mistake.
        clipToRectangle(image.getBounds().toFloat().transformedBy(transform).getSmallestIntegerContainer());
    }
    // A layer would be a picture of its own the size of the clip.
    void beginTransparencyLayer(float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }

private:
    void note(const juce::Image& image)
    {
        if (image.isValid())
            asked.whole.push_back(image);
    }

    Asked& asked;
};
} // namespace

ScaledPicture::ScaledPicture(juce::Component& ownerToUse) : owner(ownerToUse)
{
    Holders::get().add(this);
}

ScaledPicture::~ScaledPicture()
{
    // Off the list first, so that no walk reaches a holder being destroyed.
    Holders::get().remove(this);
    if (scaled.isValid())
    {
        scaled = {};
        PictureCache::getInstance().collect();
    }
}

const juce::Image& ScaledPicture::get(const juce::Image& source, int frames, int width, int height,
                                      juce::Graphics::ResamplingQuality resampling)
{
    // Pictures are compared by their pixel data's address, not by content. The holder's own
    // reference keeps that data alive, so the address cannot pass to another picture meanwhile.
    const bool sameRequest = source.getPixelData() == picture.getPixelData() && frames == numFrames
                          && width == frameWidth && height == frameHeight && resampling == quality;
    // A copy that already fits is returned without being noted, and an unusable request leaves the
    // holder as it was.
    if (asking != nullptr)
    {
        // Noted, not made; a copy at another size is no use any more.
        if ((sameRequest && scaled.isValid()) || ! source.isValid() || frames < 1 || width <= 0 || height <= 0)
            return scaled;
        if (! sameRequest)
        {
            picture = source;
            numFrames = frames;
            frameWidth = width;
            frameHeight = height;
            quality = resampling;
        }
        if (scaled.isValid())
        {
            scaled = {};
            asking->dropped = true;
        }
        // Leaves the holder as if its copy had been released, the state prepareWithin and
        // getWanted look for. The null image returned makes drawFrame draw nothing.
        ownerBounds = owner.getBounds();
        released = true;
        unshownSince = 0;
        asking->holders.push_back(this);
        return scaled;
    }
    const bool same = scaled.isValid() && sameRequest;
    if (! same)
    {
        // Read before the assignment below lets go of the old copy; collect is called only if
        // there was one.
        const bool replacing = scaled.isValid();
        picture = source;
        numFrames = frames;
        frameWidth = width;
        frameHeight = height;
        quality = resampling;
        scaled = PictureCache::getInstance().getScaled(source, frames, width, height, resampling);
        if (replacing)
            PictureCache::getInstance().collect();
    }
    ownerBounds = owner.getBounds();
    released = false;
    unshownSince = 0;
    if (scaled.isValid())
        Holders::get().copyHeld();
    return scaled;
}

void ScaledPicture::drawFrame(juce::Graphics& g, int frame, float x, float y, float pixelScale) const
{
    if (! scaled.isValid() || frameHeight <= 0 || frame < 0 || frame >= numFrames)
        return;
    // Frames are cut by rows: with a frameHeight of 64, frame 3 starts at row 192. The scale
    // undoes the context's own, so at a pixelScale of 2 a frame 128 pixels wide spans 64 units and
    // again 128 device pixels.
    const juce::Image cut = numFrames == 1 ? scaled : scaled.getClippedImage({0, frame * frameHeight, frameWidth, frameHeight});
    g.drawImageTransformed(cut, juce::AffineTransform::scale(1.0f / pixelScale).translated(x, y));
}

void ScaledPicture::drawPlaced(juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> area,
                               juce::RectanglePlacement placement, juce::Graphics::ResamplingQuality resampling)
{
    if (! source.isValid() || area.isEmpty())
        return;
    const juce::Rectangle<float> target = placement.appliedTo(source.getBounds().toFloat(), area);
    // At a scale of 1.5, a target 100.4 wide at x 10.3 covers 150.6 device pixels, so the copy is
    // 151 wide. Its left edge at 15.45 moves to pixel 15, which is 10.0 in the context's units.
    // The floor of 0.01 keeps a zero scale out of the divisions.
    const float pixelScale = juce::jmax(0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float width = target.getWidth() * pixelScale, height = target.getHeight() * pixelScale;
    // Also keeps a non-finite size away from the integer conversion.
    if (! (width >= 1.0f && height >= 1.0f && width < 65536.0f && height < 65536.0f))
        return;
    if (! get(source, 1, juce::roundToInt(width), juce::roundToInt(height), resampling).isValid())
        return;
    // On whole device pixels, so the copy is drawn without resampling.
    drawFrame(g, 0, std::round(target.getX() * pixelScale) / pixelScale,
              std::round(target.getY() * pixelScale) / pixelScale, pixelScale);
}

// Drops the reference but keeps the request. It does not call collect; the walks that use it do so
// once at their end instead of once for each holder.
void ScaledPicture::release()
{
    if (! scaled.isValid())
        return;
    scaled = {};
    released = true;
    unshownSince = 0;
}

void ScaledPicture::releaseWithin(const juce::Component& within, bool keepPacked)
{
    bool any = false;
    Holders::get().forEach([&](ScaledPicture* holder) {
        if (holder->scaled.isValid() && isWithin(holder->owner, within))
        {
            holder->release();
            any = true;
        }
    });
    if (any)
        PictureCache::getInstance().collect(keepPacked);
}

void ScaledPicture::prepareWithin(const juce::Component& within)
{
    std::vector<ScaledPicture*> waiting;
    std::vector<PictureCache::ScaleRequest> requests;
    Holders::get().forEach([&](ScaledPicture* holder) {
        // An owner that moved or was resized since its last request is passed over, as its next
        // paint may ask for another size.
        if (holder->released && ! holder->scaled.isValid() && holder->owner.getBounds() == holder->ownerBounds
            && isWithin(holder->owner, within))
        {
            waiting.push_back(holder);
            requests.push_back({holder->picture, holder->numFrames, holder->frameWidth, holder->frameHeight,
                                holder->quality});
        }
    });
    if (requests.empty())
        return;
    // Made after the walk, without the lock. Results are matched by index, so waiting and requests
    // must be filled in step.
    const std::vector<juce::Image> made = PictureCache::getInstance().getScaled(requests);
    for (size_t i = 0; i < waiting.size(); ++i)
    {
        waiting[i]->scaled = made[i];
        waiting[i]->released = false;
        waiting[i]->unshownSince = 0;
    }
    Holders::get().copyHeld();
}

void ScaledPicture::releaseUnshown()
{
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    bool any = false;
    Holders::get().forEach([&](ScaledPicture* holder) {
        if (! holder->scaled.isValid())
            return;
        // Zero means showing, so a clock reading of 0 is stored as 1. The unsigned difference
        // survives the counter's wrap: first seen at 4294967000 and now at 1204 gives 296 + 1204 =
        // 1500, enough to release.
        if (isInShownWindow(holder->owner))
            holder->unshownSince = 0;
        else if (holder->unshownSince == 0)
            holder->unshownSince = juce::jmax(1u, now);
        else if (now - holder->unshownSince >= static_cast<juce::uint32>(releaseDelayMilliseconds))
        {
            holder->release();
            any = true;
        }
    });
    if (any)
        PictureCache::getInstance().collect(true);
}

namespace
{
// Paints within on a context that draws nothing; the holders inside note
// what they ask for.
Asked ask(juce::Component& within, float pixelScale)
{
    Asked asked;
    const int width = juce::roundToInt(static_cast<float>(within.getWidth()) * pixelScale);
    const int height = juce::roundToInt(static_cast<float>(within.getHeight()) * pixelScale);
    // For such a size the answer is empty: nothing is prepared, and a later paint makes its copies
    // one by one in get.
    if (width <= 0 || height <= 0 || width >= 65536 || height >= 65536)
        return asked;
    // Mapped and never written: it costs no memory.
    const juce::Image target = PictureDecoding::blankPicture(juce::Image::ARGB, width, height);
    {
        AskingContext context(target, pixelScale, asked);
        juce::Graphics g(context);
        // Puts the previous pointer back however the block is left, so get cannot write to an
        // Asked that is gone, and a nested ask returns to the outer one.
        const struct Asking
        {
            explicit Asking(Asked& now) : outer(asking) { asking = &now; }
            ~Asking() { asking = outer; }
            Asked* const outer;
        } scope(asked);
        // JUCE paints within even when it is hidden itself, but skips its hidden children. The
        // true makes it ignore the component's own alpha.
        within.paintEntireComponent(g, true);
    }
    return asked;
}

// Holders come first and in order, so a caller can match results to them by index; pictures drawn
// whole follow. The conversion is passed in because requestOf is private to ScaledPicture.
std::vector<PictureCache::ScaleRequest> requestsOf(const Asked& asked,
                                                   const std::function<PictureCache::ScaleRequest(ScaledPicture&)>& of)
{
    std::vector<PictureCache::ScaleRequest> requests;
    requests.reserve(asked.holders.size() + asked.whole.size());
    for (ScaledPicture* holder : asked.holders)
        requests.push_back(of(*holder));
    std::vector<const juce::ImagePixelData*> noted;
    for (const juce::Image& picture : asked.whole)
    {
        // Each of the cache's pictures once; others are no concern of the cache.
        if (std::find(noted.begin(), noted.end(), picture.getPixelData()) != noted.end()
            || ! PictureCache::isCachePicture(picture))
            continue;
        noted.push_back(picture.getPixelData());
        PictureCache::ScaleRequest request;
        request.picture = picture;
        request.whole = true;
        requests.push_back(request);
    }
    return requests;
}
} // namespace

PictureCache::ScaleRequest ScaledPicture::requestOf(const ScaledPicture& holder)
{
    return {holder.picture, holder.numFrames, holder.frameWidth, holder.frameHeight, holder.quality, false};
}

std::vector<PictureCache::ScaleRequest> ScaledPicture::askWithin(juce::Component& within, float pixelScale)
{
    const Asked asked = ask(within, pixelScale);
    if (asked.dropped)
        PictureCache::getInstance().collect();
    return requestsOf(asked, requestOf);
}

void ScaledPicture::prepareShown(juce::Component& within, float pixelScale)
{
    const Asked asked = ask(within, pixelScale);
    if (asked.dropped)
        PictureCache::getInstance().collect();
    const std::vector<PictureCache::ScaleRequest> requests = requestsOf(asked, requestOf);
    if (requests.empty())
        return;
    const std::vector<juce::Image> made = PictureCache::getInstance().getScaled(requests);
    // Stops at the holders: the results after them belong to whole pictures, which no holder
    // keeps.
    for (size_t i = 0; i < asked.holders.size(); ++i)
    {
        ScaledPicture& holder = *asked.holders[i];
        holder.scaled = made[i];
        holder.released = false;
        holder.unshownSince = 0;
    }
    Holders::get().copyHeld();
}

bool ScaledPicture::isAsking()
{
    return asking != nullptr;
}

// A holder that was never asked for a picture, or whose last request gave a null image, has
// neither copy nor mark and is left out.
std::vector<PictureCache::ScaleRequest> ScaledPicture::getWanted()
{
    std::vector<PictureCache::ScaleRequest> wanted;
    Holders::get().forEach([&](const ScaledPicture* holder) {
        if (holder->scaled.isValid() || holder->released)
            wanted.push_back(requestOf(*holder));
    });
    return wanted;
}

int ScaledPicture::getNumHoldingCopies()
{
    int count = 0;
    Holders::get().forEach([&](const ScaledPicture* holder) { count += holder->scaled.isValid() ? 1 : 0; });
    return count;
}

bool ScaledPicture::isInShownWindow(const juce::Component& component)
{
    const juce::Component* at = &component;
    // The loop tests every component that has a parent and ends on the top one, so a visible tree
    // that is not on the desktop counts as not showing.
    for (; at->getParentComponent() != nullptr; at = at->getParentComponent())
        if (! at->isVisible())
            return false;
    return at->isVisible() && at->isOnDesktop();
}
