#pragma once

#include "core/containers/OwnedPointersArray.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"
#include "dsp/transposer/FilterBank.h"
#include "dsp/transposer/FrequencyShifter.h"

namespace Corvane
{
/** Low-latency pitch shifter of the "Shredline" algorithm, without frames:
    an allpass pair makes the analytic signal, two identical filter banks
    split its parts into narrow bands, and each band is moved by single-
    sideband modulation by (ratio - 1) times the frequency it carries (its
    centre until it carries something), then all are summed. The bands that
    carry one partial are steered onto the oscillator phase of the loudest
    of them, so their shifted copies add up as they did before the shift.
    Bands that would land above half the sample rate are muted rather than
    folded back. Single precision; no allocation while processing. */
class RollersPitchShifter : private Uncopyable
{
public:
    static constexpr float outputGain = 1.4f;
    /** Samples between the oscillators' exact recomputations and tracking updates. */
    static constexpr int32 renormalisePeriod = 512;

    RollersPitchShifter(float ratio, int32 numBands, int32 numSections, float minimumBandwidth, float sampleRate);
    ~RollersPitchShifter();

    void setRatio(float r) noexcept;
    void setSampleRate(float fs) noexcept;
    /** Allocates when n exceeds the current block size. */
    void setMaximumBlockSize(int32 n);
    void reset() noexcept;
    /** Any n; longer blocks run in pieces of the block size. */
    void process(const float* in, float* out, int32 n) noexcept;

    float getRatio() const noexcept { return ratio; }
    int32 getBlockSize() const noexcept { return blockSize; }
    const FilterBank& getRealBank() const noexcept { return realBank; }
    const FrequencyShifter& getShifter(int32 group) const noexcept { return *shifters[group]; }
    /** 0 for a band muted because it would alias. */
    float getBandGain(int32 band) const noexcept { return bandGains[band]; }

    /** Lets tests and benchmarks pick a narrower kernel than the processor
        could run: without wide vectors the four-lane one, without sixteen
        lanes the eight-lane one. Read by the constructor. */
    static void allowWideVectors(bool allowed) noexcept { wideVectorsAllowed = allowed; }
    static void allowSixteenLanes(bool allowed) noexcept { sixteenLanesAllowed = allowed; }

private:
    static inline bool wideVectorsAllowed = true;
    static inline bool sixteenLanesAllowed = true;

    void updateGains() noexcept;
    void renormaliseOscillators() noexcept;
    int32 loudestNear(int32 band) noexcept;
    void allocateBuffers(int32 n);
    void releaseBuffers() noexcept;
    void processPiece(const float* in, float* out, int32 n) noexcept;
    void runAllpassPair(const float* in, int32 n) noexcept;

    int32 bands;
    int32 groups;
    int32 blockSize = 256;
    float ratio;
    float sampleRate;
    int32 sinceRenormalised = 0;
    bool useWideVectors = false;
    bool useMoreRegisters = false;
    alignas(16) float allpassState[33] {};
    FilterBank realBank;
    FilterBank imaginaryBank;
    OwnedPointersArray<FrequencyShifter> shifters;
    float* bandGains = nullptr;
    float* bandLevels = nullptr;
    int32* leaders = nullptr; // per band, the loudest band its levels climb to, or -1
    float* realPart = nullptr;
    float* imaginaryPart = nullptr;
    float* laneSum = nullptr;   // four lanes per sample
    float* pairLanes = nullptr; // eight lanes per sample
    float* wideLanes = nullptr; // sixteen lanes per sample, for pairs of groups
    float* wideSum = nullptr;   // eight lanes per sample
};
} // namespace Corvane
