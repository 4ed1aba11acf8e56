#pragma once

#include "ui/catalogue/PraxelSlot.h"
#include "views/cardgrid/CardGridPopupComponent.h"
#include "views/pedalboard/PedalboardProgramSelectorTableListBox.h"
#include "views/selector/ModelSelectorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The modal popup in which the user picks a saved pedalboard or rack for a
// section: the shell's card grid, search field and close button, and nothing
// more. Return in the search field loads the only program it finds; the
// popup closes once a program is loaded.
class PedalboardProgramSelectorComponent : public CardGridPopupComponent
{
public:
    PedalboardProgramSelectorComponent(PraxelAudioApplication& application, Praxel::Slot::Type::Value slotType,
                                       const ModelSelectorLayout& layout);
    ~PedalboardProgramSelectorComponent() override;

    PedalboardProgramSelectorTableListBox& getGrid() noexcept { return grid; }

protected:
    CardGridTableListBox& getCardGrid() noexcept override { return grid; }

private:
    PedalboardProgramSelectorTableListBox grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalboardProgramSelectorComponent)
};
