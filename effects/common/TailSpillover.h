#pragma once

#include "framework/processors/ProcessingMode.h"

namespace Corvane
{
/** How the delay and reverb effects answer "Status" and a forced bypass: with "Tail
    Spillover" on, switching off lets the tail ring out instead of cutting it. */
struct TailSpillover
{
    /** The own mode for a "Status" value; sets needsReset when the tail is cut. */
    static int modeForStatus(float status, float tailSpillover, bool& needsReset) noexcept
    {
        needsReset = false;
        if (status >= 0.5f)
            return ProcessingMode::Process;
        if (tailSpillover >= 0.5f)
            return ProcessingMode::TailOut;
        needsReset = true;
        return ProcessingMode::Bypass;
    }

    /** For a forced bypass: true when the tail is cut (the state must be reset),
        false when the processor should ring out in TailOut instead. */
    static bool forcedBypassCutsTail(bool immediate, float tailSpillover) noexcept
    {
        return immediate || tailSpillover < 0.5f;
    }
};
} // namespace Corvane
