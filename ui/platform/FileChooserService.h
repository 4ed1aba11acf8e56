#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Asks the user for a file to open or save, without a modal loop: the answer
    comes later on the message thread. Views hold it through this interface so
    tests can answer at once with a chosen file, or with none. */
class FileChooserService
{
public:
    enum class Mode
    {
        open,
        save
    };

    struct Request
    {
        juce::String title;
        juce::File startLocation;
        juce::String filePatterns; // "*.wav", "*.vrwmb", ...
        Mode mode = Mode::open;
    };

    /** Gets the chosen file, or juce::File() when the user cancelled. */
    using Completion = std::function<void(const juce::File& chosen)>;

    /** Starts the chooser and returns at once. A chooser already running is
        dismissed first: its completion is never called. */
    using Function = std::function<void(const Request&, Completion)>;

    static void choose(const Request& request, Completion onChosen);

    /** Replaces the chooser; an empty function restores the desktop's own.
        Answers the one it replaced. */
    static Function setFunction(Function replacement);

    /** juce::FileChooser::launchAsync, one chooser at a time. */
    static void chooseWithDesktop(const Request& request, Completion onChosen);
};
