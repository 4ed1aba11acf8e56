/*
 * Gives the bridge tests concrete applications to drive. A prototype program supplies the
 * parameters, their defaults and the metadata; each application's setUp registers them, loads the
 * banks against the same prototype and reloads the current program, so it has to run before a test
 * reads or changes values. TestApplication then records what its hooks are told in plain vectors
 * and counters that tests read directly, while CountingApplication keeps one atomic count so that
 * it can be changed from several threads at once.
 */
#pragma once

#include "framework/juce_ext/AudioApplication.h"
#include "framework/midi/MidiSpecialFunction.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <string>
#include <vector>

// A small application on the bridge: five parameters (two continuous with
// units, one three-way choice, two plain), a bindings key, and hooks that log.
namespace testapp
{
using namespace Corvane;

// Sets what a declaration leaves at its defaults: display kind, decimals, unit, labels.
class DisplayProgram : public Program
{
public:
    using Program::Program;
    // Writes into the record that declareParameter made, so the index must be declared first.
    // Labels are added to those the record already holds.
    void setDisplay(int index, int kind, int decimals, const char* unit, std::initializer_list<const char*> labels)
    {
        Parameter* p = getParameterRecord(index);
        p->kind = kind;
        p->decimals = decimals;
        p->unit = unit;
        for (const char* label : labels)
            p->labels.add(label);
    }
};

// Returned as a plain Program. DisplayProgram adds a method but no fields, so the conversion loses
// nothing.
inline Program makePrototype()
{
    DisplayProgram p("Default", 5, "Test Amp", "Tester");
    // Defaults are normalised and the range gives the real value: 0.5 over 0 to 20 is a gain of
    // 10, and Level's 0.79 over 0 to 10 is 7.9.
    p.declareParameter(0, "Gain", 0.5f, ParameterRange(0.0f, 20.0f));
    p.declareParameter(1, "Level", 0.79f, ParameterRange(0.0f, 10.0f));
    p.declareParameter(2, "Mode", 1.0f, ParameterRange());
    p.declareParameter(3, "Bass", 0.3f, ParameterRange());
    p.declareParameter(4, "Treble", 0.3f, ParameterRange());
    p.setDisplay(0, 1, 1, "dB", {});
    p.setDisplay(1, 0, 0, "", {});
    p.setDisplay(2, 2, 0, "mode", { "Clean", "Crunch", "Lead" });
    p.declareMetadata("MIDI Bindings", Variant());
    p.declareMetadata("Colour", Variant("Green"));
    return p;
}

class TestApplication : public juce_ext::AudioApplication
{
public:
    // openCallbacks waits for the constructor body, when the base and the members here, the log
    // included, have been built. The descriptor is kept by reference, so it must outlive the
    // application.
    explicit TestApplication(AudioApplicationDescriptor& d) : AudioApplication(&d), descriptor(d) { openCallbacks(); }

    // The product's order of set-up.
    void setUp(const File& banks, const File& bindings, std::initializer_list<const char*> sessionKeys = {})
    {
        // One prototype serves the registration, the banks and the MIDI learn handler, so indices
        // and keys agree in all three.
        const Program prototype = makePrototype();
        registerParameters(prototype);
        loadProgramBanks(banks, ".bank", "Factory", prototype, true);
        setMidiLearnHandler(new MidiLearnHandler(prototype, bindings, "MIDI Bindings"));
        for (const char* key : sessionKeys)
            declareSessionMetadata(key, Variant(0));
        updateBanksToLatestVersion();
        reloadCurrentProgram();
        // Drops what the set-up itself logged, so a test sees only what it causes. The counters
        // are not reset: reloads is already at least 1 here.
        log.clear();
    }

    const AudioApplicationDescriptor& getApplicationDescriptor() const override { return descriptor; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    Program& current() { return getProgramBankAggregator().getCurrentBank().getCurrentProgram(); }
    // Reads the host's parameter, whereas current() reads the program; tests compare both to see
    // that they stay in step.
    float hostValue(int index) { return getParameters()[index]->getValue(); }

    using AudioApplication::setStateEncryptor;

    std::vector<std::string> log;
    int reloads = 0, programChanges = 0, statesProvided = 0;
    bool rejectSession = false;
    bool suspendedDuringReload = false;
    std::vector<std::string> saveFailures;
    std::vector<double> tapTempos;
    // The MIDI clock, when a test sets it; the real one otherwise.
    int64 clock = -1;
    juce::AudioBuffer<float> lastBuffer;

    void reloadCurrentProgram() override
    {
        ++reloads;
        // Sampled before the base class runs, so it tells whether processing was already suspended
        // when the reload began.
        suspendedDuringReload = isSuspended();
        AudioApplication::reloadCurrentProgram();
    }

protected:
    void parameterChanged(int index, float value) override
    {
        log.push_back("param " + std::to_string(index) + "=" + std::to_string(value));
    }
    void programMetadataChanged(const String& key, const Variant& value) override
    {
        log.push_back("meta " + key.toStdString() + "=" + (value.isString() ? value.getString().toStdString() : "?"));
    }
    Result validateSessionMetadata(const String& key, const Variant& value) override
    {
        return rejectSession ? Result(false, "KO") : Result(true, "OK");
    }
    void sessionMetadataChanged(const String& key, const Variant& value) override
    {
        log.push_back("session " + key.toStdString());
    }
    void currentProgramChanged() override { ++programChanges; }
    void onCurrentStateProvided() override { ++statesProvided; }
    void globalMidiBindingsSaveFailed(const Result& r) override { saveFailures.push_back(r.message.toStdString()); }
    void midiTapTempoChanged(double bpm) override { tapTempos.push_back(bpm); }
    int64 midiClockMilliseconds() const noexcept override
    {
        // Zero is a valid test time; a negative value selects the real clock.
        return clock >= 0 ? clock : AudioApplication::midiClockMilliseconds();
    }
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        lastBuffer.makeCopyOf(buffer);
        for (const auto metadata : midi)
        {
            const juce::MidiMessage message = metadata.getMessage();
            // Asked for each message, not once per block: if one message ends the learning, the
            // next in the same block is handled as ordinary MIDI.
            if (isMidiLearning())
                processMidiLearn(message, true);
            else
                handleMidiMessage(message);
        }
    }

private:
    AudioApplicationDescriptor& descriptor;
};

// For changes from several threads at once: its hooks only count. A reload
// may tell the host of every value, as the product's controller does when a
// program brings its modules' settings.
class CountingApplication : public juce_ext::AudioApplication
{
public:
    CountingApplication(AudioApplicationDescriptor& d, bool publishesOnReload)
        : AudioApplication(&d), descriptor(d), publishesOnReload(publishesOnReload)
    {
        openCallbacks();
    }

    void setUp(const File& banks)
    {
        const Program prototype = makePrototype();
        registerParameters(prototype);
        loadProgramBanks(banks, ".bank", "Factory", prototype, true);
        reloadCurrentProgram();
    }

    const AudioApplicationDescriptor& getApplicationDescriptor() const override { return descriptor; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    Program& current() { return getProgramBankAggregator().getCurrentBank().getCurrentProgram(); }

    void reloadCurrentProgram() override
    {
        AudioApplication::reloadCurrentProgram();
        // Runs after the base reload, so each parameter announces the value it holds once the
        // program is in place.
        if (publishesOnReload)
            for (juce::AudioProcessorParameter* p : getParameters())
                p->setValueNotifyingHost(p->getValue());
    }

    // Atomic because parameterChanged may run on the host's thread and the message thread at the
    // same time.
    std::atomic<int> changes { 0 };

protected:
    void parameterChanged(int, float) override { changes.fetch_add(1); }
    void process(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

private:
    AudioApplicationDescriptor& descriptor;
    const bool publishesOnReload;
};
} // namespace testapp
