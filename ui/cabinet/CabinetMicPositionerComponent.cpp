/*
 * Draws a loudspeaker with a microphone pointer on it and turns mouse gestures into host parameter
 * writes. The mouse handlers don't move the pointer: a drag writes the parameters, and the idle
 * tick reads them back and places the pointer, so host automation and drags take the same path. A
 * press on the pointer chooses one drag mode and records the start values, the drag steps write
 * through gestures opened on demand, and the release closes these. The open gestures are kept per
 * local index, so that whichever of release, new press, double-click or destruction comes first
 * can end them.
 */
#include "ui/cabinet/CabinetMicPositionerComponent.h"

#include "framework/juce_ext/JuceConversions.h"
#include "ui/images/ImageHelper.h"

#include <cmath>

namespace
{
// Host values are normalised; anything else (NaN from a broken host) reads as the middle.
float sanitised(float value)
{
    return std::isfinite(value) ? juce::jlimit(0.0f, 1.0f, value) : 0.5f;
}

// A mouse coordinate of the design square as a normalised position, clamped to its edges.
float normalisedFromDesign(double designValue)
{
    using C = CabinetMicPositionerComponent;
    if (designValue > C::discHigh)
        return 1.0f;
    if (designValue < C::discLow)
        return 0.0f;
    // The disc spans 52.5 to 472.5, so a design value of 157.5 gives (157.5 - 52.5) / 420 = 0.25.
    return static_cast<float>((designValue - C::discLow) / (C::discHigh - C::discLow));
}
} // namespace

CabinetMicPositionerComponent::CabinetMicPositionerComponent(Corvane::juce_ext::AudioApplication& application,
                                                             const juce::String& name)
    : AudioApplicationEditor(application, Corvane::juce_ext::fromJuce(name)),
      pointer("PointerComponent"),
      speaker(ImageHelper::getImage("Speaker.png"))
{
    addAndMakeVisible(pointer);
    pointer.setInterceptsMouseClicks(false, true);
    setBaseSize(designSize, designSize);
}

CabinetMicPositionerComponent::~CabinetMicPositionerComponent()
{
    // A host must never be left with a gesture that has no end.
    endDragGestures();
}

void CabinetMicPositionerComponent::bindParameter(int hostIndex, int localIndex)
{
    binder.bind(hostIndex, localIndex);
}

void CabinetMicPositionerComponent::addMicPositionListener(MicPositionListener* listener)
{
    // notify calls through each entry without a check, so a null one must not get into the set.
    if (listener != nullptr)
        listeners.add(listener);
}

juce::Point<float> CabinetMicPositionerComponent::projectOntoDisc(juce::Point<float> position)
{
    // The range 0..1 becomes -1..1, which puts the disc's centre at the origin and its rim at
    // length 1.
    const float x = 2.0f * position.x - 1.0f;
    const float y = 2.0f * position.y - 1.0f;
    if (std::sqrt(x * x + y * y) > 1.0f)
    {
        // The angle drops the point's length, so cosine and sine give a point at length 1 in the
        // same direction. The corner (1, 1) has length 1.41 and angle 45 degrees and lands at
        // about (0.854, 0.854).
        float a = std::atan2(y, x);
        if (a < 0.0f)
            a += juce::MathConstants<float>::twoPi;
        return { (std::cos(a) + 1.0f) / 2.0f, (std::sin(a) + 1.0f) / 2.0f };
    }
    return position;
}

juce::AudioProcessorParameter* CabinetMicPositionerComponent::parameterOf(int localIndex) const
{
    // An unbound index has no host index, and a bound one may lie beyond the application's list.
    if (! binder.isReverseBound(localIndex))
        return nullptr;
    return getHostParameter(binder.getReverseBoundIndex(localIndex));
}

float CabinetMicPositionerComponent::read(int localIndex) const
{
    const juce::AudioProcessorParameter* p = parameterOf(localIndex);
    return p != nullptr ? sanitised(p->getValue()) : 0.5f;
}

void CabinetMicPositionerComponent::write(int localIndex, float value)
{
    juce::AudioProcessorParameter* p = parameterOf(localIndex);
    if (p == nullptr)
        return;
    p->beginChangeGesture();
    p->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
    p->endChangeGesture();
}

bool CabinetMicPositionerComponent::writeInDrag(int localIndex, float value)
{
    juce::AudioProcessorParameter* p = parameterOf(localIndex);
    if (p == nullptr)
        return false;
    value = juce::jlimit(0.0f, 1.0f, value);
    // The comparison applies just until the gesture is open. After that each step is written, so
    // dragging back to the start value still reaches the host.
    if (openGestures[localIndex] == nullptr)
    {
        // A step that leaves the value alone starts no undo step.
        if (p->getValue() == value)
            return false;
        p->beginChangeGesture();
        // The parameter itself is kept, not looked up again at the end, so the end goes to the
        // same object as the begin.
        openGestures[localIndex] = p;
    }
    p->setValueNotifyingHost(value);
    return true;
}

void CabinetMicPositionerComponent::endDragGestures()
{
    for (auto*& p : openGestures)
    {
        if (p != nullptr)
            p->endChangeGesture();
        // Clearing the entry makes a repeated call harmless: each begin gets one end.
        p = nullptr;
    }
}

double CabinetMicPositionerComponent::scale() const
{
    return resizeHelper != nullptr ? resizeHelper->getScale() : 1.0;
}

void CabinetMicPositionerComponent::placePointer(juce::Point<float> position)
{
    if (resizeHelper == nullptr)
        return;
    // The fraction is cut off: 0.5 gives 262.5 and so the centre 262.
    const int x = static_cast<int>(discLow + (discHigh - discLow) * position.x);
    const int y = static_cast<int>(discLow + (discHigh - discLow) * position.y);
    resizeHelper->setCentrePosition(pointer, x, y);
}

bool CabinetMicPositionerComponent::hitsPointer(const juce::MouseEvent& e) const
{
    // The event is converted first because its coordinates belong to the component it was sent to.
    // The tested area is the pointer's bounding box with its transform applied, so it shrinks and
    // grows with the distance.
    const juce::Point<float> p = e.getEventRelativeTo(const_cast<CabinetMicPositionerComponent*>(this)).position;
    if (! std::isfinite(p.x) || ! std::isfinite(p.y))
        return false;
    // Left and top edges are inside, right and bottom outside.
    return pointer.getBoundsInParent().contains(p.roundToInt());
}

void CabinetMicPositionerComponent::paint(juce::Graphics& g)
{
    if (! speaker.isValid())
        return;
    const auto area = juce::Rectangle<float>(0.95f * static_cast<float>(getWidth()),
                                             0.95f * static_cast<float>(getHeight()))
                          .withCentre(getLocalBounds().toFloat().getCentre());
    if (area.isEmpty())
        return;
    // The large picture is resampled once per size to the pixels it covers
    // and then copied at a whole pixel: no filtering on each repaint.
    scaledSpeaker.drawPlaced(g, speaker, area, juce::RectanglePlacement::stretchToFit,
                             juce::Graphics::highResamplingQuality);
}

void CabinetMicPositionerComponent::layout()
{
    // The idle tick moves the pointer only when a value has changed, so a new layout has to place
    // it itself.
    const juce::Point<float> position(binder.isReverseBound(xPosition) ? read(xPosition) : 0.5f,
                                      binder.isReverseBound(yPosition) ? read(yPosition) : 0.5f);
    placePointer(projectOntoDisc(position));
}

void CabinetMicPositionerComponent::onIdle()
{
    const juce::Point<float> position = projectOntoDisc({ read(xPosition), read(yPosition) });
    const float d = read(distance);
    // The remembered values start at -1, outside the 0..1 that read returns, so the first tick
    // applies them all.
    if (d != lastDistance)
    {
        // Distance 0 shows the pointer at half size and 1 at three quarters. The transform scales
        // about the origin, which shifts the centre too, so the pointer is placed again even when
        // its position is unchanged.
        pointer.setTransform(juce::AffineTransform::scale(0.5f + 0.25f * d));
        placePointer(position);
        lastDistance = d;
    }
    if (position.x != lastX || position.y != lastY)
    {
        placePointer(position);
        lastX = position.x;
        lastY = position.y;
    }
    pointer.setAngle(read(angle));
}

void CabinetMicPositionerComponent::mouseDown(const juce::MouseEvent& e)
{
    if (! hitsPointer(e))
        return;
    // A press whose release went missing must not leave gestures open.
    endDragGestures();
    notify(&MicPositionListener::micPositionDragStarted);

    const bool left = e.mods.isLeftButtonDown();
    const bool right = e.mods.isRightButtonDown();
    const bool ctrl = e.mods.isCtrlDown();
    // At most one mode is set. Left alone, or left and right without ctrl, moves the position;
    // ctrl and left sets the distance; right alone, or ctrl with both buttons, sets the angle.
    positionDrag = left && ! ctrl;
    distanceDrag = left && ctrl && ! right;
    angleDrag = (left && ctrl && right) || (right && ! left);

    // Drag offsets are measured from the press, so distance and angle steps add them to these
    // values; adding them to the current value would count earlier movement again.
    for (int i = 0; i < numLocalIndices; ++i)
        startValues[i] = read(i);
}

void CabinetMicPositionerComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (! isDragging())
        return;
    const double s = scale();
    // An owner of no height has no design units to drag in.
    if (! (s > 0.0) || ! std::isfinite(s))
        return;
    const juce::MouseEvent local = e.getEventRelativeTo(this);
    const double pressX = std::round(local.mouseDownPosition.x), pressY = std::round(local.mouseDownPosition.y);
    const double dx = std::round(local.position.x - local.mouseDownPosition.x);
    const double dy = std::round(local.position.y - local.mouseDownPosition.y);
    // One infinite or NaN term makes the sum non-finite, so this single test covers all four.
    if (! std::isfinite(pressX + pressY + dx + dy))
        return;

    bool written = false;
    if (distanceDrag || angleDrag)
    {
        // The travel is scaled to pixels: at scale 2, 160 pixels cover the range. At scale 1,
        // dragging 40 down takes a distance of 0.25 to 0.75, and an angle of 0.75 to 0.25, as the
        // angle falls when the mouse goes down.
        const double r = dragRange * s;
        const double c = juce::jlimit(-r, r, dy);
        if (distanceDrag)
            written = writeInDrag(distance, static_cast<float>(juce::jlimit(0.0, 1.0, startValues[distance] + c / r)));
        else
            written = writeInDrag(angle, static_cast<float>(juce::jlimit(0.0, 1.0, startValues[angle] - c / r)));
    }
    else if (positionDrag)
    {
        // Position is absolute, unlike the other two modes: the microphone's centre goes to the
        // mouse, limited to the disc.
        const juce::Point<float> position = projectOntoDisc({ normalisedFromDesign((pressX + dx) / s),
                                                              normalisedFromDesign((pressY + dy) / s) });
        written = writeInDrag(xPosition, position.x);
        // The call stands left of the || so that Y is written even when X already was.
        written = writeInDrag(yPosition, position.y) || written;
    }
    if (written)
        notify(&MicPositionListener::micPositionChanged);
}

void CabinetMicPositionerComponent::mouseUp(const juce::MouseEvent&)
{
    // The flags are cleared before the listeners are told, so isDragging is already false for
    // them.
    distanceDrag = positionDrag = angleDrag = false;
    endDragGestures();
    notify(&MicPositionListener::micPositionDragEnded);
}

void CabinetMicPositionerComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (! hitsPointer(e))
        return;
    // Each write below is a complete gesture and must not begin inside one that a drag left open.
    endDragGestures();
    write(xPosition, 0.5f);
    write(yPosition, 0.5f);
    write(distance, 0.0f);
    write(angle, 0.0f);
    notify(&MicPositionListener::micPositionChanged);
}
