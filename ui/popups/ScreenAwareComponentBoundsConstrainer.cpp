/*
 * Limits a resize to a share of the display's user area by lowering the maximum size for the
 * length of one check. The check finds the window's display, takes off what the window adds around
 * the constrained component, lets the JUCE base class apply the limits and then restores the
 * configured maximum.
 */
#include "ui/popups/ScreenAwareComponentBoundsConstrainer.h"

ScreenAwareComponentBoundsConstrainer::ScreenAwareComponentBoundsConstrainer(float maxScreenFraction)
    : maxScreenFraction(maxScreenFraction)
{
}

ScreenAwareComponentBoundsConstrainer::~ScreenAwareComponentBoundsConstrainer() = default;

// Also nothing while the component is in no desktop window; negative differences count as 0.
juce::Point<int> ScreenAwareComponentBoundsConstrainer::getWindowExtra(const juce::Component& component)
{
    const juce::Component* window = component.getTopLevelComponent();
    if (window == &component || ! window->isOnDesktop())
        return {};
    return { juce::jmax(0, window->getWidth() - component.getWidth()),
             juce::jmax(0, window->getHeight() - component.getHeight()) };
}

void ScreenAwareComponentBoundsConstrainer::checkBounds(juce::Rectangle<int>& bounds,
                                                        const juce::Rectangle<int>& previousBounds,
                                                        const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                        bool isStretchingLeft, bool isStretchingBottom,
                                                        bool isStretchingRight)
{
    const int configuredWidth = getMaximumWidth();
    const int configuredHeight = getMaximumHeight();

    // Fallback for locating the display: an empty rectangle cannot intersect one, so the previous
    // bounds stand in. A showing component replaces both with its window's screen bounds.
    juce::Rectangle<int> where = bounds.getWidth() > 0 && bounds.getHeight() > 0 ? bounds : previousBounds;
    juce::Point<int> extra;
    if (constrained != nullptr && constrained->isShowing())
    {
        where = constrained->getTopLevelComponent()->getScreenBounds();
        extra = getWindowExtra(*constrained);
    }
    // JUCE answers with some display even for a rectangle that lies on none.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(where);
    if (display != nullptr && display->totalArea.intersects(where))
    {
        const auto area = display->userArea;
        // With a share of 0.5, a 1920 x 1080 user area and a 30 pixel title bar, the component may
        // reach 960 x 510. A smaller configured maximum wins, and the minimum size wins over both.
        const int width = static_cast<int>(static_cast<float>(area.getWidth()) * maxScreenFraction) - extra.x;
        const int height = static_cast<int>(static_cast<float>(area.getHeight()) * maxScreenFraction) - extra.y;
        setMaximumSize(juce::jmax(getMinimumWidth(), juce::jmin(width, configuredWidth)),
                       juce::jmax(getMinimumHeight(), juce::jmin(height, configuredHeight)));
    }

    juce::ComponentBoundsConstrainer::checkBounds(bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                  isStretchingBottom, isStretchingRight);
    // Without this the next call would read the lowered values as the configured ones, and the
    // window could not grow again on a larger display.
    setMaximumSize(configuredWidth, configuredHeight);
}
