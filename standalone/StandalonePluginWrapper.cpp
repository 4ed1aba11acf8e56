/*
 * Takes the standalone program from launch to exit. Startup installs the signal handlers, sets a
 * damaged settings file aside and only then opens the window. A quit request may first ask the
 * user about unsaved settings, then stores the processor state, closes open dialogs and ends the
 * message loop; SIGINT and SIGTERM take the same path through a flag the timer polls, but skip the
 * question. At shutdown the window is destroyed before the settings are written to disk, because
 * the holder's destructor still puts the device setup into them.
 */
#include "standalone/StandalonePluginWrapper.h"

#include "standalone/StandaloneSettingsFile.h"

#include "core/files/File.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"

#include <csignal>

namespace
{
// Also names the settings folder and the settings file, so changing this text makes the program
// look for its settings somewhere else.
const char* const applicationName = "Brelanza Tollan OD";

// Set by SIGINT and SIGTERM; the message thread polls it, since a signal
// handler may do nothing else safely.
std::atomic<bool> quitSignalled { false };

extern "C" void onQuitSignal(int)
{
    quitSignalled.store(true, std::memory_order_relaxed);
}
} // namespace

StandalonePluginWrapper::StandalonePluginWrapper(StandalonePluginHolder::ProcessorFactory factory)
    : processorFactory(std::move(factory))
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    // JUCE would put the file in a hidden folder of the home folder; the
    // product keeps it in its own folder of the user's settings folder.
    options.folderName = getSettingsFolder().getFullPathName();
    // This only records where the file belongs. JUCE opens it at the first getUserSettings call,
    // in createWindow, which leaves time to check it before then.
    appProperties.setStorageParameters(options);
}

StandalonePluginWrapper::~StandalonePluginWrapper()
{
    // After shutdown the pointer is already null and this does nothing. Otherwise the window must
    // go while the settings it writes to on destruction still exist.
    mainWindow.reset();
}

juce::File StandalonePluginWrapper::getSettingsFolder()
{
    const Corvane::File config = Corvane::File::getSpecialLocation(Corvane::File::userApplicationDataDirectory);
    return Corvane::juce_ext::toJuce(config).getChildFile(applicationName);
}

const juce::String StandalonePluginWrapper::getApplicationName()
{
    return applicationName;
}

const juce::String StandalonePluginWrapper::getApplicationVersion()
{
    return "1.0.0";
}

void StandalonePluginWrapper::installQuitSignalHandlers()
{
    // JUCE's own SIGINT handler quits without asking the application, and the
    // state would not be stored.
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes the system resume an interrupted call where it can, so code elsewhere does
    // not see it fail because of a signal.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void StandalonePluginWrapper::initialise(const juce::String&)
{
    installQuitSignalHandlers();
    startTimer(50);

    // Must precede createWindow, which opens the settings file and reads settingsFileUnusable. The
    // message waits until the window is visible and is shown without blocking startup.
    const juce::String damage = setAsideDamagedSettings();
    mainWindow.reset(createWindow());
    mainWindow->setVisible(true);
    if (damage.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, getDamagedSettingsTitle(), damage,
                                               "OK");
}

const char* StandalonePluginWrapper::getDamagedSettingsTitle() noexcept
{
    return "Damaged settings";
}

juce::String StandalonePluginWrapper::setAsideDamagedSettings()
{
    const juce::File file = appProperties.getStorageParameters().getDefaultFile();
    const juce::Result damaged = StandaloneSettingsFile::check(file);
    // An empty result means there is nothing to tell the user.
    if (damaged.wasOk())
        return {};
    const juce::String start = "The settings file \"" + file.getFullPathName() + "\" could not be read: "
                             + damaged.getErrorMessage() + ".";
    // A default-constructed File is the sign that the file could not be moved.
    const juce::File aside = StandaloneSettingsFile::keepAside(file);
    if (aside != juce::File())
        return start + " It was kept as \"" + aside.getFileName()
             + "\" in the same folder, and the program starts with its default settings.";
    // Left where it is, the file must be neither read nor written over.
    settingsFileUnusable = true;
    return start + " It could not be moved aside either: the program starts with its default settings and keeps no"
                   " settings until the file is moved or removed.";
}

StandalonePluginEditor* StandalonePluginWrapper::createWindow()
{
    // The order here is free, since the holder sorts its copy; {1,1} ends up as the default.
    const StandalonePluginHolder::PluginInOuts configurations[] = { { 2, 2 }, { 1, 2 }, { 1, 1 } };
    const juce::Array<StandalonePluginHolder::PluginInOuts> channels(configurations, 3);

    // The caller takes ownership of the window. The window does not own the settings (the false
    // after them), so they must outlive it. The second false leaves automatic opening of MIDI
    // inputs off.
    return new StandalonePluginEditor(
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        settingsFileUnusable ? &unsavedSettings : appProperties.getUserSettings(), false, {}, nullptr, channels, false,
        processorFactory);
}

void StandalonePluginWrapper::shutdown()
{
    stopTimer();
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandalonePluginWrapper::systemRequestedQuit()
{
    if (mainWindow == nullptr)
    {
        endMessageLoop();
        return;
    }

    if (! quitConfirmed)
    {
        // The cast yields null both when there is no processor and when the processor has no such
        // interface; either way there is no warning and the program quits without asking.
        auto* application = dynamic_cast<Corvane::juce_ext::AudioApplication*>(mainWindow->getPluginHolder()->getProcessor());
        const juce::String warning = application != nullptr ? application->getCloseWarningText() : juce::String();
        if (warning.isNotEmpty())
        {
            // A second request while the question is open is dropped, so the boxes do not pile up.
            if (askingToQuit)
                return;
            askingToQuit = true;
            juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "Unsaved settings", warning,
                                               "Quit", "Cancel", nullptr,
                                               juce::ModalCallbackFunction::create(
                                                   [](int result)
                                                   {
                                                       // The box returns at once and the answer arrives
                                                       // later, so the application is looked up again
                                                       // instead of being captured, as it may be gone by
                                                       // then.
                                                       auto* app = dynamic_cast<StandalonePluginWrapper*>(
                                                           juce::JUCEApplicationBase::getInstance());
                                                       if (app == nullptr)
                                                           return;
                                                       // Cleared for either answer, so after Cancel the
                                                       // next request asks again. For Quit, quitConfirmed
                                                       // is set before the call, which then passes straight
                                                       // on to saving.
                                                       app->askingToQuit = false;
                                                       if (result == 1)
                                                       {
                                                           app->quitConfirmed = true;
                                                           app->systemRequestedQuit();
                                                       }
                                                   }));
            return;
        }
    }

    quitAfterSavingState();
}

void StandalonePluginWrapper::quitAfterSavingState()
{
    // Runs again on each retry below, so a change made while a dialog was closing is stored as
    // well.
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    // True means dialogs were open. They finish closing through the message loop, so the request
    // is repeated after 100 ms until none is left. If a signal arrives while the quit question is
    // open, the box is cancelled here, quitConfirmed stays true and the retry does not ask again.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay(100,
                                    []
                                    {
                                        if (auto* app = juce::JUCEApplicationBase::getInstance())
                                            app->systemRequestedQuit();
                                    });
        return;
    }

    endMessageLoop();
}

void StandalonePluginWrapper::timerCallback()
{
    // A signal asks to end the program now: no question, the state is stored.
    if (quitSignalled.exchange(false, std::memory_order_relaxed))
    {
        quitConfirmed = true;
        systemRequestedQuit();
    }
}
