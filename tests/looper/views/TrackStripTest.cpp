/*
 * Drives looper track strips inside a main view and checks child bounds and values, the engine's
 * track state and pixels of the painted component. Changes run both ways: a widget moved by the
 * test must reach the engine's track, and a track changed through the engine is pulled into the
 * strip by a refresh call, which must not notify. Strip i belongs to engine track i. The pixel
 * probes further down rely on the bounds that the first test asserts, so a layout change there
 * shifts them too.
 */
#include "LooperViewFixture.h"

using A = AudioTrackComponentTestAccess;
using LooperViewTest::noteTake;

namespace
{
class TrackStripTest : public LooperViewTest::ViewFixture
{
};

// Counts clicks alone. In JUCE a toggle state set with a notification reaches listeners as a
// click, so a refresh that notified would show up here.
struct CountingButtonListener : juce::Button::Listener
{
    int clicks = 0, changes = 0;
    void buttonClicked(juce::Button*) override { ++clicks; }
    void buttonStateChanged(juce::Button*) override {}
};

struct CountingSliderListener : juce::Slider::Listener
{
    int changes = 0;
    void sliderValueChanged(juce::Slider*) override { ++changes; }
};

// Matches the slider marks' grey exactly, so pixels where a mark's edge is blended with what lies
// behind it are not counted.
bool isMark(juce::Colour c)
{
    return c.getRed() == 64 && c.getGreen() == 64 && c.getBlue() == 64;
}
} // namespace

TEST_F(TrackStripTest, HeaderChildrenSitWhereTheMainViewsWidthPutsThem)
{
    auto& s = strip(0);
    ASSERT_EQ(s.getBounds(), juce::Rectangle<int>(4, 72, 1592, 81));
    EXPECT_EQ(A::mute(s).getBounds(), juce::Rectangle<int>(167, 8, 20, 20));
    EXPECT_EQ(A::solo(s).getBounds(), juce::Rectangle<int>(191, 8, 20, 20));
    EXPECT_EQ(A::record(s).getBounds(), juce::Rectangle<int>(215, 8, 20, 20));
    EXPECT_EQ(A::name(s).getBounds(), juce::Rectangle<int>(28, 8, 131, 20));
    EXPECT_EQ(A::level(s).getBounds(), juce::Rectangle<int>(28, 40, 131, 28));
    EXPECT_EQ(A::pan(s).getBounds(), juce::Rectangle<int>(169, 40, 64, 28));
    EXPECT_EQ(A::meter(s, 0).getBounds(), juce::Rectangle<int>(243, 1, 6, 80));
    EXPECT_EQ(A::meter(s, 1).getBounds(), juce::Rectangle<int>(250, 1, 6, 80));
    EXPECT_EQ(s.getWaveformDisplay().getBounds(), juce::Rectangle<int>(256, 0, 1336, 81));
    // The read-outs cover the name and the three toggles.
    EXPECT_EQ(A::levelValue(s).getBounds().getCentre(), A::name(s).getBounds().getCentre());
    // The three toggles span 167 to 235, which is 68 px, and their middle, 201, is also solo's
    // centre.
    EXPECT_EQ(A::panValue(s).getWidth(), 68);
    EXPECT_EQ(A::panValue(s).getBounds().getCentre(), A::solo(s).getBounds().getCentre());
    EXPECT_FALSE(A::levelValue(s).isVisible());
    EXPECT_FALSE(A::panValue(s).isVisible());
}

TEST_F(TrackStripTest, ALowStripShowsNoSlidersMarksOrPanLetters)
{
    auto& s = strip(0);
    // The thumbs away from the marks they would cover.
    engine->getTrack(0).setLevel(0.0f);
    engine->getTrack(0).setPan(-1.0f);
    s.refreshControls();
    const auto tall = Corvane::test::paintComponent(s);
    EXPECT_TRUE(A::level(s).isVisible());
    // Each window surrounds one mark: the pan slider runs from 169 to 233, so its centre, 201,
    // falls in the second window's 195 to 207. Finding the marks on the tall strip first gives the
    // zero counts below a meaning.
    EXPECT_GT(Corvane::test::countPixels(tall.getClippedImage({ 110, 30, 20, 40 }), isMark), 0);
    EXPECT_GT(Corvane::test::countPixels(tall.getClippedImage({ 195, 30, 12, 40 }), isMark), 0);

    // 53 hides the sliders and 54, tried at the end, brings them back, which pins the limit to the
    // pixel.
    s.setSize(s.getWidth(), 53);
    EXPECT_FALSE(A::level(s).isVisible());
    EXPECT_FALSE(A::pan(s).isVisible());
    const auto low = Corvane::test::paintComponent(s);
    // Where the two marks were drawn.
    EXPECT_EQ(Corvane::test::countPixels(low.getClippedImage({ 110, 30, 20, 40 }), isMark), 0);
    EXPECT_EQ(Corvane::test::countPixels(low.getClippedImage({ 195, 30, 12, 40 }), isMark), 0);
    // Nothing in the text colour under where the pan slider was.
    const auto panArea = low.getClippedImage(A::pan(s).getBounds().expanded(2, 0));
    EXPECT_EQ(Corvane::test::countPixels(panArea, [](juce::Colour c) { return c.getRed() > 100; }), 0);
    s.setSize(s.getWidth(), 54);
    EXPECT_TRUE(A::level(s).isVisible());
}

TEST(TrackStripTextTest, ReadOutsOfLevelAndPan)
{
    // Level is a fader position and not a gain: 0.75 is unity, 1.0 is the top at +12 dB, and 0.0
    // reads as a floor of -90 dB instead of minus infinity.
    EXPECT_EQ(AudioTrackComponent::levelText(0.75f), "0.00 dB");
    EXPECT_EQ(AudioTrackComponent::levelText(1.0f), "+12.00 dB");
    EXPECT_EQ(AudioTrackComponent::levelText(0.0f), "-90.00 dB");
    EXPECT_EQ(AudioTrackComponent::panText(0.0f), "C");
    EXPECT_EQ(AudioTrackComponent::panText(-0.5f), "50% L");
    // The percentage is cut off, not rounded, and the side comes from the sign: -0.009 is 0.9 %
    // and reads 0% L. Even 0.004 gets a side instead of C.
    EXPECT_EQ(AudioTrackComponent::panText(0.004f), "0% R");
    EXPECT_EQ(AudioTrackComponent::panText(-0.009f), "0% L");
    EXPECT_EQ(AudioTrackComponent::panText(1.0f), "100% R");
}

TEST_F(TrackStripTest, DraggingTheLevelCoversTheNameWithItsReadOut)
{
    auto& s = strip(0);
    auto& slider = A::level(s);
    s.sliderDragStarted(&slider);
    EXPECT_TRUE(A::levelValue(s).isVisible());
    EXPECT_EQ(A::levelValue(s).getText(), "0.00 dB");
    // The synchronous notification runs the strip's slider callback before setValue returns, so
    // the engine and the read-out can be checked at once.
    slider.setValue(1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(engine->getTrack(0).getLevel(), 1.0f);
    EXPECT_EQ(A::levelValue(s).getText(), "+12.00 dB");
    s.sliderDragEnded(&slider);
    EXPECT_FALSE(A::levelValue(s).isVisible());

    // A double-click's default goes through the same road.
    slider.setValue(slider.getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(engine->getTrack(0).getLevel(), 0.75f);

    auto& pan = A::pan(s);
    s.sliderDragStarted(&pan);
    pan.setValue(-0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(engine->getTrack(0).getPan(), -0.5f);
    EXPECT_EQ(A::panValue(s).getText(), "50% L");
    s.sliderDragEnded(&pan);
    EXPECT_FALSE(A::panValue(s).isVisible());
}

TEST_F(TrackStripTest, MetersFollowTheTrackOnlyWhileTheTransportRuns)
{
    engine->getTrack(2).addTake(LooperTest::constantTake(0, 44100, 0.5f, 0.25f), false);
    engine->setTransportState(VorloAudioProcessor::play);
    runAudio(4410);
    ASSERT_GT(engine->getTrack(2).getMeterLevel(0), 0.1f);
    auto& s = strip(2);
    s.refreshMeters();
    EXPECT_GT(A::meter(s, 0).getShownLevel(), 0.1);
    EXPECT_GT(A::meter(s, 1).getShownLevel(), 0.0);
    EXPECT_GT(A::meter(s, 0).getShownLevel(), A::meter(s, 1).getShownLevel());

    engine->setTransportState(VorloAudioProcessor::stop);
    // The track itself still holds a level after the stop. Without this check, the zeros below
    // could come from a level that had faded away and not from the stopped transport.
    ASSERT_GT(engine->getTrack(2).getMeterLevel(0), 0.0f);
    s.refreshMeters();
    EXPECT_EQ(A::meter(s, 0).getShownLevel(), 0.0);
    EXPECT_EQ(A::meter(s, 1).getShownLevel(), 0.0);
}

TEST_F(TrackStripTest, RefreshingControlsMirrorsTheTrackSilently)
{
    auto& s = strip(3);
    auto& track = engine->getTrack(3);
    LooperTest::EventLog log;
    s.addActionListener(&log);
    CountingButtonListener buttons;
    CountingSliderListener sliders;
    for (auto* b : { &A::mute(s), &A::solo(s), &A::record(s) })
        b->addListener(&buttons);
    A::level(s).addListener(&sliders);
    A::pan(s).addListener(&sliders);
    int renamed = 0;
    A::name(s).onTextChange = [&] { ++renamed; };

    track.setMute(true);
    track.setSolo(true);
    track.setLevel(0.5f);
    track.setPan(0.25f);
    track.setName(juce::String::fromUTF8("Bässe \xe2\x99\xab"));
    // Messages caused by the setters above must be delivered before the log is cleared; otherwise
    // they would arrive in the second pump and be blamed on refreshControls.
    LooperTest::pumpMessages();
    log.events.clear();
    s.refreshControls();
    LooperTest::pumpMessages();

    EXPECT_TRUE(A::mute(s).getToggleState());
    EXPECT_TRUE(A::solo(s).getToggleState());
    EXPECT_FALSE(A::record(s).getToggleState());
    EXPECT_DOUBLE_EQ(A::level(s).getValue(), 0.5);
    EXPECT_DOUBLE_EQ(A::pan(s).getValue(), 0.25);
    EXPECT_EQ(A::name(s).getText(), juce::String::fromUTF8("Bässe \xe2\x99\xab"));
    EXPECT_EQ(buttons.clicks, 0);
    EXPECT_EQ(sliders.changes, 0);
    EXPECT_EQ(renamed, 0);
    EXPECT_TRUE(log.events.isEmpty());
    // The log and the counters are locals that go away with this test's body, before the fixture's
    // strip does, so they are unregistered first.
    s.removeActionListener(&log);
    for (auto* b : { &A::mute(s), &A::solo(s), &A::record(s) })
        b->removeListener(&buttons);
    A::level(s).removeListener(&sliders);
    A::pan(s).removeListener(&sliders);
}

TEST_F(TrackStripTest, TypingANameRenamesTheTrack)
{
    auto& label = A::name(strip(1));
    // Six characters 400 times over give 2400, ending in a space: the name may be neither
    // shortened nor trimmed.
    const juce::String longName = juce::String::repeatedString(juce::String::fromUTF8("Ωmega "), 400);
    for (const auto& typed : { juce::String("Rhythm"), juce::String::fromUTF8("\xf0\x9f\x8e\xb8 Lead"), longName })
    {
        label.showEditor();
        ASSERT_NE(label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText(typed, false);
        // False keeps the typed text instead of discarding it, so closing the editor is what
        // commits the name.
        label.hideEditor(false);
        EXPECT_EQ(engine->getTrack(1).getName(), typed);
    }
}

TEST_F(TrackStripTest, MuteSendsNothingWhileSoloAndRecordTellTheMainView)
{
    auto& s = strip(0);
    LooperTest::EventLog log;
    s.addActionListener(&log);

    click(A::mute(s));
    EXPECT_TRUE(engine->getTrack(0).isMuted());
    EXPECT_TRUE(log.events.isEmpty());
    // A lit toggle shows its on colour: the look-and-feel fills with the button colour alone.
    A::mute(s).setState(juce::Button::buttonNormal); // past the click's flash
    auto image = Corvane::test::paintComponent(s);
    EXPECT_EQ(Corvane::test::colourAt(image, 170, 10), juce::Colours::blue);
    click(A::mute(s));
    A::mute(s).setState(juce::Button::buttonNormal);
    image = Corvane::test::paintComponent(s);
    EXPECT_NE(Corvane::test::colourAt(image, 170, 10), juce::Colours::blue);
    click(A::mute(s));

    click(A::solo(s));
    EXPECT_TRUE(engine->getTrack(0).isSolo());
    // Comparing the whole list also proves that mute's three clicks sent nothing and solo's click
    // sent a single event.
    EXPECT_EQ(log.events, juce::StringArray { AudioTrackComponent::soloStateChangedEvent });
    s.removeActionListener(&log);
}

TEST_F(TrackStripTest, ArmingWhileRecordingOpensATakeRefreshesAndTellsTheMainView)
{
    auto& s = strip(4);
    auto& track = engine->getTrack(4);
    track.addTake(noteTake(0, 22050, 220.0f), false);
    track.addTake(noteTake(30000, 22050, 330.0f), false);
    engine->getTrack(0).setRecordArmed(true);
    engine->setTransportState(VorloAudioProcessor::record);
    LooperTest::EventLog log;
    s.addActionListener(&log);
    // The two takes went straight into the engine, so the display does not know them yet; the
    // click makes it refresh.
    ASSERT_EQ(s.getWaveformDisplay().getNumThumbnails(), 0);

    click(A::record(s));
    EXPECT_TRUE(track.isRecordArmed());
    EXPECT_TRUE(track.hasOpenTake());
    // Only the two finished takes get thumbnails; the one the click has just opened is not among
    // them.
    EXPECT_EQ(s.getWaveformDisplay().getNumThumbnails(), 2);
    EXPECT_EQ(log.events, juce::StringArray { AudioTrackComponent::recordStateChangedEvent });
    // The main view heard it too: its record button stays usable.
    EXPECT_TRUE(VorloMainComponentTestAccess::record(*view).isEnabled());
    s.removeActionListener(&log);
    engine->setTransportState(VorloAudioProcessor::stop);
}

TEST_F(TrackStripTest, TheSecondTrackHasTheReversedColourPair)
{
    EXPECT_EQ(strip(1).getWaveformDisplay().getTrackColour().getARGB(), 0xff9361c2u);
    EXPECT_EQ(strip(1).getWaveformDisplay().getWaveColour().getARGB(), 0xff301848u);
    EXPECT_EQ(strip(0).getWaveformDisplay().getTrackColour().getARGB(), 0xff2f4226u);
    EXPECT_EQ(strip(0).getWaveformDisplay().getWaveColour().getARGB(), 0xff6fa94au);
    EXPECT_EQ(strip(7).getWaveformDisplay().getWaveColour().getARGB(), 0xff3e74b5u);
    // The number column is the track colour at 90 %.
    const auto image = Corvane::test::paintComponent(strip(1));
    const auto expected = VorloPalette::getPanelColour().interpolatedWith(juce::Colour(0xff9361c2), 0.9f);
    EXPECT_TRUE(Corvane::test::coloursMatch(Corvane::test::colourAt(image, 3, 60), expected, 2));
}

TEST_F(TrackStripTest, TheSelectedStripIsWashedWithWhite)
{
    view->setSelectedTrack(&strip(2));
    const auto selected = Corvane::test::paintComponent(strip(2));
    const auto other = Corvane::test::paintComponent(strip(3));
    // A bare panel spot in the header, right of the pan slider.
    const int x = 238, y = 75;
    // The pan slider ends at x = 233 and y = 68 and the first meter starts at 243, so no child
    // covers this spot.
    EXPECT_EQ(Corvane::test::colourAt(other, x, y).getRed(), 17);
    // White at 3.5 % lifts the red from 17 by 238 * 0.035 = 8.33 to about 25.3; the tolerance
    // allows for rounding.
    EXPECT_NEAR(Corvane::test::colourAt(selected, x, y).getRed(), 17 + (255 - 17) * 0.035, 1.0);
    view->setSelectedTrack(nullptr);
    EXPECT_EQ(Corvane::test::colourAt(Corvane::test::paintComponent(strip(2)), x, y).getRed(), 17);
}

TEST_F(TrackStripTest, ScreenshotsAtFullAndLowHeight)
{
    auto& s = strip(0);
    auto& track = engine->getTrack(0);
    track.setName("Rhythm DI");
    track.setPan(-0.3f);
    track.setMute(true);
    track.addTake(noteTake(44100, 88200, 110.0f), false);
    track.addTake(noteTake(4 * 44100, 66150, 165.0f), false);
    // Takes and control values are pulled, not pushed, so the strip needs this refresh before the
    // picture is taken.
    s.refresh();
    view->setSelectedTakes({ track.getTakes()[1] });
    auto full = Corvane::test::saveSnapshots(s, "looper", "track-strip-full");
    EXPECT_TRUE(full.saved);
    s.setSize(s.getWidth(), 40);
    auto low = Corvane::test::saveSnapshots(s, "looper", "track-strip-low");
    EXPECT_TRUE(low.saved);
    EXPECT_FALSE(Corvane::test::isOneColour(low.oneX));
}
