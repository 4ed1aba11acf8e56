#pragma once

#include "amp/stages/TabulatedCurve.h"

#include <memory>

namespace Corvane
{
/** One output pentode's curves over its grid drive (V): grid current and screen current
    (A) and the plate voltage (V) that the push-pull pair reads per sample. */
class PushPullSideCurves
{
public:
    void setGridCurrentCurve(const double* x, const double* y, int n) { grid = make(x, y, n); }
    void setScreenCurrentCurve(const double* x, const double* y, int n) { screen = make(x, y, n); }
    void setOutputCurve(const double* x, const double* y, int n) { output = make(x, y, n); }

    bool hasOutputCurve() const noexcept { return output != nullptr; }
    bool hasScreenCurrentCurve() const noexcept { return screen != nullptr; }
    const TabulatedCurve* getGridCurrentCurve() const noexcept { return grid.get(); }
    const TabulatedCurve* getScreenCurrentCurve() const noexcept { return screen.get(); }
    const TabulatedCurve* getOutputCurve() const noexcept { return output.get(); }

    double plateVoltage(double drive) const noexcept { return output->evaluate(drive); }

private:
    static std::unique_ptr<TabulatedCurve> make(const double* x, const double* y, int n);

    std::unique_ptr<TabulatedCurve> grid;
    std::unique_ptr<TabulatedCurve> screen;
    std::unique_ptr<TabulatedCurve> output;
};
} // namespace Corvane
