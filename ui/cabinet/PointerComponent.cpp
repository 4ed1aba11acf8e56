/*
 * Shows the microphone as a film-strip knob that fills the component and is set from outside.
 */
#include "ui/cabinet/PointerComponent.h"

#include "ui/images/ImageHelper.h"

PointerComponent::PointerComponent(const juce::String& name)
    : knob(ImageHelper::getImage("KnobMicrophone.png"), numFrames, false, "")
{
    setName(name);
    setInterceptsMouseClicks(false, true);
    knob.setInterceptsMouseClicks(false, true);
    knob.setSize(designSize, designSize);
    addAndMakeVisible(knob);
    setSize(designSize, designSize);
}

void PointerComponent::setAngle(double angle)
{
    // Without a notification, a value shown on the idle tick isn't reported back as a change of
    // the knob.
    knob.setValue(angle, juce::dontSendNotification);
}

void PointerComponent::resized()
{
    knob.setSize(getWidth(), getHeight());
    knob.setCentrePosition(getLocalBounds().getCentre());
}
