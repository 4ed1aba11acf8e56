/*
 * Runs the looper: it mixes the tracks over the live input, adds the metronome and count-in
 * clicks, and moves the play head around the loop. The audio thread takes its settings from
 * atomics and from published snapshots of the track order and the metronome bar, while
 * settingsLock keeps compound changes on the other threads apart. process splits a block into
 * chunks; processChunk reads the transport and play head once at its start and writes the new
 * position back at its end. A housekeeping thread wakes about every 50 ms to let the tracks
 * maintain their recording storage and to collect from `release`.
 */
#include "looper/VorloAudioProcessor.h"

#include "core/audio/Resample.h"
#include "dsp/metronome/ClickSounds.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
constexpr float minTempo = 2.0f;
constexpr float maxTempo = 960.0f;
constexpr int maxSignature = 64;
constexpr int defaultChunkSize = 512;
constexpr float recordingChunkSeconds = 10.0f;

// Decodes a click into two channels. An image that no format opens gives a buffer without samples,
// and the bar is then built without that click.
juce::AudioBuffer<float> readClick(const Corvane::uint8* image)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The stream reads the image in place, without a copy of its own.
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(
        std::make_unique<juce::MemoryInputStream>(image, static_cast<size_t>(Corvane::ClickSounds::imageSize), false)));
    if (reader == nullptr)
        return juce::AudioBuffer<float>(2, 0);
    const int length = static_cast<int>(reader->lengthInSamples);
    juce::AudioBuffer<float> buffer(2, length);
    buffer.clear();
    reader->read(&buffer, 0, length, 0, true, true);
    return buffer;
}

void resampleBuffer(juce::AudioBuffer<float>& buffer, double fromRate, double toRate)
{
    if (fromRate == toRate)
        return;
    std::shared_ptr<const juce::AudioBuffer<float>> converted;
    if (!AudioTake::resampleAudio(buffer, fromRate, toRate, converted).ok)
    {
        // A click that cannot be converted is left out, since at the wrong rate it would sound at
        // the wrong pitch and length.
        buffer.setSize(2, 0);
        return;
    }
    buffer.makeCopyOf(*converted);
}

void copyChannel(const float* in, float* out, int n) noexcept
{
    // memmove, as the two ranges may partly overlap.
    if (in != out)
        std::memmove(out, in, static_cast<size_t>(n) * sizeof(float));
}
} // namespace

VorloAudioProcessor::VorloAudioProcessor()
{
    outputMeter.setLevelCalculationType(juce::dsp::BallisticsFilterLevelCalculationType::peak);
    // Both times are in milliseconds: the meter rises fast and falls slowly.
    outputMeter.setAttackTime(1.0f);
    outputMeter.setReleaseTime(2000.0f);
    outputMeter.prepare({ 44100.0, defaultChunkSize, 2 });
    workBuffer.clear();

    for (int i = 0; i < numTracks; ++i)
    {
        auto* t = tracks.add(new AudioTrack(i, *this));
        t->addActionListener(this);
        // moveTrack reorders `tracks` but leaves this array as it is filled here, so the
        // housekeeping thread can walk it without settingsLock.
        allTracks[static_cast<std::size_t>(i)] = t;
    }
    publishTrackOrder();
    loadMetronomeSounds();

    // Started last, because the thread walks allTracks, which must be full by then.
    keeper = std::thread([this] { housekeeping(); });
}

// The order matters: a running save or load ends first, then the housekeeping thread is stopped
// and joined, and only then are the tracks that both of them use let go.
VorloAudioProcessor::~VorloAudioProcessor()
{
    {
        // A save or load on its own thread still reads and writes the tracks.
        std::unique_lock<std::mutex> g(operationLock);
        operationEnded.wait(g, [this] { return !operationRunning; });
        operationRunning = true;
    }
    {
        std::lock_guard<std::mutex> g(keeperLock);
        keeperQuit = true;
    }
    keeperWake.notify_all();
    keeper.join();
    for (auto* t : tracks)
        t->removeActionListener(this);
}

void VorloAudioProcessor::housekeeping()
{
    std::unique_lock<std::mutex> g(keeperLock);
    while (!keeperQuit)
    {
        // The destructor's notify cuts the wait short. A spurious wake does no harm: it brings the
        // next round forward.
        keeperWake.wait_for(g, std::chrono::milliseconds(50));
        if (keeperQuit)
            break;
        // Unlocked during the work, so the destructor can set keeperQuit without waiting for a
        // round to finish.
        g.unlock();
        maintainRecordingStorage();
        g.lock();
    }
}

void VorloAudioProcessor::maintainRecordingStorage()
{
    for (auto* t : allTracks)
        t->maintainRecordingStorage();
    release.collect();
}

void VorloAudioProcessor::sendActionMessage(const juce::String& message)
{
    juce::ActionBroadcaster::sendActionMessage(message);
    // The sink runs at once on the calling thread, while the broadcaster delivers to its listeners
    // later on the message thread.
    if (newsSink)
        newsSink(message);
}

void VorloAudioProcessor::actionListenerCallback(const juce::String& message)
{
    // The mask therefore follows a solo change when its message is delivered, not at the moment of
    // the change.
    if (message == AudioTrack::soloStateChangedEvent)
        updateSoloMask();
}

// Preparation -----------------------------------------------------------------

void VorloAudioProcessor::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    const float old = sampleRate.load();
    sampleRate.store(rate);
    if (old != rate)
    {
        for (auto* t : allTracks)
            t->resampleTakes(old, rate);

        // The loop and the play head stay on the same audio.
        const double r = static_cast<double>(rate) / static_cast<double>(old);
        // The start rounds down and the end up, so the loop loses no audio. From 44100 to 48000, a
        // loop from 0 to 44099 becomes 0 to 47999, one second in both cases.
        auto down = [r](int v) { return static_cast<int>(std::floor(v * r)); };
        auto up = [r](int v) { return static_cast<int>(std::ceil(v * r)); };
        auto down64 = [r](juce::int64 v) { return static_cast<juce::int64>(std::floor(static_cast<double>(v) * r)); };
        const int s = loopStartIndex.load();
        const int e = loopEndIndex.load();
        loopStartIndex.store(down(s));
        // Equal indices mean that there is no loop range, so they are kept equal. Rounded apart,
        // 100 and 100 would become 108 and 109 at these rates, and a loop would appear from
        // nothing.
        loopEndIndex.store(s == e ? down(s) : std::max(down(s), up(e)));
        playHeadPosition.store(down64(playHeadPosition.load()));
        previousPlayHeadPosition.store(down64(previousPlayHeadPosition.load()));
        countInRemaining.store(static_cast<int>(std::lround(countInRemaining.load() * r)));
    }
    for (auto* t : allTracks)
    {
        t->prepareMeter(rate);
        // Ten seconds to a chunk: 480000 samples at 48 kHz.
        t->setRecordingChunkLength(static_cast<int>(rate * recordingChunkSeconds));
    }
    outputMeter.prepare({ static_cast<double>(rate), static_cast<juce::uint32>(chunkSize), 2 });
    outputLevel[0].store(0.0f);
    outputLevel[1].store(0.0f);
    // Decodes the clicks afresh and converts them to the new rate, so repeated changes do not add
    // up conversion losses. It also rebuilds the bar, whose beats are counted in samples.
    loadMetronomeSounds();
}

// Resizes the buffer that processChunk mixes in, so it must not run while process does. The size
// also becomes the longest chunk that process hands on.
void VorloAudioProcessor::setMaximumBlockSize(int samples)
{
    if (samples <= 0)
        return;
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    maximumBlockSize = samples;
    workBuffer.setSize(2, samples, false, false, true);
    chunkSize = samples;
}

void VorloAudioProcessor::loadMetronomeSounds()
{
    // The lock is recursive, which lets setSampleRate call this with it held, and lets this call
    // rebuildMetronomeBar.
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    accentClick = readClick(Corvane::ClickSounds::getAccentImage());
    beatClick = readClick(Corvane::ClickSounds::getNormalImage());
    resampleBuffer(accentClick, Corvane::ClickSounds::sampleRate, sampleRate.load());
    resampleBuffer(beatClick, Corvane::ClickSounds::sampleRate, sampleRate.load());
    rebuildMetronomeBar();
}

// Renders one whole bar of clicks ahead of time, so the audio thread has only to look up a
// position modulo the bar's length.
void VorloAudioProcessor::rebuildMetronomeBar()
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    const double s = getBeatLengthSamples();
    const int numerator = getNumerator();
    // At least one sample long, since the audio thread divides by this length.
    auto bar = std::make_shared<Bar>(static_cast<std::size_t>(std::max(1, static_cast<int>(numerator * s))), 0.0f);
    auto place = [&](const juce::AudioBuffer<float>& click, int at) {
        // A click is cut off at the length of a beat and at the end of the bar, so a long one does
        // not write past the buffer.
        const int n = std::min({ click.getNumSamples(), static_cast<int>(s), static_cast<int>(bar->size()) - at });
        if (click.getNumChannels() > 0 && n > 0)
            std::copy_n(click.getReadPointer(0), n, bar->begin() + at);
    };
    place(accentClick, 0);
    // Each place is worked out from k and not by adding up whole beat lengths, so the fractions do
    // not pile up. With beats of 22050.5 samples, the third click falls at 44101 and not at 44100.
    for (int k = 1; k < numerator; ++k)
        place(beatClick, static_cast<int>(k * s));
    // Nothing writes to the bar after this, as the audio thread reads it without settingsLock.
    metronomeBar.publish(std::move(bar), release);
}

int VorloAudioProcessor::getMetronomeBarLength() const noexcept
{
    return static_cast<int>(metronomeBar.read()->size());
}

// Audio thread ----------------------------------------------------------------

void VorloAudioProcessor::process(const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    // Opened before any published snapshot is read, and held until the block returns.
    Corvane::AudioBlockEpoch::Scope block(epoch);
    // The level followers decay towards zero through the denormal range in silence.
    juce::ScopedNoDenormals noDenormals;
    // With pass-through on, the play head, the count-in and the recording all stand still.
    if (passThrough.load(std::memory_order_relaxed))
    {
        // The left output may be the right input: copy that one first then.
        if (outL == inR)
        {
            copyChannel(inR, outR, numSamples);
            copyChannel(inL, outL, numSamples);
        }
        else
        {
            copyChannel(inL, outL, numSamples);
            copyChannel(inR, outR, numSamples);
        }
        return;
    }
    // A block longer than workBuffer is split: 1200 samples with a chunk size of 512 run as 512,
    // 512 and 176.
    for (int offset = 0; offset < numSamples; offset += chunkSize)
    {
        const int n = std::min(chunkSize, numSamples - offset);
        processChunk(inL + offset, inR + offset, outL + offset, outR + offset, n);
    }
}

// The steps keep their order: the tracks work on a copy of the input, master gain and meter
// follow, and the clicks come last, so neither the master level nor the meter takes them in. The
// outputs are first written after the tracks have read the inputs, so a host may pass the same
// buffers for both.
void VorloAudioProcessor::processChunk(const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const int transport = transportState.load(std::memory_order_acquire);
    int c = countInRemaining.load(std::memory_order_relaxed);
    // The first m samples belong to the count-in, and the timeline moves from sample m on. With
    // 100 samples left to count and a block of 512, m is 100 and the tracks get 412.
    const int m = c > 0 ? std::min(n, c) : 0;
    const juce::int64 start = playHeadPosition.load(std::memory_order_relaxed);
    const juce::int64 loopStart = loopStartIndex.load(std::memory_order_relaxed);
    const juce::int64 loopEnd = loopEndIndex.load(std::memory_order_relaxed);
    // Equal indices are no loop, even with the loop switched on.
    const bool loopActive = loopState.load(std::memory_order_relaxed) && loopStart != loopEnd;

    // Runs of consecutive positions from sample m on; returns the position after the last advance.
    auto forEachRun = [&](auto&& run) {
        juce::int64 p = start;
        int j = m;
        while (j < n)
        {
            int len = n - j;
            // The end index is itself played, hence the + 1. With a loop from 100 to 199, the play
            // head at 180 and 50 samples to fill, the runs are 20 samples from 180 and 30 from
            // 100.
            if (loopActive && p <= loopEnd)
                len = static_cast<int>(std::min<juce::int64>(len, loopEnd - p + 1));
            run(j, p, len);
            j += len;
            const juce::int64 last = p + len - 1;
            // A position already past the loop's end does not wrap and runs on. The last test
            // covers a start and an end read in the middle of a change, where the end may lie
            // before the start.
            p = (loopActive && last == loopEnd && last >= loopStart) ? loopStart : last + 1;
        }
        return p;
    };

    float* w0 = workBuffer.getWritePointer(0);
    float* w1 = workBuffer.getWritePointer(1);
    for (int i = 0; i < n; ++i)
    {
        // The input is the base of the mix, so it is heard with the transport stopped too. One NaN
        // let in here would spread to whatever is summed with it.
        w0[i] = std::isfinite(inL[i]) ? inL[i] : 0.0f;
        w1[i] = std::isfinite(inR[i]) ? inR[i] : 0.0f;
    }

    juce::int64 end = start;
    // A chunk that is all count-in does not reach the tracks.
    if (transport != stop && m < n)
    {
        const TrackOrder& order = *trackOrder.read();
        const bool recording = transport == record;
        // A track masked by another's solo is not called at all, not even while recording.
        end = forEachRun([&](int j, juce::int64 p, int len) {
            for (int k = 0; k < numTracks; ++k)
                if (order.tracks[static_cast<std::size_t>(k)] != nullptr && !order.masked[static_cast<std::size_t>(k)])
                    order.tracks[static_cast<std::size_t>(k)]->processRun(inL + j, inR + j, w0 + j, w1 + j, len, p,
                                                                          recording);
        });
    }

    const float g = masterGain.load(std::memory_order_relaxed);
    float levelL = outputLevel[0].load(std::memory_order_relaxed);
    float levelR = outputLevel[1].load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        const float l = w0[i] * g;
        const float r = w1[i] * g;
        // Two finite factors can still give a product beyond the range of a float, so the result
        // is checked again. The meter then follows what is really sent out.
        outL[i] = std::isfinite(l) ? l : 0.0f;
        outR[i] = std::isfinite(r) ? r : 0.0f;
        levelL = outputMeter.processSample(0, outL[i]);
        levelR = outputMeter.processSample(1, outR[i]);
    }
    outputLevel[0].store(levelL, std::memory_order_relaxed);
    outputLevel[1].store(levelR, std::memory_order_relaxed);

    // Stopped, there are no clicks and the play head stays where it is.
    if (transport == stop)
        return;

    const Bar& bar = *metronomeBar.read();
    const int barLength = static_cast<int>(bar.size());
    const float mg = metronomeGain.load(std::memory_order_relaxed);
    if (m > 0)
    {
        int ci = countInClickIndex.load(std::memory_order_relaxed);
        // Adding the length before the second modulo brings a negative index into range: -1 in a
        // bar of 96000 becomes 95999.
        int at = ((ci % barLength) + barLength) % barLength;
        for (int i = 0; i < m; ++i)
        {
            const float click = bar[static_cast<std::size_t>(at)] * mg;
            outL[i] += click;
            outR[i] += click;
            if (++at == barLength)
                at = 0;
        }
        // A count-in re-armed meanwhile wins over this block's progress.
        countInRemaining.compare_exchange_strong(c, c - m);
        // Like the remaining count, the index moves on only if nobody reset it during this chunk.
        countInClickIndex.compare_exchange_strong(ci, ci + m);
    }

    if (m < n)
    {
        // These clicks follow the timeline and not the time elapsed, so after a loop wrap they
        // fall where that position has them in the bar. Both branches walk the same runs as the
        // tracks did and arrive at the same end.
        if (metronomeState.load(std::memory_order_relaxed))
            end = forEachRun([&](int j, juce::int64 p, int len) {
                int at = static_cast<int>(((p % barLength) + barLength) % barLength);
                for (int i = 0; i < len; ++i)
                {
                    const float click = bar[static_cast<std::size_t>(at)] * mg;
                    outL[j + i] += click;
                    outR[j + i] += click;
                    if (++at == barLength)
                        at = 0;
                }
            });
        else
            end = forEachRun([](int, juce::int64, int) {});
    }

    previousPlayHeadPosition.store(start, std::memory_order_relaxed);
    // A jump made meanwhile wins over this block's advance.
    juce::int64 expected = start;
    playHeadPosition.compare_exchange_strong(expected, end);
}

// Clears the meters and nothing else: transport, play head and settings stay.
void VorloAudioProcessor::reset() noexcept
{
    outputMeter.reset();
    outputLevel[0].store(0.0f, std::memory_order_relaxed);
    outputLevel[1].store(0.0f, std::memory_order_relaxed);
    for (auto* t : trackOrder.read()->tracks)
        if (t != nullptr)
            t->resetMeter();
}

void VorloAudioProcessor::setBypassed(int value) noexcept
{
    // Values other than 0 and 1 are stored but leave the pass-through as it was.
    bypassed.store(value);
    if (value == 0 || value == 1)
        passThrough.store(value == 1);
}

// Tempo -----------------------------------------------------------------------

float VorloAudioProcessor::sanitiseTempo(float bpm, float previous) noexcept
{
    // clamp would let NaN through, as every comparison with it is false. Infinities end up at the
    // limits.
    if (std::isnan(bpm))
        return previous;
    return std::clamp(bpm, minTempo, maxTempo);
}

void VorloAudioProcessor::setTempo(float bpm)
{
    {
        std::lock_guard<std::recursive_mutex> g(settingsLock);
        const float old = playHeadInfo.tempoBpm.load();
        const float next = sanitiseTempo(bpm, old);
        if (next == old)
            return;
        playHeadInfo.tempoBpm.store(next);
        rebuildMetronomeBar();
    }
    // Sent outside the locked scope, so newsSink does not run under the lock taken here.
    sendActionMessage(tempoChangedEvent);
}

void VorloAudioProcessor::setTimeSignature(int numerator, int denominator)
{
    {
        std::lock_guard<std::recursive_mutex> g(settingsLock);
        const int n = std::clamp(numerator, 1, maxSignature);
        // At least 1, since getBeatLengthSamples divides by it.
        const int d = std::clamp(denominator, 1, maxSignature);
        if (n == playHeadInfo.tempoNumerator.load() && d == playHeadInfo.tempoDenominator.load())
            return;
        playHeadInfo.tempoNumerator.store(n);
        playHeadInfo.tempoDenominator.store(d);
        rebuildMetronomeBar();
    }
    sendActionMessage(tempoChangedEvent);
}

// The tempo counts quarter notes, and the denominator sets the length of a beat. At 120 BPM and 48
// kHz a beat is 24000 samples in 4/4 and 12000 in 6/8. The result is rounded to float, the
// precision snapToBeat works in.
double VorloAudioProcessor::getBeatLengthSamples() const noexcept
{
    return static_cast<float>(static_cast<double>(getSampleRate()) * 60.0
                              / (getDenominator() * static_cast<double>(getTempo()) * 0.25));
}

int VorloAudioProcessor::getCountInLengthSamples() const noexcept
{
    // Two bars of 4/4 with beats of 24000 samples give 192000.
    return static_cast<int>(getNumerator() * getBeatLengthSamples() * getCountInBars());
}

// Rounds to the nearest beat, halves upwards. With beats of 24000 samples, 35999 goes to 24000 and
// 36000 to 48000; as floor is used, -12000 goes to 0. With snapping off the index comes back
// unchanged.
int VorloAudioProcessor::snapToBeat(int i) const noexcept
{
    if (!getSnap())
        return i;
    const float b = static_cast<float>(getBeatLengthSamples());
    const float q = static_cast<float>(i) / b;
    const float whole = std::floor(q);
    const float n = whole + ((q - whole) >= 0.5f ? 1.0f : 0.0f);
    return static_cast<int>(n * b);
}

// Transport -------------------------------------------------------------------

void VorloAudioProcessor::setTransportState(int s)
{
    // Relies on play having the lowest value of the states and stop the highest.
    if (s < play || s > stop)
        return;
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    const int old = transportState.load();
    if (s == old)
        return;
    // Armed again on stopping, so the next start finds its count-in ready.
    if (s == stop)
        resetCountIn(true);
    // The tracks are told twice: once before the audio thread can see the new state, and once
    // after it is stored.
    for (auto* t : tracks)
        t->transportStateWillChange(s);
    transportState.store(s);
    for (auto* t : tracks)
        t->transportStateChanged(s, old);
}

void VorloAudioProcessor::resetCountIn(bool resetClickIndex)
{
    countInRemaining.store(getCountInState() ? getCountInLengthSamples() : 0);
    // Without this the clicks go on from the place in the bar they had reached.
    if (resetClickIndex)
        countInClickIndex.store(0);
}

float VorloAudioProcessor::setMasterLevel(float level)
{
    const float l = sanitiseLevel(level);
    // Two forms are kept: the level as it was set, and the gain that the audio thread multiplies
    // by.
    masterLevelNorm.store(l);
    masterGain.store(levelToGain(l));
    return masterGain.load();
}

float VorloAudioProcessor::setMetronomeLevel(float level)
{
    const float l = sanitiseLevel(level);
    metronomeLevelNorm.store(l);
    metronomeGain.store(levelToGain(l));
    return metronomeGain.load();
}

// Play head and loop ----------------------------------------------------------

int VorloAudioProcessor::secondsToSamples(float seconds) const noexcept
{
    const double v = static_cast<double>(seconds) * getSampleRate();
    // Positive infinity gives the upper bound; NaN and negative infinity give 0.
    if (!std::isfinite(v))
        return v > 0 ? INT_MAX / 2 : 0;
    // Held to half of int's range, so the difference of two results still fits an int, as
    // setLoopRangeSeconds needs.
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

bool VorloAudioProcessor::isLoopActive() const noexcept
{
    return getLoopState() && hasLoopRange();
}

bool VorloAudioProcessor::isInsideLoop(juce::int64 i) const noexcept
{
    return loopStartIndex.load() <= i && i <= loopEndIndex.load();
}

// A negative position becomes 0. With an active loop from 100 to 199, 200 lands on 100, while 201
// is kept and plays on beyond the loop.
void VorloAudioProcessor::setPlayHeadPosition(juce::int64 samples)
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    previousPlayHeadPosition.store(playHeadPosition.load());
    juce::int64 p = std::max<juce::int64>(0, samples);
    // Just past the loop's end is its start: playback keeps looping.
    if (isLoopActive() && p == static_cast<juce::int64>(loopEndIndex.load()) + 1)
        p = loopStartIndex.load();
    playHeadPosition.store(p);
}

void VorloAudioProcessor::setPlayHeadPositionSeconds(float seconds)
{
    setPlayHeadPosition(snapToBeat(secondsToSamples(seconds)));
}

void VorloAudioProcessor::rewind()
{
    setPlayHeadPosition(0);
}

void VorloAudioProcessor::goToLoopStart()
{
    if (hasLoopRange())
        setPlayHeadPosition(loopStartIndex.load());
}

void VorloAudioProcessor::setPlayHeadLockedToLoop(bool locked)
{
    playHeadLockedToLoop.store(locked);
    // Locking moves the play head at once, to the beat nearest the loop's start if snapping is on.
    if (locked && isLoopActive())
        setPlayHeadPosition(snapToBeat(loopStartIndex.load()));
}

void VorloAudioProcessor::setLoopIndices(int start, int end)
{
    // An invalid range leaves the loop as it was. Equal indices are accepted and mean no range.
    if (start < 0 || end < start)
        return;
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    // The lock does not hold back the audio thread, which may read one new index and one old one;
    // processChunk allows for that.
    loopStartIndex.store(start);
    loopEndIndex.store(end);
}

void VorloAudioProcessor::setLoopRangeSeconds(float a, float b, bool keepLength)
{
    const int ia = secondsToSamples(a);
    const int ib = secondsToSamples(b);
    const int lo = std::min(ia, ib);
    const int hi = std::max(ia, ib);
    int start, end;
    if (getSnap())
    {
        start = std::max(0, snapToBeat(lo));
        // With beats of 24000 samples, 1000 to 47000 snaps to 0 to 47999. With keepLength only the
        // start snaps, and the end follows at 46000.
        end = keepLength ? start + (hi - lo) : snapToBeat(hi) - 1;
    }
    else
    {
        start = std::max(0, lo);
        end = hi;
    }
    // A range that snapping closes up is no range.
    setLoopIndices(start, std::max(start, end));
}

void VorloAudioProcessor::setLoopStartSeconds(float seconds)
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    const int s = std::max(0, snapToBeat(secondsToSamples(seconds)));
    // A start at or beyond the end is ignored, so this call cannot close or reverse the loop.
    if (s < loopEndIndex.load())
        loopStartIndex.store(s);
}

void VorloAudioProcessor::setLoopEndSeconds(float seconds)
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    const int i = secondsToSamples(seconds);
    // A snapped end is the last sample before the beat, so a snapped loop holds whole beats.
    const int e = getSnap() ? snapToBeat(i) - 1 : i;
    if (e > loopStartIndex.load())
        loopEndIndex.store(e);
}

// Tracks ----------------------------------------------------------------------

void VorloAudioProcessor::publishTrackOrder()
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    // Order and mask go out in one snapshot, so the audio thread cannot pair a new order with an
    // old mask. As soon as one track is solo, those that are not are masked.
    auto order = std::make_shared<TrackOrder>();
    bool anySolo = false;
    for (auto* t : tracks)
        anySolo = anySolo || t->isSolo();
    for (int k = 0; k < tracks.size() && k < numTracks; ++k)
    {
        order->tracks[static_cast<std::size_t>(k)] = tracks.getUnchecked(k);
        order->masked[static_cast<std::size_t>(k)] = anySolo && !tracks.getUnchecked(k)->isSolo();
    }
    trackOrder.publish(std::move(order), release);
}

void VorloAudioProcessor::updateSoloMask()
{
    publishTrackOrder();
}

bool VorloAudioProcessor::isSilencedBySolo(int displayIndex) const
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    if (displayIndex < 0 || displayIndex >= numTracks)
        return false;
    // Answers from the last published snapshot, so a solo change counts once its message has been
    // handled.
    return trackOrder.get()->masked[static_cast<std::size_t>(displayIndex)];
}

void VorloAudioProcessor::moveTrack(int from, int to)
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    if (from < 0 || to < 0 || from >= tracks.size() || to >= tracks.size() || from == to)
        return;
    tracks.move(from, to);
    // All tracks are numbered afresh, because a move also shifts those in between: moving 0 to 2
    // turns the old 1 and 2 into 0 and 1.
    for (int i = 0; i < tracks.size(); ++i)
    {
        tracks.getUnchecked(i)->setIndex(i);
        tracks.getUnchecked(i)->retagTakes();
    }
    // The solo mask is kept by position: it is worked out again for the new order.
    publishTrackOrder();
}

void VorloAudioProcessor::setWaveformView(float sizeSeconds, float offsetSeconds) noexcept
{
    // Each value is taken or refused on its own, so a bad size does not stop a good offset.
    if (std::isfinite(sizeSeconds) && sizeSeconds > 0.0f)
        waveformViewSizeSeconds.store(sizeSeconds);
    if (std::isfinite(offsetSeconds) && offsetSeconds >= 0.0f)
        waveformViewOffsetSeconds.store(offsetSeconds);
}

void VorloAudioProcessor::setProjectName(const juce::String& name)
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    projectName = name;
}

juce::String VorloAudioProcessor::getProjectName() const
{
    // The copy returned is made with the lock held, as setProjectName may replace the text from
    // another thread.
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    return projectName;
}

juce::File VorloAudioProcessor::getProjectFile() const
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    return projectFile;
}
