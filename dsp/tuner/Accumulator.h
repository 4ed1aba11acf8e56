#pragma once

#include "core/misc/IntTypes.h"

namespace Corvane
{
/** A stream analyser: samples go in through process, and an analysis result
    of type R comes out of the latest analysed stretch. */
template <typename T, typename R>
class Accumulator
{
public:
    virtual ~Accumulator() = default;
    virtual void reset() = 0;
    virtual int64 getNumSamplesCovered() const = 0;
    virtual void process(const T* input, int n) = 0;
    virtual void getResult(R& result) const = 0;

protected:
    virtual void analyse(const T* window, int n) = 0;
    virtual void onReset() {}
};
} // namespace Corvane
