#include "LifecycleFixture.h"

#include "cabinet/grid/CabinetRebuildWorker.h"
#include "cabinet/model/Azimut4Parameters.h"

#include <algorithm>
#include <complex>
#include <numbers>

namespace LifecycleTest
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

int rebuildsOf(PraxelAudioApplication& app)
{
    int count = 0;
    for (int cabinet = 0; cabinet < 2; ++cabinet)
        for (int channel = 0; channel < 2; ++channel)
        {
            Corvane::Azimut4& model = app.topProcessor.getCabinetSection().getModel(cabinet, channel);
            count += model.getRunningCore().radial.getRebuildCount() + model.getIdleCore().radial.getRebuildCount();
        }
    return count;
}

bool anyCabinetFades(PraxelAudioApplication& app)
{
    for (int cabinet = 0; cabinet < 2; ++cabinet)
        for (int channel = 0; channel < 2; ++channel)
            if (app.topProcessor.getCabinetSection().getModel(cabinet, channel).getCrossfader().isCrossfading())
                return true;
    return false;
}

// A state with both microphones moved, as a host restores a song into a
// running instance: the first block plays the new placement at once, with
// no fade towards it and no rebuild left for the worker.
TEST(CabinetSettling, AStateRestoredIntoAPreparedInstanceLeavesTheFirstBlockNothingToRebuild)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::MemoryBlock state;
    {
        PraxelAudioApplication source;
        for (juce::AudioProcessorParameter* parameter : source.getParameters())
            if (parameter->getName(64).endsWith("Mic X Position"))
                parameter->setValueNotifyingHost(0.9f);
        source.getStateInformation(state);
    }

    PraxelAudioApplication app;
    prepare(app, rate, block);
    render(app, guitar(rate, 4 * block), block);
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    app.setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    const int rebuildsBefore = rebuildsOf(app);
    render(app, guitar(rate, block), block);
    EXPECT_FALSE(anyCabinetFades(app));
    Corvane::CabinetRebuildWorker::getInstance().waitUntilIdle();
    EXPECT_EQ(rebuildsOf(app), rebuildsBefore);
    // The placement playing is the one the state holds.
    Corvane::Azimut4& model = app.topProcessor.getCabinetSection().getModel(0, 0);
    EXPECT_FLOAT_EQ(model.getRunningCore().getParameterValue(Corvane::Azimut4Parameters::x),
                    model.getParameterValue(Corvane::Azimut4Parameters::x));
}
} // namespace
} // namespace LifecycleTest

namespace LifecycleTest
{
namespace
{
juce::AudioProcessorParameter* hostParameter(PraxelAudioApplication& app, const juce::String& name)
{
    for (juce::AudioProcessorParameter* parameter : app.getParameters())
        if (parameter->getName(64) == name)
            return parameter;
    return nullptr;
}

enum class Impulse
{
    fresh,
    afterReset,
    afterAnotherRate
};

struct ImpulseRow
{
    bool cabinets;
    Impulse when;
    double rate;
};

// Everything but the oversampler (and the cabinets, when asked) passes the
// signal; offline, so each start is the same.
void emptyRig(PraxelAudioApplication& app, bool cabinets)
{
    app.setNonRealtime(true);
    for (const char* name : {"Stomps Status", "Amplifier Status", "Effects Status", "GEQ Status", "Noise Gate Threshold"})
        hostParameter(app, name)->setValueNotifyingHost(0.0f);
    hostParameter(app, "Cabinet Status")->setValueNotifyingHost(cabinets ? 1.0f : 0.0f);
}

// The left channel's answer to an impulse after the start the row names.
std::vector<float> impulseResponse(PraxelAudioApplication& app, Impulse when, double rate, int frames)
{
    switch (when)
    {
        case Impulse::fresh:
            prepare(app, rate, block);
            break;
        case Impulse::afterReset:
            prepare(app, rate, block);
            render(app, guitar(rate, frames), block);
            app.reset();
            break;
        case Impulse::afterAnotherRate:
        {
            const double before = rate == 44100.0 ? 48000.0 : 44100.0;
            prepare(app, before, block);
            render(app, guitar(before, frames), block);
            app.releaseResources();
            prepare(app, rate, block);
            break;
        }
    }
    std::vector<float> impulse(static_cast<std::size_t>(frames), 0.0f);
    impulse[0] = 0.5f;
    std::vector<float> out = render(app, impulse, block);
    out.resize(static_cast<std::size_t>(frames));
    return out;
}

long peakFrame(const std::vector<float>& x)
{
    return static_cast<long>(std::max_element(x.begin(), x.end(), [](float a, float b) { return std::abs(a) < std::abs(b); })
                             - x.begin());
}

// -d(phase)/d(omega) of the response at hz, in frames: where a note at hz comes out.
double groupDelay(const std::vector<float>& h, double hz, double rate)
{
    auto phaseAt = [&](double w) {
        std::complex<double> sum = 0.0;
        for (std::size_t n = 0; n < h.size(); ++n)
            sum += static_cast<double>(h[n]) * std::polar(1.0, -w * static_cast<double>(n));
        return std::arg(sum);
    };
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double dw = 1e-3 * w;
    return -(phaseAt(w + dw) - phaseAt(w - dw)) / (2.0 * dw);
}

class ImpulsePeak : public testing::TestWithParam<ImpulseRow>
{
};

// Hosts align a track by the latency the plug-in reports. Through the
// oversampler alone a note comes out that late (its group delay at 1 kHz,
// rounded), and the impulse peaks within a frame of it; the cabinets, whose
// microphones stand at a distance, add the same delay at every start.
TEST_P(ImpulsePeak, ComesOutAsLateAsReportedWhateverCameBefore)
{
    const ImpulseRow row = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    const int frames = static_cast<int>(row.rate / 10);

    PraxelAudioApplication fresh;
    emptyRig(fresh, row.cabinets);
    const std::vector<float> expected = impulseResponse(fresh, Impulse::fresh, row.rate, frames);

    PraxelAudioApplication app;
    emptyRig(app, row.cabinets);
    const std::vector<float> heard = impulseResponse(app, row.when, row.rate, frames);

    EXPECT_EQ(app.getLatencySamples(), fresh.getLatencySamples());
    EXPECT_EQ(peakFrame(heard), peakFrame(expected));
    if (!row.cabinets)
    {
        EXPECT_EQ(app.getLatencySamples(), std::lround(groupDelay(heard, 1000.0, row.rate)));
        EXPECT_LE(std::abs(peakFrame(heard) - app.getLatencySamples()), 1);
    }
}

std::vector<ImpulseRow> impulseRows()
{
    std::vector<ImpulseRow> rows;
    for (bool cabinets : {false, true})
        for (Impulse when : {Impulse::fresh, Impulse::afterReset, Impulse::afterAnotherRate})
            for (double rate : {44100.0, 48000.0, 96000.0})
                rows.push_back({cabinets, when, rate});
    return rows;
}

std::string impulseRowName(const testing::TestParamInfo<ImpulseRow>& info)
{
    static const char* const whens[] = {"Fresh", "AfterReset", "AfterAnotherRate"};
    return std::string(info.param.cabinets ? "Cabinets" : "NoCabinets") + "_" + whens[static_cast<int>(info.param.when)]
           + "_" + std::to_string(static_cast<int>(info.param.rate));
}

INSTANTIATE_TEST_SUITE_P(Starts, ImpulsePeak, testing::ValuesIn(impulseRows()), impulseRowName);
} // namespace
} // namespace LifecycleTest
