/*
 * Supplies the shared pieces for editor tests: an application with an adjustable tail length, an
 * editor that logs its callbacks, a listener that records what a host would hear, and a fixture
 * that builds the application on first use. Tests act on the application or editor and then
 * compare the recorded sequences.
 */
#pragma once

#include "framework/juce_ext/BridgeFixture.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"

#include <string>
#include <vector>

namespace editortest
{
// The test application with a tail the processor editor can watch.
class TailApplication : public testapp::TestApplication
{
public:
    using TestApplication::TestApplication;
    double getTailLengthSeconds() const override { return tailSeconds; }
    // Read again on each query, so a test can change the tail while an editor is already watching
    // it.
    double tailSeconds = 0.0;
};

// An application editor that logs its hooks and listener callbacks.
class LoggingEditor : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    explicit LoggingEditor(Corvane::juce_ext::AudioApplication& app) : AudioApplicationEditor(app, "Test Editor") {}

    void onTick() override { log.push_back("tick"); }
    void onIdle() override { log.push_back("idle"); }
    void layout() override { log.push_back("layout"); }
    void sliderValueChanged(juce::Slider*) override { log.push_back("slider"); }
    void buttonClicked(juce::Button*) override { log.push_back("button"); }
    void comboBoxChanged(juce::ComboBox*) override { log.push_back("combo"); }
    void setDivider(int divider) { idleDivider = divider; }

    // All callbacks share one list, so a test can check their order relative to each other as well
    // as their number.
    std::vector<std::string> log;
};

// What the host hears of its parameters: gestures and values, in order.
class HostRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostRecorder(juce::AudioProcessor& processor) : processor(processor)
    {
        for (auto* p : processor.getParameters())
            p->addListener(this);
    }
    ~HostRecorder() override
    {
        // Undoes the registration made in the constructor, so the processor and its parameters
        // must outlive the recorder.
        for (auto* p : processor.getParameters())
            p->removeListener(this);
    }

    void parameterValueChanged(int index, float value) override
    {
        events.push_back("value " + std::to_string(index));
        // Gestures add no entry here, so an index into values counts only the "value" events and
        // does not match an index into events.
        values.push_back(value);
    }
    void parameterGestureChanged(int index, bool starting) override
    {
        events.push_back((starting ? "begin " : "end ") + std::to_string(index));
    }

    juce::AudioProcessor& processor;
    std::vector<std::string> events;
    std::vector<float> values;
};

class EditorFixture : public BridgeFixture
{
protected:
    TailApplication& tailApp()
    {
        if (made == nullptr)
        {
            made = std::make_unique<TailApplication>(descriptor);
            made->setUp(banksFolder(), bindingsFile());
        }
        // The cast holds only if made was filled by this method, so a test must call it before
        // anything else creates the application.
        return static_cast<TailApplication&>(*made);
    }
};
} // namespace editortest
