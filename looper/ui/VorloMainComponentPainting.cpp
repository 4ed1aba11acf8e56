/*
 * Draws the timeline's overlays on top of the track strips: cut line, ruler, loop range, play head
 * and the previews of running drags. Just the background is painted beneath the children, and the
 * rest follows in paintOverChildren, where later calls cover earlier ones. Most helpers save the
 * graphics state and narrow the clip to the timeline, so they do not affect each other. What they
 * show comes from the pointer and gesture fields set by the mouse handlers, and the move preview
 * also supplies the area those handlers repaint.
 */
#include "looper/ui/VorloMainComponent.h"

#include "looper/VorloAudioProcessor.h"
#include "looper/ui/VorloPalette.h"

#include <cmath>

namespace
{
// Size in pixels of the loop marks and the play head. It equals the width of the loop handles, so
// the marks show where to grab.
constexpr float markSize = 8.0f;
} // namespace

void VorloMainComponent::paint(juce::Graphics& g)
{
    g.fillAll(VorloPalette::getBackgroundColour());
}

void VorloMainComponent::paintOverChildren(juce::Graphics& g)
{
    // Nothing of the timeline is drawn over the dialogs that sit on it.
    if (renderOptions.isVisible())
        g.excludeClipRegion(renderOptions.getBounds());
    if (progressWindow != nullptr && progressWindow->isVisible())
        g.excludeClipRegion(progressWindow->getBounds());

    const auto clip = layout.getTimelineArea(true);
    // Vertical overlays end at the last strip, or at the top of the rows when there are none.
    const float lastStripBottom = trackComponents.isEmpty()
                                    ? static_cast<float>(layout.tracksTop)
                                    : static_cast<float>(trackComponents.getLast()->getBottom());

    if (cutModeEnabled)
        paintCutLine(g, clip);
    paintRuler(g, clip);

    g.setColour(VorloPalette::getBlackColour());
    // The outline is 1 percent of the strip's height, so 0.8 pixels on a strip of 80.
    for (auto* strip : trackComponents)
        g.drawRect(strip->getBounds().toFloat(), 0.01f * static_cast<float>(strip->getHeight()));

    if (processor.hasLoopRange())
        paintLoopRange(g, clip, lastStripBottom);
    paintPlayHead(g, clip, lastStripBottom);

    if (fileDragOver)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(clip);
        g.setColour(VorloPalette::getAccentColour());
        // Marks the column where dragged files would go, across all rows.
        g.drawVerticalLine(layout.getSnappedX(pointer.x), static_cast<float>(layout.tracksTop),
                           static_cast<float>(getHeight() - layout.bottomBarHeight));
    }
    if (grabbedTake != nullptr)
        paintMovePreview(g, clip);
    if (draggedTrack != nullptr)
        paintTrackDrag(g);
}

void VorloMainComponent::paintCutLine(juce::Graphics& g, juce::Rectangle<int> clip)
{
    const int ht = layout.getRowsHeight();
    // Off the rows, or with no strips, there is nothing to cut and no line.
    if (pointer.y < layout.tracksTop || pointer.y >= layout.tracksTop + ht || trackComponents.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(clip);
    g.setColour(VorloPalette::getAccentColour());
    const int hr = juce::jmax(1, layout.getRowHeight());
    const int row = juce::jlimit(0, trackComponents.size() - 1, (pointer.y - layout.tracksTop) / hr);
    const auto* strip = trackComponents.getUnchecked(row);
    // Uses the same conversion and snapping as the split in mouseUp, so the line shows where a
    // click would cut.
    const int x = static_cast<int>(layout.sampleToX(processor.snapToBeat(sampleAt(static_cast<float>(pointer.x)))));
    g.drawVerticalLine(x, static_cast<float>(strip->getY()), static_cast<float>(strip->getBottom()));
}

void VorloMainComponent::paintRuler(juce::Graphics& g, juce::Rectangle<int> clip)
{
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(clip);
    const int x0 = layout.getTimelineX();
    const int r0 = layout.tracksTop - layout.rulerHeight;
    g.setColour(VorloPalette::getPanelColour().brighter(0.05f));
    g.fillRect(x0, r0, layout.timelineWidth, layout.rulerHeight);

    const int numerator = juce::jmax(1, processor.getNumerator());
    // Length of one beat as the denominator defines it. At tempo 120 with denominator 4 this is 60
    // / (4 * 120 * 0.25) = 0.5 seconds, and with denominator 8 it is 0.25.
    const float beatSeconds = 60.0f / (static_cast<float>(processor.getDenominator()) * processor.getTempo() * 0.25f);
    const float l = processor.getWaveformViewSizeSeconds();
    const float o = processor.getWaveformViewOffsetSeconds();
    // A tempo or denominator of zero makes the beat infinite, and NaN fails the first comparison.
    // Either way the ruler keeps its plain background without marks.
    if (!(beatSeconds > 0.0f) || !std::isfinite(beatSeconds) || !(layout.viewLengthSeconds > 0.0))
        return;
    const double beats = static_cast<double>(o) / beatSeconds;
    // Keeps the conversion to whole beats below well within range.
    if (beats > 1.0e9)
        return;
    const long long f = static_cast<long long>(beats);
    // Number of the first bar that starts at or after beat f, counting from 1. With 4 beats to the
    // bar and f = 5, it is ceil(1.25) + 1 = 3, and bar 3 starts at beat 8.
    long long bar = static_cast<long long>(std::ceil(static_cast<float>(f) / static_cast<float>(numerator)) + 1.0f);
    // Pixels per beat: 800 pixels for 10 seconds at 0.5 seconds a beat gives 40.
    const double pb = layout.timelineWidth * static_cast<double>(beatSeconds) / layout.viewLengthSeconds;
    // The part of beat f that has already scrolled past the left edge. The marks are shifted left
    // by it.
    const double fr = beats - static_cast<double>(f);
    const auto barColour = VorloPalette::getBackgroundColour().brighter(0.6f);
    const auto beatColour = VorloPalette::getBackgroundColour().brighter(0.4f);
    const float top = static_cast<float>(static_cast<int>(static_cast<float>(layout.tracksTop)
                                                         - 0.65f * static_cast<float>(layout.rulerHeight)));
    g.setFont(12.0f);
    const double count = static_cast<double>(l) / beatSeconds;
    for (long long i = 0; static_cast<double>(i) <= count; ++i)
    {
        const bool barStart = (f + i) % numerator == 0;
        const double xr = pb * static_cast<double>(i) - fr * pb;
        // Beat f lies left of the edge unless the view starts exactly on it. If it begins a bar,
        // that bar's number is used up although it is not drawn, so the next label stays right.
        if (xr < 0.0)
        {
            if (barStart)
                ++bar;
            continue;
        }
        const float x = static_cast<float>(x0 + xr);
        g.setColour(barStart ? barColour : beatColour);
        // Beat lines start 12 pixels lower than bar lines, which leaves room for the bar numbers.
        g.drawLine(x, barStart ? top : top + 12.0f, x, static_cast<float>(layout.tracksTop));
        if (barStart)
        {
            // The label may fill its bar less the 4 pixel gap, and is fitted to that width when
            // bars are narrow.
            g.drawFittedText(juce::String(bar), static_cast<int>(x0 + xr + 4.0), static_cast<int>(top),
                             static_cast<int>(numerator * pb - 4.0), 10, juce::Justification::left, 1);
            ++bar;
        }
    }
}

void VorloMainComponent::paintLoopRange(juce::Graphics& g, juce::Rectangle<int> clip, float lastStripBottom)
{
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(clip);
    const float r0 = static_cast<float>(layout.tracksTop - layout.rulerHeight);
    const float xs = static_cast<float>(layout.sampleToX(processor.getLoopStartIndex()));
    const float xe = static_cast<float>(layout.sampleToX(processor.getLoopEndIndex()));
    g.setColour(VorloPalette::getAccentColour().withAlpha(0.1f));
    // The height is held at zero or more, since a last strip above the ruler would make it
    // negative.
    g.fillRect(juce::Rectangle<float>(xs, r0, xe - xs, juce::jmax(0.0f, lastStripBottom - r0)));

    // Red marks show that the play head is locked to the loop, which a click on the bar toggles.
    g.setColour(processor.isPlayHeadLockedToLoop() ? juce::Colours::red
                                                   : VorloPalette::getAccentColour().withAlpha(0.75f));
    juce::Path marks;
    // Each mark has its upright side on the loop edge and points into the range, over the handle
    // that drags that edge.
    marks.addTriangle(xs, r0, xs + markSize, r0, xs, r0 + markSize);
    marks.addTriangle(xe, r0, xe - markSize, r0, xe, r0 + markSize);
    g.fillPath(marks);
}

void VorloMainComponent::paintPlayHead(juce::Graphics& g, juce::Rectangle<int> clip, float lastStripBottom)
{
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(clip);
    g.setColour(VorloPalette::getAccentColour());
    const float r0 = static_cast<float>(layout.tracksTop - layout.rulerHeight);
    const float xp = static_cast<float>(layout.sampleToX(processor.getPlayHeadPosition()));
    // The line is left out when the position is scrolled out of view. The head below has no such
    // test and relies on the clip to hide or trim it.
    if (xp >= static_cast<float>(layout.getTimelineX()) && xp <= static_cast<float>(getWidth()) - markSize)
        g.drawLine(xp, r0, xp, lastStripBottom);
    juce::Path head;
    head.addTriangle(xp, r0 + markSize, xp - markSize, r0, xp + markSize, r0);
    g.fillPath(head);
}

// One rectangle for each selected take at the place where a release would put it, in selection
// order. Both painting and repainting use this list, so they agree on the shape. It is empty when
// nothing is grabbed.
std::vector<juce::Rectangle<int>> VorloMainComponent::getMovePreviewRectangles() const
{
    std::vector<juce::Rectangle<int>> rectangles;
    if (grabbedTake == nullptr)
        return rectangles;
    const double l = processor.getWaveformViewSizeSeconds();
    // Cut to whole pixels so the takes move together. An offset of 48000 samples at 48000 Hz in a
    // 10 second view 800 pixels wide is 80 pixels.
    const double dx = static_cast<int>(moveOffsetSamples / (l * processor.getSampleRate()) * layout.timelineWidth);
    const int shift = getMoveRowShift();
    const int firstHeight = trackComponents.isEmpty() ? 0 : trackComponents.getFirst()->getHeight();
    // Where time zero falls on screen, which is left of the timeline once the view is scrolled.
    const double zeroX = layout.getTimelineX() - processor.getWaveformViewOffsetSeconds() * layout.pixelsPerSecond;
    const int hr = layout.getRowHeight();
    for (const auto& take : selectedTakes)
    {
        const float xa = static_cast<float>(layout.sampleToX(take->getVisibleStart()));
        const float xb = static_cast<float>(layout.sampleToX(take->getVisibleEnd()));
        // On the take's own strip: a fraction of the rows' height would drift up to 3 px off the strips.
        const auto* row = trackComponents[take->trackIndex];
        const int rowTop = row != nullptr ? row->getY() : layout.tracksTop + hr * take->trackIndex;
        // Previews stop at time zero, as the takes themselves do in finishMove.
        const int x = static_cast<int>(juce::jmax(static_cast<double>(juce::roundToInt(xa)) + dx, std::ceil(zeroX)));
        // The shift counts rows of the first strip's height, so it relies on the strips being
        // equally high. Starting one pixel down and taking two off the height leaves a gap at the
        // top and bottom.
        const int y = rowTop + shift * firstHeight + 1;
        rectangles.emplace_back(x, y, juce::jmax(0, juce::roundToInt(xb - xa)), juce::jmax(0, hr - 2));
    }
    return rectangles;
}

juce::RectangleList<int> VorloMainComponent::getMovePreviewArea() const
{
    juce::RectangleList<int> area;
    // Cut to the timeline as the painting is. Rectangles left empty by that are not added, and
    // overlaps do no harm when repainting.
    for (const auto& r : getMovePreviewRectangles())
        area.addWithoutMerging(r.getIntersection(layout.getTimelineArea(true)));
    return area;
}

void VorloMainComponent::paintMovePreview(juce::Graphics& g, juce::Rectangle<int> clip)
{
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(clip);
    g.setColour(VorloPalette::getAccentColour().withAlpha(0.5f));
    for (const auto& r : getMovePreviewRectangles())
        g.fillRect(r);
}

// Expects a dragged track, which the caller checks. That also means there is at least one strip,
// so the row limits below are valid.
void VorloMainComponent::paintTrackDrag(juce::Graphics& g)
{
    const int hwi = juce::jmax(0, static_cast<int>(layout.getHeaderWidth()));
    g.setColour(VorloPalette::getAccentColour().withAlpha(0.2f));
    g.fillRect(draggedTrack->getX(), draggedTrack->getY(), hwi, draggedTrack->getHeight());

    // The pointer is held within the rows as mouseUp does it, so the mark shows the strip that a
    // release would pick.
    const int y = juce::jlimit(layout.tracksTop, getHeight() - layout.bottomBarHeight - 1, pointer.y);
    const int hr = juce::jmax(1, layout.getRowHeight());
    const int row = juce::jlimit(0, trackComponents.size() - 1, (y - layout.tracksTop) / hr);
    auto* target = trackComponents[row];
    if (target == nullptr || target == draggedTrack)
        return;
    // The dragged track takes over the target's place. Moving down it ends up after the target, so
    // the bar goes on the lower edge, and moving up it goes on the upper edge.
    const bool below = target->getTrack().getIndex() > draggedTrack->getTrack().getIndex();
    g.setColour(VorloPalette::getAccentColour());
    g.fillRect(target->getX(), target->getY() + (below ? target->getHeight() : 0), hwi, 2);
}
