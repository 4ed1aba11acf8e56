#pragma once

#include "views/slots/SlotContentComponent.h"

// The pedalboard's content: the slots as columns from left to right.
class BasePedalboardContentComponent : public SlotContentComponent
{
public:
    static constexpr Family family = Family::pedalboard;

    BasePedalboardContentComponent(PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType,
                                   int slotCount, const ModelSelectorLayout& layout, const juce::String& name)
        : SlotContentComponent(family, application, slotType, slotCount, layout, name)
    {
    }
};
