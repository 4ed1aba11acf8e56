#pragma once

#include "RealtimeSubject.h"

#include <algorithm>
#include <vector>

namespace RealtimeTest
{
/** A building block that runs one mono float channel, not a framework
    processor: the left channel goes through it, doubles are converted
    through scratch made in prepare. */
class MonoBlockSubject : public RealtimeSubject
{
public:
    void prepare(float rate, int blockSize) override
    {
        scratch.assign(static_cast<std::size_t>(8 * blockSize + 64), 0.0f);
        prepareBlock(rate, blockSize);
    }

    void process(float* left, float*, int frames) override { run(left, left, frames); }

    void process(const double* inLeft, const double*, double* outLeft, double*, int frames) override
    {
        for (int done = 0; done < frames;)
        {
            const int n = std::min(frames - done, static_cast<int>(scratch.size()));
            for (int i = 0; i < n; ++i)
                scratch[static_cast<std::size_t>(i)] = static_cast<float>(inLeft[done + i]);
            run(scratch.data(), scratch.data(), n);
            for (int i = 0; i < n; ++i)
                outLeft[done + i] = scratch[static_cast<std::size_t>(i)];
            done += n;
        }
    }

    int numOutputChannels() const override { return 1; }
    NonFiniteInput nonFiniteInput() const override { return NonFiniteInput::propagated; }

protected:
    virtual void prepareBlock(float rate, int blockSize) = 0;
    virtual void run(const float* input, float* output, int frames) = 0;

private:
    std::vector<float> scratch;
};
} // namespace RealtimeTest
