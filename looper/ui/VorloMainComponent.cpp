/*
 * Runs the looper's main view between the user and the engine. Clicks, slider moves and edited
 * fields go to the engine, and widgets are set from engine state without notifications, so a
 * refresh does not come back as a user edit. A 60 Hz timer follows the play head, scrolls the view
 * and feeds the meters. The layout helper turns samples into x positions and back using a cached
 * width and scale, which must be recomputed after a resize or zoom. Project operations report back
 * as action messages, which drive a progress overlay and drop take pointers around a load.
 */
#include "looper/ui/VorloMainComponent.h"

#include "core/files/File.h"
#include "framework/juce_ext/JuceConversions.h"
#include "looper/LevelLaw.h"
#include "looper/VorloAudioProcessor.h"
#include "looper/ui/ToggleState.h"
#include "looper/ui/VorloAlerts.h"
#include "looper/ui/VorloPalette.h"
#include "ui/platform/FileChooserService.h"

#include <cmath>

namespace
{
// Sets how many strips are built as well as how the height is divided, so the engine must provide
// tracks 0 to 7.
constexpr int numRows = 8;
// The zoom slider holds 121 minus the view length, and 121 is the sum of these two limits.
// Changing either one means changing that number wherever the slider is set or read.
constexpr float minimumViewSeconds = 1.0f;
constexpr float maximumViewSeconds = 120.0f;
// The scroll bar starts with this much time and gains the same amount each time it is pushed to
// its end.
constexpr double scrollExtensionSeconds = 30.0;

juce::String padded(int value, int digits)
{
    return juce::String(value).paddedLeft('0', digits);
}

// Digits alone, as a number clamped to 1..64; long runs of digits cannot overflow.
int clampedSignaturePart(const juce::String& digits)
{
    // Leading zeros go first so that they do not count as length: "007" gives 7, "0" becomes empty
    // and is raised to 1, and "1000" has four significant digits and gives 64 without being
    // parsed.
    const auto significant = digits.trimCharactersAtStart("0");
    if (significant.length() > 3)
        return 64;
    return juce::jlimit(1, 64, significant.getIntValue());
}
} // namespace

// Geometry ----------------------------------------------------------------------

double VorloMainComponent::TimelineLayout::getHeaderWidth() const
{
    // A tenth of the width, but at least 256 pixels: a view 1000 wide gets 256, one 3000 wide gets
    // 300.
    const float tenth = 0.1f * static_cast<float>(owner->getWidth());
    return juce::jmax(256.0, static_cast<double>(tenth));
}

int VorloMainComponent::TimelineLayout::getTimelineX() const
{
    return static_cast<int>(getHeaderWidth() + leftMargin);
}

void VorloMainComponent::TimelineLayout::recompute()
{
    // These three values are a snapshot of the component's width and the engine's view length.
    // sampleToX mixes them with live engine values, so after either changes this has to run before
    // positions are asked for.
    timelineWidth = owner->getWidth() - (getTimelineX() + rightMargin);
    viewLengthSeconds = owner->processor.getWaveformViewSizeSeconds();
    pixelsPerSecond = timelineWidth / viewLengthSeconds;
}

int VorloMainComponent::TimelineLayout::getRowsHeight() const
{
    return owner->getHeight() - tracksTop - bottomBarHeight;
}

int VorloMainComponent::TimelineLayout::getRowHeight() const
{
    // Integer division: 600 pixels give rows of 75, while 605 also give 75 and leave 5 pixels
    // unused below the last row.
    return getRowsHeight() / numRows;
}

double VorloMainComponent::TimelineLayout::sampleToX(double sampleIndex) const
{
    const auto& engine = owner->processor;
    const float length = engine.getWaveformViewSizeSeconds();
    const float offset = engine.getWaveformViewOffsetSeconds();
    // The sample's share of the view length is scaled to pixels, then the scrolled-off part is
    // subtracted. With a 20 s view at offset 10 s, 48000 Hz and a timeline 1000 wide, sample
    // 720000 (15 s) gives 750 - 10 * 50 = 250 pixels right of the timeline's start. Samples
    // outside the view give positions outside the timeline; nothing is clamped.
    const float share = static_cast<float>(sampleIndex) / (length * engine.getSampleRate())
                      * static_cast<float>(timelineWidth);
    return static_cast<double>(share) + (getTimelineX() - static_cast<double>(offset) * pixelsPerSecond);
}

int VorloMainComponent::TimelineLayout::xToSample(float x) const
{
    const auto& engine = owner->processor;
    // The reverse of sampleToX: with the same 20 s view at offset 10 s, 250 pixels into 1000 is 5
    // s, plus 10 s, which is sample 720000 at 48000 Hz. An x left of the timeline can give a
    // negative sample, and the result is cut to a whole sample.
    const float seconds = (x - static_cast<float>(getTimelineX())) / static_cast<float>(timelineWidth)
                            * engine.getWaveformViewSizeSeconds()
                        + engine.getWaveformViewOffsetSeconds();
    return static_cast<int>(seconds * engine.getSampleRate());
}

juce::Rectangle<int> VorloMainComponent::TimelineLayout::getTimelineArea(bool withRuler) const
{
    const int ht = getRowsHeight();
    if (withRuler)
        return { getTimelineX(), tracksTop - rulerHeight, timelineWidth, ht + rulerHeight };
    return { getTimelineX(), tracksTop, timelineWidth, ht };
}

juce::Rectangle<int> VorloMainComponent::TimelineLayout::getTrackHeaderArea(bool full) const
{
    const double hw = getHeaderWidth();
    // Without full, 5 percent is left free at the right: a header of 256 becomes 243.
    const int width = full ? static_cast<int>(hw) : static_cast<int>(hw - 0.05f * hw);
    return { leftMargin, 0, width, (getRowsHeight() + rulerHeight) / numRows };
}

int VorloMainComponent::TimelineLayout::getSnappedX(int x) const
{
    const auto& engine = owner->processor;
    if (!engine.getSnap())
        return x;
    // Snapping works on samples, so the position goes from pixels to a sample, to the beat the
    // engine picks, and back to pixels. With snap off, x is returned untouched.
    return static_cast<int>(sampleToX(engine.snapToBeat(xToSample(static_cast<float>(x)))));
}

// Construction ------------------------------------------------------------------

VorloMainComponent::VorloMainComponent(VorloAudioProcessor& engine)
    : processor(engine),
      renderOptions(engine),
      levelMeterLeft(VorloPalette::getAccentColour(), VorloPalette::getBlackColour(), 36, juce::String()),
      levelMeterRight(VorloPalette::getAccentColour(), VorloPalette::getBlackColour(), 36, juce::String()),
      tooltips(*this, 700),
      tapClock([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    // recompute reads through owner, so owner has to be set first. The component still has no size
    // here; the setSize call near the end triggers resized, which computes the real values.
    layout.owner = this;
    layout.recompute();

    processor.addActionListener(this);

    addKeyListener(this);

    addAndMakeVisible(timeScrollBar);
    timeScrollBar.setRangeLimits(0.0, scrollExtensionSeconds, juce::dontSendNotification);
    timeScrollBar.addListener(this);

    for (int i = 0; i < numRows; ++i)
    {
        auto& track = processor.getTrack(i);
        // Messages travel in two steps: the track tells its strip, and the strip tells this view.
        // The destructor undoes both registrations.
        auto* strip = trackComponents.add(new AudioTrackComponent(track, processor, *this, processor.getPlayHeadInfo()));
        addAndMakeVisible(strip);
        strip->addActionListener(this);
        track.addActionListener(strip);
    }

    const auto on = VorloPalette::getAccentColour().darker(0.5f);
    setupButton(metronomeButton, true, on, juce::KeyPress('m'), "Metronome");
    setupButton(countInButton, true, on, juce::KeyPress('c'), "Count-in");
    setupButton(rewindButton, false, on, juce::KeyPress(juce::KeyPress::backspaceKey), "Rewind");
    setupButton(playButton, true, on, juce::KeyPress(juce::KeyPress::spaceKey), "Play");
    setupButton(recordButton, true, juce::Colours::red,
                juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::commandModifier, 0), "Record");
    setupButton(loopButton, true, on, juce::KeyPress('l'), "Loop");
    setupButton(tapTempoButton, false, on, juce::KeyPress('t'), "Tap Tempo");
    setupButton(snapButton, true, on, juce::KeyPress('s'), "Snap to grid");
    // Set from the engine because its snap state may already differ from the button's default.
    snapButton.setToggleState(processor.getSnap(), juce::dontSendNotification);
    setupButton(scissorsButton, true, on, juce::KeyPress('x'), "Cut Mode");
    setupButton(zoomInButton, false, on, juce::KeyPress('+'), "Zoom-in");
    setupButton(zoomOutButton, false, on, juce::KeyPress('-'), "Zoom-out");
    addAndMakeVisible(menuButton);
    menuButton.setWantsKeyboardFocus(false);
    // The menu is built on each click, so its greyed-out entries match the project state at that
    // moment.
    menuButton.onClick = [this] { createProjectMenu().showMenuAsync(getProjectMenuOptions()); };

    addAndMakeVisible(zoomSlider);
    zoomSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    zoomSlider.setRange(minimumViewSeconds, maximumViewSeconds);
    // The scale is reversed so that moving right zooms in: value 120 shows 1 s and value 1 shows
    // 120 s. The double-click value of 101 stands for a 20 s view.
    zoomSlider.setValue(121.0 - processor.getWaveformViewSizeSeconds(), juce::dontSendNotification);
    zoomSlider.setDoubleClickReturnValue(true, 101.0);
    zoomSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    zoomSlider.setSliderSnapsToMousePosition(false);
    zoomSlider.addListener(this);

    addAndMakeVisible(metronomeLevelSlider);
    metronomeLevelSlider.setSliderStyle(juce::Slider::LinearBarVertical);
    metronomeLevelSlider.setRange(0.0, 1.0);
    metronomeLevelSlider.setValue(0.75, juce::dontSendNotification);
    metronomeLevelSlider.setDoubleClickReturnValue(true, 0.75);
    metronomeLevelSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    metronomeLevelSlider.setSliderSnapsToMousePosition(false);
    metronomeLevelSlider.setColour(juce::Slider::trackColourId, VorloPalette::getControlBackgroundColour());
    metronomeLevelSlider.setColour(juce::Slider::thumbColourId, VorloPalette::getAccentColour());
    metronomeLevelSlider.addListener(this);

    addAndMakeVisible(masterLevelKnob);
    masterLevelKnob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    masterLevelKnob.setRange(0.0, 1.0);
    masterLevelKnob.setValue(0.75, juce::dontSendNotification);
    masterLevelKnob.setDoubleClickReturnValue(true, 0.75);
    masterLevelKnob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    masterLevelKnob.setSliderSnapsToMousePosition(false);
    // The knob sweeps 1.75 pi, or 315 degrees, and the last argument makes it stop at the ends
    // instead of jumping from full to zero.
    masterLevelKnob.setRotaryParameters(juce::MathConstants<float>::pi * 1.2f,
                                        juce::MathConstants<float>::pi * 2.95f, true);
    masterLevelKnob.addListener(this);

    for (auto* l : { &timeLabel, &barsBeatsLabel })
    {
        addAndMakeVisible(*l);
        l->setJustificationType(juce::Justification::centredLeft);
    }
    timeLabel.setText("0:00.000", juce::dontSendNotification);
    barsBeatsLabel.setText("1.1.00", juce::dontSendNotification);

    for (auto* l : { &tempoLabel, &timeSignatureLabel })
    {
        addAndMakeVisible(*l);
        l->setEditable(true, false, false);
        l->setJustificationType(juce::Justification::centred);
        l->setColour(juce::Label::backgroundColourId, VorloPalette::getControlBackgroundColour());
    }
    tempoLabel.setText("120.0", juce::dontSendNotification);
    tempoLabel.onTextChange = [this] { tempoEdited(); };
    timeSignatureLabel.setText("4/4", juce::dontSendNotification);
    timeSignatureLabel.onTextChange = [this] { signatureEdited(); };

    addAndMakeVisible(projectNameLabel);
    projectNameLabel.setColour(juce::Label::backgroundColourId, VorloPalette::getControlBackgroundColour());
    projectNameLabel.setText(processor.getProjectName(), juce::dontSendNotification);
    projectNameLabel.setEditable(true, true, true);
    projectNameLabel.onTextChange = [this] { processor.setProjectName(projectNameLabel.getText()); };

    // Added hidden; it appears only while the master knob is being dragged.
    addChildComponent(masterLevelValueLabel);
    masterLevelValueLabel.setColour(juce::Label::backgroundColourId, VorloPalette::getControlBackgroundColour());
    masterLevelValueLabel.setEditable(false, false, false);
    masterLevelValueLabel.setJustificationType(juce::Justification::centred);

    for (auto* meter : { &levelMeterLeft, &levelMeterRight })
    {
        meter->setOrientation(LevelMeterComponent::horizontal);
        meter->setFillFromStart(true);
        meter->setBackgroundColour(VorloPalette::getControlBackgroundColour());
        meter->setLevelColour(VorloPalette::getAccentColour());
        addAndMakeVisible(*meter);
    }

    addChildComponent(renderOptions);

    // Leaves exactly 600 pixels for the rows, 75 for each strip. This comes after the children are
    // set up because it calls resized, which places the strips and buttons.
    setSize(1000, layout.tracksTop + layout.bottomBarHeight + 600);
    refreshTransportButtons();
    refreshReadouts();
    // Started last so that the first tick finds the strips and meters in place.
    startTimerHz(60);
    setWantsKeyboardFocus(true);
}

VorloMainComponent::~VorloMainComponent()
{
    // No tick may reach the strips while they are being taken apart, so the timer stops before
    // anything else.
    stopTimer();
    for (int i = 0; i < trackComponents.size(); ++i)
    {
        auto* strip = trackComponents.getUnchecked(i);
        strip->removeActionListener(this);
        // The tracks belong to the engine, which goes on after this view, so they must not keep a
        // pointer to a strip that goes away with it.
        strip->getTrack().removeActionListener(strip);
    }
    processor.removeActionListener(this);
    removeKeyListener(this);
    selectedTrack = nullptr;
    draggedTrack = nullptr;
}

void VorloMainComponent::setupButton(juce::Button& button, bool toggles, juce::Colour onColour,
                                     const juce::KeyPress& shortcut, const juce::String& tooltip)
{
    // With toggling on, JUCE flips the state before it calls buttonClicked, so that method reads
    // the new state. The other buttons act once per click.
    button.setClickingTogglesState(toggles);
    button.setColour(juce::TextButton::buttonOnColourId, onColour);
    button.addListener(this);
    button.addShortcut(shortcut);
    button.setTooltip(tooltip);
    // Keeps a click from taking the keyboard focus away from the view.
    button.setWantsKeyboardFocus(false);
    addAndMakeVisible(button);
}

// Layout ------------------------------------------------------------------------

void VorloMainComponent::resized()
{
    // The bounds below use the cached timeline width, so it must be brought up to date first.
    layout.recompute();
    const int w = getWidth(), h = getHeight();
    const double hw = layout.getHeaderWidth();
    const int m = layout.leftMargin;

    timeScrollBar.setBounds(layout.getTimelineX(), layout.tracksTop - layout.rulerHeight - 11, layout.timelineWidth, 9);

    const int hr = layout.getRowHeight();
    for (int i = 0; i < trackComponents.size(); ++i)
        trackComponents.getUnchecked(i)->setBounds(m, layout.tracksTop + i * hr, w - m - layout.rightMargin, hr);

    juce::Button* transport[] = { &metronomeButton, &tapTempoButton, &countInButton, &rewindButton,
                                  &playButton,      &recordButton,   &loopButton };
    // Centre offsets from the play button, in the order of the array above. Buttons are 48 wide,
    // so steps of 52 leave gaps of 4. The 104 between metronome and tap tempo leaves 56, which
    // holds the 48 wide tempo and signature fields with 4 on each side.
    const int offsets[] = { -312, -208, -104, -52, 0, 52, 104 };
    for (auto* b : transport)
        b->setSize(48, 48);
    playButton.setCentrePosition(w / 2, h - layout.bottomBarHeight / 2);
    const int cx = playButton.getX() + playButton.getWidth() / 2;
    const int cy = playButton.getY() + playButton.getHeight() / 2;
    for (int i = 0; i < 7; ++i)
        transport[i]->setCentrePosition(cx + offsets[i], cy);

    barsBeatsLabel.setBounds(loopButton.getRight() + 56, loopButton.getY(), 120, 24);
    timeLabel.setBounds(barsBeatsLabel.getX(), barsBeatsLabel.getBottom(), 120, 24);
    tempoLabel.setBounds(metronomeButton.getRight() + 4, metronomeButton.getY(), 48, 23);
    timeSignatureLabel.setBounds(tempoLabel.getX(), tempoLabel.getBottom() + 2, 48, 23);

    const int hs = static_cast<int>(hw - 0.05 * hw);
    // The name, a gap of 2 and the menu button of 24 together fill the shortened header: 217 + 2 +
    // 24 = 243 for a header of 256.
    projectNameLabel.setBounds(m, layout.tracksTop - layout.rulerHeight - 42, static_cast<int>(hw - 0.05 * hw - 24 - 2),
                               24);
    menuButton.setBounds(projectNameLabel.getRight() + 2, projectNameLabel.getY(), 24, 24);

    renderOptions.setCentrePosition(w / 2, h / 2);

    const int toolY = layout.tracksTop - layout.rulerHeight + 2;
    snapButton.setBounds(m, toolY, 20, 20);
    scissorsButton.setBounds(snapButton.getRight() + 2, toolY, 20, 20);
    // The zoom-out button ends at hs - 102 and zoom-in starts at hs - 22, which leaves 80 pixels
    // for the slider between them.
    zoomInButton.setBounds(m + hs - 22, toolY, 20, 20);
    zoomOutButton.setBounds(m + hs - 122, toolY, 20, 20);
    zoomSlider.setBounds(zoomOutButton.getRight(), toolY, zoomInButton.getX() - zoomOutButton.getRight(), 20);

    metronomeLevelSlider.setBounds(metronomeButton.getX() - 12, metronomeButton.getY(), 8, 48);

    const int nameMiddle = projectNameLabel.getY() + projectNameLabel.getHeight() / 2;
    levelMeterLeft.setBounds(w - layout.rightMargin - 92, nameMiddle - 7, 88, 7);
    levelMeterRight.setBounds(levelMeterLeft.getX(), levelMeterLeft.getBottom() + 1, 88, 7);
    masterLevelKnob.setSize(22, 22);
    masterLevelKnob.setCentrePosition(levelMeterLeft.getX() - 16, nameMiddle + 1);
    masterLevelValueLabel.setSize(80, 20);
    // The label's right edge lies 40 - 56 = -16 from the knob's centre. The knob reaches 11 to the
    // left, so 5 pixels stay free between them.
    masterLevelValueLabel.setCentrePosition(masterLevelKnob.getBounds().getCentreX() - 56,
                                            masterLevelKnob.getBounds().getCentreY());

    if (progressWindow != nullptr && progressWindow->isVisible())
        progressWindow->setCentrePosition(w / 2, h / 2);
}

void VorloMainComponent::visibilityChanged()
{
    // Keyboard focus can only be taken by a component that is really on screen, so being visible
    // inside a hidden parent is not enough.
    if (isVisible() && isShowing())
    {
        refreshTransportButtons();
        grabKeyboardFocus();
    }
}

// Geometry queries ---------------------------------------------------------------

double VorloMainComponent::getViewOffsetSeconds() const
{
    return processor.getWaveformViewOffsetSeconds();
}

double VorloMainComponent::getViewLengthSeconds() const
{
    return processor.getWaveformViewSizeSeconds();
}

void VorloMainComponent::setViewOffset(double seconds)
{
    // Scrolling stops at time zero; there is no upper limit here.
    const float offset = static_cast<float>(juce::jmax(0.0, seconds));
    processor.setWaveformView(processor.getWaveformViewSizeSeconds(), offset);
    // Moves the bar without a notification, since scrollBarMoved would otherwise call back into
    // this method. Nothing is repainted here, so the caller must do that.
    timeScrollBar.setCurrentRangeStart(offset, juce::dontSendNotification);
    layout.recompute();
}

void VorloMainComponent::setViewLengthSeconds(float seconds, bool repaintView)
{
    processor.setWaveformView(seconds, processor.getWaveformViewOffsetSeconds());
    layout.recompute();
    if (repaintView)
        repaint();
    // The slider follows silently; a notification would set the same view a second time through
    // sliderValueChanged.
    zoomSlider.setValue(121.0 - seconds, juce::dontSendNotification);
}

// Selection ---------------------------------------------------------------------

void VorloMainComponent::setSelectedTrack(AudioTrackComponent* strip)
{
    // Ends early when nothing changes; otherwise the strip losing the selection and the one
    // gaining it both repaint. Null is allowed and means no selection.
    if (strip == selectedTrack)
        return;
    if (selectedTrack != nullptr)
        selectedTrack->repaint();
    selectedTrack = strip;
    if (selectedTrack != nullptr)
        selectedTrack->repaint();
}

bool VorloMainComponent::isTakeSelected(const AudioTake* take) const noexcept
{
    // Takes are compared by address, so two takes with equal content still count as different.
    for (const auto& t : selectedTakes)
        if (t.get() == take)
            return true;
    return false;
}

void VorloMainComponent::setSelectedTakes(std::vector<AudioTrack::TakePtr> takes)
{
    // A load is replacing the takes, so a selection made now could hold on to one that is about to
    // go.
    if (projectLoading)
        return;
    selectedTakes = std::move(takes);
    repaint();
}

void VorloMainComponent::clearSelectionAndGestures()
{
    // Drops each take pointer held by the selection or by a drag in progress and resets the drag
    // values that go with them. The selected strip stays, because strips live as long as the view
    // while takes do not.
    selectedTakes.clear();
    grabbedTake.reset();
    anchorTake.reset();
    trimStartTake.reset();
    trimEndTake.reset();
    draggedTrack = nullptr;
    moveOffsetSamples = 0;
    trimStartOrigin = trimEndOrigin = 0;
    loopDragAnchorSeconds = -1.0f;
    creatingLoop = draggingLoopStart = draggingLoopEnd = false;
}

// Timer and read-outs -----------------------------------------------------------

void VorloMainComponent::timerCallback()
{
    const int state = processor.getTransportState();
    // Any state numbered below stop counts as running, so the order of the engine's state
    // constants matters here and wherever this comparison is repeated.
    const bool running = state < VorloAudioProcessor::stop;
    if (running)
    {
        repaintPlayHeadArea();
        refreshReadouts();
    }

    for (auto* strip : trackComponents)
        strip->refreshMeters();

    if (running)
    {
        const float p = static_cast<float>(processor.getPlayHeadPosition()) / processor.getSampleRate();
        const float l = processor.getWaveformViewSizeSeconds();
        const float o = processor.getWaveformViewOffsetSeconds();
        // The view turns like a page once the play head passes 95 percent of it, or lies before
        // its start, as after a jump back. The new offset puts the play head 10 percent in: with a
        // 20 s view at offset 0, passing 19 s moves the offset to about 17 s.
        if (p > 0.95f * l + o || o > p)
        {
            setViewOffset(juce::jmax(0.0f, p - 0.1f * l));
            repaint();
        }
    }

    levelMeterLeft.setLevel(running ? processor.getOutputLevel(0) : 0.0f);
    levelMeterRight.setLevel(running ? processor.getOutputLevel(1) : 0.0f);
}

void VorloMainComponent::repaintPlayHeadArea()
{
    // The strip covers 0.2 s of timeline but is never narrower than 24 pixels: at 50 pixels per
    // second, 10 becomes 24; at 200 it is 40.
    const int wide = static_cast<int>(0.2 * layout.pixelsPerSecond);
    const int w = wide >= 25 ? wide : 24;
    const int top = layout.tracksTop - layout.rulerHeight - 4;
    const int height = layout.getRowsHeight() + layout.rulerHeight + 4;
    auto around = [&](double sample) {
        const float x = static_cast<float>(layout.sampleToX(sample));
        repaint(static_cast<int>(x - static_cast<float>(w / 2)), top, w, height);
    };
    around(processor.getPlayHeadPosition());
    // The old position needs a repaint too, or the line drawn there in the last frame would stay
    // on screen.
    around(processor.getPreviousPlayHeadPosition());
    // When the play head wraps it leaves from the loop end, so that spot is repainted as well
    // while looping.
    if (processor.isLoopActive() && processor.hasLoopRange() && processor.isPlayHeadInsideLoop())
        around(processor.getLoopEndIndex());
}

juce::String VorloMainComponent::formatTime(double t)
{
    // Whole milliseconds in 64 bits: a session left playing for days reads
    // its hours, not a wrapped or negative count.
    if (! std::isfinite(t) || t < 0.0)
        t = 0.0;
    // The cap keeps the product at 9.0e18, just inside the 64-bit range. The cast cuts rather than
    // rounds, so the clock does not show a millisecond before it is reached.
    const auto total = static_cast<juce::int64>(std::min(t, 9.0e15) * 1000.0);
    const int ms = static_cast<int>(total % 1000);
    const juce::int64 s = total / 1000;
    const int seconds = static_cast<int>(s % 60);
    const juce::int64 minutes = s / 60;
    // Hours appear only when needed: 75.25 s reads "1:15.250", while 3725.5 s is 62 minutes and 5
    // seconds and reads "1:02:05.500".
    if (minutes < 60)
        return juce::String(minutes) + ":" + padded(seconds, 2) + "." + padded(ms, 3);
    return juce::String(minutes / 60) + ":" + padded(static_cast<int>(minutes % 60), 2) + ":" + padded(seconds, 2)
         + "." + padded(ms, 3);
}

juce::String VorloMainComponent::formatBarsBeats(double position, double beatLengthSamples, int numerator)
{
    // The beat is the engine's: one note of the signature's value, as the metronome counts it.
    const int n = juce::jmax(1, numerator);
    // The position counted in beats. With 4 beats to the bar, 9.5 gives bar int(9.5 / 4 + 1) = 3,
    // beat 9 % 4 + 1 = 2 and 50 hundredths, so "3.2.50". An unknown beat length reads as the
    // start, "1.1.00".
    const double q = beatLengthSamples > 0.0 ? position / beatLengthSamples : 0.0;
    const int whole = static_cast<int>(q);
    return juce::String(static_cast<int>(q / n + 1.0)) + "." + juce::String(whole % n + 1) + "."
         + padded(static_cast<int>((q - whole) * 100.0), 2);
}

void VorloMainComponent::refreshReadouts()
{
    const double position = processor.getPlayHeadPosition();
    timeLabel.setText(formatTime(position / processor.getSampleRate()), juce::dontSendNotification);
    barsBeatsLabel.setText(formatBarsBeats(position, processor.getBeatLengthSamples(), processor.getNumerator()),
                           juce::dontSendNotification);
    // One decimal is shown, so 123.46 reads "123.5". A notification here would send that rounded
    // number back to the engine through tempoEdited.
    tempoLabel.setText(juce::String(processor.getTempo(), 1), juce::dontSendNotification);
    timeSignatureLabel.setText(juce::String(processor.getNumerator()) + "/" + juce::String(processor.getDenominator())
                                   + " ",
                               juce::dontSendNotification);
}

void VorloMainComponent::refreshTransportButtons()
{
    // Puts the toggles back in line with the engine, whatever a click did to them. Cut mode is the
    // exception, as it lives in this view.
    const int state = processor.getTransportState();
    metronomeButton.setToggleState(processor.getMetronomeState(), juce::dontSendNotification);
    countInButton.setToggleState(processor.getCountInState(), juce::dontSendNotification);
    playButton.setToggleState(state < VorloAudioProcessor::stop, juce::dontSendNotification);
    recordButton.setToggleState(state == VorloAudioProcessor::record, juce::dontSendNotification);
    loopButton.setToggleState(processor.getLoopState(), juce::dontSendNotification);
    snapButton.setToggleState(processor.getSnap(), juce::dontSendNotification);
    scissorsButton.setToggleState(cutModeEnabled, juce::dontSendNotification);
    juce::Button* toggles[] = { &metronomeButton, &countInButton, &playButton, &recordButton,
                                &loopButton,      &snapButton,    &scissorsButton };
    // Setting a toggle state without notification leaves the colours alone, so they are renewed
    // here, after the states above are final.
    for (auto* b : toggles)
        VorloUI::showToggleState(*b);

    // Recording needs at least one armed track. Disabling the button blocks its keyboard shortcut
    // as well as clicks.
    bool anyArmed = false;
    for (auto* strip : trackComponents)
        anyArmed = anyArmed || strip->getTrack().isRecordArmed();
    recordButton.setEnabled(anyArmed);
    recordButton.setAlpha(anyArmed ? 1.0f : 0.4f);
}

void VorloMainComponent::refreshAfterProject()
{
    // A project can bring its own view length, so the cached scale is renewed before anything is
    // drawn with it.
    layout.recompute();
    timeScrollBar.setCurrentRangeStart(processor.getWaveformViewOffsetSeconds(), juce::dontSendNotification);
    zoomSlider.setValue(121.0 - processor.getWaveformViewSizeSeconds(), juce::dontSendNotification);
    projectNameLabel.setText(processor.getProjectName(), juce::dontSendNotification);
    refreshTransportButtons();
    metronomeLevelSlider.setValue(processor.getMetronomeLevel(), juce::dontSendNotification);
    masterLevelKnob.setValue(processor.getMasterLevel(), juce::dontSendNotification);
    for (auto* strip : trackComponents)
        strip->refresh();
    refreshReadouts();
    repaint();
}

void VorloMainComponent::updateMasterLevelText()
{
    masterLevelValueLabel.setText(AudioTrackComponent::levelText(processor.getMasterLevel()), juce::dontSendNotification);
}

// Transport and tools -------------------------------------------------------------

void VorloMainComponent::jumpToLoopStart(bool reveal)
{
    // Moves the play head first, because the reveal below reads its new position.
    processor.goToLoopStart();
    if (reveal)
    {
        const float p = static_cast<float>(processor.getPlayHeadPosition()) / processor.getSampleRate();
        const float l = processor.getWaveformViewSizeSeconds();
        const float o = processor.getWaveformViewOffsetSeconds();
        // Scrolls only when the loop start is out of sight, and then centres it: with a 20 s view
        // and a loop starting at 60 s, the offset becomes 50 s.
        if (p > 0.95f * l + o || p < o)
            setViewOffset(juce::jmax(0.0f, p - 0.5f * l));
    }
    repaint();
    refreshReadouts();
}

void VorloMainComponent::buttonClicked(juce::Button* button)
{
    // For toggling buttons this is the state after the click. Play and record ignore it and decide
    // from the engine's state, then refresh the buttons to match.
    const bool on = button->getToggleState();
    const int state = processor.getTransportState();
    // Covers the branches below that do not refresh the transport buttons themselves.
    VorloUI::showToggleState(*button);
    if (button == &metronomeButton)
        processor.setMetronomeState(on);
    else if (button == &countInButton)
    {
        processor.setCountInState(on);
        processor.resetCountIn(true);
    }
    else if (button == &rewindButton)
    {
        // Rewinding ends a recording but keeps the transport running, as playback.
        if (state == VorloAudioProcessor::record)
        {
            processor.setTransportState(VorloAudioProcessor::play);
            refreshTransportButtons();
        }
        // With the play head locked to an active loop, rewind means the loop's start, so the
        // ordinary rewind is skipped.
        if (processor.isLoopActive() && processor.isPlayHeadLockedToLoop())
        {
            jumpToLoopStart(true);
            return;
        }
        processor.rewind();
        setViewOffset(static_cast<float>(processor.getPlayHeadPosition()) / processor.getSampleRate());
        repaint();
        refreshReadouts();
    }
    else if (button == &playButton)
    {
        // Works as play and stop in one: from any running state, recording included, a click stops
        // the transport.
        processor.setTransportState(state < VorloAudioProcessor::stop ? VorloAudioProcessor::stop
                                                                      : VorloAudioProcessor::play);
        refreshTransportButtons();
    }
    else if (button == &recordButton)
    {
        // Clicking during a recording drops back to playback instead of stopping.
        processor.setTransportState(state == VorloAudioProcessor::record ? VorloAudioProcessor::play
                                                                         : VorloAudioProcessor::record);
        refreshTransportButtons();
    }
    else if (button == &loopButton)
    {
        processor.setLoopState(on);
        // Asked only after the loop state has been set, as the answers may depend on it. A play
        // head outside the loop is brought to its start; one already inside stays where it is.
        if (processor.isLoopActive() && processor.isPlayHeadLockedToLoop() && !processor.isPlayHeadInsideLoop())
            jumpToLoopStart(true);
    }
    else if (button == &tapTempoButton)
        tapTempo();
    else if (button == &snapButton)
        processor.setSnap(on);
    else if (button == &scissorsButton)
    {
        cutModeEnabled = on;
        repaint(layout.getTimelineArea(true));
    }
    else if (button == &zoomInButton || button == &zoomOutButton)
    {
        // Zooming in shortens the view by 5 s and zooming out lengthens it. From 3 s, zooming in
        // would give -2 s, so the limit makes it 1 s.
        const float step = button == &zoomInButton ? -5.0f : 5.0f;
        setViewLengthSeconds(juce::jlimit(minimumViewSeconds, maximumViewSeconds,
                                          processor.getWaveformViewSizeSeconds() + step),
                             true);
    }
}

void VorloMainComponent::setTapClock(std::function<double()> clock)
{
    tapClock = std::move(clock);
    // Times from two different clocks cannot be compared, so the next tap counts as a first one.
    lastTapMs = -1.0;
}

void VorloMainComponent::tapTempo()
{
    const double now = tapClock();
    if (lastTapMs >= 0.0)
    {
        const double d = now - lastTapMs;
        // Only the gap between the last two taps counts; nothing is averaged. A gap over 5 s
        // starts a new count, so the slowest tempo that can be tapped is 60000 / 5000 = 12.
        if (d >= 0.0 && d <= 5000.0)
        {
            // Taps 500 ms apart give 120. Two taps with the same time would divide by zero, so
            // they get the upper limit of 960.
            const double bpm = d > 0.0 ? 60000.0 / d : 960.0;
            processor.setTempo(static_cast<float>(juce::jlimit(2.0, 960.0, bpm)));
        }
    }
    // Stored even when the gap was refused, so that the current tap begins the next pair.
    lastTapMs = now;
}

// Sliders, scroll bar and fields ------------------------------------------------------

void VorloMainComponent::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &zoomSlider)
    {
        // Undoes the reversed scale: slider value 101 gives a 20 s view. The offset stays, so
        // zooming keeps the left edge of the view in place.
        processor.setWaveformView(static_cast<float>(121.0 - zoomSlider.getValue()),
                                  processor.getWaveformViewOffsetSeconds());
        layout.recompute();
        repaint();
    }
    else if (slider == &metronomeLevelSlider)
        processor.setMetronomeLevel(static_cast<float>(metronomeLevelSlider.getValue()));
    else if (slider == &masterLevelKnob)
    {
        processor.setMasterLevel(static_cast<float>(masterLevelKnob.getValue()));
        updateMasterLevelText();
    }
}

void VorloMainComponent::sliderDragStarted(juce::Slider* slider)
{
    if (slider == &masterLevelKnob)
    {
        masterLevelValueLabel.setVisible(true);
        // Filled in here because pressing the knob without moving it sends no value change.
        updateMasterLevelText();
    }
}

void VorloMainComponent::sliderDragEnded(juce::Slider* slider)
{
    if (slider == &masterLevelKnob)
        masterLevelValueLabel.setVisible(false);
}

void VorloMainComponent::scrollBarMoved(juce::ScrollBar* bar, double newRangeStart)
{
    if (bar != &timeScrollBar)
        return;
    setViewOffset(newRangeStart);
    repaint();
    const auto limits = timeScrollBar.getRangeLimit();
    // When the thumb reaches the end, the range grows by another 30 s, for example from 30 to 60,
    // so the user can keep scrolling past the present end.
    if (timeScrollBar.getCurrentRangeStart() >= limits.getEnd() - timeScrollBar.getCurrentRangeSize())
        timeScrollBar.setRangeLimits(0.0, limits.getLength() + scrollExtensionSeconds, juce::dontSendNotification);
}

void VorloMainComponent::tempoEdited()
{
    const auto text = tempoLabel.getText();
    // A letter or minus sign leaves the tempo alone. Numbers are held between 2 and 960, so 1500
    // becomes 960.
    if (text.containsOnly("0123456789."))
        processor.setTempo(static_cast<float>(juce::jlimit(2.0, 960.0, text.getDoubleValue())));
    // Writes the engine's tempo back into the field, which also replaces text that was refused or
    // clamped.
    refreshReadouts();
    repaint(layout.getTimelineArea(true));
}

void VorloMainComponent::signatureEdited()
{
    juce::StringArray parts;
    parts.addTokens(timeSignatureLabel.getText(), "/", "");
    // Needs exactly two parts made of digits: "6/8" sets 6 and 8, while "6" or "6/8/4" changes
    // nothing and the refresh below restores the old text.
    if (parts.size() == 2 && parts[0].containsOnly("0123456789") && parts[1].containsOnly("0123456789"))
        processor.setTimeSignature(clampedSignaturePart(parts[0]), clampedSignaturePart(parts[1]));
    refreshReadouts();
    repaint(layout.getTimelineArea(true));
}

// Project commands -----------------------------------------------------------------

namespace
{
// Shared by both choosers of every view; made on first use, so it follows the folder root the process runs with.
juce::File& lastProjectFolder()
{
    static juce::File folder = Corvane::juce_ext::toJuce(Corvane::File::getSpecialLocation(Corvane::File::userDocumentsDirectory));
    return folder;
}
} // namespace

juce::File VorloMainComponent::getLastProjectFolder()
{
    return lastProjectFolder();
}

void VorloMainComponent::setLastProjectFolder(const juce::File& folder)
{
    lastProjectFolder() = folder;
}

bool VorloMainComponent::isProjectBusy() const
{
    // Two sources, because each covers a time the other may miss. The engine's flag covers an
    // operation whose start message has not been handled here yet, and the counter stays up until
    // this view has handled the end message.
    return projectEventsOpen > 0 || processor.isProjectOperationRunning();
}

juce::PopupMenu VorloMainComponent::createProjectMenu()
{
    juce::PopupMenu menu;
    // The menu opens outside this component, so it has to be given the view's look-and-feel.
    menu.setLookAndFeel(&getLookAndFeel());
    // One project operation at a time: while one runs the commands are greyed out.
    const bool free = !isProjectBusy();
    // The menu stays open after this method returns, and the view may be deleted meanwhile; the
    // pointer then turns null and the commands do nothing.
    juce::Component::SafePointer<VorloMainComponent> safe(this);
    menu.addItem("Load...", free, false, [safe] {
        if (safe != nullptr)
            safe->openFileBrowserForProjectLoad();
    });
    menu.addItem("Save...", free, false, [safe] {
        if (safe != nullptr)
            safe->openFileBrowserForProjectSave();
    });
    menu.addSeparator();
    menu.addItem("Render...", free, false, [safe] {
        // Checked again because an operation may have begun while the menu was open. The load and
        // save commands get the same check in launchProjectChooser.
        if (safe != nullptr && !safe->isProjectBusy())
            safe->renderOptions.setVisible(!safe->renderOptions.isVisible());
    });
    return menu;
}

juce::PopupMenu::Options VorloMainComponent::getProjectMenuOptions() const
{
    const auto mouse = juce::Desktop::getMousePosition();
    return juce::PopupMenu::Options()
        .withTargetScreenArea({ mouse.x, mouse.y, 0, 0 })
        .withItemThatMustBeVisible(0)
        .withMinimumWidth(128)
        .withMaximumNumColumns(28);
}

void VorloMainComponent::openFileBrowserForProjectSave()
{
    launchProjectChooser(true);
}

void VorloMainComponent::openFileBrowserForProjectLoad()
{
    launchProjectChooser(false);
}

void VorloMainComponent::launchProjectChooser(bool save)
{
    // Returns before any dialog opens, so the user does not choose a file for an operation that
    // cannot start.
    if (isProjectBusy())
        return;
    FileChooserService::Request request;
    request.title = save ? "Save project file..." : "Load project file...";
    request.startLocation = getLastProjectFolder();
    request.filePatterns = "*.vrp";
    request.mode = save ? FileChooserService::Mode::save : FileChooserService::Mode::open;
    juce::Component::SafePointer<VorloMainComponent> safe(this);
    // The answer may come long after this method has returned, so the lambda holds its own copies
    // of the mode and the guarded pointer.
    FileChooserService::choose(request, [safe, save](const juce::File& chosen) {
        // Cancelled, or the view was closed meanwhile: nothing starts.
        if (chosen == juce::File() || safe == nullptr)
            return;
        // The choice is a file, so its parent is what the next chooser opens in. It is remembered
        // even if the engine then refuses the operation.
        setLastProjectFolder(chosen.getParentDirectory());
        // The thread holds the engine alone; the engine refuses while another operation runs.
        auto& engine = safe->processor;
        if (save)
            engine.startSavingProject(chosen);
        else
            engine.startLoadingProject(chosen);
    });
}

// Engine events ----------------------------------------------------------------------

void VorloMainComponent::showProgress(bool show, const juce::String& message)
{
    // Recorded before any window is considered, so the state is right even for a view that has no
    // overlay.
    progressShown = show;
    if (show)
        progressMessage = message;
    // Only a view on screen needs the overlay, and only a screen can measure one.
    if (show && progressWindow == nullptr && isShowing())
    {
        progressWindow = std::make_unique<juce::AlertWindow>("Please wait", juce::String(),
                                                             juce::MessageBoxIconType::NoIcon, this);
        addChildComponent(*progressWindow, 1000);
        progressWindow->setAlwaysOnTop(false);
        // The progress bar keeps a reference to this variable and reads it repeatedly, so the
        // variable must live as long as the window.
        progressWindow->addProgressBarComponent(progressValue);
        progressWindow->setDropShadowEnabled(true);
    }
    if (progressWindow == nullptr)
        return;
    if (show)
    {
        // The message can change the window's size, so centring has to follow it.
        progressWindow->setMessage(progressMessage);
        progressWindow->setCentrePosition(getWidth() / 2, getHeight() / 2);
        progressWindow->setVisible(true);
        // Passing false brings the window forward without giving it the keyboard focus.
        progressWindow->toFront(false);
    }
    else
        progressWindow->setVisible(false);
}

void VorloMainComponent::actionListenerCallback(const juce::String& message)
{
    if (message == AudioTrackComponent::soloStateChangedEvent || message == AudioTrackComponent::recordStateChangedEvent)
        refreshTransportButtons();
    else if (message == VorloAudioProcessor::tempoChangedEvent)
        refreshReadouts();
    else if (message == VorloAudioProcessor::projectLoadStartedEvent
             || message == VorloAudioProcessor::projectSaveStartedEvent
             || message == VorloAudioProcessor::projectRenderStartedEvent)
    {
        // Counted rather than flagged, so isProjectBusy stays true until each start seen here has
        // met its end.
        ++projectEventsOpen;
        if (message == VorloAudioProcessor::projectLoadStartedEvent)
        {
            // The load replaces every take; nothing may keep pointing at the old ones.
            projectLoading = true;
            clearSelectionAndGestures();
            showProgress(true, "Loading project...");
        }
        else
            showProgress(true, message == VorloAudioProcessor::projectSaveStartedEvent ? "Saving project..."
                                                                                         : "Rendering project...");
        repaint();
    }
    else if (message == VorloAudioProcessor::projectLoadEndedEvent
             || message == VorloAudioProcessor::projectSaveEndedEvent
             || message == VorloAudioProcessor::projectRenderEndedEvent)
    {
        // A view opened during an operation sees the end without the start; the lower limit keeps
        // the count from going negative and hiding the next operation.
        projectEventsOpen = juce::jmax(0, projectEventsOpen - 1);
        if (message == VorloAudioProcessor::projectLoadEndedEvent)
        {
            projectLoading = false;
            // Cleared a second time because setSelectedTakes ignores only selections during a
            // load; a drag begun meanwhile could still hold a take.
            clearSelectionAndGestures();
        }
        showProgress(false, {});
        renderOptions.setVisible(false);
        // Runs after each kind of operation, since the engine may now hold other values than the
        // widgets show.
        refreshAfterProject();
        if (message == VorloAudioProcessor::projectSaveEndedEvent)
        {
            // Only a failed save is reported here. The alert returns at once, and by this point
            // the overlay is hidden and the view refreshed.
            const auto result = processor.getLastProjectResult();
            if (result.failed())
                processor.getAlerts().showMessage(juce::MessageBoxIconType::WarningIcon, "Error",
                                                  result.getErrorMessage(), "Close", this);
        }
    }
}
