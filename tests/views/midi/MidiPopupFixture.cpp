#include "MidiPopupFixture.h"

// Last: Xlib defines names that other headers use.
#include "support/DisplayInput.h"

namespace midi_popup_test
{
bool displayReady()
{
    return Corvane::test::displayReadyForWindows;
}

void strikeEscapeThroughDisplay(juce::Component& component)
{
    Corvane::test::strikeEscapeThroughDisplay(component);
}
} // namespace midi_popup_test
