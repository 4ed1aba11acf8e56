/*
 * Shows one tip component inside an area once the pointer has rested on a control for the set
 * delay. Mouse events from the area and its descendants go to hovered, which records the component
 * and screen position and restarts the timer; the timer callback then asks that component for its
 * text. A press, a wheel move or leaving the area cancels both a waiting and a visible tip.
 */
#include "ui/popups/HoverTooltips.h"

namespace
{
// How far the pointer may move before a tip shown goes, as JUCE's window has it.
constexpr int stillDistance = 12;
} // namespace

HoverTooltips::Tip::Tip() : juce::Component("tooltip")
{
    setAlwaysOnTop(true);
    setOpaque(false);
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
}

void HoverTooltips::Tip::paint(juce::Graphics& g)
{
    getLookAndFeel().drawTooltip(g, text, getWidth(), getHeight());
}

HoverTooltips::HoverTooltips(juce::Component& areaToUse, int delay) : area(areaToUse), delayMs(delay)
{
    area.addChildComponent(tip);
    area.addMouseListener(this, true);
}

HoverTooltips::~HoverTooltips()
{
    area.removeMouseListener(this);
}

juce::String HoverTooltips::getTipShowing() const
{
    return tip.isVisible() ? tip.text : juce::String();
}

void HoverTooltips::hovered(const juce::MouseEvent& e)
{
    const juce::Point<int> screen = e.getScreenPosition();
    // Small moves keep a visible tip: shown for (100, 100), it survives a move to (100, 112) and
    // goes at (100, 113).
    if (tip.isVisible())
    {
        if (e.eventComponent == under.getComponent() && screen.getDistanceFrom(at) <= stillDistance)
            return;
        dismiss();
    }
    under = e.eventComponent;
    at = screen;
    // Restarting on each move makes the delay count from the last movement.
    startTimer(delayMs);
}

void HoverTooltips::mouseExit(const juce::MouseEvent& e)
{
    // Moving from one child to another leaves one and enters the next.
    if (! area.getLocalBounds().contains(e.getEventRelativeTo(&area).getPosition()))
        dismiss();
}

void HoverTooltips::mouseDown(const juce::MouseEvent&)
{
    dismiss();
}

void HoverTooltips::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    dismiss();
}

void HoverTooltips::dismiss()
{
    stopTimer();
    tip.setVisible(false);
}

void HoverTooltips::timerCallback()
{
    // Makes the timer one-shot; the next hover starts it again.
    stopTimer();
    juce::Component* component = under.getComponent();
    if (component == nullptr || component->isCurrentlyBlockedByAnotherModalComponent()
        || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    auto* client = dynamic_cast<juce::TooltipClient*>(component);
    const juce::String text = client != nullptr ? client->getTooltip() : juce::String();
    if (text.isEmpty())
        return;
    if (tip.text != text)
    {
        tip.text = text;
        tip.repaint();
    }
    // The recorded position is in screen coordinates, while the tip is a child of the area and
    // needs local ones.
    tip.setBounds(tip.getLookAndFeel().getTooltipBounds(text, area.getLocalPoint(nullptr, at), area.getLocalBounds()));
    tip.setVisible(true);
    tip.toFront(false);
}
