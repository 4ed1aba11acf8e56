#pragma once

#include "amp/devices/TriodeDefinition.h"
#include "amp/stages/TriodeStageRecord.h"
#include "dsp/filters/OnePoleHighPassFilter.h"

namespace Corvane
{
/** One common-cathode triode with plate load, cathode resistor, series grid resistor and
    AC-coupled loads: the circuit, its Newton solvers and the output DC blocker. The circuit is
    solved only while the stage is built; at run time derived stages read a tabulated curve. */
class BaseTriodeStage
{
public:
    BaseTriodeStage(const TriodeDefinition& definition, const TriodeStageRecord& record, double sampleRate);
    virtual ~BaseTriodeStage() = default;

    virtual void setSampleRate(double fs) noexcept;
    virtual double getOutputImpedance() const noexcept = 0;
    virtual double getInputCapacitance() const noexcept { return Cin; }
    virtual const TriodeOperatingPoint& getOperatingPoint() const noexcept { return W; }
    virtual const TriodeOperatingPoint& getWorkingPoint() const noexcept { return W; }
    virtual const TriodeOperatingPoint& getQuiescentPoint() const noexcept { return Q; }
    virtual void reset() noexcept;

    double getGain() const noexcept { return A; }
    double getOutputScale() const noexcept { return outputScale; }

    /** DC solve at source voltage Vs, warm-started from and written back into P. */
    void solveOperatingPoint(double Vs, TriodeOperatingPoint& P) const noexcept;
    /** The same with the coupling capacitors held at their quiescent voltages. */
    void solveLoadedOperatingPoint(double Vs, TriodeOperatingPoint& P) const noexcept;

protected:
    virtual void computeGain() = 0;
    virtual void computeInputCapacitance() = 0;
    virtual void computeOutputImpedance() = 0;
    virtual void onReset() noexcept {}

    void solve(double Vs, TriodeOperatingPoint& P, bool loaded) const noexcept;

    double fs, invFs;
    TriodeStageRecord r;
    TriodeStageRecord inv; // reciprocals of fields 1..8
    double Cin = 0.0, invCin = 0.0, A = 0.0, outputScale = 1.0;
    const TriodeDefinition& definition;
    TriodeOperatingPoint Q {}, L {}, U {}, W {};
    OnePoleHighPassFilter highPass;
};
} // namespace Corvane
