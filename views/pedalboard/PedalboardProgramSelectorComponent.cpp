/*
 * Puts the popup together from the program grid and the shell's search field, labels and close
 * button, and ties Return in the search field to the grid.
 */
#include "views/pedalboard/PedalboardProgramSelectorComponent.h"

PedalboardProgramSelectorComponent::PedalboardProgramSelectorComponent(PraxelAudioApplication& application,
                                                                       Praxel::Slot::Type::Value slotType,
                                                                       const ModelSelectorLayout& layoutToUse)
    : CardGridPopupComponent(application, Corvane::String("PedalboardProgramSelectorView"), layoutToUse,
                             "Find a pedalboard..."),
      grid(application, slotType, layoutToUse)
{
    searchBar.onReturnKey = [this] { grid.loadSingleMatch(); };
    listenToGrid();

    addAndMakeVisible(closeButton);
    addAndMakeVisible(searchBar);
    addChildComponent(grid);
    addChildComponent(noResultsLabel);
    addAndMakeVisible(searchLabel);

    setBaseSize(selectorLayout.width, selectorLayout.getPopupHeight());
}

PedalboardProgramSelectorComponent::~PedalboardProgramSelectorComponent()
{
    // The grid is destroyed as a member right after this body, before the base class, so the popup
    // leaves its listener list while both are whole.
    grid.removeChangeListener(this);
}
