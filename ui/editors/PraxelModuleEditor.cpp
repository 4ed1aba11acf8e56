#include "ui/editors/PraxelModuleEditor.h"

PraxelModuleEditor::PraxelModuleEditor(const juce::String& name) : Corvane::juce_ext::AudioProcessorEditor(nullptr, nullptr)
{
    setName(name);
}

PraxelModuleEditor::~PraxelModuleEditor() = default;
