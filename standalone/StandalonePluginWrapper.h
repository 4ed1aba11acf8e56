#pragma once

#include "standalone/StandalonePluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// The standalone program's application object: one main window, one settings
// file, one instance per machine.
class StandalonePluginWrapper : public juce::JUCEApplication, private juce::Timer
{
public:
    explicit StandalonePluginWrapper(StandalonePluginHolder::ProcessorFactory processorFactory);
    ~StandalonePluginWrapper() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}
    void unhandledException(const std::exception*, const juce::String&, int) override {}
    bool backButtonPressed() override { return false; }

    virtual StandalonePluginEditor* createWindow();

    StandalonePluginEditor* getMainWindow() const { return mainWindow.get(); }
    juce::ApplicationProperties& getApplicationProperties() { return appProperties; }

    // Where the settings file lives: a folder named after the product in the
    // user's application-data folder.
    static juce::File getSettingsFolder();
    // The title of the alert that tells of a damaged settings file at start.
    static const char* getDamagedSettingsTitle() noexcept;

protected:
    // Ends the message loop; the program's quit.
    virtual void endMessageLoop() { quit(); }

private:
    void timerCallback() override;
    void quitAfterSavingState();
    static void installQuitSignalHandlers();
    // Before JUCE reads the settings file: a damaged one is moved aside; what
    // to tell the user of it, or nothing.
    juce::String setAsideDamagedSettings();

    StandalonePluginHolder::ProcessorFactory processorFactory;
    juce::ApplicationProperties appProperties;
    // Used instead of the file when a damaged one could not be moved aside.
    juce::PropertySet unsavedSettings;
    bool settingsFileUnusable = false;
    std::unique_ptr<StandalonePluginEditor> mainWindow;
    bool quitConfirmed = false;
    bool askingToQuit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandalonePluginWrapper)
};
