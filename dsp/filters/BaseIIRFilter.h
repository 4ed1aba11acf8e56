#pragma once

#include "core/containers/PointersArray.h"
#include "core/misc/IntTypes.h"

namespace Corvane
{

/** Interface of every recursive filter designed from an analog circuit: the sample rate,
    the processing entry points, and the listeners told after every redesign. */
template <typename T>
class BaseIIRFilter
{
public:
    /** Told after every redesign; the arrays are the filter's own and valid only during the call. */
    class CoefficentsChangeListener
    {
    public:
        virtual ~CoefficentsChangeListener() = default;
        virtual void onCoefficientsChanged(BaseIIRFilter<T>* filter, const T* analogDenominator,
                                           const T* analogNumerator, const T* digitalDenominator,
                                           const T* digitalNumerator, int32 order) = 0;
    };

    explicit BaseIIRFilter(float fs) : listeners(16), sampleRate(fs) {}
    virtual ~BaseIIRFilter() = default;

    BaseIIRFilter(const BaseIIRFilter&) = delete;
    BaseIIRFilter& operator=(const BaseIIRFilter&) = delete;

    virtual float getSampleRate() const { return sampleRate; }
    virtual void setSampleRate(float fs) { sampleRate = fs; }
    virtual void reset() = 0;

    virtual void processBlock(const T* input, T* output, int32 count)
    {
        for (int32 i = 0; i < count; ++i)
            output[i] = processSample(input[i]);
    }

    virtual T processSample(T x) = 0;

    /** Impulse response at the given rate, from a zero state of its own; the filter is untouched. */
    virtual void getImpulseResponse(T* output, int32 length, float rate) = 0;

    void addListener(CoefficentsChangeListener* listener) { listeners.add(listener); }
    void removeListener(CoefficentsChangeListener* listener) { listeners.removeAllOccurrences(listener); }

protected:
    PointersArray<CoefficentsChangeListener> listeners;
    float sampleRate;
};

} // namespace Corvane
