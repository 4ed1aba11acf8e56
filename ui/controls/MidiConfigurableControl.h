#pragma once

#include "framework/midi/MidiLearnListener.h"
#include "ui/controls/ConfigurableControl.h"

#include <functional>

// A configurable control that can be bound to a MIDI controller: once given a
// learn target and a listener, its menu offers a preset and a global binding
// and hands the chosen one to the listener.
class MidiConfigurableControl : public ConfigurableControl
{
public:
    using RequestPreparer = std::function<void(MidiLearnRequest&)>;

    static constexpr const char* presetLearnItemText = "MIDI Learn - Preset";
    static constexpr const char* globalLearnItemText = "MIDI Learn - Global";

    MidiConfigurableControl() = default;
    ~MidiConfigurableControl() override;

    // The first call (no listener stored yet) replaces the menu by the two learn
    // items; later calls change only the listener, target and preparer.
    // Listener and preparer are not owned.
    void setMidiLearnRequest(MidiLearnListener* listener, const MidiLearnRequest& target,
                             const RequestPreparer* preparer);
    void resetConfigurationMenu(bool withMidiLearnItems);

    const MidiLearnRequest& getMidiLearnTarget() const noexcept { return midiLearnTarget; }
    MidiLearnListener* getMidiLearnListener() const noexcept { return midiLearnListener; }

    // Enables every entry but the preset binding: for controls that may only be
    // bound globally. One per process.
    static const ConfigurationMenuItemStatusChecker& getGlobalOnlyMenuItemStatusChecker();

protected:
    MidiLearnRequest midiLearnTarget;
    MidiLearnListener* midiLearnListener = nullptr;
    const RequestPreparer* requestPreparer = nullptr;

private:
    void requestMidiLearn(Corvane::int32 scope);

    JUCE_DECLARE_WEAK_REFERENCEABLE(MidiConfigurableControl)
};
