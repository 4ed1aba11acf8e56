/*
 * Gives a cascade section its memory of past samples and the interface through which samples and
 * state move. The constructor sizes both histories, reset zeroes them, and copyState hands the
 * running state of one section to another. A derived section supplies processSample and
 * getPeakGain; processBlock falls back on processSample, with one virtual call per sample, unless
 * it is overridden.
 */
#pragma once

#include "dsp/filters/TFilterCoefficients.h"

namespace Corvane
{

/** A cascade section: coefficients plus its own input and output history (entry 1 the
    previous sample, entry 2 the one before). */
template <typename T>
class TBaseFilter : public TFilterCoefficients<T>
{
public:
    /** A history order of −1 keeps as many past samples as the section order. */
    TBaseFilter(int32 sectionOrder, int32 pastSamples)
        : TFilterCoefficients<T>(sectionOrder), historyOrder(pastSamples < 0 ? sectionOrder : pastSamples)
    {
        if (sectionOrder < 0 && pastSamples < 0)
            return;
        // One more than the history order, so that index i means the sample i steps back; an order
        // of 2 gives three entries.
        const auto count = static_cast<std::size_t>(historyOrder + 1);
        inputHistory = allocateAligned<T>(count);
        outputHistory = allocateAligned<T>(count);
        if (inputHistory == nullptr || outputHistory == nullptr)
        {
            // The destructor does not run when its own constructor throws, so the histories are
            // released here; the base destructor still frees the coefficients.
            freeAligned(inputHistory);
            freeAligned(outputHistory);
            throw std::bad_alloc();
        }
    }

    using TFilterCoefficients<T>::analogTransferFunctionToString;

    /** The text with the section's peak gain. */
    String analogTransferFunctionToString() const override
    {
        // The using-declaration above keeps the one-argument overload visible, which this override
        // would otherwise hide.
        return this->analogTransferFunctionToString(String(static_cast<double>(getPeakGain()), "%f"));
    }

    ~TBaseFilter() override
    {
        freeAligned(inputHistory);
        freeAligned(outputHistory);
    }

    virtual void reset()
    {
        if (inputHistory == nullptr)
            return;
        for (int32 i = 0; i <= historyOrder; ++i)
            inputHistory[i] = outputHistory[i] = T(0);
    }

    virtual void copyState(const TBaseFilter& other)
    {
        if (inputHistory == nullptr || other.inputHistory == nullptr)
            return;
        // Only the entries both sections have are copied: going from a history of 1 to one of 2
        // leaves entry 2 as it was.
        const int32 count = historyOrder < other.historyOrder ? historyOrder : other.historyOrder;
        for (int32 i = 0; i <= count; ++i)
        {
            inputHistory[i] = other.inputHistory[i];
            outputHistory[i] = other.outputHistory[i];
        }
    }

    virtual T getPeakGain() const = 0;

    /** Magnitude at w radians per sample. */
    virtual T getMagnitude(T w, bool inDecibels) const { return T(0); }

    virtual void processBlock(const T* src, T* dst, int32 n)
    {
        for (int32 i = 0; i < n; ++i)
            dst[i] = processSample(src[i]);
    }

    virtual T processSample(T x) = 0;

    int32 getHistoryOrder() const noexcept { return historyOrder; }
    T* getInputHistory() noexcept { return inputHistory; }
    T* getOutputHistory() noexcept { return outputHistory; }
    const T* getInputHistory() const noexcept { return inputHistory; }
    const T* getOutputHistory() const noexcept { return outputHistory; }

protected:
    T* inputHistory = nullptr;
    T* outputHistory = nullptr;
    int32 historyOrder;
};

} // namespace Corvane
