#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "app/controller/PraxelController.h"

#include <cmath>

// A slot's knobs as a host sees them: host parameters that the slot's module takes.
namespace SlotParameters
{
// JUCE's VST3 wrapper applies a host's automation on the audio thread like this.
inline void automate(juce::AudioProcessorParameter& parameter, float value)
{
    parameter.setValue(value);
    parameter.sendValueChangedMessageToListeners(value);
}

// The first host parameter of a slot that its module takes (not locked).
inline int freeParameterOf(PraxelAudioApplication& app, int slot)
{
    const PraxelModule::Instance* instance = app.controller.getSlotInstance(slot);
    const PraxelModule::Instance::Processor* module = instance != nullptr ? instance->getProcessor(0) : nullptr;
    for (int i = 0; module != nullptr && i < module->getNumParameters(); ++i)
        if ((module->getDefaultProgram().getParameter(i).flags & Corvane::ParametricComponent::Flag::Locked) == 0)
            return PraxelController::getHostParameterIndex(slot, i);
    return -1;
}

// What a module in a slot holds for host parameter `host`; NaN without one.
inline float moduleValue(PraxelAudioApplication& app, int host)
{
    const PraxelModule::Instance* instance = app.controller.getSlotInstance(PraxelController::getSlotOfHostParameter(host));
    const int i = PraxelController::getModuleParameterIndex(host);
    if (instance == nullptr || instance->getProcessor(0) == nullptr || i >= instance->getProcessor(0)->getNumParameters())
        return std::nanf("");
    return instance->getProcessor(0)->getParameterValue(i);
}
} // namespace SlotParameters
