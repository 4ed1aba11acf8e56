#include "LifecycleFixture.h"

namespace LifecycleTest
{
namespace
{
// How a host stops and starts again.
enum class Restart
{
    reset,
    releaseAndPrepare,
    releaseAndPrepareAtAnotherRate
};

struct ResetRow
{
    Rig rig;
    Restart restart;
};

constexpr double rate = 48000.0;
constexpr int block = 256;
// What a fresh instance gives for silence is about -240 dBFS.
constexpr double silenceDb = -120.0;

class Reset : public testing::TestWithParam<ResetRow>
{
};

// Stop then play (or an export after playback) starts in silence: no echo,
// reverb tail, cabinet or amplifier memory of what played before. The
// program, its parameters and the tempo stay.
TEST_P(Reset, SilenceAfterARestartStaysSilentFromTheFirstBlock)
{
    const ResetRow row = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication app;
    prepare(app, rate, block);
    selectRig(app, row.rig);
    render(app, guitar(rate, static_cast<int>(2 * rate)), block);

    double rateAfter = rate;
    switch (row.restart)
    {
        case Restart::reset:
            app.reset();
            break;
        case Restart::releaseAndPrepare:
            app.releaseResources();
            prepare(app, rate, block);
            break;
        case Restart::releaseAndPrepareAtAnotherRate:
            app.releaseResources();
            rateAfter = 44100.0;
            prepare(app, rateAfter, block);
            break;
    }
    const std::vector<float> after = render(app, std::vector<float>(static_cast<std::size_t>(rateAfter), 0.0f), block);
    EXPECT_LT(toDecibels(peakOf(after)), silenceDb);

    // What was set is still there: the same guitar sounds again.
    const std::vector<float> again = render(app, guitar(rateAfter, static_cast<int>(rateAfter / 2)), block);
    EXPECT_GT(toDecibels(peakOf(again)), -40.0);
}

std::vector<ResetRow> resetRows()
{
    std::vector<ResetRow> rows;
    for (Rig rig : {Rig::factory, Rig::reverb, Rig::dualDelay, Rig::cabinet})
        for (Restart restart : {Restart::reset, Restart::releaseAndPrepare, Restart::releaseAndPrepareAtAnotherRate})
            rows.push_back({rig, restart});
    return rows;
}

std::string resetRowName(const testing::TestParamInfo<ResetRow>& info)
{
    static const char* const restarts[] = {"Reset", "ReleaseAndPrepare", "ReleaseAndPrepareAtAnotherRate"};
    return nameOf(info.param.rig) + "_" + restarts[static_cast<int>(info.param.restart)];
}

INSTANTIATE_TEST_SUITE_P(Rigs, Reset, testing::ValuesIn(resetRows()), resetRowName);
} // namespace
} // namespace LifecycleTest
