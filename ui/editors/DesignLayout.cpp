/*
 * Scales and centres an editor's controls, then centres its read-outs.
 */
#include "ui/editors/DesignLayout.h"

namespace DesignLayout
{
void place(Corvane::juce_ext::ComponentResizeHelper* helper, const std::vector<Placement>& controls,
           float controlScale, const std::vector<Placement>& readouts)
{
    if (helper == nullptr)
        return;
    for (const Placement& p : controls)
    {
        // Setting the transform replaces the previous one, so repeated layouts do not shrink the
        // control further.
        p.component->setTransform(juce::AffineTransform::scale(controlScale));
        helper->setCentrePosition(*p.component, p.centre.x, p.centre.y);
    }
    for (const Placement& p : readouts)
        helper->setScaledCentre(*p.component, p.centre.x, p.centre.y);
}
} // namespace DesignLayout
