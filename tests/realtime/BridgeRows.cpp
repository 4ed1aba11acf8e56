/*
 * Drives a small JUCE application class as a host would and offers it as one test row. The
 * subject's constructor builds a four-parameter prototype, registers it and teaches the MIDI
 * handler one controller per parameter. Each float process call then fills a MIDI buffer with four
 * controller messages and passes it to processBlock with the audio. changeSettings only stores a
 * number that shifts the controller values. Without BRELANZA_REALTIME_BRIDGE the list of rows is
 * empty.
 */
#include "RealtimeSubject.h"

#if BRELANZA_REALTIME_BRIDGE

#include "framework/descriptors/AudioApplicationDescriptor.h"
#include "framework/juce_ext/AudioApplication.h"
#include "support/TempFolder.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace RealtimeTest
{
namespace
{
using namespace Corvane;

// Parameters of every kind the bridge hands to the host: continuous, choice,
// toggle, and one whose handler locks and allocates, as a cabinet's that
// renders does.
enum : int
{
    gain,
    mode,
    toggle,
    heavy,
    // Comes last, so it equals the number of parameters, 4. The values above double as offsets for
    // controller numbers and event positions, so they must stay consecutive from 0.
    numParameters
};

Program makePrototype()
{
    class Declaring : public Program
    {
    public:
        using Program::Program;
        void choices(int index)
        {
            Parameter* p = getParameterRecord(index);
            p->kind = 2;
            for (const char* label : { "Clean", "Crunch", "Lead" })
                p->labels.add(label);
        }
    };
    Declaring p("Default", numParameters, "Bridge", "Tester");
    p.declareParameter(gain, "Gain", 0.5f, ParameterRange(0.0f, 2.0f));
    p.declareParameter(mode, "Mode", 0.0f, ParameterRange());
    p.declareParameter(toggle, "Invert", 0.0f, ParameterRange(0.0f, 1.0f));
    p.declareParameter(heavy, "Render", 0.0f, ParameterRange(0.0f, 1.0f));
    // Follows the declaration of mode, since it edits that parameter's existing record.
    p.choices(mode);
    p.addParameterFlags(heavy, ParametricComponent::Flag::MessageThread);
    p.declareMetadata("MIDI Bindings", Variant());
    // Returned as a plain Program. Declaring adds a method but no data, so nothing is lost in the
    // conversion.
    return p;
}

class BridgeApplication : public juce_ext::AudioApplication
{
public:
    // openCallbacks runs in the body, when the atomics, the mutex and the vector are already
    // constructed, so a callback from then on finds them ready.
    explicit BridgeApplication(AudioApplicationDescriptor& d) : AudioApplication(&d), descriptor(d) { openCallbacks(); }
    const AudioApplicationDescriptor& getApplicationDescriptor() const override { return descriptor; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

protected:
    void parameterChanged(int index, float value) override
    {
        switch (index)
        {
            // A value of 0.5 gives a level of 1.0, the same unity gain that level starts with; 1.0
            // gives 2.0.
            case gain: level.store(2.0f * value); break;
            case toggle: inverted.store(value >= 0.5f); break;
            case heavy:
            {
                const std::lock_guard<std::mutex> hold(renderLock);
                rendered.push_back(value);
                break;
            }
            // mode ends here: its changes are delivered but alter nothing in the sound.
            default: break;
        }
    }

    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The messages go first, so a change that reaches parameterChanged while they are handled
        // is heard in this same block. The gain is then read once and holds for the whole block.
        for (const auto metadata : midi)
            handleMidiMessage(metadata.getMessage());
        const float g = inverted.load() ? -level.load() : level.load();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.applyGain(c, 0, buffer.getNumSamples(), g);
    }

private:
    AudioApplicationDescriptor& descriptor;
    std::atomic<float> level { 1.0f };
    std::atomic<bool> inverted { false };
    std::mutex renderLock;
    std::vector<float> rendered;
};

// The bridge as a host drives it, with the settings arriving as controller
// messages bound to each parameter inside the blocks.
class BridgeSubject : public RealtimeSubject
{
public:
    BridgeSubject()
    {
        // JUCE set up once; its message thread is elsewhere, as in a host,
        // so that the blocks run the audio thread's side of the bridge.
        static juce::ScopedJuceInitialiser_GUI* const juce = new juce::ScopedJuceInitialiser_GUI();
        static_cast<void>(juce);
        // The thread names itself the message thread and is joined at once, so the constructing
        // thread is not taken for it.
        std::thread([] { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }).join();

        descriptor.setName("Bridge");
        descriptor.setCompany("Varrowen");
        descriptor.setVersion("1.0.0");
        descriptor.setNumParameters(numParameters);
        const Program prototype = makePrototype();
        app = std::make_unique<BridgeApplication>(descriptor);
        app->registerParameters(prototype);
        app->loadProgramBanks(File((folder / "banks").c_str()), ".bank", "Factory", prototype, true);
        app->setMidiLearnHandler(
            new MidiLearnHandler(prototype, File((folder / "bindings.vrwmb").c_str()), "MIDI Bindings"));
        // Learned straight through the handler: the bridge's own pump belongs to the message thread.
        MidiLearnHandler& learn = *app->getMidiLearnHandler();
        // Each target is learned in a start and complete pair, giving gain controller 20, mode 21,
        // toggle 22 and heavy 23. process() must send the same numbers.
        for (int target = 0; target < numParameters; ++target)
        {
            learn.startLearning(MidiBinding(1, target, MidiMessageType::None, -1, 0.0f, 1.0f, Variant(), false), nullptr);
            learn.completeLearning(MidiMessageId { MidiMessageType::CC, uint8(firstController + target) }, true);
        }
    }

    void prepare(float rate, int blockSize) override
    {
        app->prepareToPlay(rate, blockSize);
        // Reserved here so that adding the four events inside a block needs no allocation.
        midi.ensureSize(4096);
    }

    void process(float* left, float* right, int frames) override
    {
        float* channels[2] = { left, right };
        // The buffer refers to the caller's two channels instead of copying them, so the result of
        // processBlock lands directly in left and right.
        juce::AudioBuffer<float> buffer(channels, 2, frames);
        midi.clear();
        // Every parameter moves in every block; settings only choose the values.
        const std::uint32_t s = step.load();
        // With s = 3, target = 2 and blocks = 5 the value is (111 + 22 + 5) % 128 = 10, and 11 in
        // the next block. The block count keeps the values moving while s stands still. Unsigned
        // wrap-around does no harm, because 128 divides 2^32.
        for (int target = 0; target < numParameters; ++target)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, firstController + target,
                                                             int((s * 37u + std::uint32_t(target) * 11u + blocks) % 128u)),
                          target);
        ++blocks;
        app->processBlock(buffer, midi);
    }

    void process(const double* inLeft, const double* inRight, double* outLeft, double* outRight, int frames) override
    {
        for (int done = 0; done < frames;)
        {
            // Long blocks are split: 2500 frames run as 1024, 1024 and 452. Each piece goes
            // through the float version, so it sends its own controller messages and advances
            // blocks.
            const int n = std::min(frames - done, scratchFrames);
            for (int i = 0; i < n; ++i)
            {
                scratchLeft[i] = float(inLeft[done + i]);
                scratchRight[i] = float(inRight[done + i]);
            }
            process(scratchLeft, scratchRight, n);
            for (int i = 0; i < n; ++i)
            {
                outLeft[done + i] = scratchLeft[i];
                outRight[done + i] = scratchRight[i];
            }
            done += n;
        }
    }

    void changeSettings(std::uint32_t s) override { step.store(s); }
    NonFiniteInput nonFiniteInput() const override { return NonFiniteInput::passedThrough; }

private:
    static constexpr int firstController = 20;
    static constexpr int scratchFrames = 1024;
    // folder and descriptor are declared before app and so destroyed after it; app keeps a
    // reference to the descriptor.
    Corvane::test::TempFolder folder;
    AudioApplicationDescriptor descriptor;
    std::unique_ptr<BridgeApplication> app;
    juce::MidiBuffer midi;
    // Atomic because changeSettings may store it while a block reads it; blocks is touched by
    // process() alone.
    std::atomic<std::uint32_t> step { 0 };
    std::uint32_t blocks = 0;
    float scratchLeft[scratchFrames] = {};
    float scratchRight[scratchFrames] = {};
};
} // namespace

std::vector<SubjectRow> bridgeRows()
{
    std::vector<SubjectRow> rows;
    rows.emplace_back("BridgeMidiToEveryParameterKind", [] { return std::make_unique<BridgeSubject>(); });
    return rows;
}
} // namespace RealtimeTest

#else

namespace RealtimeTest
{
// Built without JUCE: there is no bridge to drive.
std::vector<SubjectRow> bridgeRows() { return {}; }
} // namespace RealtimeTest

#endif
