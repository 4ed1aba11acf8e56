#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Opens web addresses and folders in the desktop's own programs. Every view
    goes through here rather than juce::URL::launchInDefaultBrowser or
    juce::File::startAsProcess (both run xdg-open on Linux), so tests can put a
    recorder in its place. Message thread only. */
class ExternalLauncher
{
public:
    /** Takes a web address ("https://...") or a local folder or file. Answers
        whether the launch was handed over. */
    using Function = std::function<bool(const juce::String& target)>;

    /** Opens the address or path through the launcher in force. An empty target
        launches nothing and answers false. */
    static bool launch(const juce::String& target);
    static bool launch(const juce::URL& url);
    static bool launch(const juce::File& fileOrFolder);

    /** Opens a web address (http or https) in the desktop's browser. When
        there is none, or it could not open the address, an alert over parent
        (or on its own without one) gives the address instead. Nothing is
        written to the console either way. */
    static void openWebAddress(const juce::String& address, juce::Component* parent);

    /** Replaces the launcher; an empty function restores the desktop's own.
        Answers the one it replaced, so a test can put it back. */
    static Function setFunction(Function replacement);

    /** The desktop's own: web addresses to the first browser found on the
        PATH (xdg-open, x-www-browser, sensible-browser, then a few browsers
        by name), paths to the file manager. Only http, https and existing
        local paths are handed over, so text from a file never becomes another
        kind of command. A browser's output goes nowhere; when it ends in
        failure, browserFailed runs on the message thread. */
    static bool launchWithDesktop(const juce::String& target, std::function<void()> browserFailed = {});

    /** The browser programs looked for, in order. */
    static const juce::StringArray& getBrowserPrograms();
};
