#include "ui/controls/ComboBoxWithClickCallback.h"

ComboBoxWithClickCallback::ComboBoxWithClickCallback(const juce::String& name) : juce::ComboBox(name) {}

void ComboBoxWithClickCallback::setSelectedIdQuietly(int id)
{
    setSelectedId(id, juce::dontSendNotification);
    lastDeliveredId = getSelectedId();
}

void ComboBoxWithClickCallback::handleAsyncUpdate()
{
    // Recorded before the delivery: JUCE calls the listeners newest first, so
    // as one listener among them this would run after the owners' listeners.
    lastDeliveredId = getSelectedId();
    juce::ComboBox::handleAsyncUpdate();
}

void ComboBoxWithClickCallback::mouseDown(const juce::MouseEvent& e)
{
    if (! isConfigurationMenuTrigger(e.mods))
        juce::ComboBox::mouseDown(e);
}

void ComboBoxWithClickCallback::mouseDrag(const juce::MouseEvent& e)
{
    if (! isConfigurationMenuTrigger(e.mods))
        juce::ComboBox::mouseDrag(e);
}

void ComboBoxWithClickCallback::mouseUp(const juce::MouseEvent& e)
{
    if (isConfigurationMenuTrigger(e.mods))
        showConfigurationMenu();
    else
        juce::ComboBox::mouseUp(e);
}

void ComboBoxWithClickCallback::showPopup()
{
    if (onClick)
        onClick();
    juce::ComboBox::showPopup();
}
