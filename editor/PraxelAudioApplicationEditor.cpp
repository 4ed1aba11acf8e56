/*
 * Builds the main window and keeps it in step with the application. The constructor makes and
 * stacks the children, shows the stored view, sets the base size that brings the resize helper
 * into being, and only then applies the stored window size. From there the idle tick does the
 * pulling: it reads banks, routing, tempo, tuner and MIDI-learn state from the application and
 * puts them into the controls, while clicks and box changes go to the top bar object. Session
 * metadata is the state shared with later editors: the active view and the scale are read at
 * construction and written back as they change. The destructor stops the tick before it stores the
 * scale and detaches listeners.
 */
#include "editor/PraxelAudioApplicationEditor.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelText.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/juce_ext/editors/ShowingOnScreen.h"
#include "framework/midi/MidiSpecialFunction.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"

#include <cmath>
#include <memory>
#include <optional>

namespace Text = Praxel::Text;

namespace
{
// The order matters: each name gets its index plus one as its item id, and onIdle relies on id 1
// being "MONO". The texts must also equal the routing strings kept in the metadata, because
// showRouting finds an item by its text.
constexpr const char* routingNames[] = { "MONO", "MONO/STEREO", "STEREO" };

// Shows a routing name without notifying and without leaving a change pending.
void showRouting(ComboBoxWithClickCallback& selector, const juce::String& text)
{
    // The whole text must match: "STEREO" passes over "MONO/STEREO", which has id 2, and selects
    // id 3.
    for (int i = 0; i < selector.getNumItems(); ++i)
        if (selector.getItemText(i) == text)
        {
            // This runs on every tick, so a box that already shows the right item is left
            // untouched.
            if (selector.getSelectedId() != selector.getItemId(i))
                selector.setSelectedIdQuietly(selector.getItemId(i));
            return;
        }
    // No item of that name: the bare text, with nothing selected.
    if (selector.getSelectedId() != 0)
        selector.setSelectedIdQuietly(0);
    // The comparison keeps an unlisted name from being set again on each tick.
    if (selector.getText() != text)
        selector.setText(text, juce::dontSendNotification);
}

// Metadata that is missing or holds another type gives an empty text instead of a failed
// conversion, and showRouting then shows a box with nothing selected.
juce::String textOf(const Corvane::Variant& value)
{
    return value.isString() ? Corvane::juce_ext::toJuce(value.getString()) : juce::String();
}

// The tempo the standalone program plays at; none while it has no play head.
// Its own play head carries the program's tempo whether or not a device runs
// blocks, so it is read as it stands: what the audio thread publishes exists
// only once a device has run a block, and stays behind once it stops. Any
// other play head is read through what the audio thread published.
std::optional<double> standaloneTempo(PraxelAudioApplication& app)
{
    using Application = Corvane::juce_ext::AudioApplication;
    // No play head gives no tempo at all, which the caller takes as a reason to leave the tempo
    // field as it is.
    const juce::AudioPlayHead* head = app.getPlayHead();
    if (head == nullptr)
        return std::nullopt;
    // The comparison below is by address: only the program's own single play head object takes the
    // direct path.
    const Application::StandaloneBasicAudioPlayHead& own = Application::StandaloneBasicAudioPlayHead::getInstance();
    if (head == &own)
        return own.getBpm();
    // Held as a local copy, so the flags tested and the tempo returned belong to the same reading.
    const Application::PlayHeadTempo tempo = app.getPlayHeadTempo();
    if (! tempo.hasPosition)
        return std::nullopt;
    // A play head that has reported a position but no tempo counts as 120 BPM; one that has not
    // reported a position gives no tempo.
    return tempo.hasTempo ? tempo.bpm : 120.0;
}
} // namespace

// Construction -------------------------------------------------------------------

PraxelAudioApplicationEditor::PraxelAudioApplicationEditor(PraxelAudioApplication& application)
    : AudioApplicationEditor(application, Corvane::String()),
      praxelApplication(application),
      presetManager(application, application.getProgramBankPersistenceManager(),
                    application.getBackwardCompatibilityHandler()),
      presetSelector({}),
      previousButton(ImageHelper::getImage("IconPrev.png"), 0.75f, {}),
      nextButton(ImageHelper::getImage("IconNext.png"), 0.75f, {}),
      resizeButton(ImageHelper::getImage("IconResize.png"), 0.75f, {}),
      saveButton(ImageHelper::getImage("IconSave.png"), 0.75f, {}),
      settingsButton(ImageHelper::getImage("IconGear.png"), 1.0f, {}),
      midiButton(ImageHelper::getImage("IconMidi.png"), 1.0f, {}),
      tunerButton(ImageHelper::getImage("IconTuner.png"), 1.0f, {}),
      tapButton({}),
      routingLockButton(ImageHelper::getImage("ButtonLock.png"), 1.5f, false, {}),
      tempoField({}, {}),
      versionLabel({}, {}),
      developerLabel({}, {}),
      routingSelector({}),
      tooltips(*this, 700),
      stompboxesView(application),
      amplifierViewComponent(application, "AmpView"),
      cabinetViewComponent(application, "CabinetView"),
      equalizerViewComponent(application, "EqualizerView"),
      effectsViewComponent(application),
      looperView(application.looper),
      viewPictures(*this, { &stompboxesView, &amplifierViewComponent, &cabinetViewComponent, &equalizerViewComponent,
                            &effectsViewComponent }),
      activeViewIndex(amplifierView),
      midiSettingsPopup(application),
      tempoPopup(application, "TempoSettingsView"),
      tunerPopup(application),
      miniTuner(application),
      presetMetafieldsEditor(application, PresetMetafieldsEditorComponentMode::preset),
      footer(application, "Footer"),
      softwareUpdateView(application, "SoftwareUpdateViewComponent"),
      resizeCorner(this, &boundsConstrainer),
      boundsConstrainer(1.0f),
      presetItemStatusChecker({}, {}),
      busyIndicator(alwaysBusy),
      topBar(*this)
{
    // The manager hands over only a bank and a preset index. The popup opens for that pair, and
    // its save message comes back through onMessage, which calls the manager's savePreset.
    presetManager.onEditPresetTags = [this](int bank, int preset) { presetMetafieldsEditor.showForPreset(bank, preset); };

    tunerButton.setConfigurationMenuItemStatusChecker(&MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker());
    tunerButton.setMidiLearnRequest(
        &application, MidiLearnRequest::forTarget(Corvane::MidiSpecialFunction::TunerShowHide), nullptr);

    logoButton.setToggleable(false);
    logoButton.getProperties().set(LookAndFeelProperties::buttonsFillBackground, 0);

    // Children stack in the order they are added: the module views at the
    // bottom, the bars and popups over them, the tooltip window and the resize
    // corner on top.
    for (juce::Component* view : { static_cast<juce::Component*>(&stompboxesView),
                                   static_cast<juce::Component*>(&amplifierViewComponent),
                                   static_cast<juce::Component*>(&cabinetViewComponent),
                                   static_cast<juce::Component*>(&equalizerViewComponent),
                                   static_cast<juce::Component*>(&effectsViewComponent) })
        addAndMakeVisible(view);
    addAndMakeVisible(resizeButton);

    // Ids start at 1 because JUCE keeps id 0 for "nothing selected", which showRouting uses for
    // unlisted names.
    for (int i = 0; i < 3; ++i)
        routingSelector.addItem(routingNames[i], i + 1);

    // A click asks for the full refresh; the other refreshes in this class pass true and settle
    // for the text.
    presetSelector.onClick = [this] { refreshPresetSelector(false); };
    topBar.install();

    addMakeVisibleAndListen(presetSelector, -1);
    addMakeVisibleAndListen(nextButton, -1);
    addMakeVisibleAndListen(previousButton, -1);
    addMakeVisibleAndListen(saveButton, -1);
    addMakeVisibleAndListen(routingSelector, -1);
    addMakeVisibleAndListen(routingLockButton, -1);
    addAndMakeVisible(versionLabel);
    addAndMakeVisible(developerLabel);

    tapButton.setColour(juce::TextButton::buttonColourId,
                        PraxelLookAndFeel::getInstance().findColour(juce::TextButton::buttonColourId).brighter(0.05f));

    // These three start hidden. The tempo field and the tap button are shown further down for the
    // standalone program only, and the busy indicator follows the loading state on each tick.
    addChildComponent(tempoField);
    addChildComponent(tapButton);
    addChildComponent(busyIndicator);

    addAndMakeVisible(logoButton);
    addAndMakeVisible(settingsButton);
    addAndMakeVisible(midiButton);
    addAndMakeVisible(tunerButton);
    addAndMakeVisible(footer);

    addChildComponent(looperView);
    addChildComponent(midiSettingsPopup);
    addChildComponent(tempoPopup);
    addChildComponent(tunerPopup);
    addChildComponent(miniTuner);
    addChildComponent(presetMetafieldsEditor);

    // The looper draws in the product's look and takes its design bounds here;
    // the resize helper records them once it exists, below.
    looperView.setLookAndFeel(&PraxelLookAndFeel::getInstance());
    looperView.setBounds(0, 80, VorloMainComponent::designWidth, VorloMainComponent::designHeight);

    settingsButton.addListener(this);
    midiButton.addListener(this);
    tunerButton.addListener(this);

    // Both of these report to onMessage, which tells them apart by the broadcaster's address. The
    // destructor takes this editor off both lists again.
    presetManager.addListener(this);
    presetMetafieldsEditor.addListener(this);

    addChildComponent(softwareUpdateView);

    addAndMakeVisible(resizeCorner);

    // In JUCE's argument order: a single click does not edit, a double click does, and losing the
    // focus discards what was typed.
    tempoField.setEditable(false, true, true);
    tempoField.setColour(juce::Label::outlineColourId, findColour(juce::ComboBox::outlineColourId));
    tempoField.setColour(juce::Label::backgroundColourId, findColour(juce::ComboBox::backgroundColourId));
    tempoField.setJustificationType(juce::Justification::left);
    tempoField.setBorderSize(juce::BorderSize<int>(0, 8, 0, 0));

    tapButton.setButtonText("TAP");

    const juce::Font labelFont = Theme::getRegularFont().withHeight(10.0f);
    versionLabel.setFont(labelFont);
    versionLabel.setText("v" + Corvane::juce_ext::toJuce(PluginProperties::getInstance().getVersionString(0)),
                         juce::dontSendNotification);
    versionLabel.setJustificationType(juce::Justification::centred);
    developerLabel.setFont(labelFont);
    developerLabel.setText(("DEVELOPED BY " + Corvane::juce_ext::toJuce(PluginProperties::getInstance().getCompany()))
                               .toUpperCase(),
                           juce::dontSendNotification);
    developerLabel.setJustificationType(juce::Justification::centredRight);

    // Showing the view also writes its name back to the session, so a missing or unknown stored
    // value is replaced at once by the amplifier view's text.
    showView(viewFromSession(application.getSessionMetadata(Text::activeView)));

    for (MidiConfigurableControl* control : { static_cast<MidiConfigurableControl*>(&tapButton),
                                              static_cast<MidiConfigurableControl*>(&nextButton),
                                              static_cast<MidiConfigurableControl*>(&previousButton) })
        control->setConfigurationMenuItemStatusChecker(&MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker());

    presetSelector.setConfigurationMenuItemStatusChecker(&presetItemStatusChecker);

    tapButton.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(Corvane::MidiSpecialFunction::TapTempo), nullptr);
    nextButton.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(Corvane::MidiSpecialFunction::PresetNext), nullptr);
    previousButton.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(Corvane::MidiSpecialFunction::PresetPrevious), nullptr);
    presetSelector.setMidiLearnRequest(&application, MidiLearnRequest::forTarget(Corvane::MidiSpecialFunction::PresetUserSelected), &presetLearnCompletion);

    refreshPresetSelector(true);

    // One table serves both loops below, since tooltip and accessible title differ for some
    // buttons, such as the MIDI and settings buttons.
    const struct
    {
        juce::Button* button;
        const char* tooltip;
        const char* title;
    } texts[] = {
        { &resizeButton, "Resize Graphic User Interface", "Resize Graphic User Interface" },
        { &previousButton, "Previous Preset", "Previous Preset" },
        { &nextButton, "Next Preset", "Next Preset" },
        { &saveButton, "Save Preset", "Save Preset" },
        { &routingLockButton, "Lock Audio Routing on Preset change", "Lock Audio Routing on Preset change" },
        { &tunerButton, "Tuner", "Tuner" },
        { &midiButton, "MIDI bindings", "MIDI Assignments" },
        { &logoButton, "Go to website", "Go to website" },
        { &settingsButton, "General settings", "Input/Output Audio and MIDI settings" },
    };
    for (const auto& t : texts)
        t.button->setTooltip(t.tooltip);
    for (const auto& t : texts)
        t.button->setTitle(t.title);
    tapButton.setTitle("Tap Global Tempo");
    tempoField.setTitle("Global Tempo BPM (double click to edit)");

    // In a plugin host the host sets the tempo, so the field and the tap button stay hidden there.
    // They also stay hidden in a standalone program without a play head, as there would be no
    // tempo to show.
    if (juce::JUCEApplicationBase::isStandaloneApp() && application.getPlayHead() != nullptr)
    {
        tempoField.setVisible(true);
        tapButton.setVisible(true);
    }

    // Lays the editor out at its design size, so every child is made and sized before.
    setBaseSize(designWidth, designHeight);

    // The resize helper exists from the base size on.
    getResizeHelper()->registerComponent(looperView);

    // With the 1600 x 900 design this allows windows from 880 x 495 up to 3200 x 1800.
    boundsConstrainer.setSizeLimits(static_cast<int>(designWidth * minimumScale),
                                    static_cast<int>(designHeight * minimumScale),
                                    static_cast<int>(designWidth * maximumScale),
                                    static_cast<int>(designHeight * maximumScale));
    // Width and height keep the ratio 16 to 9, so a single scale describes the whole window.
    boundsConstrainer.setFixedAspectRatio(static_cast<double>(designWidth) / designHeight);
    boundsConstrainer.setConstrainedComponent(this);

    // Last, so the stored size is held to the limits just set.
    restoreWindowSize();
}

// The order of the steps matters. The tick stops first so that onIdle cannot run on an editor
// being taken apart; scale, pictures and messages follow while the members are still whole, since
// they are destroyed only after this body. The picture session is one of those members and is
// still open here, so a session count above one means that another editor exists.
PraxelAudioApplicationEditor::~PraxelAudioApplicationEditor()
{
    stopTimer();
    viewPictures.stop();
    // A zoom the host closed the window on before the next tick still holds
    // for the next editor.
    storeScale();
    // While the controller's module editors are still inside: they outlive
    // this window, their pictures do not. Kept packed only for other editors.
    ScaledPicture::releaseWithin(*this, PictureCache::getInstance().getNumSessions() > 1);
    // Tells the listeners that the window is going while it can still be reached as a complete
    // object.
    sendMessage({ PraxelMainEditorPeer::destroyingMessage, PraxelMainEditorPeer::senderName, nullptr });
    // The alert's dismissal runs after this editor is gone; the learn it was
    // waiting for ends now, while the application is sure to be there.
    if (midiLearnAlert != nullptr && midiLearnAlert->isCurrentlyModal(false))
        praxelApplication.cancelMidiLearn();
    // The preset manager's goodbye goes to the controller, not to this half-gone editor.
    presetManager.removeListener(this);
    presetMetafieldsEditor.removeListener(this);
    // Undoes the constructor's call, so the looper view no longer refers to the shared look when
    // it is destroyed.
    looperView.setLookAndFeel(nullptr);
}

// Turns any stored value into a usable scale: 3.0 becomes 2.0, 0.1 becomes 0.55, and a text or a
// missing value becomes 0.75.
double PraxelAudioApplicationEditor::scaleFromSession(const Corvane::Variant& value)
{
    if (! value.isNumber())
        return defaultScale;
    const double scale = value.toDouble();
    // This has to come before the limiting: NaN fails every comparison and would pass through
    // jlimit unchanged. An infinite value also gives the default and not the nearest limit.
    if (! std::isfinite(scale))
        return defaultScale;
    return juce::jlimit(minimumScale, maximumScale, scale);
}

// Knows three names and sends everything else to the amplifier view. It must be changed together
// with sessionTextOfView, which writes these names.
int PraxelAudioApplicationEditor::viewFromSession(const Corvane::Variant& value)
{
    if (! value.isString())
        return amplifierView;
    const Corvane::String& text = value.getStringReference();
    if (text == Corvane::String(Text::viewStomps))
        return stompboxView;
    if (text == Corvane::String(Text::viewCab))
        return cabinetView;
    if (text == Corvane::String(Text::viewEffects))
        return effectsView;
    return amplifierView;
}

const char* PraxelAudioApplicationEditor::sessionTextOfView(int index)
{
    switch (index)
    {
        case stompboxView: return Text::viewStomps;
        case cabinetView: return Text::viewCab;
        case effectsView: return Text::viewEffects;
        // The amplifier and equalizer views share this text, as does an index that names no view,
        // so an editor closed on the equalizer opens on the amplifier next time.
        default: return Text::viewAmp;
    }
}

// The scale is applied to the design size and cut to whole pixels: the default 0.75 gives 1200 x
// 675. It needs the base size to be set already, because the children are scaled from it.
void PraxelAudioApplicationEditor::restoreWindowSize()
{
    const double scale = scaleFromSession(praxelApplication.getSessionMetadata(Text::guiScalingFactor));
    setSize(static_cast<int>(designWidth * scale), static_cast<int>(designHeight * scale));
}

// Gives null for an index that names no view. The loop in showView uses the result without a test,
// so each index from stompboxView to effectsView needs a case here.
juce::Component* PraxelAudioApplicationEditor::getModuleView(int index)
{
    switch (index)
    {
        case stompboxView: return &stompboxesView;
        case amplifierView: return &amplifierViewComponent;
        case cabinetView: return &cabinetViewComponent;
        case equalizerView: return &equalizerViewComponent;
        case effectsView: return &effectsViewComponent;
        default: return nullptr;
    }
}

// Painting and layout ------------------------------------------------------------

void PraxelAudioApplicationEditor::paint(juce::Graphics& g)
{
    viewPictures.beforePaint(g);
    // The picture is stretched without regard to its own proportions, so the window is covered at
    // any size.
    background.drawPlaced(g, ImageHelper::getImage("Background.png"), getLocalBounds().toFloat(),
                          juce::RectanglePlacement::stretchToFit, juce::Graphics::mediumResamplingQuality);
}

void PraxelAudioApplicationEditor::layout()
{
    Corvane::juce_ext::ComponentResizeHelper* helper = getResizeHelper();
    // There is no helper until the constructor sets the base size, so a layout asked for earlier
    // does nothing.
    if (helper == nullptr)
        return;
    // All positions below are design units on a 1600 x 900 area, with c = 800 as the horizontal
    // middle; the helper turns them into the current scale.
    constexpr int W = designWidth, H = designHeight, c = W / 2;

    // The first placing, at scale 1, records the design size set here.
    auto place = [helper](juce::Component& child, int width, int height, int x, int y)
    {
        // The size is set only before the helper knows the child. Setting it again on a later
        // layout would put the design size back over the scaled one.
        if (! helper->isRegistered(child))
            child.setSize(width, height);
        helper->setCentrePosition(child, x, y);
    };

    // Half of the width left over goes on each side, which centres the view. The offset of 80
    // clears the top bar, whose controls are centred at 40.
    helper->setTopLeftPosition(stompboxesView, (W - StompboxesComponent::designWidth) / 2, 80);
    helper->setTopLeftPosition(amplifierViewComponent, 0, 0);
    helper->setTopLeftPosition(cabinetViewComponent, 0, 0);
    helper->setTopLeftPosition(equalizerViewComponent, 0, 0);
    helper->setTopLeftPosition(effectsViewComponent, (W - EffectsComponent::designWidth) / 2, 80);
    helper->setTopLeftPosition(looperView, 0, 80);
    helper->restoreCentrePosition(looperView);
    helper->setTopLeftPosition(footer, 0, 0);

    place(resizeButton, 36, 36, 40, 40);
    // The selector spans 610 to 990. The previous button, 614 to 642, and the next button, 958 to
    // 986, therefore sit inside its two ends, and the busy indicator lies over the previous
    // button. Moving or narrowing the selector means moving these three as well.
    place(presetSelector, 380, 36, c, 40);
    place(busyIndicator, 20, 20, c - 170, 40);
    place(previousButton, 28, 28, c - 172, 40);
    place(nextButton, 28, 28, c + 172, 40);
    place(saveButton, 36, 36, c + 212, 40);
    // Centred at 1334, the selector spans 1244 to 1424, and the lock button, 1392 to 1420, sits
    // inside its right end.
    place(routingSelector, 180, 36, W - 266, 40);
    place(routingLockButton, 28, 28, W - 194, 40);
    // Whole-number division makes W / 6 equal 266, so the field is centred at 244 and spans 194 to
    // 294. The tap button covers 244 to 288 of it, which leaves the left part for the left-aligned
    // tempo text.
    place(tempoField, 100, 36, W / 6 - 22, 40);
    helper->setLabelFontHeight(tempoField, 16.0f);
    place(tapButton, 44, 28, W / 6, 40);
    place(versionLabel, 80, 40, c, H - 18);
    helper->setLabelFontHeight(versionLabel, 12.0f);
    place(developerLabel, 200, 40, W - 154, H - 18);
    helper->setLabelFontHeight(developerLabel, 11.0f);
    place(logoButton, 36, 36, W - 40, 40);
    logoButton.setIconScale(0.75f);
    place(settingsButton, 36, 36, W - 80, 40);
    settingsButton.setIconScale(0.75f);
    place(midiButton, 36, 36, c - 212, 40);
    midiButton.setIconScale(0.75f);
    place(tunerButton, 36, 36, c - 252, 40);
    tunerButton.setIconScale(0.75f);

    // Only the centre is set for these popups, at 800, 450; unlike the controls above, they get no
    // size here.
    for (juce::Component* popup : { static_cast<juce::Component*>(&softwareUpdateView),
                                    static_cast<juce::Component*>(&midiSettingsPopup),
                                    static_cast<juce::Component*>(&tempoPopup),
                                    static_cast<juce::Component*>(&tunerPopup),
                                    static_cast<juce::Component*>(&presetMetafieldsEditor) })
        helper->setCentrePosition(*popup, W / 2, H / 2);
    // Has to follow the placing of the tuner button, since the mini tuner takes its centre from
    // it.
    helper->setCentreRelativeTo(miniTuner, tunerButton, 0, 0);

    // Uses the real window size and bypasses the helper, so the corner stays 16 pixels wide at
    // every scale.
    resizeCorner.setBounds(getWidth() - resizeCornerSize, getHeight() - resizeCornerSize, resizeCornerSize,
                           resizeCornerSize);
}

// View switching and refresh -----------------------------------------------------

void PraxelAudioApplicationEditor::showView(int index)
{
    // Set before the visibility changes, so getActiveView already gives the new index if a view
    // asks while it is being shown or hidden.
    activeViewIndex = index;
    for (int view = stompboxView; view <= effectsView; ++view)
        getModuleView(view)->setVisible(view == index);
    // A view shown again makes the copies it released all at once, not one
    // by one as it paints. A view hidden releases its own a while later.
    if (auto* shown = getModuleView(index))
        ScaledPicture::prepareWithin(*shown);
    // Stored on every switch and not at closing, so the next editor opens on this view however
    // this one ends.
    praxelApplication.setSessionMetadata(Text::activeView, Corvane::Variant(sessionTextOfView(index)));
}

void PraxelAudioApplicationEditor::toggleTunerVisibility()
{
    // Only the popup is switched here. The mini tuner's visibility and the tuner's own on or off
    // state follow on the next tick, in refreshTunerState.
    tunerPopup.setVisible(! tunerPopup.isVisible());
}

void PraxelAudioApplicationEditor::refreshViews()
{
    stompboxesView.refreshModuleEditors();
    amplifierViewComponent.refreshModuleEditors();
    cabinetViewComponent.refreshCabinetSelectors();
    equalizerViewComponent.repaint();
    effectsViewComponent.refreshModuleEditors();
    looperView.repaint();
    footer.repaint();
    refreshPresetSelector(true);
}

void PraxelAudioApplicationEditor::refreshPresetSelector(bool textOnly)
{
    topBar.refreshPresetSelector(textOnly);
}

void PraxelAudioApplicationEditor::buttonClicked(juce::Button* button)
{
    topBar.buttonClicked(button);
}

void PraxelAudioApplicationEditor::comboBoxChanged(juce::ComboBox* box)
{
    topBar.comboBoxChanged(box);
}

// Serves two senders. Whatever the preset manager sends ends in the first branch, so it can never
// be taken for a save request from the preset details popup.
void PraxelAudioApplicationEditor::onMessage(Corvane::MessageBroadcaster* broadcaster, const Corvane::Message& message)
{
    if (broadcaster == &presetManager)
    {
        if (PraxelPresetManagerPeer::isBankListChangedMessage(message.type))
            refreshPresetSelector(true);
        return;
    }
    // The payload is an untyped pointer, so type and sender name must both fit before it may be
    // cast. The name is compared as a juce::String to compare the characters and not the
    // addresses.
    if (message.type != 0 || message.sender == nullptr
        || juce::String(message.sender) != PresetMetafieldsEditorComponent::senderName || message.payload == nullptr)
        return;
    const auto* which = static_cast<const PresetMetafieldsEditorComponent::SaveMessage*>(message.payload);
    // Indices that name no preset save nothing.
    Corvane::ProgramBankAggregator& banks = praxelApplication.getProgramBankAggregator();
    // The bank index is tested first because getBank is called with it in the last condition. With
    // three banks, index 3 stops here before any bank is looked up.
    if (which->bankIndex < 0 || which->bankIndex >= banks.getNumBanks() || which->presetIndex < 0
        || which->presetIndex >= banks.getBank(which->bankIndex).getNumPrograms())
        return;
    presetManager.savePreset(which->bankIndex, which->presetIndex);
}

// The tick ------------------------------------------------------------------------

void PraxelAudioApplicationEditor::onIdle()
{
    // Runs on the message thread at the timer's interval, so most steps below compare first or set
    // a state that may already hold.
    PraxelAudioApplication& app = praxelApplication;
    // Read once, so that every control in this tick is set from the same answer.
    const bool loading = app.isLoadingProgramBanks();

    const Corvane::Variant& routingLock = app.getSessionMetadata(Text::routingLocked);
    // The metadata value is both the flag and the content: null means unlocked, and anything else
    // is the routing to hold, which is shown in place of the program's own.
    const bool locked = ! routingLock.isNull();
    routingSelector.setEnabled(! locked);

    // A single output channel always shows the first routing, whatever the
    // program or the lock says; showing their routing first would change the
    // box twice a tick, and repaint it for nothing.
    if (app.getTotalNumOutputChannels() <= 1)
    {
        // Id 1 is "MONO". The test avoids a needless change on every tick.
        if (routingSelector.getSelectedId() != 1)
            routingSelector.setSelectedIdQuietly(1);
    }
    else if (! routingSelector.isChangePending() && ! loading)
        showRouting(routingSelector, locked ? textOf(routingLock) : textOf(app.getProgramMetadata(Text::routing)));

    const int transport = app.looper.getTransportState();
    // The looper is bypassed only while its view is hidden and its transport is in a state other
    // than 0 or 1. Showing the view lifts the bypass on the next tick.
    app.looper.setBypassed(! looperView.isVisible() && transport != 0 && transport != 1);

    // These defaults stand while banks are loading, which disables stepping, saving and the preset
    // selector without touching the banks.
    bool ready = false, canStep = false, temporary = false;
    if (! loading)
    {
        ready = true;
        Corvane::ProgramBankAggregator& banks = app.getProgramBankAggregator();
        // The current bank is asked for only when there is one, and below, the current program
        // only when the bank holds at least one.
        if (banks.getNumBanks() > 0)
        {
            const Corvane::ProgramBank& bank = banks.getCurrentBank();
            // Stepping needs somewhere to go, so a bank with a single program leaves both arrow
            // buttons disabled.
            canStep = bank.getNumPrograms() >= 2;
            temporary = bank.getNumPrograms() > 0 && bank.getCurrentProgram().isTemporary();
        }
    }

    nextButton.setEnabled(canStep);
    previousButton.setEnabled(canStep);
    saveButton.setEnabled(ready);

    // Sent without notification, so mirroring the lock is not handled as if the user had clicked
    // the button.
    routingLockButton.setToggleState(locked, juce::dontSendNotification);

    presetSelector.setEnabled(ready);
    busyIndicator.setVisible(loading);

    // A red arrow marks a temporary current program; the colour returns to normal on the tick
    // after that ends.
    presetSelector.setColour(juce::ComboBox::arrowColourId,
                             temporary ? juce::Colours::red : juce::Colours::whitesmoke);

    // The module views get the tick whether or not they are the one showing. The two tuner
    // displays are left out, because refreshTunerState passes the tick to them only while they are
    // on screen.
    for (Corvane::juce_ext::AudioApplicationEditor* child :
         { static_cast<Corvane::juce_ext::AudioApplicationEditor*>(&stompboxesView),
           static_cast<Corvane::juce_ext::AudioApplicationEditor*>(&amplifierViewComponent),
           static_cast<Corvane::juce_ext::AudioApplicationEditor*>(&cabinetViewComponent),
           static_cast<Corvane::juce_ext::AudioApplicationEditor*>(&equalizerViewComponent),
           static_cast<Corvane::juce_ext::AudioApplicationEditor*>(&effectsViewComponent),
           static_cast<Corvane::juce_ext::AudioApplicationEditor*>(&footer),
           static_cast<Corvane::juce_ext::AudioApplicationEditor*>(&tempoPopup) })
        child->handleIdleTick(false);

    refreshTunerState();

    storeScale();

    // The field is written only when the tempo differs from the last one shown. JUCE closes a
    // label's open editor when its text is set, so writing on each tick would cut off a user who
    // is typing. After forgetShownTempo the remembered value is NaN, which differs from every
    // number, so the next tick writes the field again.
    if (juce::JUCEApplicationBase::isStandaloneApp())
        if (const std::optional<double> bpm = standaloneTempo(app); bpm.has_value() && *bpm != lastShownTempo)
        {
            tempoField.setText(TopBarActions::formatTempo(*bpm), juce::dontSendNotification);
            lastShownTempo = *bpm;
        }

    // The checker belongs to what every instance shares, so it ends with
    // the last instance rather than at process exit.
    if (versionChecker == nullptr)
        versionChecker = &static_cast<PluginVersionChecker&>(app.getSharedEditorObjects().getVersionChecker(
            [] { return std::make_unique<PluginVersionChecker>(); }));

    // Polled on each tick, so the red badge on the settings button comes and goes with the muting
    // of the standalone input.
    if (isStandaloneInputMuted())
    {
        settingsButton.setNotificationBadgeColour(juce::Colours::red);
        settingsButton.setNotificationBadgeVisible(true);
    }
    else
        settingsButton.setNotificationBadgeVisible(false);

    refreshMidiLearnAlert();
}

// Writes the scale only if the stored value is missing, unusable or different, so an unchanged
// window does not touch the session on every tick. Growing from 1200 to 1600 pixels wide moves the
// stored value from 0.75 to 1.0, and the following tick finds them equal.
void PraxelAudioApplicationEditor::storeScale()
{
    // Without a helper the editor counts as unscaled.
    const double scale = getResizeHelper() != nullptr ? getResizeHelper()->getScale() : 1.0;
    const Corvane::Variant& storedScale = praxelApplication.getSessionMetadata(Text::guiScalingFactor);
    if (! storedScale.isNumber() || ! std::isfinite(storedScale.toDouble()) || ! std::isfinite(scale)
        || storedScale.toDouble() != scale)
        praxelApplication.setSessionMetadata(Text::guiScalingFactor, Corvane::Variant(scale));
}

// Keeps the tuner's status parameter in line with what is on screen: on while the popup or the
// mini tuner shows, off when neither does, with 0.5 as the dividing value.
void PraxelAudioApplicationEditor::refreshTunerState()
{
    Corvane::GuitarTuner& tuner = praxelApplication.tuner;
    const float status = tuner.getParameterValue(Corvane::GuitarTuner::statusParameter);
    const bool popupShowing = Corvane::juce_ext::isShowingOnScreen(tunerPopup);
    const bool miniShowing = Corvane::juce_ext::isShowingOnScreen(miniTuner);
    // Both flags were read before the mini tuner's visibility is updated below, so a mini tuner
    // that first appears in this tick switches the status on in the next one.
    if (status >= 0.5f && ! popupShowing && ! miniShowing)
        tuner.setParameterValue(Corvane::GuitarTuner::statusParameter, 0.0f);
    else if (status < 0.5f && (popupShowing || miniShowing))
        tuner.setParameterValue(Corvane::GuitarTuner::statusParameter, 1.0f);

    if (popupShowing)
        tunerPopup.handleIdleTick(false);

    const Corvane::Variant& miniVisibility = praxelApplication.getSessionMetadata(Text::tunerMiniVisibility);
    // The two displays exclude each other: an open popup hides the mini tuner, which returns once
    // the popup closes if the session still holds true. Metadata that is missing or not a bool
    // counts as hidden.
    miniTuner.setVisible(! tunerPopup.isVisible() && miniVisibility.isBool() && miniVisibility.getBool());
    // Asked afresh, because the line above may just have changed what is showing.
    if (Corvane::juce_ext::isShowingOnScreen(miniTuner) && ! Corvane::juce_ext::isShowingOnScreen(tunerPopup))
        miniTuner.handleIdleTick(false);
}

// Follows the application's learn state by polling. While a learn is armed the alert is brought up
// once; when the learn ends by itself, the alert is closed with result 0, whose callback refreshes
// the MIDI tables and then calls onMidiLearnAlertDismissed.
void PraxelAudioApplicationEditor::refreshMidiLearnAlert()
{
    if (praxelApplication.isMidiLearning())
    {
        if (midiLearnAlert == nullptr)
        {
            midiLearnAlert = std::make_unique<MidiLearnAlertWindow>("MIDI Binding",
                                                                    "Touch the MIDI control to bind this functionality");
            midiLearnAlert->setAlwaysOnTop(true);
        }
        // An alert that is already up is left alone; otherwise each tick of a waiting learn would
        // enter the modal state again.
        if (juce::Component::getCurrentlyModalComponent() == midiLearnAlert.get() || midiLearnAlert->isVisible())
            return;
        // The alert may end after this editor or the MIDI popup is gone; each
        // step looks first whether its target is still there.
        juce::Component::SafePointer<PraxelAudioApplicationEditor> editor(this);
        juce::Component::SafePointer<MidiSettingsComponent> popup(&midiSettingsPopup);
        // The final false tells JUCE not to delete the window on dismissal: the unique_ptr owns
        // it, and the same window serves the next learn.
        midiLearnAlert->enterModalState(true, juce::ModalCallbackFunction::create([editor, popup](int result)
        {
            if (result == 0 && popup != nullptr)
                popup->refreshTables();
            if (editor != nullptr)
                editor->onMidiLearnAlertDismissed();
        }), false);
        return;
    }
    // Only an alert that is the current modal component is closed, so ticks without a learn leave
    // other modal windows alone.
    if (midiLearnAlert != nullptr && juce::Component::getCurrentlyModalComponent() == midiLearnAlert.get())
        midiLearnAlert->exitModalState(0);
}

// The learn has to be cancelled here: if the alert is dismissed while it is still armed, the next
// tick would find it waiting and bring the alert straight back.
void PraxelAudioApplicationEditor::onMidiLearnAlertDismissed()
{
    // A learn that already completed is only disarmed again.
    praxelApplication.cancelMidiLearn();
    // The window is kept for reuse, so it must be hidden. Left visible, it would make
    // refreshMidiLearnAlert return early on the next learn, without the modal state and its
    // callback.
    if (midiLearnAlert != nullptr)
        midiLearnAlert->setVisible(false);
}
