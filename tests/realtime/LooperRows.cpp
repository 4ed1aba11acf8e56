/*
 * Puts the looper engine under the realtime test in three starting states: playing, recording, and
 * recording over a loop shorter than a block. prepare() loads the tracks with takes and starts the
 * transport, the two process() forms feed the engine floats, and changeSettings() turns a step
 * number into one engine call plus storage upkeep. There is no setProcessingMode() here, so the
 * mode situation skips these rows. The code is built only when BRELANZA_REALTIME_LOOPER is
 * defined.
 */
#include "RealtimeSubject.h"

#ifdef BRELANZA_REALTIME_LOOPER

#include "looper/VorloAudioProcessor.h"

#include <algorithm>
#include <vector>

namespace RealtimeTest
{
namespace
{
/** The looper engine as the application's looper stage drives it: float
    blocks of any length, settings from the message thread while it plays. */
class LooperSubject : public RealtimeSubject
{
public:
    enum class Start
    {
        playing,
        recording,
        loopWraps
    };

    explicit LooperSubject(Start s) : start(s) {}

    void prepare(float rate, int blockSize) override
    {
        engine.setSampleRate(rate);
        engine.setMaximumBlockSize(blockSize);
        // Four buffers, for left and right in and out, are allocated here so that the double path
        // needs no memory while it runs.
        scratch.assign(4, std::vector<float>(static_cast<std::size_t>(blockSize)));
        // Each track gets three takes, 10 blocks long and starting 7 blocks apart, so neighbours
        // overlap by 3 blocks. With blocks of 256 they start at 0, 1792 and 3584, and the first
        // runs to 2560.
        for (int k = 0; k < VorloAudioProcessor::numTracks; ++k)
            for (int i = 0; i < 3; ++i)
                engine.getTrack(k).addTake(take(i * blockSize * 7, blockSize * 10, 0.05f * (k + 1)), false);
        engine.setMetronomeState(true);
        if (start == Start::loopWraps)
        {
            // Shorter than a block, so every block wraps.
            engine.setLoopIndices(blockSize / 3, blockSize / 3 + blockSize / 2);
            engine.setLoopState(true);
        }
        // The loop case records too; arming every second track leaves the others playing their
        // takes beside the recording.
        if (start != Start::playing)
            for (int k = 0; k < VorloAudioProcessor::numTracks; k += 2)
                engine.getTrack(k).setRecordArmed(true);
        engine.setTransportState(start == Start::playing ? VorloAudioProcessor::play : VorloAudioProcessor::record);
    }

    void process(float* left, float* right, int frames) override
    {
        engine.process(left, right, left, right, frames);
    }

    void process(const double* inLeft, const double* inRight, double* outLeft, double* outRight, int frames) override
    {
        // The engine takes floats, so longer blocks are cut to the scratch size: 259 frames with a
        // scratch of 128 run as 128, 128 and 3. prepare() must have run, since scratch has no
        // buffers before it.
        const int chunk = static_cast<int>(scratch[0].size());
        for (int off = 0; off < frames; off += chunk)
        {
            const int n = std::min(chunk, frames - off);
            for (int i = 0; i < n; ++i)
            {
                scratch[0][static_cast<std::size_t>(i)] = static_cast<float>(inLeft[off + i]);
                scratch[1][static_cast<std::size_t>(i)] = static_cast<float>(inRight[off + i]);
            }
            engine.process(scratch[0].data(), scratch[1].data(), scratch[2].data(), scratch[3].data(), n);
            for (int i = 0; i < n; ++i)
            {
                outLeft[off + i] = scratch[2][static_cast<std::size_t>(i)];
                outRight[off + i] = scratch[3][static_cast<std::size_t>(i)];
            }
        }
    }

    void changeSettings(std::uint32_t step) override
    {
        auto& t = engine.getTrack(static_cast<int>(step % VorloAudioProcessor::numTracks));
        switch (step % 6)
        {
            case 0: t.setLevel(static_cast<float>(step % 11) / 10.0f); break;
            case 1: t.setPan(static_cast<float>(step % 5) / 2.0f - 1.0f); break;
            case 2: engine.setTempo(80.0f + static_cast<float>(step % 50)); break;
            // This case sees steps 3, 9, 15 and 21, for which the test gives true, false, true,
            // false.
            case 3: t.setSolo(step % 4 == 3); break;
            case 4: engine.setMasterLevel(static_cast<float>(step % 7) / 6.0f); break;
            default: t.splitTakeAt(static_cast<int>(step * 37 % 2000)); break;
        }
        // Called after every change, on whichever thread changes the settings, and so outside the
        // runner's guard.
        engine.maintainRecordingStorage();
    }

    bool settingsOnAudioThread() const override { return false; }
    bool concurrentSettings() const override { return true; }

private:
    static std::shared_ptr<AudioTake> take(int at, int length, float value)
    {
        auto audio = std::make_shared<AudioTake::Audio>(2, length);
        // A square wave with a period of 64 samples, the same in both channels, at the given value
        // as its peak.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                audio->setSample(c, i, value * ((i % 64) < 32 ? 1.0f : -1.0f));
        return AudioTake::finishedAt(std::move(audio), at);
    }

    Start start;
    VorloAudioProcessor engine;
    std::vector<std::vector<float>> scratch;
};
} // namespace

std::vector<SubjectRow> looperRows()
{
    using S = LooperSubject::Start;
    return {
        { "LooperPlaying", [] { return std::make_unique<LooperSubject>(S::playing); } },
        { "LooperRecording", [] { return std::make_unique<LooperSubject>(S::recording); } },
        { "LooperLoopWraps", [] { return std::make_unique<LooperSubject>(S::loopWraps); } },
    };
}
} // namespace RealtimeTest

#endif
