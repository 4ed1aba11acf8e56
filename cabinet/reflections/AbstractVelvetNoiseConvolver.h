#pragma once

namespace Corvane
{
// A convolver whose impulse response is velvet noise generated from its own
// settings: regenerated whenever the settings, the rate or the block size
// change.
template <typename T>
class AbstractVelvetNoiseConvolver
{
public:
    virtual void setSampleRate(float sampleRate) = 0;
    virtual void setBlockSize(int blockSize) = 0;
    virtual void reset() = 0;
    virtual void regenerate() = 0;

protected:
    ~AbstractVelvetNoiseConvolver() = default;
};
} // namespace Corvane
