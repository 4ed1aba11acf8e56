/*
 * Adds two MIDI learn entries to a control's menu and turns a chosen one into a request. The first
 * setMidiLearnRequest builds the entries; a choice then runs requestMidiLearn, which copies the
 * stored target, lets the preparer change the copy and passes it to the listener with scope 0 for
 * preset or 1 for global. A shared status checker reports the preset entry, recognised by its
 * text, as not enabled.
 */
#include "ui/controls/MidiConfigurableControl.h"

#include "core/misc/Singleton.h"

namespace
{
class GlobalOnlyMenuItemStatusChecker : public ConfigurableControl::ConfigurationMenuItemStatusChecker,
                                        public Corvane::Singleton<GlobalOnlyMenuItemStatusChecker>
{
    friend class Corvane::Singleton<GlobalOnlyMenuItemStatusChecker>;

    GlobalOnlyMenuItemStatusChecker()
        : ConfigurationMenuItemStatusChecker(
            [](int, const juce::String& text) { return text != MidiConfigurableControl::presetLearnItemText; },
            {})
    {
    }
};
} // namespace

MidiConfigurableControl::~MidiConfigurableControl()
{
    masterReference.clear();
}

void MidiConfigurableControl::setMidiLearnRequest(MidiLearnListener* listener, const MidiLearnRequest& target,
                                                  const RequestPreparer* preparer)
{
    // Tested before the new listener is stored. As long as only null has been passed, each call
    // rebuilds the menu.
    if (midiLearnListener == nullptr)
        resetConfigurationMenu(true);
    midiLearnListener = listener;
    midiLearnTarget = target;
    requestPreparer = preparer;
}

void MidiConfigurableControl::resetConfigurationMenu(bool withMidiLearnItems)
{
    clearConfigurationMenu();
    if (! withMidiLearnItems)
        return;
    // A shown menu keeps its copy of these actions after the control is gone,
    // so they reach the control only while it lives.
    juce::WeakReference<MidiConfigurableControl> self(this);
    addConfigurationMenuSeparator();
    addConfigurationMenuItem(presetLearnItemText, [self] {
        if (auto* control = self.get())
            control->requestMidiLearn(0);
    });
    addConfigurationMenuItem(globalLearnItemText, [self] {
        if (auto* control = self.get())
            control->requestMidiLearn(1);
    });
    addConfigurationMenuSeparator();
}

void MidiConfigurableControl::requestMidiLearn(Corvane::int32 scope)
{
    if (midiLearnListener == nullptr)
        return;
    // A copy, so the preparer's changes do not carry over into the next request.
    MidiLearnRequest request(midiLearnTarget);
    // The pointer may be null and the function it points to may be empty; calling an empty
    // std::function throws.
    if (requestPreparer != nullptr && *requestPreparer)
        (*requestPreparer)(request);
    midiLearnListener->onMidiLearnRequest(scope, request);
}

const ConfigurableControl::ConfigurationMenuItemStatusChecker&
MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker()
{
    return GlobalOnlyMenuItemStatusChecker::getInstance();
}
