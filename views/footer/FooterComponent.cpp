#include "views/footer/FooterComponent.h"

#include "app/application/PraxelAudioApplication.h"

FooterComponent::FooterComponent(PraxelAudioApplication& application, const juce::String& name)
    : PlaceholderView(application, name, "FooterComponent", designWidth, designHeight, false)
{
    setCaption({ 230.0f, 866.0f, 20.0f });
}
