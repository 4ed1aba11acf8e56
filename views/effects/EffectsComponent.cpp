/*
 * Sets up the rackmount base for three effect positions, then gives content and view the same
 * design size and locks slot editing.
 */
#include "views/effects/EffectsComponent.h"

EffectsComponent::EffectsComponent(PraxelAudioApplication& application)
    : BaseRackmountComponent(application, Praxel::Slot::Type::Effect, numPositions,
                             ModelSelectorLayout::make(4, ModelSelectorLayout::effectCategories), viewName)
{
    setContentBaseSize(designWidth, designHeight);
    setBaseSize(designWidth, designHeight);
    setSlotEditingLocked(true);
}
