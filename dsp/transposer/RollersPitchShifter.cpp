/*
 * Shifts pitch without frames: process cuts the input into pieces, and processPiece turns each
 * into an analytic pair, has one of three kernels filter and modulate it in groups of four bands,
 * then folds the lanes down to mono. The constructor fixes the kernel and the banks' frequency
 * range; later changes of ratio or sample rate recompute the band gains. The piece buffers carry
 * nothing from one piece to the next, while allpass, bank and oscillator states run on until
 * reset. At a fixed sample count, between pieces, the oscillators are renormalised and weaker
 * bands steered towards louder neighbours.
 */
#include "dsp/transposer/RollersPitchShifter.h"

#include "core/memory/AlignedMemory.h"
#include "dsp/transposer/FilterBankKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace Corvane
{
namespace
{
// Two chains of eight sections with two state values each, plus one delay sample, fill the 33
// floats of allpassState exactly, so a new count here needs a new array size in the header.
constexpr int32 allpassSections = 8;
constexpr float realChain[allpassSections] = { 0.9995336f, 0.9970231f, 0.9911841f, 0.9755971f,
                                               0.9338894f, 0.8275594f, 0.5909579f, 0.2198521f };
constexpr float imaginaryChain[allpassSections] = { 0.9984784f, 0.9947861f, 0.9852872f, 0.9597163f,
                                                    0.8924666f, 0.7296724f, 0.4132008f, 0.06199008f };
} // namespace

// numBands is cut to whole groups of four: 10 gives 8 bands in 2 groups. The starting ratio
// narrows the bank range: 0.5 raises the lower limit from 3 to 6, and 2 lowers the upper one from
// 11757 to 5878.5. Both banks must get the same arguments, because gains and shifters take their
// edges from realBank alone.
RollersPitchShifter::RollersPitchShifter(float r, int32 numBands, int32 numSections, float minimumBandwidth,
                                         float fs)
    : bands(numBands - numBands % 4),
      groups(numBands / 4),
      ratio(r),
      sampleRate(fs),
      realBank(3.0f / std::min(1.0f, r), 11757.0f / std::max(1.0f, r), numBands,
               std::min(numSections, FilterBankKernels::maximumSections), minimumBandwidth, fs),
      imaginaryBank(3.0f / std::min(1.0f, r), 11757.0f / std::max(1.0f, r), numBands,
                    std::min(numSections, FilterBankKernels::maximumSections), minimumBandwidth, fs)
{
    // The kernel is settled once here, so later changes to the allow flags do not reach this
    // object. The sixteen-lane path also needs exactly four sections per band; with another count
    // the eight-lane path runs.
    useWideVectors = wideVectorsAllowed && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    useMoreRegisters = useWideVectors && sixteenLanesAllowed && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                       realBank.getNumSections() == 4;
    bandGains = allocateAligned<float>(static_cast<std::size_t>(std::max(bands, 4)));
    bandLevels = allocateAligned<float>(static_cast<std::size_t>(std::max(bands, 4)));
    leaders = allocateAligned<int32>(static_cast<std::size_t>(std::max(bands, 4)));
    for (int32 g = 0; g < groups; ++g)
    {
        float centres[4], lows[4], highs[4];
        for (int32 lane = 0; lane < 4; ++lane)
        {
            centres[lane] = realBank.getCentre(4 * g + lane);
            lows[lane] = realBank.getLowEdge(4 * g + lane);
            highs[lane] = realBank.getHighEdge(4 * g + lane);
        }
        shifters.add(new FrequencyShifter(centres, lows, highs, r, fs, blockSize));
    }
    allocateBuffers(blockSize);
    // Gains can be worked out only once the shifters exist, since each is asked for its highest
    // shift.
    updateGains();
    reset();
}

RollersPitchShifter::~RollersPitchShifter()
{
    releaseBuffers();
    freeAligned(bandGains);
    freeAligned(bandLevels);
    freeAligned(leaders);
}

void RollersPitchShifter::releaseBuffers() noexcept
{
    freeAligned(realPart);
    freeAligned(imaginaryPart);
    freeAligned(laneSum);
    freeAligned(pairLanes);
    freeAligned(wideLanes);
    freeAligned(wideSum);
    // Nulled pointers keep a second release from freeing the same memory twice.
    realPart = imaginaryPart = laneSum = pairLanes = wideLanes = wideSum = nullptr;
}

// Sizes are lanes times samples: 256 samples take 1024 floats in laneSum, 2048 in pairLanes and
// wideSum, and 4096 in wideLanes. The 32 and 64 byte alignments fit vectors of eight and sixteen
// floats.
void RollersPitchShifter::allocateBuffers(int32 n)
{
    releaseBuffers();
    realPart = allocateAligned<float>(static_cast<std::size_t>(n));
    imaginaryPart = allocateAligned<float>(static_cast<std::size_t>(n));
    laneSum = allocateAligned<float>(static_cast<std::size_t>(4 * n));
    pairLanes = allocateAligned<float>(static_cast<std::size_t>(8 * n), 32);
    wideLanes = allocateAligned<float>(static_cast<std::size_t>(16 * n), 64);
    wideSum = allocateAligned<float>(static_cast<std::size_t>(8 * n), 32);
}

void RollersPitchShifter::updateGains() noexcept
{
    const float nyquist = 0.5f * sampleRate;
    for (int32 g = 0; g < groups; ++g)
        for (int32 lane = 0; lane < 4; ++lane)
        {
            // A band whose upper edge could be moved past half the sample
            // rate would fold back as an inharmonic alias: it is muted instead.
            const int32 band = 4 * g + lane;
            // At 44100 the limit is 22050, so a band with its upper edge at 11000 and a highest
            // shift of 11100 is muted. Landing exactly on the limit mutes as well.
            const bool aliases = realBank.getHighEdge(band) + shifters[g]->getHighestShift(lane) >= nyquist;
            bandGains[band] = aliases ? 0.0f : outputGain;
        }
}

// Needs fresh bandLevels and leaders set to -1. With levels 1, 3, 2, 5, band 0 climbs to band 1
// and stops there, while band 2 goes up to band 3, the louder of its two neighbours. Equal louder
// neighbours send the climb upwards.
int32 RollersPitchShifter::loudestNear(int32 band) noexcept
{
    // Climbs to the louder neighbour until none is louder; every band on
    // the way shares the result, so each slope is walked once.
    int32 p = band;
    while (leaders[p] < 0)
    {
        const float here = bandLevels[p];
        const float below = p > 0 ? bandLevels[p - 1] : -1.0f;
        const float above = p + 1 < bands ? bandLevels[p + 1] : -1.0f;
        if (above > here && above >= below)
            ++p;
        else if (below > here)
            --p;
        else
        {
            leaders[p] = p;
            break;
        }
    }
    // The climb may have stopped at a band that already knew its leader, so p itself need not be
    // the leader.
    const int32 leader = leaders[p];
    for (int32 q = band; q != p; q += q < p ? 1 : -1)
        leaders[q] = leader;
    return leader;
}

void RollersPitchShifter::renormaliseOscillators() noexcept
{
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->renormalise();
    // Every level has to be stored before the first climb, because climbs read neighbours in other
    // groups too.
    for (int32 band = 0; band < bands; ++band)
    {
        bandLevels[band] = shifters[band / 4]->getLevel(band % 4);
        leaders[band] = -1;
    }

    // A band whose levels climb to a louder one carries that band's partial:
    // it runs at the leader's increment, plus a pull that closes half the
    // phase gap by the next renormalisation. No phase ever jumps. A climb
    // only ever moves to a strictly louder band, so it ends.
    constexpr double pull = 0.5 / renormalisePeriod;
    const double twoPi = 2.0 * 3.14159265358979323846;
    for (int32 band = 0; band < bands; ++band)
    {
        const int32 leader = loudestNear(band);
        if (leader == band)
            continue;
        const FrequencyShifter& lead = *shifters[leader / 4];
        FrequencyShifter& own = *shifters[band / 4];
        // The remainder picks the shorter way round the circle: phases 3.0 and -3.0 give 6.0 - 2
        // pi, about -0.283, not 6.0. Spread over 512 samples, the pull then turns the band by
        // about -0.142.
        const double gap = std::remainder(lead.getPhase(leader % 4) - own.getPhase(band % 4), twoPi);
        own.steer(band % 4, lead.getIncrement(leader % 4) + pull * gap);
    }
}

// The banks keep the range chosen for the constructor's ratio; only the shifters and the muting
// follow the new one.
void RollersPitchShifter::setRatio(float r) noexcept
{
    ratio = r;
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->setRatio(r);
    updateGains();
}

void RollersPitchShifter::setSampleRate(float fs) noexcept
{
    if (fs == sampleRate)
        return;
    sampleRate = fs;
    realBank.setSampleRate(fs);
    imaginaryBank.setSampleRate(fs);
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->setSampleRate(fs);
    // Comes last because it reads the new rate, the bank edges and the shifters' highest shifts.
    updateGains();
}

void RollersPitchShifter::setMaximumBlockSize(int32 n)
{
    if (n == blockSize || n <= 0)
        return;
    // A smaller n keeps the larger buffers. The comparison is with the current block size, so
    // going from 256 to 64 and then 128 allocates again.
    if (n > blockSize)
        allocateBuffers(n);
    blockSize = n;
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->setBlockSize(n);
}

void RollersPitchShifter::reset() noexcept
{
    std::memset(allpassState, 0, sizeof(allpassState));
    realBank.reset();
    imaginaryBank.reset();
    for (int32 g = 0; g < groups; ++g)
        shifters[g]->reset();
    // The next tracking update then comes a full period after the reset. Levels and leaders need
    // no clearing, as that update rewrites them before reading them.
    sinceRenormalised = 0;
}

void RollersPitchShifter::runAllpassPair(const float* in, int32 n) noexcept
{
    // State: per section w[t-1], w[t-2]; the real chain's one-sample delay last.
    float* realState = allpassState;
    float* imagState = allpassState + 2 * allpassSections;
    float& delayed = allpassState[4 * allpassSections];
    for (int32 i = 0; i < n; ++i)
    {
        float a = in[i];
        float b = in[i];
        for (int32 s = 0; s < allpassSections; ++s)
        {
            // Each section feeds its input and output through a two-sample delay. With a
            // coefficient of 0.5, an input of 1 gives -0.5 at once and stores 0.75, which comes
            // out two samples later. The old w[t-2] must be used before the state shifts.
            const float ya = -realChain[s] * a + realState[2 * s + 1];
            realState[2 * s + 1] = realState[2 * s];
            realState[2 * s] = a + realChain[s] * ya;
            a = ya;
            const float yb = -imaginaryChain[s] * b + imagState[2 * s + 1];
            imagState[2 * s + 1] = imagState[2 * s];
            imagState[2 * s] = b + imaginaryChain[s] * yb;
            b = yb;
        }
        realPart[i] = delayed;
        delayed = a;
        imaginaryPart[i] = b;
    }
}

void RollersPitchShifter::process(const float* in, float* out, int32 n) noexcept
{
    // Decaying band states must not fall into denormals, which run many
    // times slower: flush them to zero for the duration of the call.
    const unsigned int savedControl = _mm_getcsr();
    // The two added bits are flush-to-zero for results and denormals-are-zero for operands.
    _mm_setcsr(savedControl | 0x8040u);
    for (int32 done = 0; done < n;)
    {
        // Pieces also end on the renormalisation boundary. From a fresh reset with blocks of 256,
        // a call of 1000 samples runs 256, 256, renormalises, then 256 and 232; the next call
        // starts with at most 24. The counter stays below the period here, so a piece is never
        // empty.
        const int32 piece = std::min({ n - done, blockSize, renormalisePeriod - sinceRenormalised });
        processPiece(in + done, out + done, piece);
        done += piece;
        sinceRenormalised += piece;
        if (sinceRenormalised == renormalisePeriod)
        {
            renormaliseOscillators();
            sinceRenormalised = 0;
        }
    }
    // The control register belongs to the thread, so the caller must get its own rounding and
    // denormal settings back.
    _mm_setcsr(savedControl);
}

void RollersPitchShifter::processPiece(const float* in, float* out, int32 n) noexcept
{
    // The input is read completely before out is written, so both may be the same buffer.
    runAllpassPair(in, n);
    std::memset(laneSum, 0, sizeof(float) * 4 * static_cast<std::size_t>(n));
    FrequencyShifter* const* oscillators = shifters.begin();
    // The analytic pair spread over lanes per sample: four real then four
    // imaginary, and for pairs of groups eight and eight.
    for (int32 i = 0; i < n; ++i)
        for (int32 lane = 0; lane < 4; ++lane)
        {
            pairLanes[8 * i + lane] = realPart[i];
            pairLanes[8 * i + 4 + lane] = imaginaryPart[i];
        }
    if (useMoreRegisters)
    {
        std::memset(wideSum, 0, sizeof(float) * 8 * static_cast<std::size_t>(n));
        for (int32 i = 0; i < n; ++i)
            for (int32 lane = 0; lane < 8; ++lane)
            {
                wideLanes[16 * i + lane] = realPart[i];
                wideLanes[16 * i + 8 + lane] = imaginaryPart[i];
            }
        FilterBankKernels::runGroupsWide32(realBank, imaginaryBank, oscillators, bandGains, pairLanes, wideLanes,
                                           laneSum, wideSum, n);
        // Folds lanes 0 to 3 and 4 to 7 of the wide sum onto the four-lane sum, so the final mono
        // step is the same for all three kernels.
        for (int32 i = 0; i < n; ++i)
            for (int32 lane = 0; lane < 4; ++lane)
                laneSum[4 * i + lane] += wideSum[8 * i + lane] + wideSum[8 * i + 4 + lane];
    }
    else if (useWideVectors)
        FilterBankKernels::runGroupsWide(realBank, imaginaryBank, oscillators, bandGains, pairLanes, laneSum, n);
    else
        FilterBankKernels::runGroupsPortable(realBank, imaginaryBank, oscillators, bandGains, pairLanes, laneSum,
                                             n);
    for (int32 i = 0; i < n; ++i)
        out[i] = (laneSum[4 * i] + laneSum[4 * i + 1]) + (laneSum[4 * i + 2] + laneSum[4 * i + 3]);
}
} // namespace Corvane
