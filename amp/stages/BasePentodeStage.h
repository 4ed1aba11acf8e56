#pragma once

#include "amp/stages/PentodeStageRecord.h"
#include "dsp/filters/OnePoleHighPassFilter.h"

namespace Corvane
{
/** One power pentode with grid, screen, plate and cathode resistors and optional AC paths:
    the circuit, its four-node Newton solvers and a DC blocker. Used through derived stages. */
class BasePentodeStage
{
public:
    BasePentodeStage(const PentodeDefinition& definition, const PentodeStageRecord& record, double sampleRate);
    virtual ~BasePentodeStage() = default;

    virtual void setSampleRate(double fs) noexcept;
    virtual void reset() noexcept;
    virtual double getOutputImpedance() const noexcept = 0;
    virtual double getInputCapacitance() const noexcept { return Cin; }

    /** DC solve (capacitors open) at the drive, warm-started from and written into P. */
    void solveOperatingPoint(double drive, PentodeOperatingPoint& P) const noexcept;
    /** Solve with both AC paths, their capacitors held at the quiescent voltages. */
    void solveLoadedOperatingPoint(double drive, PentodeOperatingPoint& P) const noexcept;

    const PentodeOperatingPoint& getQuiescentPoint() const noexcept { return quiescent; }
    const OnePoleHighPassFilter& getFilter() const noexcept { return filter; }
    OnePoleHighPassFilter& getFilter() noexcept { return filter; }
    double getGain() const noexcept { return A; }

protected:
    virtual void onReset() noexcept {}

    void solve(double drive, PentodeOperatingPoint& P, bool loaded) const noexcept;

    const PentodeDefinition& definition;
    double fs, invFs;
    PentodeStageRecord r;
    PentodeStageRecord inv; // reciprocals of fields 2..10
    double Cin = 0.0, invCin = 0.0, A = 0.0;
    PentodeOperatingPoint quiescent {}, lowerSearch {}, upperSearch {};
    OnePoleHighPassFilter filter;
};
} // namespace Corvane
