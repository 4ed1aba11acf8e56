#include "cabinet/ir/ConvolverHandOver.h"

#include "core/threads/ScopedLock.h"

#include <algorithm>

namespace Corvane
{

ConvolverHandOver::ConvolverHandOver()
    : latestResponse(Convolver::unitImpulse(), Convolver::unitImpulse() + Convolver::unitImpulseLength)
{
}

void ConvolverHandOver::publish(const float* samples, int count, float threshold)
{
    const ScopedLock lock(writerLock);
    const Convolver built(samples, count, latestBlockSize, threshold);
    // The response heard already (a reset asks for a rebuild of the same
    // place): a fresh convolver would start without the playing tail.
    if (built.getLength() == static_cast<std::int32_t>(latestResponse.size())
        && std::equal(latestResponse.begin(), latestResponse.end(), built.getImpulseResponse()))
        return;
    publishBuilt(built);
}

void ConvolverHandOver::publishUnitImpulse()
{
    publish(Convolver::unitImpulse(), Convolver::unitImpulseLength, 0.0f);
}

void ConvolverHandOver::rebuild(int blockSize)
{
    const ScopedLock lock(writerLock);
    latestBlockSize = blockSize;
    // Threshold 0: the stored response was trimmed when it was first given.
    const Convolver built(latestResponse.data(), static_cast<int>(latestResponse.size()), blockSize, 0.0f);
    publishBuilt(built);
}

void ConvolverHandOver::publishBuilt(const Convolver& built)
{
    convolvers[slots.getBack()] = built;
    latestResponse.assign(built.getImpulseResponse(), built.getImpulseResponse() + built.getLength());
    latestBlockSize = built.getBlockSize();
    slots.publish();
}

std::vector<float> ConvolverHandOver::getLatestResponse() const
{
    const ScopedLock lock(writerLock);
    return latestResponse;
}

int ConvolverHandOver::getLatestBlockSize() const
{
    const ScopedLock lock(writerLock);
    return latestBlockSize;
}

} // namespace Corvane
