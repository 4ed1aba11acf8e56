#pragma once

#include "cabinet/resources_juce/PictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A large picture (a film strip, a background) as a component draws it: its
// frames scaled once to the device pixels they cover, through the process's
// picture cache, so every knob, view and instance that draws it at that size
// shares one copy and the full-size decode is not kept.
//
// A copy held for a component that stopped showing (it or a parent hidden,
// or in no window) goes a short while later, and the memory with it; the
// component's next paint makes it again. Message thread only.
class ScaledPicture
{
public:
    explicit ScaledPicture(juce::Component& owner);
    ~ScaledPicture();
    ScaledPicture(const ScaledPicture&) = delete;
    ScaledPicture& operator=(const ScaledPicture&) = delete;

    // The picture's numFrames frames (stacked vertically; a plain picture is
    // one), each frameWidth x frameHeight pixels, stacked; null for a null
    // picture or an empty size. The same copy while the request stays.
    const juce::Image& get(const juce::Image& picture, int numFrames, int frameWidth, int frameHeight,
                           juce::Graphics::ResamplingQuality quality);

    // Draws the copy's frame with its top left at (x, y) of the graphics
    // context, each copy pixel on one device pixel of the given scale.
    void drawFrame(juce::Graphics& g, int frame, float x, float y, float pixelScale) const;

    // The whole picture placed in the area as the placement says, from a copy
    // at the device pixels it covers, on whole device pixels; nothing for a
    // null picture or an empty area.
    void drawPlaced(juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                    juce::RectanglePlacement placement, juce::Graphics::ResamplingQuality quality);

    bool holdsCopy() const noexcept { return scaled.isValid(); }
    void release();

    // How long a copy outlives its component's showing.
    static constexpr int releaseDelayMilliseconds = 1500;

    // Releases at once the copies held for within and what it contains;
    // keepPacked keeps them packed for when within shows again.
    static void releaseWithin(const juce::Component& within, bool keepPacked = true);
    // Makes again, several at once, the copies that within's components held
    // before they were released, for the size they still have: the view
    // shows again without decoding picture after picture as it paints.
    static void prepareWithin(const juce::Component& within);
    // What the release timer does, now: forgets the copies of components
    // that have not shown for the delay.
    static void releaseUnshown();

    // What within (and what it contains) would draw at the pixel scale,
    // found without drawing it: it is painted, shown or not, on a context
    // that draws nothing, and each holder notes the copy it asks for without
    // making it (letting go of one at another size), for prepareWithin to
    // make when within shows. The answer: those copies, and the pictures of
    // the archives drawn whole.
    static std::vector<PictureCache::ScaleRequest> askWithin(juce::Component& within, float pixelScale);
    // askWithin, then those copies made at once, several at a time, and the
    // whole pictures decoded: the paint that follows finds them all.
    static void prepareShown(juce::Component& within, float pixelScale);
    // Whether askWithin is painting, which a paint that prepares must not
    // start again.
    static bool isAsking();
    // The copy every holder has or waits for.
    static std::vector<PictureCache::ScaleRequest> getWanted();

    // Copies held, for tests.
    static int getNumHoldingCopies();

    // Whether the component and all its parents are visible and the top one
    // is a window: juce::Component::isShowing without asking the display
    // whether the window is minimised.
    static bool isInShownWindow(const juce::Component& component);

private:
    static PictureCache::ScaleRequest requestOf(const ScaledPicture& holder);

    juce::Component& owner;
    juce::Image picture;
    int numFrames = 1, frameWidth = 0, frameHeight = 0;
    juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
    // The owner's size when the copy was asked for.
    juce::Rectangle<int> ownerBounds;
    juce::Image scaled;
    // When the owner was first seen not showing, 0 while it shows.
    juce::uint32 unshownSince = 0;
    bool released = false;
};
