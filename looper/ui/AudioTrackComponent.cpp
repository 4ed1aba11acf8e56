/*
 * Shows one track as a row: a header with name, buttons, sliders and meters, and the waveform to
 * its right. User input reaches the AudioTrack through the listener callbacks, and the refresh
 * methods copy the track's state back into the controls without notification, so the two
 * directions do not feed each other. Header geometry comes from the main component's layout, and
 * the transport state that drives the meters comes from the processor.
 */
#include "looper/ui/AudioTrackComponent.h"

#include "looper/AudioTrack.h"
#include "looper/LevelLaw.h"
#include "looper/VorloAudioProcessor.h"
#include "looper/ui/ToggleState.h"
#include "looper/ui/TrackColours.h"
#include "looper/ui/VorloMainComponent.h"
#include "looper/ui/VorloPalette.h"

#include <cmath>

AudioTrackComponent::AudioTrackComponent(AudioTrack& shownTrack, VorloAudioProcessor& engine,
                                         VorloMainComponent& owner, const PlayHeadInfo& tempo)
    : track(shownTrack),
      processor(engine),
      mainComponent(owner),
      waveformDisplay(*this, tempo, shownTrack),
      trackColours(VorloTrackColours::makeTrackColours()),
      waveColours(VorloTrackColours::makeWaveColours())
{
    addAndMakeVisible(nameLabel);
    nameLabel.setText(track.getName(), juce::dontSendNotification);
    // One click opens the editor, and losing the focus keeps the typed text instead of dropping
    // it.
    nameLabel.setEditable(true, false, false);
    nameLabel.setColour(juce::Label::backgroundColourId, VorloPalette::getBackgroundColour());
    // Only typing fires this: every other text change is made without notification.
    nameLabel.onTextChange = [this] { track.setName(nameLabel.getText()); };

    struct Toggle
    {
        // A reference, so that the const entries of the table below still reach the real buttons.
        juce::TextButton& button;
        const char* tooltip;
        juce::Colour on;
    };
    for (const auto& t : { Toggle { recordButton, "Record", juce::Colours::red },
                           Toggle { muteButton, "Mute", juce::Colours::blue },
                           Toggle { soloButton, "Solo", juce::Colours::yellow } })
    {
        addAndMakeVisible(t.button);
        // JUCE flips the state before it calls the listeners, so buttonClicked reads the new one.
        t.button.setClickingTogglesState(true);
        t.button.setTooltip(t.tooltip);
        t.button.setColour(juce::TextButton::buttonOnColourId, t.on);
        t.button.addListener(this);
    }
    soloButton.setColour(juce::TextButton::textColourOnId, juce::Colours::black);

    for (auto* s : { &levelSlider, &panSlider })
    {
        addAndMakeVisible(*s);
        s->addListener(this);
        s->setSliderStyle(juce::Slider::LinearHorizontal);
        s->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        // A press beside the thumb does not make the value jump there; dragging moves it from
        // where it was.
        s->setSliderSnapsToMousePosition(false);
    }
    levelSlider.setRange(0.0, 1.0);
    // The listener is already attached, so a notification here would write 0.75 over the track's
    // own level. The stored values appear with refreshControls.
    levelSlider.setValue(0.75, juce::dontSendNotification);
    levelSlider.setDoubleClickReturnValue(true, 0.75);
    panSlider.setRange(-1.0, 1.0);
    panSlider.setValue(0.0, juce::dontSendNotification);
    panSlider.setDoubleClickReturnValue(true, 0.0);

    for (auto* l : { &levelValueLabel, &panValueLabel })
    {
        // Added hidden: sliderDragStarted shows the label and sliderDragEnded hides it again.
        addChildComponent(*l);
        l->setColour(juce::Label::backgroundColourId, VorloPalette::getControlBackgroundColour());
        l->setEditable(false, false, false);
        l->setJustificationType(juce::Justification::centred);
    }

    addAndMakeVisible(waveformDisplay);
    for (auto& meter : levelMeters)
    {
        meter = std::make_unique<LevelMeterComponent>(VorloPalette::getAccentColour(), VorloPalette::getBlackColour(),
                                                      36, juce::String());
        addAndMakeVisible(*meter);
    }

    // Clicks on free parts of the row go on to the main view's timeline editing.
    setInterceptsMouseClicks(false, true);
    // The row fills itself, so the view need not paint behind it.
    setOpaque(true);
}

AudioTrackComponent::~AudioTrackComponent() = default;

// The event is passed on unconverted, so its position stays relative to the component it was made
// for. A receiver that needs its own coordinates must convert it; mouseDrag and mouseUp work
// alike.
void AudioTrackComponent::mouseDown(const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseDown(e);
}

void AudioTrackComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseDrag(e);
}

void AudioTrackComponent::mouseUp(const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseUp(e);
}

void AudioTrackComponent::paint(juce::Graphics& g)
{
    const int h = getHeight();
    // Must cover the whole row, because the component is declared opaque and nothing is painted
    // behind it.
    g.fillAll(VorloPalette::getPanelColour());
    g.setColour(VorloTrackColours::lookUp(trackColours, track.getIndex()).withMultipliedAlpha(0.9f));
    g.fillRect(getLocalBounds().withRight(20));
    g.setColour(VorloPalette::getBlackColour());
    // Whole pixels: a one-pixel line between two would show as two grey ones.
    g.drawVerticalLine(20, 0.0f, static_cast<float>(h));
    g.setColour(VorloPalette::getTextColour());
    g.drawText(juce::String(track.getIndex() + 1), juce::Rectangle<int>(0, 8, 20, 20), juce::Justification::centred);

    const auto markColour = VorloPalette::getPanelColour().brighter(0.25f);
    // Children paint after this method, so the marks lie beneath the sliders. They are left out
    // when resized found no room for the sliders.
    if (levelSlider.isVisible())
    {
        const auto b = levelSlider.getBounds().toFloat();
        const float x = b.getX() + 0.7f * b.getWidth();
        g.setColour(markColour);
        g.drawVerticalLine(juce::roundToInt(x), b.getY() + 3.0f, b.getBottom() - 3.0f);
    }
    if (panSlider.isVisible())
    {
        const auto b = panSlider.getBounds().toFloat();
        // The pan range is symmetric, so the middle of the slider stands for 0.
        const float x = b.getX() + 0.5f * b.getWidth();
        g.setColour(markColour);
        g.drawVerticalLine(juce::roundToInt(x), b.getY() + 4.0f, b.getBottom() - 4.0f);
        g.setColour(VorloPalette::getTextColour());
        g.setFont(10.0f);
        const auto letters = panSlider.getBounds().expanded(2, 0);
        g.drawText("L", letters, juce::Justification::centredLeft);
        g.drawText("R", letters, juce::Justification::centredRight);
    }
}

void AudioTrackComponent::paintOverChildren(juce::Graphics& g)
{
    // Read at paint time, so a new selection shows with the row's next repaint. Tracks are
    // compared by index, and nothing may be selected at all.
    const auto* selected = mainComponent.getSelectedTrack();
    if (selected != nullptr && selected->getTrack().getIndex() == track.getIndex())
        g.fillAll(juce::Colours::white.withAlpha(0.035f));
}

void AudioTrackComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto& layout = mainComponent.getLayout();
    const double hw = layout.getHeaderWidth();
    const int m = layout.leftMargin;
    const int h95 = static_cast<int>(hw - 0.05 * hw);

    // The buttons are laid out from the right. With a header of 400 and a margin of 0, h95 is 380,
    // so record sits at 348, solo at 324 and mute at 300; the name then runs from 28 to 292.
    const int recordX = m + h95 - 32;
    const int soloX = recordX - 24;
    const int muteX = soloX - 24;
    recordButton.setBounds(recordX, 8, 20, 20);
    soloButton.setBounds(soloX, 8, 20, 20);
    muteButton.setBounds(muteX, 8, 20, 20);
    // The width is held at 0 or more, as a narrow header can put muteX below 36.
    nameLabel.setBounds(28, 8, juce::jmax(0, muteX - 36), 20);
    // From a height of 68 on, the sliders start at 40. In lower rows they move up so that their 28
    // pixels end at the bottom edge: a height of 54 puts them at 26.
    const int sliderY = juce::jmin(48, h - 20) - 8;
    levelSlider.setBounds(28, sliderY, nameLabel.getWidth(), 28);
    // The three buttons span 68 pixels, so the pan slider is 64 wide, two pixels in from either
    // end.
    panSlider.setBounds(muteX + 2, sliderY, juce::jmax(4, recordX + 20 - muteX) - 4, 28);
    // In rows lower than this the sliders would climb further into the line of buttons, so they
    // are hidden.
    const bool roomForSliders = h >= 54;
    levelSlider.setVisible(roomForSliders);
    panSlider.setVisible(roomForSliders);

    // During a drag the level text covers the name and the pan text covers the three buttons, so
    // neither needs space of its own.
    levelValueLabel.setSize(nameLabel.getWidth(), 20);
    levelValueLabel.setCentrePosition(nameLabel.getBounds().getCentre());
    panValueLabel.setSize(recordX + 20 - muteX, 20);
    panValueLabel.setCentrePosition(soloButton.getBounds().getCentre());

    waveformDisplay.setBounds(static_cast<int>(hw), 0, static_cast<int>(w - hw), h);
    const int meterWidth = static_cast<int>(0.025 * hw);
    levelMeters[0]->setBounds(h95, 1, meterWidth, h - 1);
    // The extra 1.0 leaves a gap of one pixel: with a header of 400 the first meter covers 380 to
    // 389 and the second starts at 391.
    levelMeters[1]->setBounds(h95 + static_cast<int>(0.025 * hw + 1.0), 1, meterWidth, h - 1);
}

void AudioTrackComponent::refreshMeters()
{
    // Read once, so that the repaint and both meters go by the same state.
    const int state = processor.getTransportState();
    // Only an armed track gets its waveform repainted on each call while recording.
    if (state == VorloAudioProcessor::record && track.isRecordArmed())
        waveformDisplay.repaint();
    const bool running = state == VorloAudioProcessor::play || state == VorloAudioProcessor::record;
    // When the transport is neither playing nor recording, the meters go to 0 instead of holding
    // the last level.
    levelMeters[0]->setLevel(running ? track.getMeterLevel(0) : 0.0f);
    levelMeters[1]->setLevel(running ? track.getMeterLevel(1) : 0.0f);
}

void AudioTrackComponent::refreshControls()
{
    // With a notification, the callbacks would write the values back to the track and send the
    // record and solo messages again.
    muteButton.setToggleState(track.isMuted(), juce::dontSendNotification);
    soloButton.setToggleState(track.isSolo(), juce::dontSendNotification);
    recordButton.setToggleState(track.isRecordArmed(), juce::dontSendNotification);
    levelSlider.setValue(track.getLevel(), juce::dontSendNotification);
    panSlider.setValue(track.getPan(), juce::dontSendNotification);
    nameLabel.setText(track.getName(), juce::dontSendNotification);
    // Silent changes do not reach buttonClicked, which otherwise updates the look, so it is done
    // here.
    for (auto* b : { &muteButton, &soloButton, &recordButton })
        VorloUI::showToggleState(*b);
}

void AudioTrackComponent::refresh()
{
    refreshControls();
    waveformDisplay.refreshThumbnails();
}

void AudioTrackComponent::buttonClicked(juce::Button* button)
{
    const bool on = button->getToggleState();
    VorloUI::showToggleState(*button);
    if (button == &recordButton)
    {
        // The track is set first because refreshMeters asks it whether it is armed. The message
        // goes last, so its receivers find the new state.
        track.setRecordArmed(on);
        refreshMeters();
        waveformDisplay.refreshThumbnails();
        sendActionMessage(recordStateChangedEvent);
    }
    else if (button == &muteButton)
        track.setMute(on);
    else if (button == &soloButton)
    {
        track.setSolo(on);
        sendActionMessage(soloStateChangedEvent);
    }
}

void AudioTrackComponent::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &levelSlider)
    {
        // Set before the text is updated: the label reads the level back from the track, not from
        // the slider.
        track.setLevel(static_cast<float>(levelSlider.getValue()));
        updateLevelText();
    }
    else if (slider == &panSlider)
    {
        track.setPan(static_cast<float>(panSlider.getValue()));
        updatePanText();
    }
}

void AudioTrackComponent::sliderDragStarted(juce::Slider* slider)
{
    if (slider == &levelSlider)
    {
        levelValueLabel.setVisible(true);
        // A drag can start without changing the value, and then sliderValueChanged does not run;
        // without this call the label would show its previous text.
        updateLevelText();
    }
    else if (slider == &panSlider)
    {
        panValueLabel.setVisible(true);
        updatePanText();
    }
}

void AudioTrackComponent::sliderDragEnded(juce::Slider* slider)
{
    if (slider == &levelSlider)
        levelValueLabel.setVisible(false);
    else if (slider == &panSlider)
        panValueLabel.setVisible(false);
}

void AudioTrackComponent::actionListenerCallback(const juce::String& message)
{
    if (message == AudioTrack::audioTakesUpdatedEvent)
        waveformDisplay.refreshThumbnails();
}

juce::String AudioTrackComponent::levelText(float position)
{
    // Rounded first, so the unity position reads 0.00 dB, never -0.00 dB.
    double d = std::round(static_cast<double>(levelToDecibels(position)) * 100.0) / 100.0;
    // Negative zero compares equal to 0.0, so this replaces it: -0.004 rounds to -0.0 and becomes
    // plain 0.0.
    if (d == 0.0)
        d = 0.0;
    // Only the plus sign is added by hand; a negative number brings its own. 1.5 reads "+1.50 dB".
    return (d > 0.0 ? "+" : "") + juce::String(d, 2) + " dB";
}

juce::String AudioTrackComponent::panText(float pan)
{
    if (pan == 0.0f)
        return "C";
    // Cut, not rounded: 0.257 reads "25% R". Only an exact 0 gives "C", so 0.004 reads "0% R".
    const int percent = static_cast<int>(std::abs(pan) * 100.0f);
    return juce::String(percent) + (pan < 0.0f ? "% L" : "% R");
}

void AudioTrackComponent::updateLevelText()
{
    levelValueLabel.setText(levelText(track.getLevel()), juce::dontSendNotification);
}

void AudioTrackComponent::updatePanText()
{
    panValueLabel.setText(panText(track.getPan()), juce::dontSendNotification);
}
