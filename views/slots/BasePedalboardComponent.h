#pragma once

#include "ui/controls/StockButtons.h"
#include "views/slots/BasePedalboardContentComponent.h"
#include "views/slots/SlotContainerComponent.h"

// The pedalboard: a section's slots side by side, scrolling horizontally.
class BasePedalboardComponent : public SlotContainerComponent<BasePedalboardContentComponent, ButtonPrev, ButtonNext>
{
public:
    using SlotContainerComponent::SlotContainerComponent;

    ButtonPrev& getPreviousButton() noexcept { return backwardArrow; }
    ButtonNext& getNextButton() noexcept { return forwardArrow; }
};
