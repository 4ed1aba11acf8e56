/*
 * Prepares an editor's pictures in two steps. beforePaint compares size and pixel scale with the
 * last prepared ones and, on a change, prepares what shows and starts a timer. The timer runs
 * prepareHiddenViews, which gathers the hidden views' requests and hands them to the background
 * preparation.
 */
#include "ui/images/ViewPictures.h"

#include "ui/images/ScaledPicture.h"

#include <utility>

ViewPictures::ViewPictures(juce::Component& editorToUse, std::vector<juce::Component*> viewsToUse)
    : editor(editorToUse), views(std::move(viewsToUse))
{
}

ViewPictures::~ViewPictures()
{
    stop();
}

void ViewPictures::beforePaint(juce::Graphics& g)
{
    if (ScaledPicture::isAsking())
        return;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (editor.getWidth() == preparedWidth && editor.getHeight() == preparedHeight && scale == preparedScale)
        return;
    preparedWidth = editor.getWidth();
    preparedHeight = editor.getHeight();
    preparedScale = scale;
    // What was being made for the old size is no use any more.
    hidden.cancel();
    ScaledPicture::prepareShown(editor, scale);
    startTimer(hiddenDelayMilliseconds);
}

void ViewPictures::prepareHiddenViews()
{
    // A JUCE timer repeats until stopped; this makes the step run once for each change.
    stopTimer();
    if (preparedScale <= 0.0f)
        return;
    std::vector<PictureCache::ScaleRequest> requests;
    for (juce::Component* view : views)
        if (! view->isVisible())
        {
            std::vector<PictureCache::ScaleRequest> asked = ScaledPicture::askWithin(*view, preparedScale);
            requests.insert(requests.end(), asked.begin(), asked.end());
        }
    hidden.start(requests);
    // Must follow the loop: askWithin gives the hidden holders their new sizes, which getWanted
    // then reports.
    PictureCache::getInstance().keepPackedOnly(ScaledPicture::getWanted());
}

void ViewPictures::stop()
{
    stopTimer();
    hidden.cancel();
}

bool ViewPictures::isPreparing() const
{
    return isTimerRunning() || hidden.isBusy();
}

void ViewPictures::timerCallback()
{
    prepareHiddenViews();
}
