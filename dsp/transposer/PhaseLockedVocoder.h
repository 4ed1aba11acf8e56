#pragma once

#include "dsp/transposer/FrequencySpectrumProcessor.h"

namespace Corvane
{
/** Spectral pitch shifter of the "Holdtone" algorithms. Each frame the
    spectrum is cut into regions between valleys around fixed, logarithmically
    spaced centre bins; every region moves by (ratio - 1) times its refined
    peak position, its phases turned by one rotator that advances by the
    phase this shift adds per hop, so moved partials stay coherent across
    frames. Magnitudes are read from the input at each moved bin's exact
    source position. */
template <typename T>
class PhaseLockedVocoder : public FrequencySpectrumProcessor<T>
{
    using Base = FrequencySpectrumProcessor<T>;

public:
    using Spectrum = typename Base::Spectrum;

    /** The number of centres every layout asks for. */
    static constexpr int32 centreTarget = 500;

    PhaseLockedVocoder(int32 frameLength, int32 hop, int32 transformFactor, float sampleRate);
    ~PhaseLockedVocoder() override;

    void processSpectrum(Spectrum& in, Spectrum& out, int32 bins) override;
    void onReset() override;
    void sizesChanged(int32 frameLength, int32 hop, int32 transformFactor) override;

    /** Read at the next frame. */
    void setRatio(double newRatio) noexcept { ratio = newRatio; }
    double getRatio() const noexcept { return ratio; }

    int32 getNumCentres() const noexcept { return numCentres; }
    const int32* getCentres() const noexcept { return centres; }

    /** Centre bins for a spectrum of the given bins, written into centres
        (room for centreTarget entries); returns their count. */
    static int32 layOutCentres(int32 bins, int32* centres) noexcept;

    /** Lets tests keep to the two-lane kernels on processors with AVX. Read
        when the buffers are built; both kernels give the same results. */
    static void allowWideVectors(bool allowed) noexcept { wideVectorsAllowed = allowed; }

private:
    static inline bool wideVectorsAllowed = true;

    void allocate();
    void release() noexcept;
    void findRegions(int32 bins) noexcept;
    void climbToPeaks(int32 bins) noexcept;
    void mergeRegions(int32 bins) noexcept;
    int32 climbFrom(int32 bin, int32 bins) noexcept;
    void refinePeaks(int32 bins) noexcept;
    void synthesise(const Spectrum& in, Spectrum& out, int32 bins) noexcept;

    int32 regionStart(int32 i) const noexcept { return i == 0 ? 0 : regionEnds[i - 1]; }
    int32 regionEnd(int32 i, int32 lastEnd) const noexcept { return i < numCentres - 1 ? regionEnds[i] : lastEnd; }
    void setEnds(int32 first, int32 last, int32 value) noexcept;

    bool wide = false;
    double ratio = 0.5;
    double phaseStep = 0.0;
    int32 numCentres = 0;
    int32 frameCounter = 0;
    int32 allocatedBins = 0;
    double* powerStorage = nullptr; // bins + 4 values; power points two in
    double* power = nullptr;
    double* magnitudeStorage = nullptr; // the square roots of power, with the same guards
    double* magnitude = nullptr;
    double* inverseMagnitude = nullptr; // 1 / magnitude, 0 where it is 0
    int32* climbResults = nullptr;      // per bin, the peak a climb from it reached this frame, or -1
    int32* climbPath = nullptr;
    int32* peakBins = nullptr;
    int32* centres = nullptr;
    int32* regionEnds = nullptr;
    double* peakPositions = nullptr;
    double* rotatorRe = nullptr;
    double* rotatorIm = nullptr;
};

extern template class PhaseLockedVocoder<double>;
} // namespace Corvane
