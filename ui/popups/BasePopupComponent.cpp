/*
 * Draws a rounded panel and ties a popup's modality and dimmer to its visibility. Every setVisible
 * that changes the state ends in visibilityChanged, which on showing enters the modal state, finds
 * the outermost editor, lays the dimmer behind the popup and then calls popupShown. Hiding calls
 * popupShown first, then takes the dimmer away and leaves the modal state. Derived popups build
 * their content with the setUp helpers and position it from their layout with the placing helpers,
 * which need the resize helper to exist.
 */
#include "ui/popups/BasePopupComponent.h"

#include "framework/juce_ext/JuceConversions.h"
#include "ui/lookandfeel/Theme.h"

void BackgroundDimmer::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.5f));
}

BasePopupComponent::BasePopupComponent(Corvane::juce_ext::AudioApplication& application, const juce::String& name)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name))
{
    // Shown, it takes the keys itself, so Escape reaches its close button.
    setWantsKeyboardFocus(true);
}

BasePopupComponent::~BasePopupComponent()
{
    // Destroyed while shown: nothing of it may stay behind in the editor.
    if (auto* holder = dimmer.getParentComponent())
        holder->removeChildComponent(&dimmer);
    // False asks whether the popup is anywhere in the modal stack, so it is also released while
    // another modal component lies over it.
    if (isCurrentlyModal(false))
        exitModalState(0);
}

void BasePopupComponent::paint(juce::Graphics& g)
{
    g.setColour(Theme::getPopupBackgroundColour());
    g.fillRoundedRectangle(getLocalBounds().toFloat(), Theme::getDefaultCornerSize());
}

void BasePopupComponent::placeInDesign(juce::Component& child, int width, int height, int centreX, int centreY)
{
    // Without a resize helper there is no scale to place by, so the child keeps its bounds.
    if (resizeHelper == nullptr)
        return;
    // The design size has to be set before the helper first meets the child in the call below.
    if (! resizeHelper->isRegistered(child))
        child.setSize(width, height);
    resizeHelper->setCentrePosition(child, centreX, centreY);
}

void BasePopupComponent::placeLabelInDesign(juce::Label& label, int width, int height, int centreX, int centreY,
                                            float fontHeight)
{
    placeInDesign(label, width, height, centreX, centreY);
    if (resizeHelper != nullptr)
        resizeHelper->setLabelFontHeight(label, fontHeight);
}

void BasePopupComponent::setUpTitle(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setFont(Theme::getBoldFont().withHeight(16.0f));
    label.setAccessible(false);
}

void BasePopupComponent::setUpCloseButton(juce::Button& button)
{
    button.onClick = [this] { setVisible(false); };
    button.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    button.setTooltip("Close window");
}

// Starts at the parent, so the popup, an editor itself, is not a candidate, and climbs to the top:
// the last match wins over nested editors.
juce::AudioProcessorEditor* BasePopupComponent::findOutermostEditor() const
{
    juce::AudioProcessorEditor* outermost = nullptr;
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*>(c))
            outermost = editor;
    return outermost;
}

// Needs a parent, which visibilityChanged ensures by calling this only after an editor was found
// above the popup.
void BasePopupComponent::placeDimmer(juce::AudioProcessorEditor& outermost)
{
    auto* parent = getParentComponent();
    if (dimmer.getParentComponent() != parent)
        parent->addAndMakeVisible(dimmer);
    else
        dimmer.setVisible(true);
    // It covers the parent from its origin over the whole editor's size, so a
    // popup inside a nested view still dims everything the user sees.
    const int width = outermost.getWidth();
    const int height = outermost.getHeight();
    dimmer.setSize(width, height);
    dimmer.setCentrePosition(width / 2, height / 2);
    dimmer.toBehind(this);
}

void BasePopupComponent::visibilityChanged()
{
    if (isShowing())
    {
        enterModalState(true, nullptr, false);
        auto* outermost = findOutermostEditor();
        if (outermost == nullptr)
            return;
        placeDimmer(*outermost);
        popupShown();
        return;
    }

    popupShown();
    if (auto* holder = dimmer.getParentComponent())
        holder->removeChildComponent(&dimmer);
    exitModalState(0);
}
