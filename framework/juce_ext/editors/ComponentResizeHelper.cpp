/*
 * Places child components from design coordinates. A child's bounds are stored on first contact,
 * and later calls scale design sizes and centres by the owner's current height over the base
 * height. The first record wins, so a child must still have its design bounds when it is first
 * registered or placed. The restore calls go back to that record, and a record leaves the map when
 * its component is deleted. The owner is kept as a plain pointer and has to outlive the calls made
 * here.
 */
#include "framework/juce_ext/editors/ComponentResizeHelper.h"

#include "core/misc/Assert.h"

#include <cmath>
#include <limits>

namespace Corvane::juce_ext
{
ComponentResizeHelper::ComponentResizeHelper(juce::Component& owner, int baseWidth, int baseHeight)
    : owner(&owner), baseWidth(baseWidth), baseHeight(baseHeight)
{
    CORVANE_ASSERT(baseWidth > 0 && baseHeight > 0);
}

ComponentResizeHelper::~ComponentResizeHelper()
{
    // Components that outlive the helper would otherwise keep a pointer to a destroyed listener.
    for (int32 b = 0; b < components.getNumBuckets(); ++b)
        for (auto* e = components.getBucket(b); e != nullptr; e = e->next)
            e->key->removeComponentListener(this);
}

void ComponentResizeHelper::componentBeingDeleted(juce::Component& component)
{
    // Dropping the record keeps the destructor from calling into a dead component through its key.
    components.remove(&component);
}

double ComponentResizeHelper::getScale() const
{
    // Height alone sets the scale: an owner 900 high on a base of 600 gives 1.5, whatever its
    // width.
    return baseHeight > 0 ? static_cast<double>(owner->getHeight()) / static_cast<double>(baseHeight) : 1.0;
}

int ComponentResizeHelper::roundScaled(double value) noexcept
{
    // Sizes of zero-height owners or hostile scales must not become undefined casts.
    if (!std::isfinite(value))
        return 0;
    const double limit = static_cast<double>(std::numeric_limits<int>::max());
    const double r = std::nearbyint(value);
    // The clamp is symmetric, so the lowest result is the negated maximum and negating a result
    // cannot overflow.
    return r >= limit ? std::numeric_limits<int>::max() : r <= -limit ? -std::numeric_limits<int>::max() : static_cast<int>(r);
}

int ComponentResizeHelper::scaled(int designValue) const
{
    // The product before the division keeps exact ties exact.
    return roundScaled(static_cast<double>(designValue) * owner->getHeight() / baseHeight);
}

void ComponentResizeHelper::record(juce::Component& component, int32 fontHeight)
{
    // A second call must not overwrite the record, as the bounds may be scaled by then. A label
    // therefore needs registerLabel before any placing call, or its font height stays 0.
    if (components.containsKey(&component))
        return;
    const juce::Rectangle<int> b = component.getBounds();
    Dimensions d;
    d.width = b.getWidth();
    d.height = b.getHeight();
    // Half sizes are cut to whole pixels: x 10 with width 25 gives a centre of 22.
    d.centreX = b.getX() + b.getWidth() / 2;
    d.centreY = b.getY() + b.getHeight() / 2;
    d.fontHeight = fontHeight;
    components.set(&component, d);
    component.addComponentListener(this);
}

void ComponentResizeHelper::registerComponent(juce::Component& component)
{
    record(component, 0);
}

void ComponentResizeHelper::registerLabel(juce::Label& label)
{
    // The fraction is dropped, so a font height of 14.7 is recorded as 14.
    record(label, static_cast<int32>(label.getFont().getHeight()));
}

const ComponentResizeHelper::Dimensions* ComponentResizeHelper::find(const juce::Component& component) const
{
    auto* key = const_cast<juce::Component*>(&component);
    return components.containsKey(key) ? &components.get(key) : nullptr;
}

bool ComponentResizeHelper::isRegistered(const juce::Component& component) const
{
    return find(component) != nullptr;
}

const ComponentResizeHelper::Dimensions& ComponentResizeHelper::getDimensions(const juce::Component& component) const
{
    const Dimensions* d = find(component);
    CORVANE_ASSERT(d != nullptr);
    return *d;
}

void ComponentResizeHelper::setTopLeftPosition(juce::Component& component, int x, int y)
{
    registerComponent(component);
    // Held as a copy because setBounds can run resize code that registers more components and
    // changes the map.
    const Dimensions d = getDimensions(component);
    // Only x follows the owner's width: x 100 on a base width of 800 becomes 150 when the owner is
    // 1200 wide.
    const double scaledX = static_cast<double>(x) * owner->getWidth() / baseWidth;
    component.setBounds(roundScaled(scaledX), scaled(y), scaled(d.width), scaled(d.height));
}

void ComponentResizeHelper::setCentrePosition(juce::Component& component, int x, int y)
{
    registerComponent(component);
    const Dimensions d = getDimensions(component);
    // The size goes first, since JUCE works out the top left corner from the current size when it
    // centres a component.
    component.setSize(scaled(d.width), scaled(d.height));
    component.setCentrePosition(scaled(x), scaled(y));
}

void ComponentResizeHelper::setScaledCentre(juce::Component& component, int x, int y)
{
    // Moves without registering or resizing, so the component keeps the size it has now.
    component.setCentrePosition(scaled(x), scaled(y));
}

void ComponentResizeHelper::setCentreFromMiddle(juce::Component& component, int dx, int dy)
{
    // With a base of 800 by 600, offsets 10 and -20 give the design centre 410, 280.
    setCentrePosition(component, dx + baseWidth / 2, dy + baseHeight / 2);
}

void ComponentResizeHelper::setCentreRelativeTo(juce::Component& component, const juce::Component& reference, int dx,
                                                int dy)
{
    const int ownerHeight = owner->getHeight();
    // An owner of no height has no design position to go back to.
    if (ownerHeight <= 0)
        return;
    const juce::Rectangle<int> b = reference.getBounds();
    // The reference's current centre is taken back to design units before the offset is added.
    // With an owner height of 900 on a base of 600, centre 300 becomes 200, dx 10 makes it 210,
    // and setCentrePosition scales that to 315.
    const double cx = static_cast<double>(b.getX() + b.getWidth() / 2) * baseHeight / ownerHeight + dx;
    const double cy = static_cast<double>(b.getY() + b.getHeight() / 2) * baseHeight / ownerHeight + dy;
    setCentrePosition(component, static_cast<int>(std::trunc(cx)), static_cast<int>(std::trunc(cy)));
}

void ComponentResizeHelper::setLabelFontHeight(juce::Label& label, float height)
{
    label.setFont(label.getFont().withHeight(height * static_cast<float>(getScale())));
}

void ComponentResizeHelper::setTextEditorFontHeight(juce::TextEditor& editor, float height)
{
    editor.applyFontToAllText(editor.getFont().withHeight(height * static_cast<float>(getScale())), true);
}

void ComponentResizeHelper::restoreCentrePosition(juce::Component& component)
{
    // A component with no record is left where it is.
    if (const Dimensions* d = find(component))
    {
        const Dimensions copy = *d;
        setCentrePosition(component, copy.centreX, copy.centreY);
    }
}

void ComponentResizeHelper::restoreLabelLayout(juce::Label& label)
{
    if (const Dimensions* d = find(label))
    {
        const Dimensions copy = *d;
        setCentrePosition(label, copy.centreX, copy.centreY);
        setLabelFontHeight(label, static_cast<float>(copy.fontHeight));
    }
}
} // namespace Corvane::juce_ext
