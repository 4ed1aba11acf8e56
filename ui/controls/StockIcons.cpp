#include "ui/controls/StockIcons.h"

namespace StockIcons
{
namespace
{
using Box = juce::Rectangle<float>;

// Between corners, as the icons' extents are given.
Box span(float left, float top, float right, float bottom)
{
    return Box::leftTopRightBottom(left, top, right, bottom);
}

// Moves and stretches a drawn shape so that its bounds are exactly the extent.
void fitTo(juce::Path& path, const Box& extent)
{
    const auto bounds = path.getBounds();
    path.applyTransform(juce::AffineTransform::translation(-bounds.getX(), -bounds.getY())
                            .scaled(extent.getWidth() / bounds.getWidth(), extent.getHeight() / bounds.getHeight())
                            .translated(extent.getX(), extent.getY()));
}

// A closed rectangle with only its two lower corners rounded.
void addLowerRoundedRectangle(juce::Path& path, const Box& r, float radius)
{
    path.addRoundedRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius, false, false, true,
                             true);
}
} // namespace

juce::Path createDeleteIconPath()
{
    // Even-odd filling: the hollow cuts into the body and the bars inside it
    // are filled again; the handle's opening cuts into the handle.
    juce::Path path;
    path.setUsingNonZeroWinding(false);
    path.addRectangle(span(201.0f, -720.0f, 759.1f, -660.0f)); // lid
    path.addRectangle(span(370.0f, -789.6f, 590.1f, -720.0f)); // handle
    path.addRectangle(span(425.0f, -745.0f, 535.1f, -720.0f)); // the handle's opening
    addLowerRoundedRectangle(path, span(241.0f, -660.0f, 719.1f, -161.1f), 70.0f);  // body
    addLowerRoundedRectangle(path, span(286.0f, -660.0f, 674.1f, -206.1f), 30.0f);  // its hollow
    path.addRectangle(span(396.0f, -652.2f, 426.2f, -274.5f));
    path.addRectangle(span(533.9f, -652.2f, 564.1f, -274.5f));
    return path;
}

namespace
{
juce::Path makeRenameIconPath()
{
    // Drawn lying along +x with its tip at the origin, then turned to point
    // from the lower left to the upper right and outlined.
    const float length = 800.0f, halfWidth = 95.0f, tip = 210.0f, capStart = length - halfWidth;
    juce::Path body;
    body.startNewSubPath(0.0f, 0.0f);
    body.lineTo(tip, -halfWidth);
    body.lineTo(capStart, -halfWidth);
    body.addCentredArc(capStart, 0.0f, halfWidth, halfWidth, 0.0f, 0.0f, juce::MathConstants<float>::pi);
    body.lineTo(tip, halfWidth);
    body.closeSubPath();
    // The ferrule: the short stroke between cap and shaft, and the line where
    // the sharpened wood meets the shaft.
    body.startNewSubPath(capStart - 110.0f, -halfWidth);
    body.lineTo(capStart - 110.0f, halfWidth);
    body.startNewSubPath(tip, -halfWidth);
    body.lineTo(tip, halfWidth);

    juce::Path outline;
    juce::PathStrokeType(44.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(outline, body);
    outline.applyTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::pi / 4.0f));
    fitTo(outline, span(161.2f, -798.6f, 798.8f, -161.1f));
    return outline;
}
} // namespace

juce::Path createRenameIconPath()
{
    // Outlining is costly, and every row of a preset menu has the icon.
    static const juce::Path outline = makeRenameIconPath();
    return outline;
}

juce::Path createMenuIconPath()
{
    juce::Path path;
    for (const auto& [top, bottom] : { std::pair { -690.0f, -659.8f }, { -495.1f, -465.0f }, { -300.4f, -270.1f } })
    {
        const Box bar = span(161.1f, top, 798.8f, bottom);
        path.addRoundedRectangle(bar, bar.getHeight() / 2.0f);
    }
    return path;
}

juce::Path createPublisherLogoPath()
{
    juce::Path path;
    path.setUsingNonZeroWinding(false);
    const Box extent = span(160.0f, -800.0f, 800.0f, -160.0f);
    path.addEllipse(extent);
    path.addEllipse(extent.reduced(48.0f));
    // A chevron pointing down, like a V.
    juce::Path chevron;
    const auto centre = extent.getCentre();
    chevron.startNewSubPath(centre.x - 170.0f, centre.y - 140.0f);
    chevron.lineTo(centre.x, centre.y + 150.0f);
    chevron.lineTo(centre.x + 170.0f, centre.y - 140.0f);
    juce::Path stroked;
    juce::PathStrokeType(70.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square)
        .createStrokedPath(stroked, chevron);
    path.addPath(stroked);
    return path;
}
} // namespace StockIcons
