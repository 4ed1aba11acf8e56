#pragma once

#include "ui/controls/StockButtons.h"
#include "views/slots/BaseRackmountContentComponent.h"
#include "views/slots/SlotContainerComponent.h"

// The rack: a section's slots one above the other, scrolling vertically.
class BaseRackmountComponent : public SlotContainerComponent<BaseRackmountContentComponent, ButtonUp, ButtonDown>
{
public:
    using SlotContainerComponent::SlotContainerComponent;

    ButtonUp& getUpButton() noexcept { return backwardArrow; }
    ButtonDown& getDownButton() noexcept { return forwardArrow; }
};
