/*
 * Runs one track: its list of takes, its recording, and its playback with gain, pan and meter.
 * Edits hold editLock, build a new list and hand it to publishTakes, while processRun reads the
 * published list without that lock. For a recording, startNewTake activates the recorder,
 * processRun writes to it, and finishTakeLocked stops it, waits for the audio block to end and
 * appends the recorded passes as takes. Where takes overlap, the one later in the list is the one
 * heard.
 */
#include "looper/AudioTrack.h"

#include "looper/LevelLaw.h"
#include "looper/VorloAudioProcessor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace
{
// An armed track keeps this much recording storage free ahead of its writer.
constexpr double freeStorageSeconds = 20.0;
} // namespace

// The track starts with an empty list rather than none, since the methods below dereference the
// published list without a test.
AudioTrack::AudioTrack(int i, VorloAudioProcessor& o)
    : owner(o), index(i), name("Track " + juce::String(i + 1)), takes(std::make_shared<TakeList>())
{
    meter.setLevelCalculationType(juce::dsp::BallisticsFilterLevelCalculationType::peak);
    meter.setAttackTime(1.0f);
    meter.setReleaseTime(2000.0f);
    prepareMeter(o.getSampleRate());
    recorder.setChunkLength(static_cast<int>(o.getSampleRate() * 10.0f));
}

AudioTrack::~AudioTrack()
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    // An audio block under way may still write to the recorder or read the takes, so the wait has
    // to end before the members are destroyed.
    recorder.deactivate();
    owner.getBlockEpoch().waitForAudioBlockBoundary(owner.getBlockEpoch().getBlockTicket());
}

void AudioTrack::setName(const juce::String& newName)
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    name = newName;
}

juce::String AudioTrack::getName() const
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    return name;
}

void AudioTrack::setSolo(bool s)
{
    solo.store(s);
    // The mask is in force when this returns; the event tells the views.
    owner.updateSoloMask();
    sendActionMessage(soloStateChangedEvent);
}

void AudioTrack::setLevel(float level)
{
    const float l = sanitiseLevel(level);
    levelNorm.store(l);
    gain.store(levelToGain(l));
}

void AudioTrack::setPan(float p)
{
    // NaN needs its own test because std::clamp would pass it through.
    const float v = std::isnan(p) ? 0.0f : std::clamp(p, -1.0f, 1.0f);
    panValue.store(v);
    // Panning only lowers the opposite side: 0.25 gives left 0.75 and right 1, and the centre
    // leaves both at 1.
    panGain[0].store(v < 0.0f ? 1.0f : 1.0f - v);
    panGain[1].store(v < 0.0f ? 1.0f + v : 1.0f);
}

AudioTrack::TakeList AudioTrack::getTakes() const
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    return *takes.get();
}

// Callers hold editLock from reading the current list until this returns; otherwise two edits
// could start from the same list and one would be lost.
void AudioTrack::publishTakes(TakeList next, bool notify)
{
    // Spare room left by removed takes is given back: a list of 3 is shrunk once its capacity
    // passes 14.
    if (next.capacity() > 2 * next.size() + 8)
        next.shrink_to_fit();
    takes.publish(std::make_shared<const TakeList>(std::move(next)), owner.getDeferredRelease());
    if (notify)
        notifyTakesUpdated();
}

bool AudioTrack::addTake(std::shared_ptr<AudioTake> take, bool notify)
{
    if (take == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> g(editLock);
    const auto& current = *takes.get();
    // Identity decides here, not content: an equal copy of a listed take is accepted.
    if (std::any_of(current.begin(), current.end(), [&](const TakePtr& t) { return t.get() == take.get(); }))
        return false;
    // Set before publishing, because a listed take is not changed any more.
    take->trackIndex = getIndex();
    TakeList next = current;
    next.push_back(std::move(take));
    publishTakes(std::move(next), notify);
    return true;
}

bool AudioTrack::removeTake(const AudioTake* take, bool notify)
{
    const bool found = detachTake(take, notify) != nullptr;
    // detachTake has notified already if it found the take, so with notify set exactly one
    // notification goes out either way.
    if (!found && notify)
        notifyTakesUpdated();
    return found;
}

AudioTrack::TakePtr AudioTrack::detachTake(const AudioTake* take, bool notify)
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    TakeList next = *takes.get();
    auto it = std::find_if(next.begin(), next.end(), [&](const TakePtr& t) { return t.get() == take; });
    if (it == next.end())
        return nullptr;
    // Holds the take beyond the erase, so the caller can put it back later.
    TakePtr found = *it;
    next.erase(it);
    publishTakes(std::move(next), notify);
    return found;
}

bool AudioTrack::replaceTake(const AudioTake* old, std::shared_ptr<AudioTake> replacement, bool notify)
{
    if (replacement == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> g(editLock);
    TakeList next = *takes.get();
    auto it = std::find_if(next.begin(), next.end(), [&](const TakePtr& t) { return t.get() == old; });
    if (it == next.end())
        return false;
    // The replacement takes over the slot as well as the track index, so what it covers and what
    // covers it stay the same.
    replacement->trackIndex = (*it)->trackIndex;
    *it = std::move(replacement);
    publishTakes(std::move(next), notify);
    return true;
}

bool AudioTrack::splitTakeAt(int p)
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    TakeList next = *takes.get();
    // Searches from the newest take down and splits only the first match. Both edges are excluded,
    // so a split at the first or last visible sample does nothing there.
    for (int i = static_cast<int>(next.size()) - 1; i >= 0; --i)
    {
        const auto& t = next[static_cast<std::size_t>(i)];
        if (!t->isPlayable() || !t->holds(p, false, false))
            continue;
        // Both halves share the audio and differ only in trims. Splitting 100 to 199 at 150 gives
        // the later half a start trim of 50 and the earlier one an end trim of -49. Both then
        // cover 150, but the later half sits higher in the list, so mixTakes plays that sample
        // once.
        auto later = std::make_shared<AudioTake>(*t);
        later->startIndexOffset = p - t->startIndex;
        auto earlier = std::make_shared<AudioTake>(*t);
        earlier->endIndexOffset = p - t->endIndex;
        // t refers to this slot, so both copies must be made before it is overwritten.
        next[static_cast<std::size_t>(i)] = std::move(earlier);
        next.insert(next.begin() + i + 1, std::move(later));
        publishTakes(std::move(next), true);
        return true;
    }
    return false;
}

void AudioTrack::retagTakes()
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    TakeList next = *takes.get();
    bool changed = false;
    for (auto& t : next)
        if (t->trackIndex != getIndex())
        {
            // Tagged on a copy, since the audio thread or a caller of getTakes may still hold the
            // listed one.
            auto tagged = std::make_shared<AudioTake>(*t);
            tagged->trackIndex = getIndex();
            t = std::move(tagged);
            changed = true;
        }
    if (changed)
        publishTakes(std::move(next), true);
}

AudioTrack::TakePtr AudioTrack::findTakeAt(int position, bool untrimmed, bool inclusive) const
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    const auto& current = *takes.get();
    // Goes from the newest take down, as mixTakes does, so a trimmed, inclusive search finds the
    // take that is heard at the position.
    for (auto it = current.rbegin(); it != current.rend(); ++it)
        if ((*it)->isPlayable() && (*it)->holds(position, untrimmed, inclusive))
            return *it;
    return nullptr;
}

void AudioTrack::setRecordArmed(bool armed)
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    if (!armed)
    {
        // The exchange tells whether the track was armed. The take is finished before
        // updateStorage, which releases chunks only once the recorder is stopped and empty.
        const bool was = rec.exchange(false);
        if (was)
            finishTakeLocked();
        updateStorage();
        return;
    }
    // Set first, because updateStorage and startNewTake both read it.
    rec.store(true);
    updateStorage();
    if (owner.getTransportState() == VorloAudioProcessor::record)
        startNewTake();
}

// Runs with editLock held. An armed track gets its free space topped up, at 44100 Hz to 882000
// samples; an unarmed one gives its chunks back, but only if they hold no recorded samples.
void AudioTrack::updateStorage()
{
    if (rec.load())
        recorder.ensureFreeSpace(static_cast<int>(owner.getSampleRate() * freeStorageSeconds));
    else if (!recorder.isActive() && recorder.getRecordedSamples() == 0 && recorder.getNumChunks() > 0)
    {
        // An unarmed track needs no storage; its writer has stopped (finishTakeLocked waited).
        owner.getBlockEpoch().waitForAudioBlockBoundary(owner.getBlockEpoch().getBlockTicket());
        recorder.releaseStorage();
    }
}

void AudioTrack::maintainRecordingStorage()
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    if (rec.load())
        recorder.ensureFreeSpace(static_cast<int>(owner.getSampleRate() * freeStorageSeconds));
}

void AudioTrack::setRecordingChunkLength(int samples)
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    // Empty chunks of the old length are dropped first; updateStorage then allocates anew if the
    // track is armed. A recorder that is active or holds samples keeps its chunks.
    if (!recorder.isActive() && recorder.getRecordedSamples() == 0 && recorder.getNumChunks() > 0)
    {
        owner.getBlockEpoch().waitForAudioBlockBoundary(owner.getBlockEpoch().getBlockTicket());
        recorder.releaseStorage();
    }
    recorder.setChunkLength(samples);
    updateStorage();
}

void AudioTrack::startNewTake()
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    // The take opens even on an unarmed track, and arming during the recording then joins it.
    // Calling this again while it is open does not clear what was recorded.
    if (!takeOpen)
    {
        takeOpen = true;
        if (!recorder.isActive())
            recorder.clear();
    }
    if (rec.load())
    {
        // Space is provided before the recorder becomes active, so that the audio thread finds it
        // at its first write.
        updateStorage();
        recorder.activate();
    }
}

void AudioTrack::finishTake()
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    finishTakeLocked();
}

void AudioTrack::finishTakeLocked()
{
    if (!takeOpen)
        return;
    // The audio thread owns the open take while it records: stop it and let its block end first.
    recorder.deactivate();
    auto& epoch = owner.getBlockEpoch();
    epoch.waitForAudioBlockBoundary(epoch.getBlockTicket());
    // The count is final only after the wait, since the last block may still have been writing.
    if (recorder.getRecordedSamples() == 0)
        return; // stays open for the next recording
    auto passes = recorder.close(getIndex());
    takeOpen = false;
    // The passes keep their order at the end of the list, so a later pass covers an earlier one
    // and all older takes.
    TakeList next = *takes.get();
    for (auto& p : passes)
        next.push_back(std::move(p));
    publishTakes(std::move(next), true);
}

bool AudioTrack::hasOpenTake() const
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    return takeOpen;
}

void AudioTrack::transportStateWillChange(int newState)
{
    // Done before the state changes, so that an armed track's recorder is already active when
    // recording begins. The matching finish comes after the change.
    if (newState == VorloAudioProcessor::record)
        startNewTake();
}

void AudioTrack::transportStateChanged(int newState, int oldState)
{
    if (oldState == VorloAudioProcessor::record)
        finishTake();
}

void AudioTrack::prepareMeter(float sampleRate)
{
    meter.prepare({ static_cast<double>(sampleRate), 512, 2 });
    meterLevel[0].store(0.0f);
    meterLevel[1].store(0.0f);
}

void AudioTrack::resetMeter() noexcept
{
    meter.reset();
    meterLevel[0].store(0.0f, std::memory_order_relaxed);
    meterLevel[1].store(0.0f, std::memory_order_relaxed);
}

void AudioTrack::resampleTakes(double fromRate, double toRate)
{
    if (fromRate == toRate)
        return;
    std::lock_guard<std::recursive_mutex> g(editLock);
    // Keyed by the source audio, so takes that share audio, such as the halves of a split, have it
    // converted once and still share it afterwards. The keys stay valid because the current list
    // holds the sources until the new one is published.
    std::map<const AudioTake::Audio*, std::shared_ptr<const AudioTake::Audio>> converted;
    TakeList next;
    const double r = toRate / fromRate;
    for (const auto& t : *takes.get())
    {
        auto take = std::make_shared<AudioTake>(*t);
        if (t->audio != nullptr)
        {
            auto& audio = converted[t->audio.get()];
            // A failed conversion stores the source in the map too, so it is not tried again for
            // the next take sharing it.
            if (audio == nullptr && !AudioTake::resampleAudio(*t->audio, fromRate, toRate, audio).ok)
                audio = t->audio; // kept as it was rather than lost
            take->audio = audio;
        }
        take->rescaleIndices(r, take->getNumAudioSamples());
        next.push_back(std::move(take));
    }
    publishTakes(std::move(next), true);
}

namespace
{
// The newest playable take covering each position, times the gains, added
// to the outputs; each output pair also goes to perSample.
template <typename PerSample>
void mixTakes(const AudioTrack::TakeList& list, float gl, float gr, float* outL, float* outR, int n,
              long long position, PerSample&& perSample) noexcept
{
    int j = 0;
    long long p = position;
    while (j < n)
    {
        // The newest take covering p, and how far it plays before a newer one starts or it ends.
        const AudioTake* hit = nullptr;
        // Example: an older take at 0 to 99, a newer one at 50 to 149 and 200 samples from 0. The
        // older plays 50 samples, up to 49, the newer plays 100, and the remaining 50 are silent.
        long long last = LLONG_MAX;
        for (auto it = list.rbegin(); it != list.rend(); ++it)
        {
            const AudioTake& t = **it;
            if (!t.isPlayable())
                continue;
            const long long vs = t.getVisibleStart();
            const long long ve = t.getVisibleEnd();
            if (vs <= p && p <= ve)
            {
                // Older takes are not looked at once one covers p, even if this one has no audio
                // there: it hides them with silence.
                hit = &t;
                last = std::min(last, ve);
                break;
            }
            // A newer take that starts later cuts the stretch short. Both limits are at least p,
            // so each stretch has at least one sample and the loop advances.
            if (vs > p)
                last = std::min(last, vs - 1);
        }
        // The 1 is added only when the stretch ends within the block, so LLONG_MAX is never
        // incremented.
        const int count = last - p < n - j ? static_cast<int>(last - p + 1) : n - j;

        const float* a = nullptr;
        const float* b = nullptr;
        int first = 0, available = 0;
        if (hit != nullptr && hit->audio != nullptr)
        {
            // k is the offset of p in the audio. With k = 990, 64 samples wanted and 1000 in the
            // audio, available is 10 and the rest is silence. With k = -10, first is 10 and
            // available is 54.
            const long long k = p - hit->startIndex;
            const int len = hit->audio->getNumSamples();
            if (k < len && k + count > 0)
            {
                first = static_cast<int>(std::max<long long>(0, -k));
                available = static_cast<int>(std::min<long long>(count, len - k)) - first;
                a = hit->audio->getReadPointer(0, static_cast<int>(k + first));
                // Mono audio supplies the right side from channel 0.
                b = hit->audio->getReadPointer(std::min(1, hit->audio->getNumChannels() - 1), static_cast<int>(k + first));
            }
        }
        for (int i = 0; i < count; ++i)
        {
            const int s = i - first;
            const bool has = a != nullptr && s >= 0 && s < available;
            const float l = has ? a[s] * gl : 0.0f;
            const float r = has ? b[s] * gr : 0.0f;
            // Called for silent samples as well, which lets the meter fall through gaps between
            // takes.
            perSample(l, r);
            outL[j + i] += l;
            outR[j + i] += r;
        }
        j += count;
        p += count;
    }
}
} // namespace

AudioTrack::Mix AudioTrack::getMix() const
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    Mix mix;
    // The list and gains are captured together, so addMix can render later without the lock and
    // unaffected by further edits.
    mix.takes = takes.get();
    // Solo overrides this track's own mute.
    const float m = (!isMuted() || isSolo()) ? 1.0f : 0.0f;
    mix.left = m * getGain() * getPanGain(0);
    mix.right = m * getGain() * getPanGain(1);
    return mix;
}

void AudioTrack::addMix(const Mix& mix, float* outL, float* outR, int n, int position) noexcept
{
    if (mix.takes != nullptr)
        mixTakes(*mix.takes, mix.left, mix.right, outL, outR, n, position, [](float, float) {});
}

void AudioTrack::restoreFlags(bool soloed, bool muted, bool armed)
{
    // Sets the flags directly, without the mask update and event of setSolo, and arming here does
    // not open a take as setRecordArmed can.
    std::lock_guard<std::recursive_mutex> g(editLock);
    solo.store(soloed);
    mute.store(muted);
    if (!armed && rec.exchange(false))
        finishTakeLocked();
    rec.store(armed);
    updateStorage();
}

void AudioTrack::replaceAllTakes(TakeList next, bool notify)
{
    std::lock_guard<std::recursive_mutex> g(editLock);
    for (auto& t : next)
        if (t != nullptr && t->trackIndex != getIndex())
        {
            // A take with another track's index may still be listed there, so it is copied rather
            // than retagged.
            auto copy = std::make_shared<AudioTake>(*t);
            copy->trackIndex = getIndex();
            t = std::move(copy);
        }
    publishTakes(std::move(next), notify);
}

void AudioTrack::processRun(const float* inL, const float* inR, float* outL, float* outR, int n,
                            juce::int64 position, bool recording) noexcept
{
    if (recording && rec.load(std::memory_order_relaxed) && recorder.isActive())
    {
        // Take positions are ints, so a run that would leave their range is not written; the track
        // stays silent all the same.
        if (position >= 0 && position + n <= INT_MAX)
            recorder.write(inL, inR, n, static_cast<int>(position));
        // A recording track plays nothing; its meter falls.
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            l = meter.processSample(0, 0.0f);
            r = meter.processSample(1, 0.0f);
        }
        meterLevel[0].store(l, std::memory_order_relaxed);
        meterLevel[1].store(r, std::memory_order_relaxed);
        return;
    }

    // Read once and used for the whole run, so an edit published meanwhile takes effect from the
    // next run.
    const TakeList& list = *takes.read();
    const bool muted = mute.load(std::memory_order_relaxed);
    const float m = (!muted || solo.load(std::memory_order_relaxed)) ? 1.0f : 0.0f;
    const float g = m * gain.load(std::memory_order_relaxed);
    const float gl = g * panGain[0].load(std::memory_order_relaxed);
    const float gr = g * panGain[1].load(std::memory_order_relaxed);

    // Starting from the stored values keeps the reading unchanged when the run has no samples.
    float lastL = meterLevel[0].load(std::memory_order_relaxed);
    float lastR = meterLevel[1].load(std::memory_order_relaxed);
    // The meter gets this track's own signal after gain and pan, not the sum in the outputs, which
    // may hold other tracks already.
    mixTakes(list, gl, gr, outL, outR, n, position, [&](float l, float r) {
        lastL = meter.processSample(0, l);
        lastR = meter.processSample(1, r);
    });
    meterLevel[0].store(lastL, std::memory_order_relaxed);
    meterLevel[1].store(lastR, std::memory_order_relaxed);
}
