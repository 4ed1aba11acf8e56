#include "LifecycleFixture.h"

#include "app/support/SlotParameters.h"

#include <thread>

namespace LifecycleTest
{
namespace
{
// Where the instance that a host thread edits and saves was made.
enum class MadeOn
{
    // The host's thread, the message loop never turning: no timer tick has
    // run when the save comes, as with a host that makes, edits and saves
    // an instance at once.
    hostThread,
    // The message thread, whose loop does not turn while the host's thread
    // edits and saves.
    messageThread
};

struct StateSaveRow
{
    const char* name;
    MadeOn made;
    Praxel::Slot::Value slot;
};

class StateSave : public testing::TestWithParam<StateSaveRow>
{
};

using SlotParameters::automate;
using SlotParameters::freeParameterOf;
using SlotParameters::moduleValue;
} // namespace

// A slot's knob that a host turned just before it saved: the saved state
// holds the new value both as the host parameter and in the slot's module,
// so the restored instance plays it (it once saved the module's old value
// beside the new parameter, and the restore brought the old one back).
TEST_P(StateSave, AKnobTurnedOnAHostThreadJustBeforeASaveIsInTheState)
{
    const StateSaveRow row = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<PraxelAudioApplication> app;
    if (row.made == MadeOn::messageThread)
        app = std::make_unique<PraxelAudioApplication>();

    juce::MemoryBlock saved;
    int host = -1;
    float turnedTo = 0.0f;
    std::thread hostThread([&] {
        if (app == nullptr)
            app = std::make_unique<PraxelAudioApplication>();
        host = freeParameterOf(*app, row.slot);
        if (host < 0)
            return;
        juce::AudioProcessorParameter& parameter = *app->getParameters()[host];
        turnedTo = parameter.getValue() < 0.5f ? 0.8f : 0.2f;
        automate(parameter, turnedTo);
        app->getStateInformation(saved);
    });
    hostThread.join();
    ASSERT_GE(host, 0) << "no free knob in " << row.name;
    ASSERT_GT(saved.getSize(), 0u);
    turnedTo = app->getParameters()[host]->getValue();

    PraxelAudioApplication restored;
    restored.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_NEAR(restored.getParameters()[host]->getValue(), turnedTo, 1e-6f);
    EXPECT_NEAR(moduleValue(restored, host), turnedTo, 1e-6f);

    juce::MemoryBlock again;
    restored.getStateInformation(again);
    EXPECT_EQ(again, saved);

    // Destroyed where a host thread made it, as such a host would.
    if (row.made == MadeOn::hostThread)
        std::thread([&] { app.reset(); }).join();
}

INSTANTIATE_TEST_SUITE_P(
    SlotsAndThreads, StateSave,
    testing::Values(StateSaveRow {"MadeOnAHostThread_Stompbox", MadeOn::hostThread, Praxel::Slot::Stompbox1},
                    StateSaveRow {"MadeOnAHostThread_Amplifier", MadeOn::hostThread, Praxel::Slot::Amplifier},
                    StateSaveRow {"MadeOnTheMessageThread_Stompbox", MadeOn::messageThread, Praxel::Slot::Stompbox1},
                    StateSaveRow {"MadeOnTheMessageThread_Amplifier", MadeOn::messageThread, Praxel::Slot::Amplifier}),
    [](const testing::TestParamInfo<StateSaveRow>& info) { return std::string(info.param.name); });
} // namespace LifecycleTest
