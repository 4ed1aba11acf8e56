/*
 * Works the tempo popup's controls and compares what the application then holds: the tempo in the
 * preset's metadata, the lock and metronome settings in the session, the signature on the
 * metronome. Changes made behind the popup's back reach its controls through tick() or by showing
 * it. Button clicks travel through the message queue and need dispatching, while labels and knobs
 * notify within the call. Taps are timed by a clock the fixture sets, so no test waits for real
 * time.
 */
#include "../footer/ViewFixture.h"

#include "framework/juce_ext/JuceConversions.h"
#include "support/UiPainting.h"
#include "views/tempo/TempoSettingsComponent.h"

using namespace bar_views_test;

namespace
{
// Counts the program metadata writes the application announces.
struct MetadataCounter : Corvane::MessageListener
{
    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message& message) override
    {
        // The type is checked before the cast, because static_cast would accept the payload of any
        // other message unverified.
        if (message.type == PraxelAudioApplication::metadataMessage)
        {
            ++writes;
            const auto* payload = static_cast<const PraxelAudioApplication::MetadataMessage*>(message.payload);
            keys.add(Corvane::juce_ext::toJuce(*payload->key));
        }
    }
    int writes = 0;
    // Kept beside the count so that a failed expectation can say which keys were written.
    juce::StringArray keys;
};

class TempoSettingsTest : public ProductTest
{
protected:
    TempoSettingsTest() : popup(std::make_unique<TempoSettingsComponent>(app(), "TempoSettingsView"))
    {
        // The taps' series is shared by every popup: each test starts long after the last.
        clockBase += 1000000;
        // The function is static to the component and captures this fixture, so the destructor has
        // to take it back.
        TempoSettingsComponent::setTapClock([this] { return clockBase + now; });
    }
    ~TempoSettingsTest() override
    {
        // Cleared first: the clock would otherwise outlive the fixture it reads from.
        TempoSettingsComponent::setTapClock(nullptr);
        popup.reset();
    }

    double presetBpm() { return app().getProgramMetadata(Text::presetBpm).toDouble(); }
    // The synchronous notification runs the field's handler inside this call, so a test can read
    // the result on its next line.
    void type(juce::Label& field, const juce::String& text) { field.setText(text, juce::sendNotificationSync); }
    void tapAt(juce::int64 ms)
    {
        // The time is set before the click is dispatched, because the clock is read while the tap
        // is handled.
        now = ms;
        popup->getTapButton().triggerClick();
        dispatchPending();
    }
    void click(juce::Button& button)
    {
        button.triggerClick();
        dispatchPending();
    }
    void tick() { popup->handleIdleTick(true); }

    // Static, since each test gets a new fixture object. The last tap of a test here comes at 5401
    // ms, so the next test starts at least 994599 ms later, far beyond the 3000 ms that end a
    // series.
    static inline juce::int64 clockBase = 0;
    juce::int64 now = 0;
    std::unique_ptr<TempoSettingsComponent> popup;
};
} // namespace

TEST_F(TempoSettingsTest, ATypedTempoIsLimitedAndAnythingElseSetsTheDefault)
{
    // Numbers are limited to 2 through 960 but the field keeps the typing: "1000" stores 960 and
    // still shows "1000". Text that gives no finite number stores 120 and rewrites the field. A
    // leading space is accepted and a trailing one is not, and "1e999" overflows, so it takes the
    // default and not the upper limit.
    const struct
    {
        const char* typed;
        double bpm;
        const char* shown;
    } cases[] = {
        { "abc", 120.0, "120.0" }, { "", 120.0, "120.0" },   { "90 ", 120.0, "120.0" }, { " 90", 90.0, " 90" },
        { "1000", 960.0, "1000" }, { "1", 2.0, "1" },        { "1e3", 960.0, "1e3" },   { "97.5", 97.5, "97.5" },
        { "nan", 120.0, "120.0" }, { "1e999", 120.0, "120.0" }, { "-5", 2.0, "-5" },
    };
    for (const auto& c : cases)
    {
        // 77 is no row's expected tempo, so a row whose typing wrote nothing fails. A label
        // notifies only when its text changes, so each typed text must also differ from what the
        // row before left showing.
        ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(77.0)).ok);
        type(popup->getBpmField(), c.typed);
        EXPECT_DOUBLE_EQ(presetBpm(), c.bpm) << c.typed;
        EXPECT_EQ(popup->getBpmField().getText(), c.shown) << c.typed;
    }
}

TEST_F(TempoSettingsTest, TheThirdTapInASeriesSetsTheTempo)
{
    ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(77.0)).ok);
    tapAt(0);
    tapAt(500);
    EXPECT_DOUBLE_EQ(presetBpm(), 77.0) << "two taps are no series";
    tapAt(1000);
    // Three taps span two intervals, and their mean gives the tempo: (500 + 500) / 2 = 500 ms, and
    // 60000 / 500 = 120.
    EXPECT_DOUBLE_EQ(presetBpm(), 120.0);
    tapAt(1400);
    // Only the last three taps count: 500, 1000 and 1400 give a mean of 450 ms, about 133.3 BPM.
    // All four would give 1400 / 3 ms, about 128.6 BPM.
    EXPECT_DOUBLE_EQ(presetBpm(), 60000.0 / 450.0);

    // A gap of more than 3000 ms among the last three gives nothing.
    ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(77.0)).ok);
    // 4401 - 1400 = 3001 ms, just over the limit. The next tap still has this gap among its last
    // three; the one at 5401 has 4401 and 4901 before it and gives 500 ms again.
    tapAt(4401);
    tapAt(4901);
    EXPECT_DOUBLE_EQ(presetBpm(), 77.0);
    tapAt(5401);
    EXPECT_DOUBLE_EQ(presetBpm(), 120.0) << "a new series of three";
}

TEST_F(TempoSettingsTest, TheLockKeepsTheTempoThroughAPresetChangeAndTheUnlockWritesItBack)
{
    ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(100.0)).ok);
    click(popup->getLockButton());
    // The session holds the locked tempo itself: a number means locked, null means unlocked.
    ASSERT_TRUE(session(Text::tempoLocked).isNumber());
    EXPECT_DOUBLE_EQ(session(Text::tempoLocked).toDouble(), 100.0);

    // Another preset, of another tempo, is loaded: the lock holds.
    Corvane::ProgramBank& bank = app().getProgramBankAggregator().getCurrentBank();
    // A writable copy: the factory preset keeps its name.
    Corvane::Program other = Corvane::Program::createCopyNamed("Other Tempo", bank.getCurrentProgram());
    other.setMetadataValue(Text::presetBpm, Corvane::Variant(150.0));
    bank.addProgram(other, false);
    // addProgram appended the copy, so it is the last index. The name check below confirms that it
    // became the current preset.
    app().setCurrentProgram(bank.getNumPrograms() - 1, true);
    ASSERT_EQ(Corvane::juce_ext::toJuce(bank.getCurrentProgram().getName()), "Other Tempo");
    EXPECT_DOUBLE_EQ(session(Text::tempoLocked).toDouble(), 100.0);
    // Lets the popup take in the new preset before the button is read; the lock must still show.
    tick();
    EXPECT_TRUE(popup->getLockButton().getToggleState());
    type(popup->getBpmField(), "130");
    // Only 130 is ruled out. Which tempo the preset holds while locked is not fixed here.
    EXPECT_NE(presetBpm(), 130.0) << "refused while locked";

    // Unlocking clears the lock first, then the preset takes the locked tempo.
    click(popup->getLockButton());
    EXPECT_TRUE(session(Text::tempoLocked).isNull());
    // The loaded preset came with 150, so 100 can only be the locked tempo written over it.
    EXPECT_DOUBLE_EQ(presetBpm(), 100.0);
    tick();
    EXPECT_FALSE(popup->getLockButton().getToggleState());
}

TEST_F(TempoSettingsTest, WhileLockedTheFieldAndTapAreOffAndTheLockShowsOnWhoeverSetIt)
{
    // Written straight to the session, not through the button, so the popup has to learn of the
    // lock from its tick.
    setSession(Text::tempoLocked, Corvane::Variant(88.0));
    tick();
    EXPECT_TRUE(popup->getLockButton().getToggleState());
    EXPECT_FALSE(popup->getBpmField().isEnabled());
    EXPECT_FALSE(popup->getTapButton().isEnabled());
    // An empty Variant is null, the unlocked state.
    setSession(Text::tempoLocked, Corvane::Variant());
    tick();
    EXPECT_FALSE(popup->getLockButton().getToggleState());
    EXPECT_TRUE(popup->getBpmField().isEnabled());
    EXPECT_TRUE(popup->getTapButton().isEnabled());
}

TEST_F(TempoSettingsTest, TheSignatureFieldShowsTheSignatureInForce)
{
    // The rows depend on their order, because text that is no signature leaves the one before in
    // force: "4/4/4" and "a/b" still show the 64/4 that "100/4" set. The upper number is limited
    // to 1 through 64, and spaces around the slash are dropped.
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = { { "7/8", "7/8" },   { "0/4", "1/4" },  { "100/4", "64/4" }, { "4/4/4", "64/4" },
                  { "a/b", "64/4" },  { "3 / 4", "3/4" }, { "", "3/4" },       { "12", "3/4" } };
    for (const auto& c : cases)
    {
        type(popup->getSignatureField(), c.typed);
        EXPECT_EQ(popup->getSignatureField().getText(), c.shown) << c.typed;
        // Read from the metronome as well, so that the field cannot show one signature while
        // another is in force.
        EXPECT_EQ(juce::String(app().metronome.getNumerator()) + "/" + juce::String(app().metronome.getDenominator()),
                  c.shown)
            << c.typed;
    }
}

TEST_F(TempoSettingsTest, TheMetronomeButtonAndKnobSetTheSession)
{
    // A known start, so that the first click must turn the metronome on and the second off.
    setSession(Text::metronomeStatus, Corvane::Variant(false));
    click(popup->getMetronomeButton());
    ASSERT_TRUE(session(Text::metronomeStatus).isBool());
    EXPECT_TRUE(session(Text::metronomeStatus).getBool());
    click(popup->getMetronomeButton());
    EXPECT_FALSE(session(Text::metronomeStatus).getBool());
    // A status that is no bool reads as off: the click turns it on.
    setSession(Text::metronomeStatus, Corvane::Variant(1));
    click(popup->getMetronomeButton());
    EXPECT_TRUE(session(Text::metronomeStatus).getBool());

    popup->getLevelKnob().setValue(0.3, juce::sendNotificationSync);
    // The level passes through a float. 0.3 has no exact float, so the stored value differs from
    // the double 0.3 and has to be compared with the converted 0.3f.
    EXPECT_DOUBLE_EQ(session(Text::metronomeLevel).toDouble(), static_cast<double>(0.3f));
}

TEST_F(TempoSettingsTest, TapAndMetronomeLearnOnlyGloballyAsTheirSpecialFunctions)
{
    const struct
    {
        MidiConfigurableControl* control;
        int target;
    } learnable[] = { { &popup->getTapButton(), 0x10005 }, { &popup->getMetronomeButton(), 0x10004 } };
    for (const auto& l : learnable)
    {
        EXPECT_EQ(l.control->getMidiLearnListener(), &app());
        EXPECT_EQ(l.control->getMidiLearnTarget().target, l.target);
        EXPECT_FALSE(l.control->getMidiLearnTarget().tap);
        l.control->refreshConfigurationMenuItems();
        // Counts just the two learn items, as the loop passes over all others. Without the count,
        // a menu lacking them would pass with no expectation run.
        int seen = 0;
        for (juce::PopupMenu::MenuItemIterator it(l.control->getConfigurationMenu()); it.next();)
        {
            const auto& item = it.getItem();
            if (item.text == MidiConfigurableControl::globalLearnItemText)
                EXPECT_TRUE(item.isEnabled) << l.target;
            else if (item.text == MidiConfigurableControl::presetLearnItemText)
                EXPECT_FALSE(item.isEnabled) << l.target;
            else
                continue;
            ++seen;
        }
        EXPECT_EQ(seen, 2) << l.target;
    }
}

TEST_F(TempoSettingsTest, ShowingThePopupRefreshesItsControlsAndWritesNothing)
{
    setSession(Text::metronomeSignature, Corvane::Variant("5/8"));
    setSession(Text::metronomeStatus, Corvane::Variant(true));
    // 0.625 is 5/8, exact as float and as double, so the equality checks below hold through any
    // conversion.
    setSession(Text::metronomeLevel, Corvane::Variant(0.625));
    // The looper answers a new signature with its tempo, through the message queue.
    dispatchPending();
    MetadataCounter counter;
    // Added once the queue is drained, so that the looper's own tempo write is not counted against
    // the popup.
    app().getBroadcaster().addListener(&counter);
    const Corvane::Variant level = session(Text::metronomeLevel);

    popup->setVisible(true);
    EXPECT_EQ(popup->getSignatureField().getText(), "5/8");
    EXPECT_TRUE(popup->getMetronomeButton().getToggleState());
    EXPECT_DOUBLE_EQ(popup->getLevelKnob().getValue(), 0.625);
    popup->setVisible(false);
    // Delivers what showing and hiding may have queued; a write still waiting would escape the
    // checks below.
    dispatchPending();
    EXPECT_DOUBLE_EQ(session(Text::metronomeLevel).toDouble(), level.toDouble());
    EXPECT_TRUE(session(Text::metronomeStatus).getBool());
    EXPECT_EQ(Corvane::juce_ext::toJuce(session(Text::metronomeSignature).getString()), "5/8");
    EXPECT_EQ(counter.writes, 0) << counter.keys.joinIntoString(", ");
    // The counter is a local, while the broadcaster belongs to the application, so the pointer
    // must be taken out before the test ends.
    app().getBroadcaster().removeListener(&counter);

    // A status of the wrong kind reads as off, and stays as it is.
    setSession(Text::metronomeStatus, Corvane::Variant("yes"));
    popup->setVisible(true);
    dispatchPending();
    EXPECT_FALSE(popup->getMetronomeButton().getToggleState());
    // Still a string: showing the popup did not replace the odd value with a bool.
    EXPECT_TRUE(session(Text::metronomeStatus).isString());
}

TEST_F(TempoSettingsTest, OnlyTheStandaloneFillsTheFieldFromThePlayHeadOncePerTempo)
{
    ScriptedPlayHead head;
    head.bpm = 97.26;
    app().setPlayHead(&head);
    // Has the application read the head's current tempo. It is called again below after the head
    // changes, before the tick that shows the result.
    app().getPlayHeadPosition();
    tick();
    EXPECT_EQ(popup->getBpmField().getText(), "") << "a plug-in follows its host, not the field";

    {
        // Counts as the standalone until the closing brace; the tick before it ran as a plug-in
        // and left the field empty.
        StandaloneScope standalone;
        tick();
        // 97.26 is shown to one decimal, rounded up to 97.3.
        EXPECT_EQ(popup->getBpmField().getText(), "97.3");
        // Set without a notification, so this only marks the field and writes no tempo. The mark
        // shows whether the next tick overwrites it.
        popup->getBpmField().setText("typed", juce::dontSendNotification);
        tick();
        EXPECT_EQ(popup->getBpmField().getText(), "typed") << "written once while the tempo stays";
        head.bpm = 0.0;
        app().getPlayHeadPosition();
        tick();
        EXPECT_EQ(popup->getBpmField().getText(), "120.0") << "a position without a tempo";
    }
    // The head is a local, so the application must let go of it before the test returns.
    app().setPlayHead(nullptr);
}

TEST_F(TempoSettingsTest, ThePopupsControlsSitOnTheirCentres)
{
    // Centres for a popup of 400 by 300. The loop multiplies them by the scale, so at 2.0 the
    // title is expected at (400, 40).
    const struct
    {
        const char* what;
        juce::Component* control;
        int x, y;
    } placed[] = {
        { "title", &popup->getTitleLabel(), 200, 20 },         { "close", &popup->getCloseButton(), 380, 20 },
        { "BPM caption", &popup->getBpmCaption(), 200, 70 },   { "BPM field", &popup->getBpmField(), 200, 120 },
        { "TAP", &popup->getTapButton(), 90, 120 },            { "lock", &popup->getLockButton(), 310, 120 },
        { "METRONOME", &popup->getMetronomeCaption(), 200, 190 }, { "signature", &popup->getSignatureField(), 200, 240 },
        { "metronome", &popup->getMetronomeButton(), 90, 240 }, { "level", &popup->getLevelKnob(), 310, 240 },
    };
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        popup->setSize(juce::roundToInt(400 * scale), juce::roundToInt(300 * scale));
        for (const auto& p : placed)
        {
            const auto c = centreInParent(*p.control);
            EXPECT_NEAR(c.x, p.x * scale, 1.0) << p.what;
            EXPECT_NEAR(c.y, p.y * scale, 1.0) << p.what;
        }
        EXPECT_NEAR(popup->getBpmField().getWidth(), 128 * scale, 1.0);
        EXPECT_NEAR(popup->getBpmField().getFont().getHeight(), 29 * scale, 0.01);
        // getBoundsInParent includes a component's transform and getWidth does not, so their ratio
        // shows the knob drawn at a third of its own size.
        EXPECT_NEAR(popup->getLevelKnob().getBoundsInParent().getWidth(), popup->getLevelKnob().getWidth() * 0.333, 2.0);
    }
}

TEST_F(TempoSettingsTest, PaintsAtOneAndTwoTimes)
{
    setSession(Text::metronomeStatus, Corvane::Variant(true));
    setSession(Text::metronomeLevel, Corvane::Variant(0.7));
    popup->setVisible(true);
    // Gives the snapshot a tempo to show without writing one to the preset.
    popup->getBpmField().setText("120.0", juce::dontSendNotification);
    tick();
    const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(*popup, "views", "tempo");
    EXPECT_TRUE(shots.saved);
    // A picture of a single colour would mean that no control was painted.
    EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
}
