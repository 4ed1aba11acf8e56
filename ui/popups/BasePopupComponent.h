#pragma once

#include "core/messages/MessageBroadcaster.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Darkens the editor behind a shown popup. It takes no input: the popup is
// modal, so presses on the dimmer are refused before they reach anything.
class BackgroundDimmer : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;
};

// The base of the editor's modal settings popups. Showing one (setVisible)
// makes it modal with the keyboard focus and lays a dimmer over the editor
// behind it; hiding it removes the dimmer and ends the modal state. It reports
// to the view that owns it through its message listeners.
class BasePopupComponent : public Corvane::juce_ext::AudioApplicationEditor,
                           public Corvane::MessageBroadcaster
{
public:
    BasePopupComponent(Corvane::juce_ext::AudioApplication& application, const juce::String& name);
    ~BasePopupComponent() override;

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;

    // Runs after the popup was shown with its dimmer, and again when it is
    // hidden: an override tests isVisible () before refreshing from the application.
    virtual void popupShown() {}

    const BackgroundDimmer& getDimmer() const noexcept { return dimmer; }

protected:
    // Places a child by its design size and centre through the resize helper;
    // the size counts only the first time the helper meets the child.
    void placeInDesign(juce::Component& child, int width, int height, int centreX, int centreY);
    void placeLabelInDesign(juce::Label& label, int width, int height, int centreX, int centreY, float fontHeight);
    // The popups' bold centred title, left out of accessibility (the window names it).
    static void setUpTitle(juce::Label& label, const juce::String& text);
    // A close button that hides the popup, on a click or Escape.
    void setUpCloseButton(juce::Button& button);

private:
    // The outermost processor editor above the popup, or null.
    juce::AudioProcessorEditor* findOutermostEditor() const;
    void placeDimmer(juce::AudioProcessorEditor& outermost);

    BackgroundDimmer dimmer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BasePopupComponent)
};
