#pragma once

#include "ui/controls/ConfigurableControl.h"
#include "ui/controls/KnobListeningValueLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The mouse protocol the kit's sliders share: a menu trigger and the
// value-editor gesture are swallowed from press to release, so neither moves
// nor clicks the slider; the trigger's release opens the menu.
class SliderGestures
{
public:
    // Which modifiers open the value label's text field: exactly right button
    // and ctrl, or those two whatever else is held.
    enum class EditorGesture
    {
        exactly,
        containing
    };

    static constexpr int rightAndCtrl = juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier;

    explicit SliderGestures(EditorGesture gesture_) : gesture(gesture_) {}

    // Each returns true when the event is consumed and must not reach the slider.
    bool mouseDown(const ConfigurableControl& control, const juce::MouseEvent& e, KnobListeningValueLabel* label)
    {
        pressSwallowed = true;
        if (control.isConfigurationMenuTrigger(e.mods))
            return true;
        if (isEditorGesture(e.mods))
        {
            if (label != nullptr)
            {
                label->setVisible(true);
                label->showEditor();
            }
            return true;
        }
        pressSwallowed = false;
        return false;
    }

    bool mouseDrag(const ConfigurableControl& control, const juce::MouseEvent& e) const
    {
        return pressSwallowed || control.isConfigurationMenuTrigger(e.mods);
    }

    bool mouseUp(ConfigurableControl& control, const juce::MouseEvent& e)
    {
        const bool swallowed = pressSwallowed;
        pressSwallowed = false;
        if (control.isConfigurationMenuTrigger(e.mods))
        {
            control.showConfigurationMenu();
            return true;
        }
        return swallowed;
    }

    // A right double-click never returns the slider to its default.
    static bool ignoresDoubleClick(const juce::MouseEvent& e) { return e.mods.isRightButtonDown(); }

private:
    bool isEditorGesture(const juce::ModifierKeys& mods) const
    {
        const int raw = mods.getRawFlags();
        return gesture == EditorGesture::exactly ? raw == rightAndCtrl : (raw & rightAndCtrl) == rightAndCtrl;
    }

    EditorGesture gesture;
    bool pressSwallowed = false;
};
