#pragma once

#include "framework/processors/AudioProcessor.h"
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

    /** Sets the processor's mode for a "Status" value; reset () when the tail is cut. */
    template <typename Reset>
    static void applyStatus(AudioProcessor& processor, float status, float tailSpillover, Reset&& reset)
    {
        bool needsReset = false;
        processor.setProcessingMode(modeForStatus(status, tailSpillover, needsReset));
        if (needsReset)
            reset();
    }

    /** A forced change to Bypass: reset () when the tail is cut, else ring out in TailOut. */
    template <typename Reset>
    static void applyForcedMode(AudioProcessor& processor, int newMode, bool immediate, float tailSpillover,
                                Reset&& reset)
    {
        if (newMode != ProcessingMode::Bypass)
            return;
        if (forcedBypassCutsTail(immediate, tailSpillover))
            reset();
        else
            processor.setProcessingMode(ProcessingMode::TailOut);
    }
};
} // namespace Corvane
