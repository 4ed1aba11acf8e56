#pragma once

#include "core/threads/ConcurrentObject.h"
#include "dsp/filters/BaseIIRFilter.h"
#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/TDFII.h"

namespace Corvane
{

/** Fixed-order filter of the family: the subclass writes the analog transfer function
    (ascending powers of s), the family designs the digital one by the bilinear transform
    at the filter's rate and runs it in transposed direct form II.

    Designs may run on another thread than the processing: each one is published as a
    whole coefficient set that processing picks up at its next call, so the audio thread
    never runs a half-written set. */
template <typename T, int N, template <typename> class Structure = TDFII, int Variant = 0>
class IIRFilter : public BaseIIRFilter<T>
{
    static_assert(N >= 1 && N <= 16, "the bilinear transform works up to order 16");

public:
    static constexpr int order = N;

    explicit IIRFilter(float fs) : BaseIIRFilter<T>(fs), structure(N) {}

    void setSampleRate(float fs) override
    {
        if (this->getSampleRate() == fs)
            return;
        this->sampleRate = fs;
        updateDigitalCoefficients();
    }

    void reset() override
    {
        for (int j = 0; j < N; ++j)
            structure.state[j] = structure.initialState[j];
    }

    void processBlock(const T* input, T* output, int32 count) override
    {
        running.take();
        // Local copies keep coefficients and state in registers across the block.
        const DigitalSet c = running.get();
        T s[N];
        for (int j = 0; j < N; ++j)
            s[j] = structure.state[j];
        for (int32 i = 0; i < count; ++i)
        {
            const T x = input[i];
            const T y = c.numerator[0] * x + s[0];
            for (int j = 0; j < N - 1; ++j)
                s[j] = (c.numerator[j + 1] * x + s[j + 1]) - c.denominator[j + 1] * y;
            s[N - 1] = c.numerator[N] * x - c.denominator[N] * y;
            output[i] = y;
        }
        for (int j = 0; j < N; ++j)
            structure.state[j] = s[j];
    }

    T processSample(T x) override
    {
        running.take();
        const DigitalSet& c = running.get();
        T* s = structure.state;
        const T y = c.numerator[0] * x + s[0];
        for (int j = 0; j < N - 1; ++j)
            s[j] = (c.numerator[j + 1] * x + s[j + 1]) - c.denominator[j + 1] * y;
        s[N - 1] = c.numerator[N] * x - c.denominator[N] * y;
        return y;
    }

    void getImpulseResponse(T* output, int32 length, float rate) override
    {
        T den[N + 1];
        T num[N + 1];
        if (rate == this->getSampleRate())
        {
            for (int i = 0; i <= N; ++i)
            {
                den[i] = digitalDenominator[i];
                num[i] = digitalNumerator[i];
            }
        }
        else
        {
            bilinearTransform<T>(rate, analogDenominator, analogNumerator, den, num, N);
        }

        T s[N] = {};
        for (int32 i = 0; i < length; ++i)
        {
            // The zero input is multiplied in, so infinities and NaNs travel as in the filter.
            const T x = i == 0 ? T(1) : T(0);
            const T y = num[0] * x + s[0];
            for (int j = 0; j < N - 1; ++j)
                s[j] = (num[j + 1] * x + s[j + 1]) - den[j + 1] * y;
            s[N - 1] = num[N] * x - den[N] * y;
            output[i] = y;
        }
    }

    /** Designs the digital coefficients from the analog ones at the current rate, hands
        them to the processing and tells the listeners. */
    void updateDigitalCoefficients()
    {
        bilinearTransform<T>(this->getSampleRate(), analogDenominator, analogNumerator,
                             digitalDenominator, digitalNumerator, N);
        DigitalSet set;
        for (int i = 0; i <= N; ++i)
        {
            set.denominator[i] = digitalDenominator[i];
            set.numerator[i] = digitalNumerator[i];
        }
        running.publish(set);
        for (int32 i = 0; i < this->listeners.size(); ++i)
            this->listeners[i]->onCoefficientsChanged(this, analogDenominator, analogNumerator,
                                                      digitalDenominator, digitalNumerator, N);
    }

    const T* getAnalogDenominator() const noexcept { return analogDenominator; }
    const T* getAnalogNumerator() const noexcept { return analogNumerator; }
    const T* getDigitalDenominator() const noexcept { return digitalDenominator; }
    const T* getDigitalNumerator() const noexcept { return digitalNumerator; }

protected:
    T analogDenominator[N + 1] = {};
    T analogNumerator[N + 1] = {};
    T digitalDenominator[N + 1] = {};
    T digitalNumerator[N + 1] = {};
    Structure<T> structure;

    /** The coefficients processing runs with, taking a newly published set first as
        processing does: for a subclass that runs the filter in a loop of its own. */
    void takeRunningCoefficients(T (&numerator)[N + 1], T (&denominator)[N + 1]) noexcept
    {
        running.take();
        const DigitalSet& c = running.get();
        for (int i = 0; i <= N; ++i)
        {
            numerator[i] = c.numerator[i];
            denominator[i] = c.denominator[i];
        }
    }

private:
    struct DigitalSet
    {
        T denominator[N + 1];
        T numerator[N + 1];
    };

    static DigitalSet zeroSet() noexcept
    {
        DigitalSet set {};
        return set;
    }

    ConcurrentObject<DigitalSet, 4> running { zeroSet() };
};

} // namespace Corvane
