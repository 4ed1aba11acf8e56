#pragma once

#include "cabinet/resources_juce/PictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Has the pictures of an editor's views made before they are needed, so
// that neither its first paint nor a view's first showing decodes and
// scales picture after picture on the message thread. At a paint at a new
// size or pixel scale, what shows is made at once, several pictures at a
// time; a moment later the hidden views' pictures are made on the picture
// cache's worker threads and kept packed, and a view shown then unpacks
// them (ScaledPicture::prepareWithin). A zoom change drops what was being
// made and the packed copies at the old size. Message thread only.
class ViewPictures : private juce::Timer
{
public:
    // The views, one of which shows at a time, are the editor's children.
    ViewPictures(juce::Component& editor, std::vector<juce::Component*> views);
    ~ViewPictures() override;
    ViewPictures(const ViewPictures&) = delete;
    ViewPictures& operator=(const ViewPictures&) = delete;

    // First in the editor's paint, before anything is drawn.
    void beforePaint(juce::Graphics& g);

    // The hidden views' step, now rather than after the delay.
    void prepareHiddenViews();
    // Stops what is being made; the editor is closing.
    void stop();

    // Whether the hidden views' pictures are waiting or being made.
    bool isPreparing() const;

    // How long after a paint at a new size the hidden views' step waits: a
    // drag of the window's corner makes it once, at the size it ends on.
    static constexpr int hiddenDelayMilliseconds = 100;

private:
    void timerCallback() override;

    juce::Component& editor;
    const std::vector<juce::Component*> views;
    PictureCache::Preparation hidden;
    int preparedWidth = 0, preparedHeight = 0;
    float preparedScale = 0.0f;
};
