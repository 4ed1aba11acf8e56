#pragma once

#include "core/containers/HashMap.h"
#include "core/misc/IntTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::juce_ext
{
// Lets an editor be laid out once in design coordinates and shown at any size.
// Each child's design size, centre and font height are recorded the first time
// the helper meets it, and every placing scales those records by the owner's
// height over the design height, so repeated layouts never accumulate rounding.
class ComponentResizeHelper : public juce::ComponentListener
{
public:
    struct Dimensions
    {
        int32 width = 0;
        int32 height = 0;
        int32 centreX = 0;
        int32 centreY = 0;
        int32 fontHeight = 0;
    };

    ComponentResizeHelper(juce::Component& owner, int baseWidth, int baseHeight);
    ~ComponentResizeHelper() override;

    void componentBeingDeleted(juce::Component& component) override;

    double getScale() const;
    int getBaseWidth() const noexcept { return baseWidth; }
    int getBaseHeight() const noexcept { return baseHeight; }

    void registerComponent(juce::Component& component);
    void registerLabel(juce::Label& label);
    bool isRegistered(const juce::Component& component) const;
    // The record taken when the component was registered; it must be registered.
    const Dimensions& getDimensions(const juce::Component& component) const;

    void setTopLeftPosition(juce::Component& component, int x, int y);
    void setCentrePosition(juce::Component& component, int x, int y);
    void setScaledCentre(juce::Component& component, int x, int y);
    void setCentreFromMiddle(juce::Component& component, int dx, int dy);
    void setCentreRelativeTo(juce::Component& component, const juce::Component& reference, int dx, int dy);
    void setLabelFontHeight(juce::Label& label, float height);
    void setTextEditorFontHeight(juce::TextEditor& editor, float height);
    void restoreCentrePosition(juce::Component& component);
    void restoreLabelLayout(juce::Label& label);

    // Nearest integer, ties to even.
    static int roundScaled(double value) noexcept;

private:
    int scaled(int designValue) const;
    void record(juce::Component& component, int32 fontHeight);
    const Dimensions* find(const juce::Component& component) const;

    juce::Component* owner;
    int32 baseWidth;
    int32 baseHeight;
    HashMap<juce::Component*, Dimensions> components;
};
} // namespace Corvane::juce_ext
