/*
 * Ties sliders and buttons to parameters by index and carries values both ways. Binding puts a
 * control into a map; idle ticks copy parameter values into the mapped controls silently, and a
 * user's change returns through the listener callbacks to setParameterValue. When components are
 * bound directly, a write is refused unless every one of them would accept it, and this is checked
 * before the base class is asked to store anything. A successful write is then announced as a
 * message, as are requests for MIDI learn.
 */
#include "ui/editors/PraxelModuleEditor.h"

#include "framework/juce_ext/JuceConversions.h"
#include "ui/controls/MidiConfigurableControl.h"

#include <cmath>

using Corvane::ProgrammableComponent;
using Corvane::Result;

namespace
{
Result refused()
{
    return Result(false, "KO");
}

// What a processor stores for a normalised value: clamped, NaN replaced by the saved value.
float storedValue(const ProgrammableComponent& c, int index, float normalised)
{
    // The index must already be known to be valid, because the saved value is fetched from the
    // default program before anything is clamped.
    return Corvane::ParametricComponent::sanitiseNormalised(normalised,
                                                            c.getDefaultProgram().getParameter(index).savedValue);
}

// A value shown by a control stays within its range whatever a processor holds.
double withinRange(double value, double minimum, double maximum)
{
    // Clamping alone would let NaN through, since every comparison with NaN is false.
    if (std::isnan(value))
        return minimum;
    return juce::jlimit(minimum, maximum, value);
}
} // namespace

PraxelModuleEditor::PraxelModuleEditor(Corvane::juce_ext::AudioApplicationEditor* applicationEditor,
                                       Corvane::ParameterBinder* binder)
    : Corvane::juce_ext::AudioProcessorEditor(applicationEditor, binder)
{
    // Clicks on the bare panel fall through to whatever lies behind it, while the controls on it
    // still receive theirs.
    setInterceptsMouseClicks(false, true);
}

PraxelModuleEditor::~PraxelModuleEditor() = default;

// Shared by sliders and buttons, which differ only in the map they are recorded in. The map
// decides which controls are refreshed and which callbacks are acted on.
template <typename Control>
void PraxelModuleEditor::addAndBind(Control* control, Corvane::HashMap<Control*, int>& map, int parameterIndex,
                                    bool visible, bool midiLearn)
{
    if (control == nullptr)
        return;
    map.set(control, parameterIndex);
    addChildComponent(control);
    // The control bound last ends up in front, even if it was already a child, so the order of the
    // binding calls is also the stacking order.
    control->toFront(false);
    control->setVisible(visible);
    control->addListener(this); // a listener list takes each listener once
    // A control that does not support MIDI learn is still bound; it just gets no learn request.
    if (midiLearn)
        if (auto* learning = dynamic_cast<MidiConfigurableControl*>(control))
            learning->setMidiLearnRequest(this, MidiLearnRequest {parameterIndex, 0.0f, 1.0f, Corvane::Variant(), false},
                                          nullptr);
}

void PraxelModuleEditor::addMakeVisibleAndBindSlider(juce::Slider* slider, int parameterIndex, bool visible,
                                                     bool midiLearn)
{
    addAndBind(slider, sliderMap, parameterIndex, visible, midiLearn);
}

void PraxelModuleEditor::addMakeVisibleAndBindButton(juce::Button* button, int parameterIndex, bool visible,
                                                     bool midiLearn)
{
    addAndBind(button, buttonMap, parameterIndex, visible, midiLearn);
}

int PraxelModuleEditor::getBoundParameterIndex(const juce::Component* control) const
{
    // The maps are keyed by non-const pointers, so the cast is needed for the lookup; the control
    // itself is not changed.
    auto* component = const_cast<juce::Component*>(control);
    if (auto* slider = dynamic_cast<juce::Slider*>(component); slider != nullptr && sliderMap.containsKey(slider))
        return sliderMap.get(slider);
    if (auto* button = dynamic_cast<juce::Button*>(component); button != nullptr && buttonMap.containsKey(button))
        return buttonMap.get(button);
    return -1;
}

// Returns false and leaves the value untouched when nothing can supply the parameter, so the
// control keeps what it shows. With several components bound, the first one decides whether the
// index exists.
bool PraxelModuleEditor::readParameterForDisplay(int index, float& value) const
{
    if (bindingMode == BindingMode::Components)
    {
        const auto* first = boundComponents.firstNode();
        if (first == nullptr || index < 0 || index >= first->value->getNumParameters())
            return false;
    }
    else if (bindingMode != BindingMode::Application || parameterBinder == nullptr
             || ! parameterBinder->isReverseBound(index))
        return false;
    value = getParameterValue(index);
    return true;
}

// The controls are set without notification; otherwise each refresh would come back through the
// listener callbacks and be written to the processor as if the user had moved something.
void PraxelModuleEditor::pushValuesIntoControls()
{
    for (int b = 0; b < sliderMap.getNumBuckets(); ++b)
        for (auto* e = sliderMap.getBucket(b); e != nullptr; e = e->next)
        {
            float value = 0.0f;
            if (readParameterForDisplay(e->value, value))
                e->key->setValue(withinRange(value, e->key->getMinimum(), e->key->getMaximum()),
                                 juce::dontSendNotification);
        }
    for (int b = 0; b < buttonMap.getNumBuckets(); ++b)
        for (auto* e = buttonMap.getBucket(b); e != nullptr; e = e->next)
        {
            float value = 0.0f;
            if (readParameterForDisplay(e->value, value))
                e->key->setToggleState(value >= 0.5f, juce::dontSendNotification); // NaN shows off
        }
}

void PraxelModuleEditor::handleIdleTick(bool force)
{
    // The force flag does not override this check; it is only passed on to the base class.
    if (! isBetweenIdleTicks())
        pushValuesIntoControls();
    AudioProcessorEditor::handleIdleTick(force);
}

// The value is computed per component through the callback, because one real value can normalise
// differently where the ranges differ.
bool PraxelModuleEditor::allBoundAccept(int index,
                                        const std::function<float(const ProgrammableComponent&)>& normalise) const
{
    // With no component bound the loop would find no objection and accept, so the empty case is
    // refused here.
    if (boundComponents.size() == 0 || index < 0)
        return false;
    for (auto* n = boundComponents.firstNode(); n != nullptr; n = n->next)
    {
        ProgrammableComponent& c = *n->value;
        // The bounds check has to come first: it stops the flags from being read for an index the
        // component does not have.
        if (index >= c.getNumParameters() || (c.getParameterFlags(index) & Corvane::ParametricComponent::Flag::Locked) != 0)
            return false;
        if (! c.validateParameter(index, storedValue(c, index, normalise(c))))
            return false;
    }
    return true;
}

void PraxelModuleEditor::broadcastParameter(int index, float value)
{
    // The message carries a pointer to this local, which is gone once this function returns, so a
    // receiver must copy what it wants to keep.
    const ParameterMessage payload {index, value};
    sendMessage({parameterChangedMessage, senderName, &payload});
}

Result PraxelModuleEditor::setParameterValue(int index, float value, bool notifyHost)
{
    if (bindingMode == BindingMode::Components
        && ! allBoundAccept(index, [value](const ProgrammableComponent&) { return value; }))
        return refused();
    const Result result = AudioProcessorEditor::setParameterValue(index, value, notifyHost);
    if (result.ok)
    {
        // The value as the processors stored it, so a NaN or an overshoot never reaches the host.
        const auto* first = boundComponents.firstNode();
        broadcastParameter(index, bindingMode == BindingMode::Components && first != nullptr
                                      ? storedValue(*first->value, index, value)
                                      : value);
    }
    return result;
}

Result PraxelModuleEditor::setParameterRealValue(int index, float realValue)
{
    // Each component's own range converts the real value, so the check covers what that component
    // would store.
    if (bindingMode == BindingMode::Components
        && ! allBoundAccept(index, [index, realValue](const ProgrammableComponent& c) {
               return c.getParameterRange(index).realToNormalised(realValue);
           }))
        return refused();
    const Result result = AudioProcessorEditor::setParameterRealValue(index, realValue);
    // The message carries normalised values, so the stored one is read back instead of sending the
    // real value.
    if (result.ok)
        broadcastParameter(index, getParameterValue(index));
    return result;
}

Result PraxelModuleEditor::setMetadataValue(const Corvane::String& key, const Corvane::Variant& value)
{
    if (bindingMode == BindingMode::Components)
    {
        if (boundComponents.size() == 0)
            return refused();
        // All components are asked before the first write, so one locked or rejecting component
        // refuses the change for the whole set.
        for (auto* n = boundComponents.firstNode(); n != nullptr; n = n->next)
            if ((n->value->getMetadataFlags(key) & Corvane::ParametricComponent::Flag::Locked) != 0
                || ! n->value->validateMetadataValue(key, value).ok)
                return refused();
    }
    const Result result = AudioProcessorEditor::setMetadataValue(key, value);
    if (result.ok)
    {
        const Corvane::NamedVariant payload(key, value);
        sendMessage({metadataChangedMessage, senderName, &payload});
    }
    return result;
}

void PraxelModuleEditor::onComponentBound(ProgrammableComponent* component)
{
    if (component == nullptr)
        return;
    for (int b = 0; b < sliderMap.getNumBuckets(); ++b)
        for (auto* e = sliderMap.getBucket(b); e != nullptr; e = e->next)
        {
            juce::Slider& slider = *e->key;
            const int index = e->value;
            if (index >= 0 && index < component->getNumParameters())
            {
                const double minimum = slider.getMinimum(), maximum = slider.getMaximum();
                // The default is normalised and is stretched over the slider's range: with a
                // slider from 0 to 10, a default of 0.25 returns to 2.5. A NaN default gives the
                // minimum.
                const double fraction = withinRange(component->getParameterDefaultValue(index), 0.0, 1.0);
                // Besides a double click, a single click with Alt held also returns the slider to
                // this value.
                slider.setDoubleClickReturnValue(true, minimum + (maximum - minimum) * fraction,
                                                 juce::ModifierKeys::altModifier);
            }
            // The title is what JUCE reports to accessibility clients such as screen readers.
            slider.setTitle(Corvane::juce_ext::toJuce(getParameterName(index)));
        }
    for (int b = 0; b < buttonMap.getNumBuckets(); ++b)
        for (auto* e = buttonMap.getBucket(b); e != nullptr; e = e->next)
            e->key->setTitle(Corvane::juce_ext::toJuce(getParameterName(e->value)));
}

void PraxelModuleEditor::sliderValueChanged(juce::Slider* slider)
{
    if (slider == nullptr || ! sliderMap.containsKey(slider))
        return;
    const int index = sliderMap.get(slider);
    // The slider's value is passed on unscaled as the normalised value, so a bound slider is
    // expected to run from 0 to 1.
    const auto value = static_cast<float>(slider->getValue());
    setParameterValue(index, value, true);
    // Called whether or not the write was accepted; after a refusal, a later refresh puts the
    // slider back to the parameter's value.
    onControlValueChanged(index, value);
}

void PraxelModuleEditor::buttonClicked(juce::Button* button)
{
    if (button == nullptr || ! buttonMap.containsKey(button))
        return;
    const int index = buttonMap.get(button);
    // JUCE flips a toggling button before it calls its listeners, so this reads the new state.
    setParameterValue(index, button->getToggleState() ? 1.0f : 0.0f, true);
    onControlValueChanged(index, button->getToggleState() ? 1.0f : 0.0f);
}

void PraxelModuleEditor::onMidiLearnRequest(Corvane::int32 scope, const MidiLearnRequest& request)
{
    // Scope 0 asks for a preset assignment and scope 1 for a global one; other scopes send
    // nothing.
    if (scope != 0 && scope != 1)
        return;
    const MidiLearnMessage payload {request.target, request.min, request.max, request.data, request.tap};
    sendMessage({scope == 0 ? presetMidiLearnMessage : globalMidiLearnMessage, senderName, &payload});
}
