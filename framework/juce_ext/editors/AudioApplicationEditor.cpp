/*
 * Wires an editor's controls to the application's host parameters and paces its periodic work. A
 * bound control writes to its parameter through callbacks, and takes its title and, for a slider,
 * its double-click value when it is bound; the callbacks run from control to parameter and not
 * back. The editor's timer, or an owner calling directly, reaches handleIdleTick, which calls
 * onTick and, at a divided rate, onIdle. The first setBaseSize call fixes the design size and
 * creates the resize helper, which the editor owns.
 */
#include "framework/juce_ext/editors/AudioApplicationEditor.h"

#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/juce_ext/editors/ShowingOnScreen.h"

namespace Corvane::juce_ext
{
namespace
{
// A host parameter's name as a control's accessibility title.
juce::String titleOf(juce::AudioProcessorParameter* parameter)
{
    // A parameter's getName may ignore the length it is given, so the result is cut as well.
    return parameter->getName(AudioApplicationEditor::maxTitleLength).substring(0, AudioApplicationEditor::maxTitleLength);
}
} // namespace

AudioApplicationEditor::AudioApplicationEditor(AudioApplication& application, const String& name)
    : juce::AudioProcessorEditor(application), application(application)
{
    setName(toJuce(name));
}

AudioApplicationEditor::~AudioApplicationEditor()
{
    // Ticks end before the helper that a subclass's tick or layout code may use is deleted.
    stopTimer();
    delete resizeHelper;
}

juce::AudioProcessorParameter* AudioApplicationEditor::getHostParameter(int index) const
{
    // JUCE's Array gives a null pointer for an index outside it, negative ones included, so
    // callers test the result rather than the index.
    return application.getParameters()[index];
}

// The editor does not take ownership of the control. Its own listener callbacks are empty, so a
// subclass overrides the ones it needs.
void AudioApplicationEditor::addMakeVisibleAndListen(juce::ComboBox* comboBox, int zOrder)
{
    addAndMakeVisible(comboBox, zOrder);
    comboBox->addListener(this);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::Button* button, int zOrder)
{
    addAndMakeVisible(button, zOrder);
    button->addListener(this);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::Slider* slider, int zOrder)
{
    addAndMakeVisible(slider, zOrder);
    slider->addListener(this);
}

// The reference overloads forward to the virtual pointer ones, so a subclass that overrides the
// pointer form sees both kinds of call.
void AudioApplicationEditor::addMakeVisibleAndListen(juce::ComboBox& comboBox, int zOrder)
{
    addMakeVisibleAndListen(&comboBox, zOrder);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::Button& button, int zOrder)
{
    addMakeVisibleAndListen(&button, zOrder);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::Slider& slider, int zOrder)
{
    addMakeVisibleAndListen(&slider, zOrder);
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Slider* slider, int parameterIndex, int zOrder,
                                                   float defaultValue)
{
    const juce::Range<double> range = slider->getRange();
    // The default is mapped linearly onto the range: 0.75 on a slider from -12 to 12 gives -12 +
    // 0.75 * 24 = 6.
    slider->setDoubleClickReturnValue(true, range.getStart() + defaultValue * range.getLength());
    addAndMakeVisible(slider, zOrder);

    // The parameter is looked up on each action, so a control bound to an index
    // the application lacks stays inert instead of touching a dangling pointer.
    slider->onDragStart = [this, parameterIndex]
    {
        if (juce::AudioProcessorParameter* p = getHostParameter(parameterIndex))
            p->beginChangeGesture();
    };
    slider->onValueChange = [this, slider, parameterIndex]
    {
        juce::AudioProcessorParameter* p = getHostParameter(parameterIndex);
        if (p == nullptr)
            return;
        const double minimum = slider->getMinimum();
        const double length = slider->getMaximum() - minimum;
        // This reverses the mapping used for the double-click value: 6 on -12 to 12 gives (6 + 12)
        // / 24 = 0.75. The range is read at each change, so a later change of it is followed, and
        // an empty range gives 0 instead of a division by zero.
        const double normalised = length > 0.0 ? (slider->getValue() - minimum) / length : 0.0;
        p->setValueNotifyingHost(static_cast<float>(juce::jlimit(0.0, 1.0, normalised)));
    };
    slider->onDragEnd = [this, parameterIndex]
    {
        if (juce::AudioProcessorParameter* p = getHostParameter(parameterIndex))
            p->endChangeGesture();
    };
    if (juce::AudioProcessorParameter* p = getHostParameter(parameterIndex))
        slider->setTitle(titleOf(p));
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Slider& slider, int parameterIndex, int zOrder,
                                                   float defaultValue)
{
    addMakeVisibleAndBind(&slider, parameterIndex, zOrder, defaultValue);
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Button* button, int parameterIndex, int zOrder)
{
    addAndMakeVisible(button, zOrder);
    // A click has no drag start and end around it, so the callback sends a whole gesture itself.
    // What it sends is the toggle state, not the click.
    button->onClick = [this, button, parameterIndex]
    {
        juce::AudioProcessorParameter* p = getHostParameter(parameterIndex);
        if (p == nullptr)
            return;
        p->beginChangeGesture();
        p->setValueNotifyingHost(button->getToggleState() ? 1.0f : 0.0f);
        p->endChangeGesture();
    };
    if (juce::AudioProcessorParameter* p = getHostParameter(parameterIndex))
        button->setTitle(titleOf(p));
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Slider* slider, int parameterIndex, int zOrder)
{
    juce::AudioProcessorParameter* p = getHostParameter(parameterIndex);
    // Without such a parameter the double-click value falls back to the start of the slider's
    // range.
    addMakeVisibleAndBind(slider, parameterIndex, zOrder, p != nullptr ? p->getDefaultValue() : 0.0f);
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Button& button, int parameterIndex, int zOrder)
{
    addMakeVisibleAndBind(&button, parameterIndex, zOrder);
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Slider& slider, int parameterIndex, int zOrder)
{
    addMakeVisibleAndBind(&slider, parameterIndex, zOrder);
}

void AudioApplicationEditor::setBaseSize(int width, int height)
{
    // Only the first call counts; later sizes are ignored.
    if (resizeHelper != nullptr)
        return;
    // The helper must exist before setSize, which can call resized and so layout, where a subclass
    // may ask for the helper or the base size.
    resizeHelper = new ResizeHelper(*this, width, height);
    setSize(width, height);
}

void AudioApplicationEditor::handleIdleTick(bool force)
{
    if (!force && !isShowingOnScreen(*this))
        return;
    // Ticks refused above are not counted, so the divider counts only ticks that got through. With
    // a divider of 3, onTick runs on each of these and onIdle on the 3rd, 6th and 9th.
    onTick();
    ++tickCount;
    // Testing for 1 or less first also keeps a divider of 0 out of the remainder.
    if (idleDivider <= 1 || tickCount % idleDivider == 0)
        onIdle();
}
} // namespace Corvane::juce_ext
