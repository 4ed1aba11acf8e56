#pragma once

#include "framework/processors/PeakDetector.h"
#include "framework/processors/PeakHolder.h"

namespace Corvane
{
/** What the input calibration reads of a product: the raw input peak, which it
    also clears, and the level of the first input meter. */
class InputLevelSource
{
public:
    virtual ~InputLevelSource() = default;
    virtual PeakHolder<float>& getInputPeakHolder() noexcept = 0;
    virtual const PeakDetector<float>& getInputMeter() const noexcept = 0;
};
} // namespace Corvane
