/*
 * Draws one track's lane on a time axis whose scale and scroll position are read from the main
 * component at each paint. refreshThumbnails() copies the takes' audio into one thumbnail per
 * take, and paint() pairs the two lists by index, so a changed take list needs a refresh before
 * its waveforms match. Regions, grid lines and the growing recording all turn seconds or samples
 * into pixels with the same scale and offset. Waveforms go through drawWaveform(), which asks the
 * thumbnail for one low and high value per pixel column.
 */
#include "looper/ui/WaveformDisplayComponent.h"

#include "looper/VorloAudioProcessor.h"
#include "looper/ui/AudioTrackComponent.h"
#include "looper/ui/TrackColours.h"
#include "looper/ui/VorloMainComponent.h"
#include "looper/ui/VorloPalette.h"

#include <cmath>

WaveformDisplayComponent::WaveformDisplayComponent(AudioTrackComponent& strip, const PlayHeadInfo& tempoInfo,
                                                   AudioTrack& shownTrack)
    : trackComponent(strip),
      tempo(tempoInfo),
      track(shownTrack),
      trackColours(VorloTrackColours::makeTrackColours()),
      waveColours(VorloTrackColours::makeWaveColours())
{
    // The first argument lets clicks pass through this component itself, the second still lets
    // child components receive theirs.
    setInterceptsMouseClicks(false, true);
}

WaveformDisplayComponent::~WaveformDisplayComponent()
{
    // The thumbnails hold the cache; they go first.
    thumbnails.clear();
}

void WaveformDisplayComponent::mouseDown(const juce::MouseEvent& e)
{
    // The event is handed on unconverted, so its position stays relative to the component it was
    // made for, not to the parent.
    if (auto* p = getParentComponent())
        p->mouseDown(e);
}

void WaveformDisplayComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseDrag(e);
}

void WaveformDisplayComponent::mouseUp(const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseUp(e);
}

juce::Colour WaveformDisplayComponent::getTrackColour() const
{
    // The index is asked for at each call and not kept, so the colour follows the track's current
    // index.
    return VorloTrackColours::lookUp(trackColours, track.getIndex());
}

juce::Colour WaveformDisplayComponent::getWaveColour() const
{
    return VorloTrackColours::lookUp(waveColours, track.getIndex());
}

double WaveformDisplayComponent::getSecondsPerBeat(float bpm, int denominator)
{
    // The tempo counts quarter notes, hence the factor 0.25. At 120 bpm a denominator of 4 gives
    // 60 / (4 * 120 * 0.25) = 0.5 s, and a denominator of 8 gives 0.25 s. A zero tempo or
    // denominator gives infinity, which paint() tests for before it draws the grid.
    return 60.0 / (static_cast<double>(denominator) * static_cast<double>(bpm) * 0.25);
}

double WaveformDisplayComponent::sampleToX(double sample, double pps, double rate, double offset) const
{
    // At 44100 Hz and 100 pixels per second, sample 88200 lies at 200; with the view scrolled by
    // 0.5 s it moves to 200 - 50 = 150. The rate must not be zero, which paint() checks before its
    // first call.
    return sample * pps / rate - offset * pps;
}

void WaveformDisplayComponent::paint(juce::Graphics& g)
{
    auto& main = trackComponent.getMainComponent();
    auto& engine = trackComponent.getProcessor();
    const double pps = main.getLayout().pixelsPerSecond;
    const double rate = engine.getSampleRate();
    const double offset = main.getViewOffsetSeconds();
    const double length = main.getViewLengthSeconds();
    const int h = getHeight();
    const float hf = static_cast<float>(h);
    // Written as a negated comparison so that a NaN rate is turned away along with zero and
    // negative ones; the divisions by rate below rely on it.
    if (!(rate > 0.0) || !std::isfinite(pps))
        return;

    // Beat grid, counted from the project's start so bar lines fall on whole bars.
    const double spb = getSecondsPerBeat(tempo.tempoBpm.load(), tempo.tempoDenominator.load());
    if (spb > 0.0 && std::isfinite(spb))
    {
        // The engine keeps the numerator at 1 or more; a bar of less is drawn as one beat.
        const int numerator = juce::jmax(1, tempo.tempoNumerator.load());
        const auto barColour = VorloPalette::getPanelColour().brighter(0.125f);
        const auto beatColour = VorloPalette::getPanelColour().brighter(0.05f);
        // For a view that starts at 0 or later, truncation picks the beat at or just left of the
        // edge: an offset of 1.3 s with beats of 0.5 s gives 2, whose line falls 0.3 s before the
        // edge.
        const auto b0 = static_cast<long long>(offset / spb);
        const double count = length / spb;
        for (long long i = 0; static_cast<double>(i) < count; ++i)
        {
            const long long b = b0 + i;
            const double x = (static_cast<double>(b) * spb - offset) * pps;
            // Beat numbers count from the project's start, so with a numerator of 3 the beats 0,
            // 3, 6 get the bar colour wherever the view begins.
            g.setColour(b % numerator == 0 ? barColour : beatColour);
            g.drawVerticalLine(juce::roundToInt(x), 0.0f, hf);
        }
    }

    // Finished takes, as the last refresh left their thumbnails.
    const auto takes = track.getTakes();
    // The take list may have grown or shrunk since the last refresh; the smaller count keeps both
    // indices in range.
    const int numDrawn = juce::jmin(static_cast<int>(takes.size()), thumbnails.size());
    const auto trackColour = getTrackColour();
    const auto waveColour = getWaveColour();
    const auto visible = getLocalBounds();
    for (int i = 0; i < numDrawn; ++i)
    {
        const auto& take = *takes[static_cast<std::size_t>(i)];
        auto* thumbnail = thumbnails.getUnchecked(i);
        // A thumbnail that was reset but given no audio has length 0, and its take is left out
        // altogether, region and outline included.
        if (!take.isPlayable() || !(thumbnail->getTotalLength() > 0.0))
            continue;
        const int s = take.getVisibleStart(), e = take.getVisibleEnd();
        const double x0 = sampleToX(s, pps, rate, offset);
        const double w = sampleToX(e, pps, rate, offset) - x0;
        const juce::Rectangle<float> region(static_cast<float>(x0), 0.0f, static_cast<float>(w), hf);
        g.setColour(trackColour.withAlpha(0.75f));
        g.fillRect(region);

        // The waveform of the part inside the trims; audio sample j stays at startIndex + j.
        const double t0 = take.startIndexOffset / rate;
        const double t1 = (e - s + take.startIndexOffset + 1) / rate;
        const juce::Rectangle<int> area(juce::roundToInt(x0), 0, juce::roundToInt(w), h);
        // Only the visible part is handed on, so a long take zoomed in costs no more than the display.
        const auto shown = area.getIntersection(visible);
        if (!shown.isEmpty() && area.getWidth() > 0)
        {
            // Time per pixel comes from the whole region, and the start is then moved to the first
            // visible column. A region at x = -200, 1000 pixels wide and covering 1.0 s to 3.0 s,
            // has 0.002 s per pixel, so drawing from x = 0 starts at 1.4 s.
            const double perPixel = (t1 - t0) / area.getWidth();
            const double a = t0 + (shown.getX() - area.getX()) * perPixel;
            g.setColour(waveColour.withAlpha(0.75f));
            drawWaveform(g, *thumbnail, shown, a, perPixel);
        }

        if (main.isTakeSelected(&take))
        {
            g.setColour(waveColour.brighter(0.75f));
            g.drawRect(juce::Rectangle<float>(static_cast<float>(x0), 1.0f, static_cast<float>(juce::jmax(0.0, w)),
                                              juce::jmax(0.0f, hf - 2.0f)),
                       2.0f);
        }
    }

    // The take being recorded, from two sample indices alone.
    const int a = track.getRecordingStartIndex();
    // A negative start index means there is no block to draw, even while an armed track records.
    if (engine.getTransportState() == VorloAudioProcessor::record && track.isRecordArmed() && a >= 0)
    {
        const int r = track.getRecordedSamples();
        const int ls = engine.getLoopStartIndex(), le = engine.getLoopEndIndex();
        auto fillSpan = [&](double from, double to) {
            const double xa = sampleToX(from, pps, rate, offset), xb = sampleToX(to, pps, rate, offset);
            g.fillRect(juce::Rectangle<float>(static_cast<float>(xa), 0.0f, static_cast<float>(xb - xa), hf));
        };
        g.setColour(trackColour.withAlpha(1.0f));
        const double end = static_cast<double>(a) + r;
        // Once the recording has run past the loop end, it continues from the loop start and needs
        // two spans. With a loop of 100 to 400, a start at 300 and 150 samples recorded, end is
        // 450: the 50 samples beyond the loop fill 100 to 150, and the first pass fills 300 to
        // 400. The cap at the loop end holds the first span inside the loop after further passes.
        // The colour is opaque, so overlapping spans do not show.
        if (engine.isLoopActive() && a <= le && le <= end)
        {
            fillSpan(ls, juce::jmin(static_cast<double>(ls) + (end - le), static_cast<double>(le)));
            fillSpan(a, le);
        }
        else
            fillSpan(a, engine.getPlayHeadPosition());
    }
}

void WaveformDisplayComponent::drawWaveform(juce::Graphics& g, const juce::AudioThumbnail& thumbnail,
                                            juce::Rectangle<int> area, double startTime, double secondsPerPixel)
{
    // One whole-pixel bar per column and channel, filled in one go: a list of float
    // rectangles, as the thumbnail draws itself, costs an edge table for every take.
    const int channels = juce::jmax(1, thumbnail.getNumChannels());
    // Integer division: 101 pixels for two channels give lanes of 50, and the last row stays free.
    const int laneHeight = area.getHeight() / channels;
    // Only the columns being repainted are looked up.
    const auto clip = g.getClipBounds();
    const int from = juce::jmax(area.getX(), clip.getX()), to = juce::jmin(area.getRight(), clip.getRight());
    juce::RectangleList<int> bars;
    for (int c = 0; c < channels; ++c)
    {
        const auto lane = juce::Rectangle<int>(area.getX(), area.getY() + c * laneHeight, area.getWidth(), laneHeight);
        const float middle = static_cast<float>(lane.getCentreY());
        const float scale = 0.5f * static_cast<float>(lane.getHeight());
        for (int x = from; x < to; ++x)
        {
            // The time is counted from the area's left edge, not from the first repainted column,
            // so a partial repaint looks up the same spans as a full one.
            const double t0 = startTime + (x - area.getX()) * secondsPerPixel;
            float low = 0.0f, high = 0.0f;
            thumbnail.getApproximateMinMax(t0, t0 + secondsPerPixel, c, low, high);
            // y grows downwards, so the high value gives the top. In a lane of 50 pixels starting
            // at 0, a high of 0.4 and a low of -0.2 give 15 and 30. Silence gives equal values,
            // and the minimum height of 1 keeps a centre line visible.
            const int top = juce::roundToInt(middle - scale * juce::jlimit(-1.0f, 1.0f, high));
            const int bottom = juce::roundToInt(middle - scale * juce::jlimit(-1.0f, 1.0f, low));
            bars.addWithoutMerging({ x, top, 1, juce::jmax(1, bottom - top) });
        }
    }
    g.fillRectList(bars);
}

void WaveformDisplayComponent::syncThumbnailCount(int numTakes)
{
    // Thumbnails are added and removed at the end, so those that remain keep their index. Each
    // stored point sums up 128 source samples.
    while (thumbnails.size() < numTakes)
        thumbnails.add(new juce::AudioThumbnail(128, formatManager, thumbnailCache));
    if (thumbnails.size() > numTakes)
        thumbnails.removeRange(numTakes, thumbnails.size() - numTakes);
}

void WaveformDisplayComponent::refreshThumbnails()
{
    const auto takes = track.getTakes();
    if (!takes.empty())
    {
        syncThumbnailCount(static_cast<int>(takes.size()));
        const double rate = trackComponent.getProcessor().getSampleRate();
        for (int i = 0; i < static_cast<int>(takes.size()); ++i)
        {
            const auto& take = *takes[static_cast<std::size_t>(i)];
            // A skipped take still has its slot, which keeps index i the same in both lists.
            if (!take.isPlayable() || take.audio == nullptr)
                continue;
            auto* thumbnail = thumbnails.getUnchecked(i);
            // The reset drops the earlier waveform and sets the rate by which times in seconds are
            // later looked up. The total length is 0 again until addBlock() brings samples.
            thumbnail->reset(2, rate, 0);
            // A loaded take's indices may promise more than its audio holds.
            const auto n = static_cast<int>(juce::jmin(static_cast<long long>(take.endIndex) - take.startIndex + 1,
                                                       static_cast<long long>(take.audio->getNumSamples())));
            // A take without samples or with fewer than two channels keeps its empty thumbnail,
            // and paint() passes over it.
            if (n > 0 && take.audio->getNumChannels() >= 2)
                thumbnail->addBlock(0, *take.audio, 0, n);
        }
    }
    repaint();
}
