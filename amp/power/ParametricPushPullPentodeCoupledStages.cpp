/*
 * Runs the push-pull output stage with a choice of seven tube sets, all built in the constructor
 * so that switching only changes an index. Controls are stored as atomics and picked up by process
 * at the start of its next block. Each side's drive is the bias plus its own offset, the variant's
 * offset and the signal. The output filters are seeded from the same sum without signal, so
 * seeding has to be repeated when curves are installed or the idle drive is to count as silence.
 */
#include "amp/power/ParametricPushPullPentodeCoupledStages.h"

#include "amp/power/OutputPentodeCurveData.h"

namespace Corvane
{
namespace
{
struct Nominal
{
    double mu, Ex, Kg1, Kg2, Kp, Kvb, rp, Cgk, Cgp, Cpk;
};

// The row index is the variant number and also indexes variantDriveOffset, so both tables must
// keep the same order.
constexpr Nominal nominal[ParametricPushPullPentodeCoupledStages::numVariants] = {
    { 11, 1.35, 650, 4200, 60, 24, 4700, 2.3e-12, 2.4e-12, 9e-13 },
    { 8.7, 1.35, 1460, 4500, 48, 12, 4700, 2.3e-12, 2.4e-12, 9e-13 },
    { 8.8, 1.35, 730, 4200, 32, 16, 4700, 2.3e-12, 2.4e-12, 9e-13 },
    { 12.49, 1.487, 1058.5, 4500, 56.64, 19.4, 4700, 1.65e-11, 1e-12, 9e-12 },
    { 21.29, 1.24, 401.7, 4500, 111.04, 17.9, 4700, 1e-11, 6e-13, 5.1e-12 },
    { 12.67, 1.198, 915, 4500, 38.07, 30.2, 1000, 1.4e-11, 8.5e-13, 1.2e-11 },
    { 8.45, 1.247, 642.5, 4500, 48.92, 20.9, 16000, 1.5e-11, 1e-11, 1.3e-12 },
};

// Scales every model parameter, not just the gain: a nominal 11 becomes 11.275 on side A and
// 10.725 on side B.
constexpr double sideFactor[2] = { 1.025, 0.975 };

/** One tube of a variant: its three device models and its definition over them. */
struct Tube
{
    KorenPentodePlateCurrentModel plate;
    KorenPentodeScreenCurrentModel screen;
    ZoelzerPentodeGridCurrentModel grid;
    // Declared last because members are initialised in declaration order and this one is built
    // from the three models above.
    PentodeDefinition definition;

    Tube(const Nominal& n, double k)
        : plate(KorenPentodePlateRecord { n.mu * k, n.Ex * k, n.Kg1 * k, n.Kg2 * k, n.Kp * k, n.Kvb * k, 0.0 }),
          screen(KorenPentodeScreenRecord { n.mu * k, n.Ex * k, n.Kg2 * k }),
          grid(ZoelzerPentodeGridRecord { 0.0003263 * k, 11.99 * k, 1.156 * k, 0.0 }),
          definition { grid, screen, plate, n.rp * k, n.Cgk * k, n.Cgp * k, n.Cpk * k }
    {
    }
};
} // namespace

// The pair holds references to the definitions inside a and b, so the members must keep this order
// and a Variant must stay at one address, which its unique_ptr ensures.
struct ParametricPushPullPentodeCoupledStages::Variant
{
    Tube a;
    Tube b;
    PentodeTubePair pair;
    PushPullPentodeCoupledStages stages;

    Variant(const Nominal& n, const PushPullPentodeStageRecord& record, double fs, bool computeCurves)
        : a(n, sideFactor[0]), b(n, sideFactor[1]), pair { a.definition, b.definition },
          stages(pair, record, fs, computeCurves)
    {
    }
};

// The initial variant does not pass the curve check in setControl, so it needs its curves before
// process is called.
ParametricPushPullPentodeCoupledStages::ParametricPushPullPentodeCoupledStages(
    const PushPullPentodeStageRecord& record, int initialVariant, double b, double gainB, double fs, bool computeCurves)
    : sampleRate(fs), bias(b), sideBGain(gainB), selected(initialVariant)
{
    for (int i = 0; i < numVariants; ++i)
        variants[i] = std::make_unique<Variant>(nominal[i], record, fs, computeCurves);
    seedFilters();
}

// Defined here because unique_ptr can only delete Variant where its type is complete.
ParametricPushPullPentodeCoupledStages::~ParametricPushPullPentodeCoupledStages() = default;

PushPullPentodeCoupledStages& ParametricPushPullPentodeCoupledStages::getVariant(int i) noexcept
{
    return variants[i]->stages;
}

void ParametricPushPullPentodeCoupledStages::installReferenceCurves()
{
    PushPullPentodeStage* sides[2] = { &variants[0]->stages.getSideA(), &variants[0]->stages.getSideB() };
    for (int s = 0; s < 2; ++s)
    {
        const auto grid = OutputPentodeCurveData::gridCurrent(s);
        const auto screen = OutputPentodeCurveData::screenCurrent(s);
        const auto plate = OutputPentodeCurveData::plateVoltage(s);
        sides[s]->setGridCurrentCurve(grid.drives, grid.values, grid.points);
        sides[s]->setScreenCurrentCurve(screen.drives, screen.values, screen.points);
        sides[s]->setOutputCurve(plate.drives, plate.values, plate.points);
    }
    // New curves change the plate difference at idle, so the earlier seed no longer fits.
    seedFilters();
}

void ParametricPushPullPentodeCoupledStages::setSampleRate(double fs) noexcept
{
    sampleRate = fs;
    for (auto& v : variants)
        v->stages.setSampleRate(fs);
}

void ParametricPushPullPentodeCoupledStages::reset() noexcept
{
    // Seeding comes first because the reset returns each output filter to its seeded state.
    seedFilters();
    for (auto& v : variants)
        v->stages.reset();
}

void ParametricPushPullPentodeCoupledStages::seedFilters() noexcept
{
    for (int i = 0; i < numVariants; ++i)
    {
        if (variants[i] == nullptr || !variants[i]->stages.hasCurves())
            continue;
        // The sums below are grouped as in process, so a zero input meets exactly the seeded
        // drives, down to rounding. With bias -45 V, no side offsets and variant 2, both sides are
        // seeded at -57 V.
        const double s = variantDriveOffset[i] + commonOffset;
        const double b = getBias();
        variants[i]->stages.seedFilter((b + offsetA.load()) + s, (offsetB.load() + b) + s);
    }
}

void ParametricPushPullPentodeCoupledStages::setControl(unsigned kind, float value) noexcept
{
    switch (kind)
    {
        case biasControl:
            bias.store(30.0 * static_cast<double>(value) - 60.0, std::memory_order_relaxed);
            break;
        case driveOffsetAControl:
            offsetA.store(20.0 * static_cast<double>(value) - 10.0, std::memory_order_relaxed);
            break;
        case driveOffsetBControl:
            offsetB.store(20.0 * static_cast<double>(value) - 10.0, std::memory_order_relaxed);
            break;
        case variantControl:
        {
            const float scaled = 7.0f * value;
            // Written as a negated test so that NaN is turned away along with negative values.
            if (!(scaled >= 0.0f))
                return;
            int v = static_cast<int>(scaled);
            // A value of 1.0 scales to 7, one past the end, and is brought back to variant 6; 0.5
            // gives 3.5 and selects 3.
            if (v >= numVariants)
                v -= 1;
            // Processing reads the selected variant's curves: one without them is refused.
            if (v < numVariants && variants[v]->stages.hasCurves())
                selected.store(v, std::memory_order_relaxed);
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
    // The selection and the drives are read once, so a control change cannot split a block.
    const int v = getSelectedVariant();
    PushPullPentodeCoupledStages& stages = variants[v]->stages;
    const double s = variantDriveOffset[v] + commonOffset;
    const double b = getBias();
    const double baseA = b + offsetA.load(std::memory_order_relaxed);
    const double baseB = offsetB.load(std::memory_order_relaxed) + b;
    const double gainB = sideBGain;
    for (int i = 0; i < count; ++i)
    {
        const double x = input[i];
        // With bias -45 V, no offsets and a side-B gain of -1, an input of 2 V drives side A at
        // -43 V and side B at -47 V.
        output[i] = stages.processSample(baseA + s + x, x * gainB + (baseB + s));
    }
}
} // namespace Corvane
