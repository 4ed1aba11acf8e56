#pragma once

#include "dsp/tuner/Accumulator.h"
#include "dsp/tuner/CircularBuffer.h"

#include <algorithm>
#include <cassert>

namespace Corvane
{
/** Keeps a sliding window of the newest W samples and analyses it every H new
    samples once it is full. The analyses depend only on the total number of
    samples fed, however the stream is split into calls. */
template <typename T, typename R>
class BufferedAccumulator : public Accumulator<T, R>
{
public:
    /** A hop of 0 means a hop of the whole window. */
    BufferedAccumulator(int windowSize, int hop) : window(windowSize), hop(hop == 0 ? windowSize : hop)
    {
        assert(windowSize > 0 && this->hop > 0 && this->hop <= windowSize);
    }

    void reset() override
    {
        samplesAnalysed = 0;
        this->onReset();
        window.clear();
        framesAnalysed = 0;
        fill = 0;
    }

    int64 getNumSamplesCovered() const override
    {
        if (framesAnalysed == 0)
            return 0;
        return framesAnalysed * hop + window.getSize() - hop;
    }

    void process(const T* input, int n) override
    {
        const int size = window.getSize();
        while (n > 0)
        {
            const int count = std::min({ n, hop, size - fill });
            window.push(input, count);
            input += count;
            n -= count;
            fill += count;
            if (fill == size)
            {
                this->analyse(window.getData(), size);
                samplesAnalysed += size;
                ++framesAnalysed;
                fill = size - hop;
            }
        }
    }

    int64 getNumSamplesAnalysed() const noexcept { return samplesAnalysed; }
    int64 getNumFramesAnalysed() const noexcept { return framesAnalysed; }
    int getWindowSize() const noexcept { return window.getSize(); }
    int getHop() const noexcept { return hop; }

private:
    int64 samplesAnalysed = 0;
    int64 framesAnalysed = 0;
    CircularBuffer<T> window;
    int hop;
    int fill = 0;
};
} // namespace Corvane
