/*
 * Turns pointer presses, drags, releases and wheel turns over the timeline into edits of takes,
 * tracks, the loop range and the view. A press settles the selection, a drag picks its gesture
 * from where the press began and remembers it in member fields, and the release applies or drops
 * what is pending. Trims and loop changes take effect while dragging, whereas moved takes and
 * tracks wait for the release. A take is edited by copying its record, changing the copy and
 * swapping it into its track, so the references kept here have to be swapped or pruned in step.
 * The geometry helpers are shared by the gestures and the cursor choice.
 */
#include "looper/ui/VorloMainComponent.h"

#include "looper/VorloAudioProcessor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Row clamps and the vertical position of takes both count on this number, whether or not a row
// has a track yet.
constexpr int numRows = 8;
// Width in pixels of the grab zone at each edge of a take and of the loop bar.
constexpr int handleWidth = 8;
constexpr float minimumViewSeconds = 1.0f;
constexpr float maximumViewSeconds = 120.0f;

// A sample count from any finite or infinite value, kept where sums of a few stay in range.
int toSamples(double v)
{
    // NaN passes through std::clamp unchanged, and casting it to int is undefined, so it is caught
    // first.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN / 4), static_cast<double>(INT_MAX / 4)));
}

// Compares by address: an edited copy of a take counts as a different take.
bool listsTake(const std::vector<AudioTrack::TakePtr>& takes, const AudioTake* take)
{
    return std::any_of(takes.begin(), takes.end(), [&](const AudioTrack::TakePtr& t) { return t.get() == take; });
}
} // namespace

// Geometry of the gestures ---------------------------------------------------------

float VorloMainComponent::secondsAt(float x) const
{
    // At least one pixel, so a timeline without width does not divide by zero. With a width of
    // 800, a 10 second view and an offset of 2 seconds, a point 400 pixels into the timeline is at
    // 400 / 800 * 10 + 2 = 7 seconds. Points left of the timeline give earlier times, which can be
    // negative.
    const float width = static_cast<float>(juce::jmax(1, layout.timelineWidth));
    return (x - static_cast<float>(layout.getTimelineX())) / width * processor.getWaveformViewSizeSeconds()
         + processor.getWaveformViewOffsetSeconds();
}

int VorloMainComponent::sampleAt(float x) const
{
    return toSamples(static_cast<double>(secondsAt(x) * processor.getSampleRate()));
}

int VorloMainComponent::rowAt(int y) const
{
    const int hr = layout.getRowHeight();
    if (hr <= 0)
        return 0;
    // Points above the first row or below the last count as that row, so callers that care must
    // test the area first.
    return juce::jlimit(0, numRows - 1, (y - layout.tracksTop) / hr);
}

// Covers the ruler and the rows but not the header column. Right and bottom edges are exclusive.
bool VorloMainComponent::inTimelineArea(juce::Point<int> p) const
{
    const int x0 = layout.getTimelineX();
    return p.x >= x0 && p.x < x0 + layout.timelineWidth && p.y >= layout.tracksTop - layout.rulerHeight
        && p.y < getHeight() - layout.bottomBarHeight;
}

// Covers the header column and the rows but not the ruler, so it overlaps inTimelineArea without
// containing it.
bool VorloMainComponent::inRowsArea(juce::Point<int> p) const
{
    const int right = layout.leftMargin + static_cast<int>(layout.timelineWidth + layout.getHeaderWidth());
    return p.x >= layout.leftMargin && p.x < right && p.y >= layout.tracksTop
        && p.y < getHeight() - layout.bottomBarHeight;
}

bool VorloMainComponent::inHeaderColumn(juce::Point<int> p) const
{
    return inRowsArea(p) && p.x < layout.leftMargin + static_cast<int>(layout.getHeaderWidth());
}

juce::Rectangle<int> VorloMainComponent::getTakeRectangle(const AudioTake& take) const
{
    const int x = static_cast<int>(layout.sampleToX(take.getVisibleStart()));
    const int right = static_cast<int>(layout.sampleToX(take.getVisibleEnd()));
    // Multiplying before dividing keeps the rounding from adding up: with 405 pixels for 8 rows,
    // row 4 starts at 202, not at 4 * 50 = 200.
    const int y = layout.tracksTop + layout.getRowsHeight() * take.trackIndex / numRows;
    // The width is the difference of two rounded edges, so takes that meet in samples also meet in
    // pixels.
    return { x, y, right - x, layout.getRowHeight() };
}

// Without a loop range this and both handles are empty rectangles, which contain no point, so hit
// tests need no check of their own.
juce::Rectangle<int> VorloMainComponent::getLoopBar() const
{
    if (!processor.hasLoopRange())
        return {};
    const int a = static_cast<int>(layout.sampleToX(processor.getLoopStartIndex()));
    const int b = static_cast<int>(layout.sampleToX(processor.getLoopEndIndex()));
    return { a, layout.tracksTop - layout.rulerHeight, b - a, layout.rulerHeight };
}

juce::Rectangle<int> VorloMainComponent::getLoopStartHandle() const
{
    if (!processor.hasLoopRange())
        return {};
    const int a = static_cast<int>(layout.sampleToX(processor.getLoopStartIndex()));
    // Both handles lie inside the bar, so they overlap once it is narrower than 16 pixels.
    // mouseDrag tests the start first, which then wins.
    return { a, layout.tracksTop - layout.rulerHeight, handleWidth, layout.rulerHeight };
}

juce::Rectangle<int> VorloMainComponent::getLoopEndHandle() const
{
    if (!processor.hasLoopRange())
        return {};
    const int b = static_cast<int>(layout.sampleToX(processor.getLoopEndIndex()));
    return { b - handleWidth, layout.tracksTop - layout.rulerHeight, handleWidth, layout.rulerHeight };
}

AudioTrack::TakePtr VorloMainComponent::takeAt(juce::Point<int> p) const
{
    if (!inRowsArea(p))
        return nullptr;
    const int row = rowAt(p.y);
    // There can be fewer tracks than rows, and a row without a track holds no take.
    if (row >= processor.getNumTracks())
        return nullptr;
    // The header column passes the area test too and maps to times before the view, which is why
    // mouseDown and mouseUp check inTimelineArea before asking.
    return processor.getTrack(row).findTakeAt(sampleAt(static_cast<float>(p.x)), false, true);
}

// Measures against the real bounds of the strips rather than by division as rowAt does. Above the
// first strip gives 0 and below the last gives the last index.
int VorloMainComponent::rowUnderPointer() const
{
    if (trackComponents.isEmpty())
        return 0;
    if (pointer.y <= trackComponents.getFirst()->getBottom())
        return 0;
    if (pointer.y > trackComponents.getLast()->getBottom())
        return trackComponents.size() - 1;
    for (int i = 0; i < trackComponents.size(); ++i)
    {
        const auto* strip = trackComponents.getUnchecked(i);
        if (pointer.y >= strip->getY() && pointer.y <= strip->getBottom())
            return i;
    }
    return 0;
}

// Rows by which the whole selection moves, counted from the grabbed take's row to the pointer's.
// It is limited so that no selected take leaves the rows and their spacing stays. With takes on
// rows 2 and 5, the one on row 2 grabbed and the pointer on row 6, the wish is 4 but the limit is
// 7 - 5 = 2, so they land on rows 4 and 7.
int VorloMainComponent::getMoveRowShift() const
{
    if (grabbedTake == nullptr || selectedTakes.empty())
        return 0;
    int lowest = numRows - 1, highest = 0;
    for (const auto& t : selectedTakes)
    {
        lowest = juce::jmin(lowest, t->trackIndex);
        highest = juce::jmax(highest, t->trackIndex);
    }
    return juce::jlimit(-lowest, numRows - 1 - highest, rowUnderPointer() - grabbedTake->trackIndex);
}

// Take references --------------------------------------------------------------------

bool VorloMainComponent::isListed(const AudioTrack::TakePtr& take) const
{
    // The index is checked before it is used to fetch the track.
    if (take == nullptr || take->trackIndex < 0 || take->trackIndex >= processor.getNumTracks())
        return false;
    return listsTake(processor.getTrack(take->trackIndex).getTakes(), take.get());
}

// A shared pointer keeps a take alive after its track has let go of it, so being non-null does not
// prove that it can still be edited. This drops the references whose take is no longer in its
// track's list, and runs before a gesture relies on them.
void VorloMainComponent::pruneStaleReferences()
{
    selectedTakes.erase(std::remove_if(selectedTakes.begin(), selectedTakes.end(),
                                       [this](const AudioTrack::TakePtr& t) { return !isListed(t); }),
                        selectedTakes.end());
    for (auto* ref : { &anchorTake, &grabbedTake, &trimStartTake, &trimEndTake })
        if (*ref != nullptr && !isListed(*ref))
            ref->reset();
}

// Keeps the selection and running gestures on the same take after an edit has put a new record in
// its place. The old address is compared and not dereferenced.
void VorloMainComponent::replaceReferences(const AudioTake* old, const AudioTrack::TakePtr& replacement)
{
    for (auto& t : selectedTakes)
        if (t.get() == old)
            t = replacement;
    for (auto* ref : { &anchorTake, &grabbedTake, &trimStartTake, &trimEndTake })
        if (ref->get() == old)
            *ref = replacement;
}

void VorloMainComponent::replaceTakeRecord(const AudioTrack::TakePtr& old, std::shared_ptr<AudioTake> replacement)
{
    if (!isListed(old))
        return;
    // Copied before the move below empties the parameter.
    const AudioTrack::TakePtr next = replacement;
    // The argument may be one of the members that replaceReferences overwrites, as when trimDrag
    // passes on trimStartTake. The address is therefore taken first, since afterwards the same
    // reference would name the new record.
    const auto* was = old.get();
    if (processor.getTrack(old->trackIndex).replaceTake(was, std::move(replacement), false))
        replaceReferences(was, next);
}

void VorloMainComponent::repaintStripsOf(const std::vector<AudioTrack::TakePtr>& takes)
{
    // Indexing the strips out of range gives null, so a take on a row without a strip is skipped.
    for (const auto& t : takes)
        if (t != nullptr)
            if (auto* strip = trackComponents[t->trackIndex])
                strip->repaint();
}

// Press, drag, release ----------------------------------------------------------------

void VorloMainComponent::mouseMove(const juce::MouseEvent& event)
{
    // Events can arrive from child components in their own coordinates, so the handlers here
    // convert them first.
    pointer = event.getEventRelativeTo(this).getPosition();
    // The cut line follows the pointer, so it has to be drawn again on each move.
    if (cutModeEnabled)
        repaint(layout.getTimelineArea(true));
}

void VorloMainComponent::mouseDown(const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo(this);
    const auto p = e.getPosition();
    pointer = p;
    if (!inTimelineArea(p) || projectLoading)
        return;
    const auto take = takeAt(p);
    if (take == nullptr)
        return;
    pruneStaleReferences();
    // Copied before the change, because strips that lose their highlight need repainting as well
    // as the one that gains it.
    const auto previous = selectedTakes;
    if (e.mods.isCommandDown())
    {
        // The anchor tells the release what this press did. A take already selected clears it, so
        // mouseUp may deselect that take. A newly added one becomes the anchor, so the same click
        // does not remove it again. Nothing is removed yet, because a Command drag copies the
        // selection.
        if (isTakeSelected(take.get()))
            anchorTake.reset();
        else
        {
            selectedTakes.push_back(take);
            anchorTake = take;
        }
    }
    else
    {
        // A press on one of several selected takes keeps them all, so a drag moves them together.
        if (selectedTakes.size() > 1)
            return;
        selectedTakes = { take };
    }
    repaintStripsOf(previous);
    repaintStripsOf({ take });
}

// Works from the offset stored when the trim began plus the whole drag distance, so repeated
// events do not add up and rounding does not creep. The record itself is left alone and an edited
// copy replaces it.
void VorloMainComponent::trimDrag(const AudioTrack::TakePtr& take, int delta, bool start)
{
    auto edited = std::make_shared<AudioTake>(*take);
    const long long snapped = processor.snapToBeat(delta);
    if (start)
    {
        // A start offset is zero or more. A snapped distance of -3000 against a snapped origin of
        // 2000 gives -1000, which is held at 0, the full start of the take. The sums use long long
        // so they cannot overflow.
        const long long n = juce::jmax(0LL, snapped + processor.snapToBeat(trimStartOrigin));
        // A trim that would leave no sample visible is ignored and the last valid one stays.
        if (static_cast<long long>(take->startIndex) + n >= static_cast<long long>(take->getVisibleEnd()))
            return;
        edited->startIndexOffset = static_cast<int>(n);
    }
    else
    {
        // An end offset is zero or less, so the origin is negated to snap a positive length. With
        // an origin of -2000 and a distance of 3000, 3000 - 2000 = 1000 is held at 0, the full end
        // of the take.
        const long long n = juce::jmin(0LL, snapped - processor.snapToBeat(-trimEndOrigin));
        if (static_cast<long long>(take->getVisibleStart()) >= static_cast<long long>(take->endIndex) + n)
            return;
        edited->endIndexOffset = static_cast<int>(n);
    }
    // While the pointer stays within one snapping step the offsets do not change, and no new
    // record is made.
    if (edited->startIndexOffset != take->startIndexOffset || edited->endIndexOffset != take->endIndexOffset)
        replaceTakeRecord(take, std::move(edited));
}

// Hit tests use the press position, so the gesture depends on where the drag began and not on
// where the pointer is now. They run in order of priority: track header, start of a take, end of a
// take, move of the selection, then the loop range. Cut mode leaves just the existing loop bar and
// its handles draggable.
void VorloMainComponent::mouseDrag(const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo(this);
    const auto d = e.getMouseDownPosition();
    const auto c = e.getPosition();
    pointer = c;
    const bool recording = processor.getTransportState() == VorloAudioProcessor::record;
    const bool editable = !isProjectBusy();

    // A press in the header column drags the track and nothing else.
    if (inHeaderColumn(d) && !cutModeEnabled)
    {
        if (editable)
            draggedTrack = trackComponents[rowAt(d.y)];
        repaint();
        return;
    }

    if (!cutModeEnabled)
    {
        // A pointer left of time zero counts as zero.
        const double delta = (juce::jmax(0.0f, secondsAt(static_cast<float>(c.x))) - secondsAt(static_cast<float>(d.x)))
                           * static_cast<double>(processor.getSampleRate());
        const int deltaSamples = toSamples(delta);
        pruneStaleReferences();
        const auto take = takeAt(d);
        const auto rect = take != nullptr ? getTakeRectangle(*take) : juce::Rectangle<int>();
        const bool onStart = take != nullptr && d.x >= rect.getX() && d.x < rect.getX() + handleWidth;
        const bool onEnd = take != nullptr && d.x >= rect.getRight() - handleWidth && d.x < rect.getRight();

        // Once begun, the trim follows the stored take, because its edge moves away from the press
        // point and the hit test would stop matching. On a take narrower than two handles the
        // start wins.
        if (trimStartTake != nullptr || onStart)
        {
            if (trimStartTake == nullptr)
            {
                trimStartTake = take;
                trimStartOrigin = take->startIndexOffset;
            }
            if (editable)
                trimDrag(trimStartTake, deltaSamples, true);
            repaint();
            // Returns even when editing is barred, so the drag does not turn into a change of the
            // loop range.
            return;
        }
        if (trimEndTake != nullptr || onEnd)
        {
            if (trimEndTake == nullptr)
            {
                trimEndTake = take;
                trimEndOrigin = take->endIndexOffset;
            }
            if (editable)
                trimDrag(trimEndTake, deltaSamples, false);
            repaint();
            return;
        }
        if (!selectedTakes.empty() && take != nullptr && isTakeSelected(take.get()))
        {
            if (!recording && editable)
            {
                // Only where the preview was and where it goes is drawn again.
                repaintArea(getMovePreviewArea());
                // The earliest take in the selection decides how far left the group may go.
                int earliest = INT_MAX;
                for (const auto& t : selectedTakes)
                    earliest = juce::jmin(earliest, t->getVisibleStart());
                const int g = take->getVisibleStart();
                // Moves the grabbed take from its own start to a snapped one. If g is 2100 and
                // snaps to 2000, and the snapped distance is 3000, o is 3000 - 2100 + 2000 = 2900
                // and the take lands at 5000. The others shift by the same amount.
                long long o = static_cast<long long>(processor.snapToBeat(deltaSamples)) - g + processor.snapToBeat(g);
                // Stops the group at time zero with its spacing intact: an earliest start of 500
                // limits the offset to -500.
                if (earliest + o < 0)
                    o = -static_cast<long long>(earliest);
                moveOffsetSamples = toSamples(static_cast<double>(o));
                grabbedTake = take;
                repaintArea(getMovePreviewArea());
            }
            return;
        }
    }

    // The loop range.
    if (recording)
        return;
    // Read before the change, so the columns the range leaves can be repainted too.
    const int oldStart = processor.getLoopStartIndex(), oldEnd = processor.getLoopEndIndex();
    const float t = secondsAt(static_cast<float>(c.x));
    // The flag holds the gesture once the handle has moved away from the press point. While a new
    // range is being drawn its handles can come to lie under that point, so creatingLoop keeps
    // them from taking over the drag.
    if (draggingLoopStart || (!creatingLoop && getLoopStartHandle().contains(d)))
    {
        draggingLoopStart = true;
        processor.setLoopStartSeconds(t);
    }
    else if (draggingLoopEnd || (!creatingLoop && getLoopEndHandle().contains(d)))
    {
        draggingLoopEnd = true;
        processor.setLoopEndSeconds(t);
    }
    else if (loopDragAnchorSeconds != -1.0f || (!creatingLoop && getLoopBar().contains(d)))
    {
        // Moving the bar keeps its length, so the length is taken in samples before seconds are
        // involved.
        const int length = oldEnd - oldStart;
        // -1 means that no bar drag is running. The start is stored once, and later events measure
        // from it.
        if (loopDragAnchorSeconds == -1.0f)
            loopDragAnchorSeconds = static_cast<float>(oldStart) / processor.getSampleRate();
        const double distance = e.getDistanceFromDragStartX() / juce::jmax(1.0e-9, layout.pixelsPerSecond);
        const float s = static_cast<float>(juce::jmax(0.0, loopDragAnchorSeconds + distance));
        processor.setLoopRangeSeconds(s, s + static_cast<float>(length) / processor.getSampleRate(), true);
        // Seconds round; the range keeps its length to the sample.
        const int start = processor.getLoopStartIndex();
        // Near 1000 seconds adjacent floats lie about 0.00006 seconds apart, roughly 3 samples at
        // 48000 Hz, so the end is set again from the sample length. The test keeps the sum within
        // int.
        if (start <= INT_MAX - length)
            processor.setLoopIndices(start, start + length);
    }
    else if (!cutModeEnabled && inTimelineArea(d))
    {
        creatingLoop = true;
        processor.setLoopRangeSeconds(secondsAt(static_cast<float>(d.x)), t, false);
    }
    else
        return;
    repaintLoopColumns(oldStart, oldEnd);
}

void VorloMainComponent::repaintArea(const juce::RectangleList<int>& area)
{
    for (const auto& r : area)
        repaint(r);
}

void VorloMainComponent::repaintLoopColumns(int oldStart, int oldEnd)
{
    auto column = [this](int a, int b) {
        const int xa = static_cast<int>(layout.sampleToX(a)), xb = static_cast<int>(layout.sampleToX(b));
        // Full height with two pixels to spare on each side, which also takes in antialiased
        // edges.
        repaint(juce::Rectangle<int>(xa - 2, 0, xb - xa + 4, getHeight()).getIntersection(getLocalBounds()));
    };
    column(oldStart, oldEnd);
    column(processor.getLoopStartIndex(), processor.getLoopEndIndex());
}

void VorloMainComponent::mouseUp(const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo(this);
    const auto p = e.getPosition();
    const auto d = e.getMouseDownPosition();
    pointer = p;

    // Trims and loop changes were applied during the drag, so their state is dropped before any of
    // the returns below. The dragged track and the grabbed take are still needed further down.
    trimStartTake.reset();
    trimEndTake.reset();
    trimStartOrigin = trimEndOrigin = 0;
    loopDragAnchorSeconds = -1.0f;
    creatingLoop = draggingLoopStart = draggingLoopEnd = false;

    if (processor.getTransportState() == VorloAudioProcessor::record)
    {
        // Nothing may happen while recording; what was dragged is let go.
        const bool marked = draggedTrack != nullptr || grabbedTake != nullptr;
        draggedTrack = nullptr;
        grabbedTake.reset();
        moveOffsetSamples = 0;
        if (marked)
            repaint();
        return;
    }
    const bool editable = !isProjectBusy();

    if (cutModeEnabled)
    {
        if (inRowsArea(d) && editable)
        {
            const int row = rowAt(d.y);
            if (auto* strip = trackComponents[row])
            {
                // The cut falls where the button was pressed, snapped to the beat. A split changes
                // the track's list, so references to the take that was cut are pruned.
                if (strip->getTrack().splitTakeAt(processor.snapToBeat(sampleAt(static_cast<float>(d.x)))))
                    pruneStaleReferences();
                strip->refresh();
                strip->repaint();
            }
        }
        return;
    }

    // A plain click on the loop bar toggles the lock of the play head to the loop.
    if (event.eventComponent == this && processor.hasLoopRange() && getLoopBar().contains(p)
        && !e.mouseWasDraggedSinceMouseDown())
    {
        processor.setPlayHeadLockedToLoop(!processor.isPlayHeadLockedToLoop());
        refreshReadouts();
        repaint();
        return;
    }

    if (draggedTrack != nullptr)
    {
        // A release above or below the rows counts as the first or last row.
        const int y = juce::jlimit(layout.tracksTop, getHeight() - layout.bottomBarHeight - 1, p.y);
        auto* target = trackComponents[rowAt(y)];
        if (target != nullptr && target != draggedTrack && editable)
        {
            reorderTrack(trackComponents.indexOf(draggedTrack), trackComponents.indexOf(target));
            // Lays the strips out again in their new order.
            resized();
        }
        draggedTrack = nullptr;
        repaint();
    }

    // A grabbed take is enough, since a move can change the row without any shift in time.
    if (moveOffsetSamples != 0 || grabbedTake != nullptr)
    {
        // Command is read at the release, so copy or move can still be changed during the drag.
        finishMove(e.mods.isCommandDown());
        return;
    }

    // A drag that comes back to its starting point still counts as a click.
    if (e.mouseWasDraggedSinceMouseDown() && e.getDistanceFromDragStart() > 0)
        return;

    const bool inTimeline = inTimelineArea(p);
    const auto take = inTimeline ? takeAt(p) : nullptr;
    if (take != nullptr && isTakeSelected(take.get()))
    {
        const auto previous = selectedTakes;
        // Command deselects the take unless this click has just added it. A plain click narrows a
        // group that mouseDown kept together down to this one take.
        if (e.mods.isCommandDown())
        {
            if (take != anchorTake)
                selectedTakes.erase(std::remove_if(selectedTakes.begin(), selectedTakes.end(),
                                                   [&](const AudioTrack::TakePtr& t) { return t == take; }),
                                    selectedTakes.end());
        }
        else
            selectedTakes = { take };
        repaintStripsOf(previous);
    }
    if (inTimeline && !e.mods.isShiftDown() && !e.mods.isCommandDown() && !e.mods.isAltDown())
    {
        const float t = secondsAt(static_cast<float>(p.x));
        // A play head locked to an active loop may not be placed outside it, so such a click goes
        // to the loop start.
        if (processor.isLoopActive() && processor.isPlayHeadLockedToLoop()
            && !processor.isInsideLoop(toSamples(static_cast<double>(processor.getSampleRate()) * t)))
            jumpToLoopStart(true);
        else
        {
            processor.setPlayHeadPositionSeconds(t);
            refreshReadouts();
            repaint();
        }
        // A click on empty timeline clears the selection.
        if (take == nullptr && !selectedTakes.empty())
        {
            repaintStripsOf(selectedTakes);
            selectedTakes.clear();
            anchorTake.reset();
        }
    }
    if (inRowsArea(p))
    {
        // A row without a strip leaves this null, and null is what is then selected.
        AudioTrackComponent* hit = nullptr;
        for (auto* strip : trackComponents)
            if (strip->getBounds().contains(p))
                hit = strip;
        setSelectedTrack(hit);
    }
}

void VorloMainComponent::finishMove(bool copy)
{
    // Both values are read before the gesture state is cleared, since getMoveRowShift returns 0
    // without a grabbed take. The state is cleared even when the project is busy and nothing is
    // moved.
    const int offset = moveOffsetSamples;
    const int shift = getMoveRowShift();
    moveOffsetSamples = 0;
    grabbedTake.reset();
    if (!isProjectBusy())
    {
        pruneStaleReferences();
        // A copy, because replaceReferences writes to selectedTakes during the loop. It also keeps
        // the old records alive until the loop ends.
        const auto moving = selectedTakes;
        for (const auto& take : moving)
        {
            const int start = take->getVisibleStart();
            // Holds each take at time zero by itself: a start of 300 with an offset of -500 moves
            // by -300.
            const int by = start + static_cast<long long>(offset) < 0 ? -start : offset;
            auto record = std::make_shared<AudioTake>(*take);
            record->startIndex += by;
            record->endIndex += by;
            auto& from = processor.getTrack(take->trackIndex);
            auto& to = processor.getTrack(juce::jlimit(0, numRows - 1, take->trackIndex + shift));
            // A copy leaves the original and the selection as they are.
            if (copy)
                to.addTake(std::move(record), true);
            else if (shift == 0 && by == 0)
                continue;
            else if (&to == &from)
            {
                const AudioTrack::TakePtr next = record;
                if (from.replaceTake(take.get(), std::move(record), true))
                    replaceReferences(take.get(), next);
            }
            else if (from.detachTake(take.get(), true) != nullptr)
            {
                const AudioTrack::TakePtr next = record;
                to.addTake(std::move(record), true);
                replaceReferences(take.get(), next);
            }
        }
    }
    repaint();
}

// The places have to be read before the move and looked up after it. This relies on a track
// keeping its address and the order of its takes while it changes index.
void VorloMainComponent::reorderTrack(int from, int to)
{
    if (from < 0 || to < 0 || from >= trackComponents.size() || to >= trackComponents.size() || from == to)
        return;
    // Takes are retagged with their track's new index, so references are found again by place.
    struct Place
    {
        AudioTrack* track = nullptr;
        int position = -1;
    };
    auto placeOf = [this](const AudioTrack::TakePtr& take) {
        Place place;
        if (take == nullptr || take->trackIndex < 0 || take->trackIndex >= processor.getNumTracks())
            return place;
        auto& track = processor.getTrack(take->trackIndex);
        const auto takes = track.getTakes();
        for (std::size_t k = 0; k < takes.size(); ++k)
            if (takes[k] == take)
                place = { &track, static_cast<int>(k) };
        return place;
    };
    auto refound = [](const Place& place) -> AudioTrack::TakePtr {
        if (place.track == nullptr)
            return nullptr;
        const auto takes = place.track->getTakes();
        return place.position < static_cast<int>(takes.size()) ? takes[static_cast<std::size_t>(place.position)]
                                                                : nullptr;
    };

    std::vector<Place> selectedPlaces;
    for (const auto& t : selectedTakes)
        selectedPlaces.push_back(placeOf(t));
    const Place anchorPlace = placeOf(anchorTake);

    // Strips and tracks move by the same indices so that a strip's position still matches its
    // track. Moving 1 to 3 turns A B C D into A C D B.
    trackComponents.move(from, to);
    processor.moveTrack(from, to);

    selectedTakes.clear();
    // References that were already stale have no place and drop out here.
    for (const auto& place : selectedPlaces)
        if (auto t = refound(place))
            selectedTakes.push_back(std::move(t));
    anchorTake = refound(anchorPlace);
    grabbedTake.reset();
    trimStartTake.reset();
    trimEndTake.reset();
}

// Wheel and cursor ----------------------------------------------------------------------

void VorloMainComponent::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const float dx = wheel.deltaX, dy = wheel.deltaY;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    const float l = processor.getWaveformViewSizeSeconds();
    const float o = processor.getWaveformViewOffsetSeconds();
    // Scrolling by 0.4 changes the view by 2 seconds, within the limits.
    const float next = juce::jlimit(minimumViewSeconds, maximumViewSeconds, l - 5.0f * dy);
    double offset;
    // Sideways scrolling pans by a share of the view: 0.5 in a 20 second view is 1 second.
    if (dx != 0.0f)
        offset = static_cast<double>(o) - static_cast<double>(l) * dx / 10.0;
    else
    {
        const double x = event.getEventRelativeTo(this).position.x;
        const double pps = juce::jmax(1.0e-9, layout.pixelsPerSecond);
        // Keeps the time under the pointer in place while zooming. Going from 10 to 8 seconds with
        // the pointer halfway moves the offset by 0.5 * 2 = 1, and the pointer stays at the old
        // offset plus 5 seconds.
        offset = o + ((x - layout.getTimelineX()) / pps) / l * (l - next);
    }
    // Offsets stay where every timeline sample is still a whole number of samples.
    const double limit = static_cast<double>(INT_MAX / 4) / processor.getSampleRate();
    offset = juce::jlimit(0.0, limit, offset);

    // The processor takes the view first, and the scroll bar then shows the offset it holds.
    // Neither control sends a notification, so this change does not come back as a user action.
    processor.setWaveformView(next, static_cast<float>(offset));
    timeScrollBar.setCurrentRangeStart(processor.getWaveformViewOffsetSeconds(), juce::dontSendNotification);
    layout.recompute();
    repaint();
    // The slider runs the other way, so a higher value means a closer view: on a range of 1 to 120
    // a 10 second view shows as 120 + 1 - 10 = 111.
    zoomSlider.setValue(zoomSlider.getMaximum() + zoomSlider.getMinimum() - next, juce::dontSendNotification);
}

juce::MouseCursor VorloMainComponent::getMouseCursor()
{
    return juce::MouseCursor(getCursorType());
}

// The first match wins, so a running move comes before whatever lies under the pointer, and narrow
// targets come before the wider areas that contain them.
juce::MouseCursor::StandardCursorType VorloMainComponent::getCursorType() const
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    const auto m = pointer;
    if (grabbedTake != nullptr)
        return mods.isCommandDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::UpDownLeftRightResizeCursor;
    const int x0 = layout.getTimelineX();
    if (cutModeEnabled && m.x >= x0 && m.x < x0 + layout.timelineWidth && m.y >= layout.tracksTop
        && m.y < getHeight() - layout.bottomBarHeight)
        return juce::MouseCursor::NormalCursor;
    if (const auto take = takeAt(m))
    {
        if (mods.isCommandDown())
            return juce::MouseCursor::CopyingCursor;
        const auto rect = getTakeRectangle(*take);
        if ((m.x >= rect.getX() && m.x < rect.getX() + handleWidth)
            || (m.x >= rect.getRight() - handleWidth && m.x < rect.getRight()))
            return juce::MouseCursor::LeftRightResizeCursor;
        if (mods.isAnyMouseButtonDown())
            return juce::MouseCursor::UpDownLeftRightResizeCursor;
        return juce::MouseCursor::NormalCursor;
    }
    if (draggedTrack != nullptr)
        return juce::MouseCursor::UpDownLeftRightResizeCursor;
    // The flags keep the resize cursor when the pointer runs ahead of the handle. The handles are
    // tested before the bar because they lie within it.
    if (getLoopStartHandle().contains(m) || getLoopEndHandle().contains(m) || draggingLoopStart || draggingLoopEnd)
        return juce::MouseCursor::LeftRightResizeCursor;
    if (getLoopBar().contains(m))
        return juce::MouseCursor::DraggingHandCursor;
    if (inTimelineArea(m))
        return juce::MouseCursor::IBeamCursor;
    return juce::MouseCursor::NormalCursor;
}
