#pragma once

#include "framework/juce_ext/editors/AudioProcessorEditor.h"

// A model placed in a slot (PraxelModule::Instance); it owns its editor.
class PraxelModuleInstance;

// The base of the per-model editors: bound to the two processors of its
// module instance, which it knows, and told when that instance changes slot.
class PraxelModuleEditor : public Corvane::juce_ext::AudioProcessorEditor
{
public:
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
