#pragma once

#include "editor/views/BasePedalboardContentComponent.h"
#include "editor/views/SlotContainerComponent.h"
#include "ui/controls/StockButtons.h"

// The pedalboard: a section's slots side by side, scrolling horizontally.
class BasePedalboardComponent : public SlotContainerComponent<BasePedalboardContentComponent, ButtonPrev, ButtonNext>
{
public:
    using SlotContainerComponent::SlotContainerComponent;

    ButtonPrev& getPreviousButton() noexcept { return backwardArrow; }
    ButtonNext& getNextButton() noexcept { return forwardArrow; }
};
