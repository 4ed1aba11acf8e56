#pragma once

#include "app/controller/PraxelEditorPeers.h"
#include "app/presets/PraxelPresetManager.h"
#include "cabinet/resources_juce/PictureCache.h"
#include "core/messages/MessageListener.h"
#include "editor/StandaloneWindowAccess.h"
#include "editor/topbar/TopBarActions.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "looper/ui/VorloMainComponent.h"
#include "ui/controls/ComboBoxWithClickCallback.h"
#include "ui/controls/FilmStripIconButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MidiLearnAlertWindow.h"
#include "ui/controls/StockButtons.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/catalogue/PraxelNumbers.h"
#include "ui/images/ScaledPicture.h"
#include "ui/images/ViewPictures.h"
#include "ui/popups/HoverTooltips.h"
#include "ui/popups/ScreenAwareComponentBoundsConstrainer.h"
#include "views/amplifier/AmplifierComponent.h"
#include "views/cabinet/CabinetComponent.h"
#include "views/effects/EffectsComponent.h"
#include "views/equalizer/EqualizerComponent.h"
#include "views/footer/FooterComponent.h"
#include "views/midi/MidiSettingsComponent.h"
#include "views/presets/PresetMetafieldsEditorComponent.h"
#include "views/stompboxes/StompboxesComponent.h"
#include "views/tempo/TempoSettingsComponent.h"
#include "views/tuner/TunerComponent.h"
#include "views/tuner/TunerMiniComponent.h"
#include "views/update/SoftwareUpdateViewComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

class PraxelAudioApplication;

// The product's one editor window, 1600 x 900 in design units and scaled
// between 0.55 and 2 times: the top bar, five module views of which one shows
// at a time, the hidden looper view, the footer layer, the hidden popups and
// the MIDI-learn alert. It restores its view and scale from the session and
// keeps both there; its 30 ms tick keeps it in step with the application.
class PraxelAudioApplicationEditor : public Corvane::juce_ext::AudioApplicationEditor,
                                     public PraxelMainEditorPeer,
                                     public Corvane::MessageListener,
                                     public FooterViewHost
{
public:
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;
    static constexpr double minimumScale = 0.55;
    static constexpr double maximumScale = 2.0;
    static constexpr double defaultScale = 0.75;
    static constexpr int resizeCornerSize = 16;

    // The views live in the shared numbers, which the footer reads too.
    using View = Praxel::View::Value;
    using enum Praxel::View::Value;

    explicit PraxelAudioApplicationEditor(PraxelAudioApplication& application);
    ~PraxelAudioApplicationEditor() override;

    void paint(juce::Graphics& g) override;
    void layout() override;
    void onIdle() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    // FooterViewHost
    void showView(int index) override;
    int getActiveView() const noexcept override { return activeViewIndex; }

    // PraxelMainEditorPeer
    void refreshViews() override;
    void toggleTunerVisibility() override;
    void refreshPresetSelector(bool textOnly) override;
    PraxelPresetManagerPeer* getPresetManager() override { return &presetManager; }
    Corvane::juce_ext::AudioApplicationEditor* getApplicationEditor() override { return this; }
    void startRefreshTimer(int intervalMilliseconds) override { startTimer(intervalMilliseconds); }

    // Corvane::MessageListener
    void onMessage(Corvane::MessageBroadcaster* broadcaster, const Corvane::Message& message) override;

    // The window scale a stored "GUIScalingFactor" stands for: a value that is
    // no finite number is the default, any other is kept within the limits.
    static double scaleFromSession(const Corvane::Variant& value);
    // The view a stored "ActiveView" names; anything else is the amplifier view.
    static int viewFromSession(const Corvane::Variant& value);
    // The text "ActiveView" keeps for a view index.
    static const char* sessionTextOfView(int index);

    // The members, for the views' owners and for tests.
    PraxelAudioApplication& getPraxelApplication() const noexcept { return praxelApplication; }
    PraxelPresetManager& getPraxelPresetManager() noexcept { return presetManager; }
    juce::Component* getModuleView(int index);
    ComboBoxWithClickCallback& getPresetSelector() noexcept { return presetSelector; }
    IconButton& getPreviousButton() noexcept { return previousButton; }
    IconButton& getNextButton() noexcept { return nextButton; }
    IconButton& getResizeButton() noexcept { return resizeButton; }
    IconButton& getSaveButton() noexcept { return saveButton; }
    ButtonPublisherLogo& getLogoButton() noexcept { return logoButton; }
    IconButton& getSettingsButton() noexcept { return settingsButton; }
    IconButton& getMidiButton() noexcept { return midiButton; }
    IconButton& getTunerButton() noexcept { return tunerButton; }
    TextButtonMidiAware& getTapButton() noexcept { return tapButton; }
    FilmStripIconButton& getRoutingLockButton() noexcept { return routingLockButton; }
    juce::Label& getTempoField() noexcept { return tempoField; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getDeveloperLabel() noexcept { return developerLabel; }
    ComboBoxWithClickCallback& getRoutingSelector() noexcept { return routingSelector; }
    StompboxesComponent& getStompboxesView() noexcept { return stompboxesView; }
    AmplifierComponent& getAmplifierView() noexcept { return amplifierViewComponent; }
    CabinetComponent& getCabinetView() noexcept { return cabinetViewComponent; }
    EqualizerComponent& getEqualizerView() noexcept { return equalizerViewComponent; }
    EffectsComponent& getEffectsView() noexcept { return effectsViewComponent; }
    VorloMainComponent& getLooperView() noexcept { return looperView; }
    ViewPictures& getViewPictures() noexcept { return viewPictures; }
    MidiSettingsComponent& getMidiSettingsPopup() noexcept { return midiSettingsPopup; }
    TempoSettingsComponent& getTempoPopup() noexcept { return tempoPopup; }
    TunerComponent& getTunerPopup() noexcept { return tunerPopup; }
    TunerMiniComponent& getMiniTuner() noexcept { return miniTuner; }
    PresetMetafieldsEditorComponent& getPresetMetafieldsEditor() noexcept { return presetMetafieldsEditor; }
    // Null until a MIDI learn first waits for its message.
    MidiLearnAlertWindow* getMidiLearnAlert() noexcept { return midiLearnAlert.get(); }
    FooterComponent& getFooter() noexcept { return footer; }
    SoftwareUpdateViewComponent& getSoftwareUpdateView() noexcept { return softwareUpdateView; }
    juce::ResizableCornerComponent& getResizeCorner() noexcept { return resizeCorner; }
    ScreenAwareComponentBoundsConstrainer& getBoundsConstrainer() noexcept { return boundsConstrainer; }
    juce::ProgressBar& getBusyIndicator() noexcept { return busyIndicator; }
    TopBarActions& getTopBar() noexcept { return topBar; }
    ConfigurableControl::ConfigurationMenuItemStatusChecker& getPresetItemStatusChecker() noexcept
    {
        return presetItemStatusChecker;
    }
    MidiConfigurableControl::RequestPreparer& getPresetLearnCompletion() noexcept { return presetLearnCompletion; }
    // The next tick rewrites the tempo field with the tempo in force.
    void forgetShownTempo() noexcept { lastShownTempo = std::numeric_limits<double>::quiet_NaN(); }
    // The editors' shared version checker; null until the first tick.
    PluginVersionChecker* getVersionChecker() const noexcept { return versionChecker; }

private:
    void restoreWindowSize();
    void refreshTunerState();
    void storeScale();
    void refreshMidiLearnAlert();
    void onMidiLearnAlertDismissed();

    // Drawn by the busy indicator as its endless animation.
    static inline double alwaysBusy = 100.0;

    // Members are built in the order they are declared and destroyed in the
    // reverse: what a later member uses (the picture session, the application,
    // the preset manager) stands before it.

    // Keeps the decoded pictures for every editor of the process while
    // this one is open; the last to close releases them.
    PictureCache::Session pictureSession;
    ScaledPicture background {*this};
    PraxelAudioApplication& praxelApplication;
    PraxelPresetManager presetManager;
    ComboBoxWithClickCallback presetSelector;
    IconButton previousButton;
    IconButton nextButton;
    IconButton resizeButton;
    IconButton saveButton;
    ButtonPublisherLogo logoButton;
    IconButton settingsButton;
    IconButton midiButton;
    IconButton tunerButton;
    TextButtonMidiAware tapButton;
    FilmStripIconButton routingLockButton;
    juce::Label tempoField;
    juce::Label versionLabel;
    juce::Label developerLabel;
    ComboBoxWithClickCallback routingSelector;
    HoverTooltips tooltips;
    StompboxesComponent stompboxesView;
    AmplifierComponent amplifierViewComponent;
    CabinetComponent cabinetViewComponent;
    EqualizerComponent equalizerViewComponent;
    EffectsComponent effectsViewComponent;
    VorloMainComponent looperView;
    // The module views' pictures, made before each first shows.
    ViewPictures viewPictures;
    int activeViewIndex = amplifierView;
    MidiSettingsComponent midiSettingsPopup;
    TempoSettingsComponent tempoPopup;
    TunerComponent tunerPopup;
    TunerMiniComponent miniTuner;
    PresetMetafieldsEditorComponent presetMetafieldsEditor;
    // A window of its own on the desktop, so built only when a learn first
    // needs it: made with the editor, a hidden desktop window stood in every
    // host's screen, and on a display without a window manager creating it
    // took the host down.
    std::unique_ptr<MidiLearnAlertWindow> midiLearnAlert;
    FooterComponent footer;
    SoftwareUpdateViewComponent softwareUpdateView;
    juce::ResizableCornerComponent resizeCorner;
    ScreenAwareComponentBoundsConstrainer boundsConstrainer;
    ConfigurableControl::ConfigurationMenuItemStatusChecker presetItemStatusChecker;
    MidiConfigurableControl::RequestPreparer presetLearnCompletion;
    juce::ProgressBar busyIndicator;
    double lastShownTempo = 0.0;
    TopBarActions topBar;
    PluginVersionChecker* versionChecker = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PraxelAudioApplicationEditor)
};
