/*
 * Declares an editor component whose parameter and metadata calls take the editor's own indices
 * and keys, which the binding mode directs to an application or to bound components. Subclasses
 * fill in the empty hooks for layout, binding, idle work and changed processor figures. An owner
 * has to call handleIdleTick, since the class has no timer of its own. The application editor,
 * binder and components are held as plain pointers and must outlive their use here.
 */
#pragma once

#include "core/Result.h"
#include "core/containers/LinkedList.h"
#include "core/misc/IntTypes.h"
#include "core/text/String.h"
#include "core/values/Variant.h"
#include "framework/binders/ParameterBinder.h"
#include "framework/components/ProgrammableComponent.h"
#include "framework/juce_ext/editors/ComponentResizeHelper.h"
#include "framework/midi/MidiLearnListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Corvane::juce_ext
{
class AudioApplicationEditor;

// The base of the per-model editors. It edits either the application's
// parameters through a parameter binder or, directly, a set of bound
// programmable components (such as a module's two processor instances), and
// watches the processor's rate, block size, latency and tail on its idle ticks.
class AudioProcessorEditor : public juce::Component,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public MidiLearnListener
{
public:
    // The struct scopes the names while the values still convert to int32, the type the mode is
    // stored and passed as. With a value other than these two, the setters refuse and the getters
    // return their fallbacks.
    struct BindingMode
    {
        enum Value : int32
        {
            Application = 0, // through the parameter binder to the application
            Components = 1   // to the bound components
        };
    };

    // Either pointer may be null: without a binder no index or key counts as bound, and without an
    // application editor the idle ticks do nothing.
    AudioProcessorEditor(AudioApplicationEditor* applicationEditor, ParameterBinder* parameterBinder);
    ~AudioProcessorEditor() override;

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void buttonClicked(juce::Button*) override {}
    void buttonStateChanged(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    void onMidiLearnRequest(int32 scope, const MidiLearnRequest& request) override {}

    void resized() override { layout(); }

    virtual void handleIdleTick(bool force);
    // notifyHost matters in Application mode only, where it chooses between a host gesture and a
    // change the host is not told of.
    virtual Result setParameterValue(int index, float value, bool notifyHost);
    virtual Result setParameterRealValue(int index, float value);
    virtual Result setMetadataValue(const String& key, const Variant& value);
    virtual Result resetToDefaults(bool notifyHost);
    virtual void onComponentBound(ProgrammableComponent*) {}
    // Called from unbindAllComponents, when the component has already left the list; the
    // destructor does not call it.
    virtual void onComponentUnbound(ProgrammableComponent*) {}
    virtual void onSampleRateChanged(float) {}
    virtual void onBlockSizeChanged(int) {}
    virtual void onLatencyChanged(int) {}
    virtual void onTailLengthChanged(int samples) {}
    virtual void onIdle() {}
    virtual void layout() {}

    // May be called again to switch applications; null detaches the editor.
    void setApplicationEditor(AudioApplicationEditor* editor);
    AudioApplicationEditor* getApplicationEditor() const noexcept { return applicationEditor; }
    void bindComponent(ProgrammableComponent* component);
    void unbindAllComponents();
    int getNumBoundComponents() const noexcept { return boundComponents.size(); }
    void setBindingMode(int32 mode) noexcept { bindingMode = mode; }
    int32 getBindingMode() const noexcept { return bindingMode; }
    // The idle work runs on every divider-th counted tick; 1 or less means on each of them.
    void setIdleDivider(int32 divider) noexcept { idleDivider = divider; }

    String getParameterName(int index) const;
    float getParameterValue(int index) const;
    Variant getMetadataValue(const String& key) const;

    // Takes effect once; restoreBaseSize returns to that size and does nothing before it is set.
    void setBaseSize(int width, int height);
    void restoreBaseSize();
    ComponentResizeHelper* getResizeHelper() const noexcept { return resizeHelper; }
    bool isBetweenIdleTicks() const noexcept;

protected:
    LinkedList<ProgrammableComponent*> boundComponents;
    int32 bindingMode = BindingMode::Application;
    // These starting figures stay only until an application editor is set, which replaces all
    // four.
    float cachedSampleRate = 44100.0f;
    int32 cachedBlockSize = 0;
    float cachedLatency = 0.0f;
    int32 cachedTailSamples = 0;
    AudioApplicationEditor* applicationEditor = nullptr;
    ParameterBinder* parameterBinder = nullptr;
    // Owned by this editor and null until setBaseSize.
    ComponentResizeHelper* resizeHelper = nullptr;
    int32 idleDivider = 1;
    // Counts the ticks that passed the visibility test, not all calls.
    int64 tickCount = 0;

private:
    // One reading of the processor, taken whole so that the comparisons and the cache update use
    // the same values.
    struct ProcessorFigures
    {
        float sampleRate;
        int32 blockSize;
        float latency;
        int32 tailSamples;
    };

    ProcessorFigures readProcessor() const;
    // The component at the head of the list, or null when none is bound.
    ProgrammableComponent* earliestBound() const;
    bool isReverseBound(int index) const;
    bool isReverseKeyBound(const String& key) const;
    // The application's current program, or null when it has none.
    const Program* currentProgram() const;
    juce::AudioProcessorParameter* getHostParameter(int index) const;
    // False when the application has no such host parameter.
    bool setHostValue(int hostIndex, float value, bool notifyHost);
};
} // namespace Corvane::juce_ext
