#pragma once

#include "core/messages/MessageListener.h"
#include "core/values/NamedVariant.h"
#include "framework/components/ProgrammableComponent.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace editors_test
{
// One message a module editor sent, with copies of its payload.
struct Recorded
{
    int type = -1;
    std::string sender;
    PraxelModuleEditor::ParameterMessage parameter;
    PraxelModuleEditor::MidiLearnMessage learn;
    Corvane::NamedVariant metadata;
};

// Listens to an editor for its lifetime and keeps everything it hears.
class MessageRecorder : public Corvane::MessageListener
{
public:
    explicit MessageRecorder(PraxelModuleEditor& editor) : editor(editor) { editor.addListener(this); }
    ~MessageRecorder() override { editor.removeListener(this); }

    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message& message) override
    {
        senders.push_back(message.sender);
        if (whenHeard)
            whenHeard(message);
        Recorded r;
        r.type = message.type;
        r.sender = message.sender != nullptr ? message.sender : "";
        if (message.payload != nullptr)
            switch (message.type)
            {
                case PraxelModuleEditor::parameterChangedMessage:
                    r.parameter = *static_cast<const PraxelModuleEditor::ParameterMessage*>(message.payload);
                    break;
                case PraxelModuleEditor::metadataChangedMessage:
                    r.metadata = *static_cast<const Corvane::NamedVariant*>(message.payload);
                    break;
                case PraxelModuleEditor::presetMidiLearnMessage:
                case PraxelModuleEditor::globalMidiLearnMessage:
                    r.learn = *static_cast<const PraxelModuleEditor::MidiLearnMessage*>(message.payload);
                    break;
                default:
                    break;
            }
        messages.push_back(r);
    }

    std::vector<Recorded> messages;
    std::vector<const char*> senders;
    // Runs as each message arrives, while its sender is still inside the call.
    std::function<void(const Corvane::Message&)> whenHeard;

private:
    PraxelModuleEditor& editor;
};

// What a module instance does to its editor: component mode, nothing bound,
// then its two processors in order.
inline void bindLikeAnInstance(PraxelModuleEditor& editor, Corvane::ProgrammableComponent& a,
                               Corvane::ProgrammableComponent& b)
{
    editor.setBindingMode(Corvane::juce_ext::AudioProcessorEditor::BindingMode::Components);
    editor.unbindAllComponents();
    editor.bindComponent(&a);
    editor.bindComponent(&b);
}

// A mouse event on a component with raw modifier flags; each a moment later
// than the one before.
inline juce::MouseEvent mouseEvent(juce::Component& component, int rawFlags, int clicks = 1)
{
    static juce::int64 stamp = juce::Time::currentTimeMillis();
    const juce::Time time(++stamp);
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(rawFlags),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, time, centre, time, clicks,
                            false);
}

// A press and release in place, as a click.
inline void click(juce::Component& component, int rawFlags)
{
    component.mouseDown(mouseEvent(component, rawFlags));
    component.mouseUp(mouseEvent(component, rawFlags));
}

// Runs the action of the configuration menu's top-level entry with this text.
inline bool chooseMenuItem(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return true;
        }
    return false;
}
} // namespace editors_test
