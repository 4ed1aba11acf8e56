#pragma once

#include "core/containers/HashMap.h"
#include "core/messages/MessageBroadcaster.h"
#include "core/values/NamedVariant.h"
#include "framework/binders/FalseParameterBinder.h"
#include "framework/juce_ext/editors/AudioProcessorEditor.h"

#include <functional>

// A model placed in a slot (PraxelModule::Instance); it owns its editor.
class PraxelModuleInstance;

// The base of the per-model editors. Each bound control edits one parameter of
// the module's two processor instances; every accepted edit is then reported to
// the listeners (the controller) as a synchronous message, and every idle tick
// pulls the first instance's values back into the controls without notification.
// Edits reach both instances or neither: a value that one of them would refuse
// is written to none, so the two chains of a slot never sound different.
class PraxelModuleEditor : public Corvane::juce_ext::AudioProcessorEditor, public Corvane::MessageBroadcaster
{
public:
    // The sender of every module editor's messages, one text for all of them.
    static constexpr const char* senderName = "PraxelModuleEditor";

    // Payload of type 0: a control set a module parameter.
    struct ParameterMessage
    {
        Corvane::int32 index = -1;
        float value = 0.0f;
    };

    // Payload of types 2 (preset binding) and 3 (global binding): the target
    // the control asks to be bound.
    struct MidiLearnMessage
    {
        Corvane::int32 index = -1;
        float minimum = 0.0f;
        float maximum = 1.0f;
        Corvane::Variant data;
        bool tap = false;
    };

    // Payload of type 1 is a Corvane::NamedVariant {key, value}.
    enum MessageType
    {
        parameterChangedMessage = 0,
        metadataChangedMessage = 1,
        presetMidiLearnMessage = 2,
        globalMidiLearnMessage = 3
    };

    explicit PraxelModuleEditor(Corvane::juce_ext::AudioApplicationEditor* applicationEditor = nullptr,
                                Corvane::ParameterBinder* binder = &Corvane::FalseParameterBinder::getInstance());
    ~PraxelModuleEditor() override;

    // Maps the control to the parameter (replacing an earlier index), adds it as
    // the topmost child and listens to it; with MIDI learn, a control of the kit
    // offers the preset and global learn items for that parameter.
    void addMakeVisibleAndBindSlider(juce::Slider* slider, int parameterIndex, bool visible, bool midiLearn);
    void addMakeVisibleAndBindButton(juce::Button* button, int parameterIndex, bool visible, bool midiLearn);

    // The parameter a control is bound to, -1 for a control in neither map.
    int getBoundParameterIndex(const juce::Component* control) const;

    void setModuleInstance(PraxelModuleInstance* instance) noexcept { moduleInstance = instance; }
    PraxelModuleInstance* getModuleInstance() const noexcept { return moduleInstance; }

    // Pushes the processors' values into the bound controls (not on the
    // ticks the divider skips), then runs the base's tick.
    void handleIdleTick(bool force) override;

    // In component mode each bound processor is asked first; "KO", and no
    // write and no message, when any of them lacks the index, holds the
    // parameter locked or would refuse the value. Otherwise the base writes,
    // and an accepted edit is broadcast.
    Corvane::Result setParameterValue(int index, float value, bool notifyHost) override;
    Corvane::Result setParameterRealValue(int index, float realValue) override;
    Corvane::Result setMetadataValue(const Corvane::String& key, const Corvane::Variant& value) override;

    // Gives the bound sliders their parameter's default as double-click and
    // alt-click value, and every bound control its parameter's name as title.
    void onComponentBound(Corvane::ProgrammableComponent* component) override;

    // After a bound control has edited its parameter (whether or not it was taken).
    virtual void onControlValueChanged(int parameterIndex, float value) {}
    // The slot its instance now occupies; -1 while it waits in the spare pool.
    virtual void onSlotChanged(int slot) {}

    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void onMidiLearnRequest(Corvane::int32 scope, const MidiLearnRequest& request) override;

protected:
    // The value the idle push shows for the parameter; false when nothing bound
    // can tell it (the control then keeps what it shows).
    bool readParameterForDisplay(int index, float& value) const;

private:
    // True when every bound processor has the index unlocked and would take
    // the normalised value that `normalise` makes for it; false with none bound.
    bool allBoundAccept(int index, const std::function<float(const Corvane::ProgrammableComponent&)>& normalise) const;
    template <typename Control>
    void addAndBind(Control* control, Corvane::HashMap<Control*, int>& map, int parameterIndex, bool visible,
                    bool midiLearn);
    void broadcastParameter(int index, float value);
    void pushValuesIntoControls();

    Corvane::HashMap<juce::Slider*, int> sliderMap;
    Corvane::HashMap<juce::Button*, int> buttonMap;
    PraxelModuleInstance* moduleInstance = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PraxelModuleEditor)
};
