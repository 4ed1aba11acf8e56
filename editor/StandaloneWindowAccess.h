#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the main editor asks of the standalone program's main window. The
// window implements it; the editor finds it on JUCE's desktop, so the editor
// needs nothing of the standalone shell.
class StandaloneWindowAccess
{
public:
    virtual ~StandaloneWindowAccess() = default;

    virtual bool isInputMuted() const = 0;
    virtual void showAudioSettingsDialog() = 0;

    // True only in the standalone program: a JUCE application whose plug-in
    // client is the standalone wrapper.
    static bool isStandaloneProgram();

    // The first top-level desktop component that implements this interface;
    // null outside the standalone program or while there is none.
    static StandaloneWindowAccess* find();
};

// The standalone program's input is muted; false in every other case.
bool isStandaloneInputMuted();
