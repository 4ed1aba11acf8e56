#pragma once

#include "core/containers/Set.h"
#include "framework/binders/ParameterBinder.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "ui/cabinet/PointerComponent.h"
#include "ui/images/ScaledPicture.h"

// A cabinet's loudspeaker seen from the front with its microphone: dragging
// the microphone sets its position on the cone, ctrl plus drag its distance,
// a right-button drag its angle, and a double-click on it resets all four.
// The four values are host parameters of the application, bound by local
// index (0 X, 1 Y, 2 distance, 3 angle); the pointer follows them on the
// idle tick.
class CabinetMicPositionerComponent : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    // Told of drags and changes; the positioner never owns or deletes one.
    class MicPositionListener
    {
    public:
        // After the positioner wrote one or more of its parameters.
        virtual void micPositionChanged(CabinetMicPositionerComponent* positioner) = 0;
        // At a press on the microphone, before the drag mode is chosen.
        virtual void micPositionDragStarted(CabinetMicPositionerComponent* positioner) = 0;
        // At every release of a press on the positioner.
        virtual void micPositionDragEnded(CabinetMicPositionerComponent* positioner) = 0;

    protected:
        ~MicPositionListener() = default;
    };

    enum LocalIndex
    {
        xPosition = 0,
        yPosition = 1,
        distance = 2,
        angle = 3,
        numLocalIndices = 4
    };

    static constexpr int designSize = 525;
    // The disc the microphone moves on, in design units.
    static constexpr float discCentre = 262.5f;
    static constexpr float discRadius = 210.0f;
    static constexpr float discLow = discCentre - discRadius;
    static constexpr float discHigh = discCentre + discRadius;
    // Design units of vertical travel that cover the distance's or the angle's whole range.
    static constexpr float dragRange = 80.0f;

    CabinetMicPositionerComponent(Corvane::juce_ext::AudioApplication& application, const juce::String& name);
    ~CabinetMicPositionerComponent() override;

    void bindParameter(int hostIndex, int localIndex);
    void addMicPositionListener(MicPositionListener* listener);
    bool isDragging() const noexcept { return distanceDrag || positionDrag || angleDrag; }

    // Moves a normalised point outside the disc onto its rim, on the line from the centre.
    static juce::Point<float> projectOntoDisc(juce::Point<float> position);

    PointerComponent& getPointer() noexcept { return pointer; }

    void paint(juce::Graphics& g) override;
    void layout() override;
    void onIdle() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    // Null for a local index that is not bound or names no host parameter.
    juce::AudioProcessorParameter* parameterOf(int localIndex) const;
    // In 0..1; 0.5 for an index without a parameter.
    float read(int localIndex) const;
    // One complete gesture.
    void write(int localIndex, float value);
    // A drag step: the gesture begins at the first step that moves the value
    // and stays open until the release. Returns whether anything was written.
    bool writeInDrag(int localIndex, float value);
    void endDragGestures();
    bool hitsPointer(const juce::MouseEvent& e) const;
    void placePointer(juce::Point<float> position);
    double scale() const;

    template <typename Call>
    void notify(Call call)
    {
        for (int i = 0; i < listeners.size(); ++i)
            (listeners[i]->*call)(this);
    }

    PointerComponent pointer;
    juce::Image speaker;
    // The speaker picture resampled for the pixels it covers.
    ScaledPicture scaledSpeaker {*this};
    bool distanceDrag = false;
    bool positionDrag = false;
    bool angleDrag = false;
    float lastX = -1.0f;
    float lastY = -1.0f;
    float lastDistance = -1.0f;
    float startValues[numLocalIndices] {};
    // The parameters a drag has begun a gesture on, by local index.
    juce::AudioProcessorParameter* openGestures[numLocalIndices] {};
    Corvane::ParameterBinder binder;
    Corvane::Set<MicPositionListener*> listeners;
};
