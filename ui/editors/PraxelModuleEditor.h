#pragma once

#include "core/messages/MessageBroadcaster.h"
#include "framework/juce_ext/editors/AudioProcessorEditor.h"

// A model placed in a slot (PraxelModule::Instance); it owns its editor.
class PraxelModuleInstance;

// The base of the per-model editors: bound to the two processors of its
// module instance, which it knows, and told when that instance changes slot.
// Its messages (sender "PraxelModuleEditor") tell the controller of control
// changes and learn requests.
class PraxelModuleEditor : public Corvane::juce_ext::AudioProcessorEditor, public Corvane::MessageBroadcaster
{
public:
    static constexpr const char* senderName = "PraxelModuleEditor";

    // Payload of type 0: a control set a module parameter.
    struct ParameterMessage
    {
        int index = -1;
        float value = 0.0f;
    };

    // Payload of types 2 (preset binding) and 3 (global binding).
    struct MidiLearnMessage
    {
        int index = -1;
        float minimum = 0.0f;
        float maximum = 1.0f;
        Corvane::Variant data;
        bool tap = false;
    };

    enum MessageType
    {
        parameterChangedMessage = 0,
        metadataChangedMessage = 1,
        presetMidiLearnMessage = 2,
        globalMidiLearnMessage = 3
    };

    explicit PraxelModuleEditor(const juce::String& name = {});
    ~PraxelModuleEditor() override;

    void setModuleInstance(PraxelModuleInstance* instance) noexcept { moduleInstance = instance; }
    PraxelModuleInstance* getModuleInstance() const noexcept { return moduleInstance; }

    // The slot its instance now occupies (-1: none). Editors whose controls
    // depend on the kind of slot adapt here.
    virtual void onSlotChanged(int slot) {}

private:
    PraxelModuleInstance* moduleInstance = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PraxelModuleEditor)
};
