#pragma once

#include "core/threads/ConcurrentObject.h"
#include "dsp/filters/MatchedBiquad.h"

namespace Corvane
{
// One peaking band of the cabinet model. Its settings change on the
// parameter thread; each redesign reaches the audio thread whole, taken at a
// block start, and the signal state runs on undisturbed (also while the band
// is switched off).
class PeakingBand
{
public:
    explicit PeakingBand(float sampleRate);

    // Writer side; each call redesigns and publishes.
    void setFrequency(float hz);
    void setGainDb(float db);
    void setQ(float q);
    void setEnabled(bool enabled);
    void setSampleRate(float sampleRate);

    // Audio thread.
    void takeDesign() noexcept;
    void process(float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            samples[i] = MatchedBiquad::processSample<float>(running, samples[i]);
    }
    void reset() noexcept { MatchedBiquad::reset(running); }

    const MatchedBiquad& getDesign() const noexcept { return design; }

private:
    void publish();

    MatchedBiquad design;
    ConcurrentObject<MatchedBiquad> published;
    MatchedBiquad running;
};
} // namespace Corvane
