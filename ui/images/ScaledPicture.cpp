#include "ui/images/ScaledPicture.h"

#include "cabinet/resources_juce/PictureCache.h"

#include <algorithm>
#include <cmath>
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
    template <typename Visit>
    void forEach(Visit&& visit)
    {
        const juce::ScopedLock hold(lock);
        for (ScaledPicture* holder : all)
            visit(holder);
    }

    void copyHeld()
    {
        if (! isTimerRunning())
            startTimer(ScaledPicture::releaseDelayMilliseconds / 3);
    }

    JUCE_DECLARE_SINGLETON(Holders, false)

private:
    Holders() = default;

    void timerCallback() override
    {
        ScaledPicture::releaseUnshown();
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
} // namespace

ScaledPicture::ScaledPicture(juce::Component& ownerToUse) : owner(ownerToUse)
{
    Holders::get().add(this);
}

ScaledPicture::~ScaledPicture()
{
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
    const bool same = scaled.isValid() && source.getPixelData() == picture.getPixelData() && frames == numFrames
                   && width == frameWidth && height == frameHeight && resampling == quality;
    if (! same)
    {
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
    const juce::Image cut = numFrames == 1 ? scaled : scaled.getClippedImage({0, frame * frameHeight, frameWidth, frameHeight});
    g.drawImageTransformed(cut, juce::AffineTransform::scale(1.0f / pixelScale).translated(x, y));
}

void ScaledPicture::drawPlaced(juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> area,
                               juce::RectanglePlacement placement, juce::Graphics::ResamplingQuality resampling)
{
    if (! source.isValid() || area.isEmpty())
        return;
    const juce::Rectangle<float> target = placement.appliedTo(source.getBounds().toFloat(), area);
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

int ScaledPicture::getNumHoldingCopies()
{
    int count = 0;
    Holders::get().forEach([&](const ScaledPicture* holder) { count += holder->scaled.isValid() ? 1 : 0; });
    return count;
}

bool ScaledPicture::isInShownWindow(const juce::Component& component)
{
    const juce::Component* at = &component;
    for (; at->getParentComponent() != nullptr; at = at->getParentComponent())
        if (! at->isVisible())
            return false;
    return at->isVisible() && at->isOnDesktop();
}
