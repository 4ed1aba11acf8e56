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

namespace LifecycleTest
{
namespace
{
// How an instance reached the preparation it plays from, at 48 kHz.
enum class Path
{
    fresh,
    resetAfterPlaying,
    releaseAndPrepareAfterPlaying,
    preparedAt44100Before,
    preparedAt96000Before,
    hostProbeBefore,
    offlineBefore
};

struct RestartRow
{
    Path path;
    int block;
    bool offline;
};

constexpr double restartRate = 48000.0;

std::vector<float> noise(int frames)
{
    const std::vector<double> x = Corvane::test::whiteNoise(frames, 1.0, 99);
    return std::vector<float>(x.begin(), x.end());
}

void playAndRestart(PraxelAudioApplication& app, Path path, int block)
{
    switch (path)
    {
        case Path::fresh:
            prepare(app, restartRate, block);
            return;
        case Path::resetAfterPlaying:
        case Path::releaseAndPrepareAfterPlaying:
            prepare(app, restartRate, block);
            render(app, noise(static_cast<int>(restartRate)), block);
            render(app, guitar(restartRate, static_cast<int>(2 * restartRate)), block);
            app.reset();
            if (path == Path::releaseAndPrepareAfterPlaying)
            {
                app.releaseResources();
                prepare(app, restartRate, block);
            }
            return;
        case Path::preparedAt44100Before:
        case Path::preparedAt96000Before:
        {
            const double before = path == Path::preparedAt44100Before ? 44100.0 : 96000.0;
            prepare(app, before, block);
            render(app, noise(static_cast<int>(before)), block);
            app.releaseResources();
            prepare(app, restartRate, block);
            return;
        }
        case Path::hostProbeBefore:
        {
            // What a scripting host does to every plug-in it loads, before its first render.
            const bool wasOffline = app.isNonRealtime();
            app.setNonRealtime(true);
            prepare(app, 44100.0, 512);
            render(app, std::vector<float>(5 * 512, 0.0f), 512);
            app.releaseResources();
            prepare(app, 44100.0, 512);
            render(app, noise(5 * 512), 512);
            app.releaseResources();
            prepare(app, 44100.0, 512);
            render(app, std::vector<float>(512, 0.0f), 512);
            app.reset();
            app.releaseResources();
            app.setNonRealtime(wasOffline);
            prepare(app, restartRate, block);
            return;
        }
        case Path::offlineBefore:
        {
            // A bounce, then playback as the row has it.
            const bool wasOffline = app.isNonRealtime();
            app.setNonRealtime(true);
            prepare(app, restartRate, block);
            render(app, guitar(restartRate, static_cast<int>(restartRate)), block);
            app.releaseResources();
            app.setNonRealtime(wasOffline);
            prepare(app, restartRate, block);
            return;
        }
    }
}

class Rerun : public testing::TestWithParam<RestartRow>
{
};

// Whatever an instance played before, at whatever rate, a reset or a new
// preparation leaves it where a fresh one starts: a second export is the same
// file as the first, and the first note after a rate change has no thump.
TEST_P(Rerun, PlaysAsAFreshInstanceFromTheFirstSample)
{
    const RestartRow row = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    const std::vector<float> di = guitar(restartRate, static_cast<int>(restartRate));

    PraxelAudioApplication fresh;
    fresh.setNonRealtime(row.offline);
    prepare(fresh, restartRate, row.block);
    selectRig(fresh, Rig::factory);
    const std::vector<float> expected = render(fresh, di, row.block);

    PraxelAudioApplication restarted;
    restarted.setNonRealtime(row.offline);
    selectRig(restarted, Rig::factory);
    playAndRestart(restarted, row.path, row.block);
    EXPECT_EQ(restarted.getLatencySamples(), fresh.getLatencySamples());
    const std::vector<float> heard = render(restarted, di, row.block);

    // The first 100 ms of each channel: where a thump would be.
    const std::size_t frames = di.size();
    const std::size_t opening = static_cast<std::size_t>(0.1 * restartRate);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        auto first = [&](const std::vector<float>& x) {
            return std::vector<float>(x.begin() + static_cast<long>(channel * frames),
                                      x.begin() + static_cast<long>(channel * frames + opening));
        };
        const double expectedDb = toDecibels(peakOf(first(expected)));
        ASSERT_GT(expectedDb, -40.0) << "the rig plays";
        EXPECT_NEAR(toDecibels(peakOf(first(heard))), expectedDb, row.offline ? 0.1 : 1.0) << "channel " << channel;
    }
    if (!row.offline)
        return;
    float worst = 0.0f;
    long at = -1;
    for (std::size_t i = 0; i < heard.size(); ++i)
        if (std::abs(heard[i] - expected[i]) > worst)
        {
            worst = std::abs(heard[i] - expected[i]);
            at = static_cast<long>(i % frames);
        }
    EXPECT_LT(toDecibels(worst), -120.0) << "largest difference at frame " << at;
}

std::vector<RestartRow> restartRows()
{
    std::vector<RestartRow> rows;
    for (bool offline : {true, false})
        for (Path path : {Path::fresh, Path::resetAfterPlaying, Path::releaseAndPrepareAfterPlaying,
                          Path::preparedAt44100Before, Path::preparedAt96000Before, Path::hostProbeBefore,
                          Path::offlineBefore})
        {
            // Offline before offline is the release-and-prepare row.
            if (offline && path == Path::offlineBefore)
                continue;
            for (int block : {64, 511, 512, 8192})
                rows.push_back({path, block, offline});
        }
    return rows;
}

std::string restartRowName(const testing::TestParamInfo<RestartRow>& info)
{
    static const char* const paths[] = {"Fresh", "ResetAfterPlaying", "ReleaseAndPrepareAfterPlaying",
                                        "PreparedAt44100Before", "PreparedAt96000Before", "HostProbeBefore",
                                        "OfflineBefore"};
    return std::string(paths[static_cast<int>(info.param.path)]) + "_" + std::to_string(info.param.block)
           + (info.param.offline ? "_Offline" : "_RealTime");
}

INSTANTIATE_TEST_SUITE_P(Paths, Rerun, testing::ValuesIn(restartRows()), restartRowName);
} // namespace
} // namespace LifecycleTest
