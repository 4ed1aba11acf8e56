/*
 * Sets up a pedalboard view of four stompbox positions, with content and view sharing one design
 * size so both start from the same proportions.
 */
#include "views/stompboxes/StompboxesComponent.h"

StompboxesComponent::StompboxesComponent(PraxelAudioApplication& application)
    : BasePedalboardComponent(application, Praxel::Slot::Type::Stompbox, numPositions,
                              ModelSelectorLayout::make(4, ModelSelectorLayout::stompboxCategories), viewName)
{
    setContentBaseSize(designWidth, designHeight);
    setBaseSize(designWidth, designHeight);
    setSlotEditingLocked(true);
}
