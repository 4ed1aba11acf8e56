#include "amp/power/ParametricPushPullPentodeCoupledStages.h"

#include "amp/power/OutputPentodeCurveData.h"

namespace Corvane
{
ParametricPushPullPentodeCoupledStages::ParametricPushPullPentodeCoupledStages(int initialVariant, double b,
                                                                               double gainB, double fs)
    : sampleRate(fs), bias(b), sideBGain(gainB), selected(initialVariant)
{
    for (auto& v : variants)
        v = std::make_unique<PushPullPentodeCoupledStages>(fs);
    seedFilters();
}

void ParametricPushPullPentodeCoupledStages::installReferenceCurves()
{
    PushPullSideCurves* sides[2] = { &variants[0]->getSideA(), &variants[0]->getSideB() };
    for (int s = 0; s < 2; ++s)
    {
        const auto grid = OutputPentodeCurveData::gridCurrent(s);
        const auto screen = OutputPentodeCurveData::screenCurrent(s);
        const auto plate = OutputPentodeCurveData::plateVoltage(s);
        sides[s]->setGridCurrentCurve(grid.drives, grid.values, grid.points);
        sides[s]->setScreenCurrentCurve(screen.drives, screen.values, screen.points);
        sides[s]->setOutputCurve(plate.drives, plate.values, plate.points);
    }
    seedFilters();
}

void ParametricPushPullPentodeCoupledStages::setSampleRate(double fs) noexcept
{
    sampleRate = fs;
    for (auto& v : variants)
        v->setSampleRate(fs);
}

void ParametricPushPullPentodeCoupledStages::reset() noexcept
{
    seedFilters();
    for (auto& v : variants)
        v->reset();
}

void ParametricPushPullPentodeCoupledStages::seedFilters() noexcept
{
    for (int i = 0; i < numVariants; ++i)
    {
        if (variants[i] == nullptr || !variants[i]->hasCurves())
            continue;
        const double s = variantDriveOffset[i] + commonOffset;
        variants[i]->seedFilter((bias + offsetA) + s, (offsetB + bias) + s);
    }
}

void ParametricPushPullPentodeCoupledStages::setControl(unsigned kind, float value) noexcept
{
    switch (kind)
    {
        case biasControl:
            bias = 30.0 * static_cast<double>(value) - 60.0;
            break;
        case driveOffsetAControl:
            offsetA = 20.0 * static_cast<double>(value) - 10.0;
            break;
        case driveOffsetBControl:
            offsetB = 20.0 * static_cast<double>(value) - 10.0;
            break;
        case variantControl:
        {
            const float scaled = 7.0f * value;
            if (!(scaled >= 0.0f))
                return;
            int v = static_cast<int>(scaled);
            if (v >= numVariants)
                v -= 1;
            if (v < numVariants && variants[v]->hasCurves())
                selected = v;
            break;
        }
        default:
            break;
    }
}

void ParametricPushPullPentodeCoupledStages::process(const double* input, double* output, int count) noexcept
{
    if (count <= 0)
        return;
    PushPullPentodeCoupledStages& stages = *variants[selected];
    const double s = variantDriveOffset[selected] + commonOffset;
    const double baseA = bias + offsetA;
    const double baseB = offsetB + bias;
    const double gainB = sideBGain;
    for (int i = 0; i < count; ++i)
    {
        const double x = input[i];
        output[i] = stages.processSample(baseA + s + x, x * gainB + (baseB + s));
    }
}
} // namespace Corvane
