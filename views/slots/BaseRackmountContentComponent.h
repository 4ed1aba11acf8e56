#pragma once

#include "views/slots/SlotContentComponent.h"

// The rack's content: the slots as rows from top to bottom.
class BaseRackmountContentComponent : public SlotContentComponent
{
public:
    static constexpr Family family = Family::rack;

    BaseRackmountContentComponent(PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType,
                                  int slotCount, const ModelSelectorLayout& layout, const juce::String& name)
        : SlotContentComponent(family, application, slotType, slotCount, layout, name)
    {
    }
};
