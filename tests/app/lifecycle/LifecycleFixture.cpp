/*
 * Shared helpers that set up an instance, switch its effects, play a signal through it in blocks
 * and measure what comes out. A global test environment installs the product's resources in a
 * temporary folder before the first test and drops that folder after the last. A render needs a
 * prepared instance, since its blocks must not exceed the prepared size, while the switches can be
 * set before or after preparing.
 */
#include "LifecycleFixture.h"

#include "support/ProductResources.h"
#include "support/TempFolder.h"

#include <algorithm>

namespace LifecycleTest
{
namespace
{
// The product's folders under a temporary root that holds the generated
// resources, so the factory program plays its real cabinets.
class ProductFolders : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        const std::error_code error = Corvane::test::installProductResources(root->path, BRELANZA_RESOURCES);
        ASSERT_FALSE(error) << error.message();
    }
    void TearDown() override { root.reset(); }

private:
    std::unique_ptr<Corvane::test::TempFolder> root;
};

// Runs during static initialisation, ahead of the tests; GoogleTest owns and deletes the
// environment, so nothing here may delete it.
[[maybe_unused]] testing::Environment* const folders = testing::AddGlobalTestEnvironment(new ProductFolders);

juce::AudioProcessorParameter* parameterNamed(PraxelAudioApplication& app, const juce::String& name)
{
    for (juce::AudioProcessorParameter* parameter : app.getParameters())
        if (parameter->getName(64) == name)
            return parameter;
    return nullptr;
}
} // namespace

std::string nameOf(Rig rig)
{
    switch (rig)
    {
        case Rig::factory: return "FactoryProgram";
        case Rig::reverb: return "AmplifierAndReverb";
        case Rig::dualDelay: return "AmplifierAndDualDelay";
        case Rig::cabinet: return "AmplifierAndCabinet";
    }
    return "?";
}

// A failed assertion returns from this function only: the caller carries on with an unprepared
// instance unless it checks for the failure.
void prepare(PraxelAudioApplication& app, double rate, int block)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(app.setBusesLayout(layout));
    app.setRateAndBufferSizeDetails(rate, block);
    app.prepareToPlay(rate, block);
}

void selectRig(PraxelAudioApplication& app, Rig rig)
{
    // The factory program's second effect is the Dual Delay, its third the reverb.
    const bool delay = rig == Rig::factory || rig == Rig::dualDelay;
    const bool reverb = rig == Rig::factory || rig == Rig::reverb;
    juce::AudioProcessorParameter* delayStatus = parameterNamed(app, "EFX2 P1");
    juce::AudioProcessorParameter* reverbStatus = parameterNamed(app, "EFX3 P1");
    ASSERT_NE(delayStatus, nullptr);
    ASSERT_NE(reverbStatus, nullptr);
    // Both switches are written on every call, so a rig chosen earlier leaves nothing on: cabinet
    // sends 0 to both.
    delayStatus->setValueNotifyingHost(delay ? 1.0f : 0.0f);
    reverbStatus->setValueNotifyingHost(reverb ? 1.0f : 0.0f);
}

// The result is planar: with 1000 input frames, right sample 0 is at index 1000. Blocks of 512
// then run as 512 and 488 frames. The block must be positive, or the loop would not advance.
std::vector<float> render(PraxelAudioApplication& app, const std::vector<float>& input, int block)
{
    const std::size_t frames = input.size();
    std::vector<float> out(2 * frames);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(block))
    {
        const int n = static_cast<int>(std::min(frames - start, static_cast<std::size_t>(block)));
        buffer.setSize(2, n, false, false, true);
        // The buffer still holds the last block's output, which would otherwise remain in the
        // right channel.
        buffer.clear();
        buffer.copyFrom(0, 0, input.data() + start, n);
        app.processBlock(buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out[start + static_cast<std::size_t>(i)] = buffer.getSample(0, i);
            out[frames + start + static_cast<std::size_t>(i)] = buffer.getSample(1, i);
        }
    }
    return out;
}

std::vector<float> guitar(double rate, int frames)
{
    const std::vector<double> string = Corvane::test::pluckedString(guitarHz, rate, frames);
    std::vector<float> out(string.size());
    for (std::size_t i = 0; i < string.size(); ++i)
        out[i] = static_cast<float>(0.5 * string[i]);
    return out;
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float x : samples)
        peak = std::max(peak, std::abs(x));
    return peak;
}

// The floor keeps silence finite: a gain of 0 gives -600 dB, and 0.01 gives -40 dB.
double toDecibels(double gain)
{
    return 20.0 * std::log10(std::max(gain, 1e-30));
}
} // namespace LifecycleTest
