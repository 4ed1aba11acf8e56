#pragma once

#include "amp/power/LoadRecord.h"
#include "amp/power/PowerAmpFilter.h"

namespace Corvane
{
/** The linear part of the power amplifier: the phase inverter with its global feedback
    (Presence, Depth, Feedback), the output pentodes as a transconductance with a plate
    resistance, the 25:1 output transformer and the loudspeaker as a reactive load.
    Position 0 is the input-to-grid-drive response with the loop closed, position 2 the
    grid-drive-to-loudspeaker response; the pentode stage runs between the two. Position 1
    is the whole linearised power amplifier in one eighth-order filter. */
class BrelanzaTollanOverdrivePowerAmpReactive : public PowerAmpFilter<double, 10, 18, TDFII, 0>
{
public:
    enum Position { inputToGridDrive = 0, inputToSpeaker = 1, gridDriveToSpeaker = 2 };
    enum Parameters { presenceParameter = 1, depthParameter, feedbackParameter, loadMixLoParameter, loadMixHiParameter };

    BrelanzaTollanOverdrivePowerAmpReactive(double seriesResistance, int32 position, float sampleRate);

    void updateCoefficients() override;

    /** Takes the record (not checked here) and redesigns. */
    void setLoadRecord(const LoadRecord& record);
    const LoadRecord& getLoadRecord() const noexcept { return load; }

    int32 getPosition() const noexcept { return position; }

    /** The filter's own loudspeaker before any record is handed over. */
    static constexpr LoadRecord initialRecord() noexcept
    {
        return { { 32.0, 0.9425, 63.685, 8.84, 3.75, 14382.0, 0.0105, 0.00044, 0.0004875, 0.00275, 0.003 } };
    }

    static float depthTaper(float p) noexcept;
    static float feedbackTaper(float p) noexcept;

private:
    LoadRecord load = initialRecord();
    double seriesResistance;
    int32 position;
};
} // namespace Corvane
