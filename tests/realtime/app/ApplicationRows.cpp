#include "../RealtimeSubject.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelHostParameters.h"
#include "framework/midi/MidiSpecialFunction.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <thread>

namespace RealtimeTest
{
namespace
{
// The product's folders below a temporary root, set once before the first instance.
void useTemporaryProductFolders()
{
    static Corvane::test::TempFolder root;
    static const bool set = [] { return setenv("CORVANE_FOLDER_ROOT", root.path.c_str(), 1) == 0; }();
    (void) set;
}

// A host's play head whose tempo the settings move.
class SteppedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double value = bpm.load();
        if (value > 0.0)
            info.setBpm(value);
        return info;
    }
    std::atomic<double> bpm { 120.0 };
};

/** The whole product as the host's audio callback sees it, with MIDI in every
    block: a bound controller, a program change, the special functions and a
    long system-exclusive message. */
class ApplicationSubject : public RealtimeSubject
{
public:
    ApplicationSubject(int inputs, int outputs, const char* routing) : inputs(inputs), outputs(outputs), routing(routing)
    {
    }

    void prepare(float rate, int blockSize) override
    {
        useTemporaryProductFolders();
        if (app == nullptr)
        {
            app = std::make_unique<PraxelAudioApplication>();
            app->setPlayHead(&playHead);
            app->setProgramMetadata("Routing", Corvane::Variant(routing));
            bind(30, PraxelHostParameters::outputLevelParameter);
            bind(20, Corvane::MidiSpecialFunction::TunerShowHide);
            bind(21, Corvane::MidiSpecialFunction::MetronomeOnOff);
            bind(22, Corvane::MidiSpecialFunction::TapTempo);
        }
        app->setPlayConfigDetails(inputs, outputs, rate, blockSize);
        app->prepareToPlay(rate, blockSize);
        const int capacity = 8 * std::max(blockSize, 1024) + 64;
        scratch.setSize(2, capacity);

        midi.clear();
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 30, 64), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 127), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 21, 127), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 22, 127), 0);
        midi.addEvent(juce::MidiMessage::programChange(1, 3), 0);
        std::vector<juce::uint8> sysex(600, 0x22);
        sysex.front() = 0xf0;
        sysex.back() = 0xf7;
        midi.addEvent(sysex.data(), static_cast<int>(sysex.size()), 0);
        // The block's events stay in a buffer of its own; processing reads them only.
        blockMidi.ensureSize(4096);
    }

    void process(float* left, float* right, int frames) override
    {
        float* channels[2] = {left, right};
        juce::AudioBuffer<float> buffer(channels, std::max(inputs, outputs), frames);
        run(buffer);
    }

    void process(const double* inLeft, const double* inRight, double* outLeft, double* outRight, int frames) override
    {
        for (int start = 0; start < frames; start += scratch.getNumSamples())
        {
            const int n = std::min(scratch.getNumSamples(), frames - start);
            for (int i = 0; i < n; ++i)
            {
                scratch.setSample(0, i, static_cast<float>(inLeft[start + i]));
                scratch.setSample(1, i, static_cast<float>(inRight[start + i]));
            }
            float* channels[2] = {scratch.getWritePointer(0), scratch.getWritePointer(1)};
            juce::AudioBuffer<float> buffer(channels, std::max(inputs, outputs), n);
            run(buffer);
            for (int i = 0; i < n; ++i)
            {
                outLeft[start + i] = scratch.getSample(0, i);
                outRight[start + i] = scratch.getSample(outputs > 1 ? 1 : 0, i);
            }
        }
    }

    int numOutputChannels() const override { return outputs; }

    void changeSettings(std::uint32_t step) override
    {
        // Host automation of module and rig parameters, and the host's tempo.
        const int indices[] = {7, 110, 150, 263, 1, 45, 52};
        const int index = indices[step % std::size(indices)];
        app->getParameters().getUnchecked(index)->setValueNotifyingHost(static_cast<float>((step * 37) % 100) / 100.0f);
        playHead.bpm.store(step % 5 == 0 ? 0.0 : 60.0 + static_cast<double>(step % 7) * 10.0);
    }

    // Host automation arrives on a host thread while blocks run.
    bool settingsOnAudioThread() const override { return false; }
    bool concurrentSettings() const override { return true; }

    // The transposer wrappers' critical sections are the rig's one named lock.
    bool locksByDesign() const override { return true; }
    NonFiniteInput nonFiniteInput() const override { return NonFiniteInput::caught; }

protected:
    void bind(int controller, int target)
    {
        app->startMidiLearn(1, target, 0.0f, 1.0f, Corvane::Variant(), false, nullptr);
        juce::AudioBuffer<float> buffer(2, 16);
        buffer.clear();
        juce::MidiBuffer learn;
        learn.addEvent(juce::MidiMessage::controllerEvent(1, controller, 100), 0);
        app->processBlock(buffer, learn);
        app->handlePendingMidiEvents();
    }

    void run(juce::AudioBuffer<float>& buffer)
    {
        blockMidi.clear();
        blockMidi.addEvents(midi, 0, -1, 0);
        app->processBlock(buffer, blockMidi);
    }

    int inputs;
    int outputs;
    const char* routing;
    // JUCE lives as long as the product does, so it shuts down before the
    // process-wide look-and-feel goes at exit.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<PraxelAudioApplication> app;
    SteppedPlayHead playHead;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    juce::MidiBuffer blockMidi;
};
/** Host automation as JUCE's VST3 wrapper applies it: on the audio thread,
    between blocks, with the message thread elsewhere, as in a host. */
class AutomatedApplicationSubject : public ApplicationSubject
{
public:
    using ApplicationSubject::ApplicationSubject;

    void prepare(float rate, int blockSize) override
    {
        static juce::ScopedJuceInitialiser_GUI* const kept = new juce::ScopedJuceInitialiser_GUI();
        static_cast<void>(kept);
        std::thread([] { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }).join();
        ApplicationSubject::prepare(rate, blockSize);
    }

    void changeSettings(std::uint32_t step) override
    {
        // Modules of three sections, the gate, the cabinets, the equaliser, a section switch and the output.
        const int indices[] = {7, 110, 150, 300, 600, 1, 250, 982, 4, 263};
        for (std::uint32_t k = 0; k < 16; ++k)
        {
            const std::uint32_t n = step * 16 + k;
            juce::AudioProcessorParameter* parameter = app->getParameters().getUnchecked(indices[n % std::size(indices)]);
            const float value = static_cast<float>((n * 37) % 100) / 100.0f;
            parameter->setValue(value);
            parameter->sendValueChangedMessageToListeners(value);
        }
    }

    bool settingsOnAudioThread() const override { return true; }
    bool concurrentSettings() const override { return false; }
};
} // namespace

std::vector<SubjectRow> applicationRows()
{
    return {
        {"ApplicationMono", [] { return std::make_unique<ApplicationSubject>(1, 1, "MONO"); }},
        {"ApplicationMonoToStereo", [] { return std::make_unique<ApplicationSubject>(1, 2, "MONO/STEREO"); }},
        {"ApplicationStereo", [] { return std::make_unique<ApplicationSubject>(2, 2, "STEREO"); }},
        {"ApplicationAutomatedOnTheAudioThread",
         [] { return std::make_unique<AutomatedApplicationSubject>(1, 2, "MONO/STEREO"); }},
    };
}
} // namespace RealtimeTest
