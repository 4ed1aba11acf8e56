#include "LifecycleFixture.h"

#include "cabinet/grid/CabinetRebuildWorker.h"
#include "cabinet/model/Azimut4Parameters.h"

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
