#pragma once

#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/FilterReference.h"
#include "dsp/filters/IIRFilter.h"

#include <complex>
#include <vector>

namespace FactorizerFixtures
{
using FilterReference::Complex;

/** A filter of the family whose analog design is set directly from roots. */
template <typename T, int N>
class RootPlacedFilter : public Corvane::IIRFilter<T, N>
{
public:
    explicit RootPlacedFilter(float fs) : Corvane::IIRFilter<T, N>(fs)
    {
        this->analogDenominator[0] = T(1);
        this->analogNumerator[0] = T(1);
        this->updateDigitalCoefficients();
    }

    void design(const std::vector<double>& num, const std::vector<double>& den)
    {
        for (int k = 0; k <= N; ++k)
        {
            this->analogNumerator[k] = k < static_cast<int>(num.size()) ? static_cast<T>(num[static_cast<size_t>(k)]) : T(0);
            this->analogDenominator[k] = k < static_cast<int>(den.size()) ? static_cast<T>(den[static_cast<size_t>(k)]) : T(0);
        }
        this->updateDigitalCoefficients();
    }

    void designFromRoots(const std::vector<Complex>& zeros, const std::vector<Complex>& poles, double gain)
    {
        design(FilterReference::polynomialFromRoots(zeros, gain), FilterReference::polynomialFromRoots(poles));
    }
};

template <typename T, int N>
using Wrapper = Corvane::FilterFactorizerWrapper<T, RootPlacedFilter<T, N>, N>;

/** Wrapper with the settings every owner passes: pairing in order, ascending sort, state
    hand-over, linear crossfade, threshold 1000. */
template <typename T, int N>
Wrapper<T, N>* makeWrapper(float fs, const std::vector<Complex>& zeros, const std::vector<Complex>& poles, double gain)
{
    auto* filter = new RootPlacedFilter<T, N>(fs);
    filter->designFromRoots(zeros, poles, gain);
    return new Wrapper<T, N>(filter, 1, 0, 0, 1, T(1000));
}

/** Product of the sections' digital responses at w radians per sample. */
template <typename W>
Complex cascadeResponse(const W& wrapper, double w)
{
    Complex h = 1.0;
    if (wrapper.getNumSections() == 0)
        return wrapper.getSection(0).getDigitalNumerator()[0];
    for (int s = 0; s < wrapper.getNumSections(); ++s)
    {
        const auto& section = wrapper.getSection(s);
        h *= FilterReference::digitalResponse(section.getDigitalDenominator(), section.getDigitalNumerator(),
                                              section.getOrder(), w);
    }
    return h;
}

/** Power-amplifier-like tenth-order design: a loudspeaker resonance, transformer and
    coupling roots spread over four decades, a zero at DC. */
inline std::vector<Complex> tenthOrderPoles(double scale = 1.0, double damping = 1.0)
{
    const Complex i(0.0, 1.0);
    std::vector<Complex> p { -62.0 * damping + 380.0 * i, -62.0 * damping - 380.0 * i, -2100.0, -9500.0 * damping + 12000.0 * i,
                             -9500.0 * damping - 12000.0 * i, -40.0, -6.0e4, -150.0 * damping + 90.0 * i,
                             -150.0 * damping - 90.0 * i, -3.3e5 };
    for (auto& r : p)
        r *= scale;
    return p;
}

inline std::vector<Complex> tenthOrderZeros(double scale = 1.0)
{
    const Complex i(0.0, 1.0);
    std::vector<Complex> z { 0.0, -20.0, -3000.0 + 5000.0 * i, -3000.0 - 5000.0 * i, -8.0e4, -700.0 };
    for (auto& r : z)
        r *= scale;
    return z;
}
} // namespace FactorizerFixtures
