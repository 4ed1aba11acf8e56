#include "views/update/SoftwareUpdateViewComponent.h"

#include "app/application/PraxelAudioApplication.h"

SoftwareUpdateViewComponent::SoftwareUpdateViewComponent(PraxelAudioApplication& application, const juce::String& name)
    : PlaceholderView(application, name, "SoftwareUpdateViewComponent", designWidth, designHeight, true)
{
}
