#pragma once

#include "ui/catalogue/PraxelSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

// The Save button of a pedalboard or rack: asks for a name over the main
// editor, asks before overwriting a saved program of that name, and has the
// controller write the section's slots. A name that cannot be a file name of
// the section's folder is refused before the controller sees it, and a failed
// write says why. Once the container or the editor has gone, an answer does
// nothing.
namespace PedalboardProgramSaveDialog
{
struct Texts
{
    juce::String title;
    juce::String initialName;
    juce::String caption;
    juce::String emptyName;
    juce::String existsTitle;
    // "Pedalboard" or "Rack", as the overwrite question names the program.
    juce::String kind;
};

Texts getTexts(bool rack);

// The overwrite question's message for that name and section.
juce::String makeOverwriteMessage(bool rack, const juce::String& name, Praxel::Slot::Type::Value section);

void show(PraxelAudioApplication& application, Praxel::Slot::Type::Value section, bool rack,
          juce::Component& container);
} // namespace PedalboardProgramSaveDialog
