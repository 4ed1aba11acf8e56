#include "ui/controls/ComboBoxWithClickCallback.h"

ComboBoxWithClickCallback::ComboBoxWithClickCallback(const juce::String& name) : juce::ComboBox(name)
{
    // First among the listeners, so the owners see the choice as delivered.
    addListener(this);
}

ComboBoxWithClickCallback::~ComboBoxWithClickCallback()
{
    removeListener(this);
}

void ComboBoxWithClickCallback::setSelectedIdQuietly(int id)
{
    setSelectedId(id, juce::dontSendNotification);
    lastDeliveredId = getSelectedId();
}

void ComboBoxWithClickCallback::comboBoxChanged(juce::ComboBox* box)
{
    if (box == this)
        lastDeliveredId = getSelectedId();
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
