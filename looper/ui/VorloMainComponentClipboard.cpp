/*
 * Handles the view's edit keys, the take clipboard and audio files dropped on the rows. Copying
 * stores duplicates of the selected takes with the current sample rate; pasting duplicates them
 * again, converts the rate if it differs, and shifts the group to the play head and the selected
 * strip. A drop reads each file into a new take, converts it to the processor's rate and adds it
 * to a track. Deleting, pasting and dropping are refused while a project operation runs, and stale
 * selections are pruned before they are copied or deleted.
 */
#include "looper/ui/VorloMainComponent.h"

#include "looper/TakeFileReader.h"
#include "looper/TakeFormats.h"
#include "looper/VorloAudioProcessor.h"
#include "looper/ui/VorloAlerts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
constexpr int lastTrack = VorloAudioProcessor::numTracks - 1;

// Both sides compare in upper case, so the match holds whether the key code arrives as 'x' or 'X';
// the caller must pass a capital.
bool isLetter(const juce::KeyPress& key, char upper)
{
    return juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode())) == upper;
}
} // namespace

// Keys --------------------------------------------------------------------------------

bool VorloMainComponent::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCommandDown();
    // Delete counts only without modifiers and with the transport stopped. Otherwise a plain
    // Delete falls through to the test below and is returned unhandled.
    if (key.getKeyCode() == juce::KeyPress::deleteKey && !mods.isShiftDown() && !ctrl && !mods.isAltDown()
        && processor.getTransportState() == VorloAudioProcessor::stop)
    {
        deleteSelectedTakes();
        return true;
    }
    if (!ctrl)
        return false;
    if (isLetter(key, 'X'))
    {
        // Pruning comes first so that a selection of stale takes counts as empty. The busy test
        // guards the copy too: without it the clipboard would be replaced although the delete is
        // refused.
        pruneStaleReferences();
        if (!selectedTakes.empty() && !isProjectBusy())
        {
            copySelectedTakes();
            deleteSelectedTakes();
        }
        return true;
    }
    if (isLetter(key, 'V'))
    {
        if (!clipboard->takes.empty())
            pasteTakes();
        return true;
    }
    if (isLetter(key, 'C'))
    {
        copySelectedTakes();
        return true;
    }
    return false;
}

void VorloMainComponent::copySelectedTakes()
{
    // An empty selection returns before the clear, so the previous clipboard survives.
    pruneStaleReferences();
    if (selectedTakes.empty())
        return;
    // The records are copied; their audio is never changed in place, so the copies may share it.
    clipboard->takes.clear();
    for (const auto& take : selectedTakes)
        clipboard->takes.push_back(std::make_shared<AudioTake>(*take));
    clipboard->sampleRate = processor.getSampleRate();
}

void VorloMainComponent::deleteSelectedTakes()
{
    if (isProjectBusy())
        return;
    pruneStaleReferences();
    for (const auto& take : selectedTakes)
        processor.getTrack(take->trackIndex).removeTake(take.get(), true);
    selectedTakes.clear();
    anchorTake.reset();
    grabbedTake.reset();
    repaint();
}

void VorloMainComponent::pasteTakes()
{
    if (isProjectBusy() || clipboard->takes.empty())
        return;
    // A clip copied at another rate is converted, so it keeps its duration and pitch.
    const double rate = processor.getSampleRate();
    // A stored rate of zero means none is known; the clip is then taken to be at the current rate
    // and not converted.
    const double clipRate = clipboard->sampleRate > 0.0 ? clipboard->sampleRate : rate;
    std::vector<std::shared_ptr<AudioTake>> copies;
    for (const auto& take : clipboard->takes)
    {
        // Each paste works on its own copy, so the clipboard stays unshifted and can be pasted
        // again.
        auto copy = std::make_shared<AudioTake>(*take);
        if (clipRate != rate && !take->resampled(clipRate, rate, true, *copy).ok)
            continue;
        copies.push_back(std::move(copy));
    }
    if (copies.empty())
        return;

    const int base = selectedTrack != nullptr ? selectedTrack->getTrack().getIndex() : 0;
    int lowestTrack = INT_MAX, earliest = INT_MAX;
    for (const auto& c : copies)
    {
        lowestTrack = juce::jmin(lowestTrack, c->trackIndex);
        earliest = juce::jmin(earliest, c->getVisibleStart());
    }
    // The earliest visible start lands on the play head and the others keep their distance. With
    // starts 1000 and 5000 and the play head at 48000, the offset is 47000 and they land at 48000
    // and 52000.
    const long long offset = static_cast<long long>(processor.getPlayHeadPosition()) - earliest;

    // The old selection goes only once there is something to paste; the takes that get added
    // become the new one.
    selectedTakes.clear();
    anchorTake.reset();
    for (auto& c : copies)
    {
        const long long start = c->getVisibleStart();
        // No start precedes the earliest, so this clamp acts only when the play head is below
        // zero; the take then starts visibly at zero.
        const long long by = start + offset < 0 ? -start : offset;
        if (c->endIndex + by > INT_MAX / 2)
            continue;
        c->startIndex = static_cast<int>(c->startIndex + by);
        c->endIndex = static_cast<int>(c->endIndex + by);
        // Track spacing is kept until the last track stops it. Takes from tracks 2 and 4 pasted at
        // base 6 go to 6 and 7, since 8 is past the end.
        const int track = juce::jlimit(0, lastTrack, base + (c->trackIndex - lowestTrack));
        // A second reference is taken because the move below empties c.
        AudioTrack::TakePtr added = c;
        if (processor.getTrack(track).addTake(std::move(c), true))
            selectedTakes.push_back(std::move(added));
    }
    repaint();
}

// Dropped files ----------------------------------------------------------------------------

bool VorloMainComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;
    // One file of another type rejects the whole drag.
    for (const auto& f : files)
    {
        const auto extension = juce::File(f).getFileExtension();
        if (!extension.equalsIgnoreCase(".wav") && !extension.equalsIgnoreCase(".mp3"))
            return false;
    }
    return true;
}

void VorloMainComponent::fileDragEnter(const juce::StringArray&, int x, int y)
{
    fileDragOver = true;
    pointer = { x, y };
    repaint(layout.getTimelineArea(true));
}

void VorloMainComponent::fileDragMove(const juce::StringArray&, int x, int y)
{
    pointer = { x, y };
    repaint(layout.getTimelineArea(true));
}

void VorloMainComponent::fileDragExit(const juce::StringArray&)
{
    fileDragOver = false;
    repaint(layout.getTimelineArea(true));
}

void VorloMainComponent::filesDropped(const juce::StringArray& files, int x, int y)
{
    pointer = { x, y };
    dropFiles(files, x, y);
    // Cleared here because dropFiles can return early.
    fileDragOver = false;
    repaint();
}

void VorloMainComponent::dropFiles(const juce::StringArray& files, int x, int y)
{
    const juce::Point<int> p(x, y);
    if (!inRowsArea(p) || isProjectBusy())
        return;
    auto* strip = trackComponents[rowAt(y)];
    if (strip == nullptr)
        return;
    const int first = strip->getTrack().getIndex();
    juce::AudioFormatManager formats;
    registerTakeFormats(formats);
    // Left of time zero (over the headers, early in the project) the take starts at zero, where it can play.
    const int start = juce::jmax(0, processor.snapToBeat(sampleAt(static_cast<float>(x))));
    const double rate = processor.getSampleRate();

    juce::StringArray unreadable, cut;
    // One budget object serves the whole drop, not one per file.
    TakeBudget budget(rate, processor.getTakeFrameBound());
    for (int i = 0; i < files.size(); ++i)
    {
        const juce::File file(files[i]);
        auto audio = std::make_shared<AudioTake::Audio>();
        double fileRate = rate;
        bool wasCut = false;
        const bool read = readTakeFile(formats, file, *audio, fileRate, budget, wasCut).ok;
        // A cut file may still have been read; it is then added as a take and also named in the
        // message.
        if (wasCut)
            cut.add(file.getFileName());
        if (!read)
        {
            // A failed read that was also cut is reported only as cut.
            if (!wasCut)
                unreadable.add(file.getFileName());
            continue;
        }
        // The length after conversion is checked in floating point before any index is computed:
        // 441000 samples at 44100 become 480000 at 48000.
        const double converted = std::ceil(audio->getNumSamples() * rate / fileRate);
        if (converted >= static_cast<double>(INT_MAX / 2 - start))
        {
            unreadable.add(file.getFileName());
            continue;
        }
        auto take = std::make_shared<AudioTake>();
        // Files go to successive tracks and the surplus shares the last one: four files from track
        // 6 go to 6, 7, 7 and 7. An unreadable file still uses up its place.
        const int track = juce::jmin(first + i, lastTrack);
        take->trackIndex = track;
        take->file = file;
        take->startIndex = start;
        // The end index is inclusive, and the length must be read before the audio is moved away
        // below.
        take->endIndex = start + audio->getNumSamples() - 1;
        take->audio = std::move(audio);
        take->finished = true;
        take->imported = true;
        if (fileRate != rate)
        {
            auto resampled = std::make_shared<AudioTake>();
            if (!take->resampled(fileRate, rate, false, *resampled).ok)
            {
                unreadable.add(file.getFileName());
                continue;
            }
            take = std::move(resampled);
        }
        processor.getTrack(track).addTake(std::move(take), true);
    }
    juce::StringArray parts;
    if (!unreadable.isEmpty())
        parts.add("These files could not be read as audio:\n\n" + unreadable.joinIntoString("\n"));
    if (!cut.isEmpty())
        parts.add("These files were cut short, being more than can be kept in memory:\n\n" + cut.joinIntoString("\n"));
    if (!parts.isEmpty())
        processor.getAlerts().showMessage(juce::MessageBoxIconType::WarningIcon, "Error", parts.joinIntoString("\n\n"),
                                          "Close", this);
}
