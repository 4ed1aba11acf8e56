// JUCE's display connection is declared only with its X headers, which
// define names other headers use: so in a file of its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/XRequests.h"

unsigned long Corvane::test::nextJuceXRequest()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    return display != nullptr ? NextRequest(display) : 0;
}
