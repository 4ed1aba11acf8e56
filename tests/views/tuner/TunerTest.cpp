/*
 * Checks the tuner popup and the mini tuner against the application's one tuner, which both views
 * show. Values go from the tuner or the session to the views on an idle tick, which the tests call
 * by hand; clicks and the Return key go the other way through the message queue, so they need
 * dispatching before the result is read. Notes and the needle are tested with a sine fed through
 * the application's audio callback. The rest covers closing the popup, layout at two sizes,
 * click-through and painting.
 */
#include "../footer/ViewFixture.h"

#include "support/MessageLoop.h"
#include "support/UiPainting.h"
#include "views/tuner/TunerComponent.h"
#include "views/tuner/TunerMiniComponent.h"

using namespace bar_views_test;

namespace
{
class TunerTest : public ProductTest
{
protected:
    TunerTest() : popup(std::make_unique<TunerComponent>(app())), mini(std::make_unique<TunerMiniComponent>(app())) {}
    ~TunerTest() override
    {
        popup.reset();
        mini.reset();
    }

    Corvane::GuitarTuner& tuner() { return app().tuner; }
    void tick() { popup->handleIdleTick(true); }
    // Setting the text applies nothing by itself. The Return does, and only when the queue is
    // dispatched.
    void typeReference(const juce::String& text)
    {
        popup->getReferenceEditor().setText(text, true);
        popup->getReferenceEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        dispatchPending();
    }
    // The tuner running as the main editor runs it while a view shows,
    // listening to a sine through the application's audio callback.
    void play(AudioFeeder& feeder, double hz)
    {
        tuner().setParameterValue(Corvane::GuitarTuner::statusParameter, 1.0f);
        feeder.feedSine(hz, 0.4f, 0.6);
    }

    std::unique_ptr<TunerComponent> popup;
    std::unique_ptr<TunerMiniComponent> mini;
};
} // namespace

TEST_F(TunerTest, TheTypedReferenceIsClampedAndAnythingElseShowsTheOneInForce)
{
    // Numbers are limited to 200 through 600, so "-440" gives 200, while "inf" and "1e999" are
    // refused and not limited to 600. The field shows whole hertz, cut and not rounded: 440.7 is
    // stored as it is and shown as "440".
    const struct
    {
        const char* typed;
        double reference;
        const char* shown;
    } cases[] = {
        { "1000", 600.0, "600" }, { "100", 200.0, "200" },   { "440.7", 440.7, "440" }, { " 432", 432.0, "432" },
        { "440 Hz", 440.0, "440" }, { "abc", 440.0, "440" }, { "", 440.0, "440" },      { "nan", 440.0, "440" },
        { "inf", 440.0, "440" },  { "1e999", 440.0, "440" }, { "-440", 200.0, "200" },
    };
    for (const auto& c : cases)
    {
        // Every row starts from 440, which is therefore what refused text must leave in force and
        // showing.
        tuner().setReferenceFrequency(440.0);
        typeReference(c.typed);
        EXPECT_NEAR(tuner().getReferenceFrequency(), c.reference, 0.01) << c.typed;
        EXPECT_EQ(popup->getReferenceEditor().getText(), c.shown) << c.typed;
    }
}

TEST_F(TunerTest, LeavingTheReferenceFieldAppliesNothing)
{
    tuner().setReferenceFrequency(440.0);
    popup->getReferenceEditor().setText("500", true);
    // Called directly, so losing the focus is tested without a window that has it.
    popup->getReferenceEditor().focusLost(juce::Component::focusChangedByMouseClick);
    EXPECT_NEAR(tuner().getReferenceFrequency(), 440.0, 0.01);
    EXPECT_EQ(popup->getReferenceEditor().getText(), "500") << "the typing stays until Return";
}

TEST_F(TunerTest, ASineThroughTheApplicationShowsItsNote)
{
    AudioFeeder feeder(app(), 1, 1);
    // Note names are relative to the reference, so the frequencies below fit only with A at 440
    // Hz.
    tuner().setReferenceFrequency(440.0);
    const struct
    {
        double hz;
        const char* note;
    } cases[] = { { 440.0, "A" }, { 82.41, "E" }, { 196.0, "G" }, { 277.18, "C#" } };
    // The label carries no octave: 82.41 Hz and 196 Hz lie in different octaves from the 440 Hz A,
    // and each shows just its letter.
    for (const auto& c : cases)
    {
        play(feeder, c.hz);
        tick();
        mini->handleIdleTick(true);
        EXPECT_EQ(popup->getNoteLabel().getText(), c.note) << c.hz;
        EXPECT_EQ(mini->getNoteLabel().getText(), c.note) << c.hz;
    }
}

TEST_F(TunerTest, TheNeedleSettlesInTuneOnTheNoteAndOffItBeside)
{
    AudioFeeder feeder(app(), 1, 1);
    tuner().setReferenceFrequency(440.0);
    const struct
    {
        double hz;
        bool inTune;
    } cases[] = { { 440.0, true }, { 449.0, false }, { 432.0, false } };
    for (const auto& c : cases)
    {
        play(feeder, c.hz);
        // The needle moves a little on each tick, so it gets 120 of them to come to rest before it
        // is read.
        for (int i = 0; i < 120; ++i)
            tick();
        EXPECT_EQ(popup->getNeedleMeter().showsInTuneImage(), c.inTune) << c.hz;
        // The distance from A in hundredths of a semitone. 449 Hz is about 35 cents sharp, so the
        // needle rests near 0.85; 432 Hz is about 32 cents flat, near 0.18.
        const double cents = 1200.0 * std::log2(c.hz / 440.0);
        // Half a semitone either side spans the bar; within two of its steps.
        EXPECT_NEAR(popup->getNeedleMeter().getShownValue(), 0.5 + cents / 100.0, 0.006) << c.hz;
    }
}

TEST_F(TunerTest, TheMuteButtonFollowsTheTunerWithinOneTickAndSetsIt)
{
    // Exactly 0.5 counts as muted. The order on, off, on makes the last two values each change the
    // button.
    for (const float mute : { 1.0f, 0.0f, 0.5f })
    {
        tuner().setParameterValue(Corvane::GuitarTuner::muteParameter, mute);
        tick();
        EXPECT_EQ(popup->getMuteButton().getToggleState(), mute >= 0.5f) << mute;
    }
    // Starts from off, so that the first click must give 1 and the second 0.
    tuner().setParameterValue(Corvane::GuitarTuner::muteParameter, 0.0f);
    tick();
    popup->getMuteButton().triggerClick();
    dispatchPending();
    EXPECT_FLOAT_EQ(tuner().getParameterValue(Corvane::GuitarTuner::muteParameter), 1.0f);
    popup->getMuteButton().triggerClick();
    dispatchPending();
    EXPECT_FLOAT_EQ(tuner().getParameterValue(Corvane::GuitarTuner::muteParameter), 0.0f);
}

TEST_F(TunerTest, TheSensitivityKnobAndTheStoredSensitivityFollowEachOther)
{
    FilmStripKnob& knob = popup->getSensitivityKnob();
    knob.setValue(0.7, juce::sendNotificationSync);
    // One turn of the knob writes to two places: the session keeps a double, the tuner's parameter
    // a float.
    EXPECT_DOUBLE_EQ(session(Text::tunerSensitivity).toDouble(), 0.7);
    EXPECT_FLOAT_EQ(tuner().getParameterValue(Corvane::GuitarTuner::sensitivityParameter), 0.7f);

    // An integer is read as a number, but a string is not, even one that spells a number: "0.4"
    // shows 0. The knob stands at 1 from the row before, so that 0 has to be set by the tick.
    const struct
    {
        Corvane::Variant stored;
        double shown;
    } cases[] = { { Corvane::Variant(0.25), 0.25 }, { Corvane::Variant(1), 1.0 }, { Corvane::Variant("0.4"), 0.0 },
                  { Corvane::Variant(Corvane::Variant::Type::Object), 0.0 } };
    for (const auto& c : cases)
    {
        setSession(Text::tunerSensitivity, c.stored);
        tick();
        dispatchPending();
        EXPECT_DOUBLE_EQ(knob.getValue(), c.shown) << c.shown;
    }

    KnobListeningValueLabel& label = popup->getSensitivityValueLabel();
    // The label shows 50 + 100 * position percent, so the middle of the knob reads "100 %".
    for (const auto& [position, text] : { std::pair { 0.0, "50 %" }, std::pair { 1.0, "150 %" }, std::pair { 0.5, "100 %" } })
    {
        knob.setValue(position, juce::sendNotificationSync);
        // Asks for the update directly, so the text can be read without waiting for the label's
        // own refresh.
        label.updateFromSlider();
        EXPECT_EQ(label.getText(), text) << position;
    }
}

TEST_F(TunerTest, TheCloseButtonHidesThePopup)
{
    popup->setVisible(true);
    popup->getCloseButton().triggerClick();
    dispatchPending();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getCloseButton().getTitle(), "Close window");
}

TEST_F(TunerTest, EscapeHidesThePopup)
{
    if (! displayReady())
        GTEST_SKIP() << "the key goes through a window";
    // Keys from the display reach a component only through a window, so the popup gets one of its
    // own. It must be shown, in front and focused before the key is struck.
    popup->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    popup->setVisible(true);
    popup->toFront(true);
    popup->grabKeyboardFocus();
    // Lets the window and its focus settle first; a key struck too early could miss the popup.
    Corvane::test::runMessageLoop(60);
    strikeEscapeThroughDisplay(*popup);
    // The key arrives through the system at no fixed moment, so the loop runs until the popup
    // hides and does not check just once.
    EXPECT_TRUE(Corvane::test::runMessageLoopUntil([&] { return ! popup->isVisible(); }));
    popup->removeFromDesktop();
}

TEST_F(TunerTest, ThePopupsControlsSitOnTheirCentres)
{
    // Centres and sizes for a popup of 880 by 419, multiplied by the scale in the loop.
    const struct
    {
        const char* what;
        juce::Component* control;
        int x, y, width, height;
    } placed[] = {
        { "title", &popup->getTitleLabel(), 440, 24, 798, 32 },
        { "close", &popup->getCloseButton(), 840, 40, 36, 36 },
        { "needle", &popup->getNeedleMeter(), 440, 220, 880, 45 },
        { "+50", &popup->getPlusFiftyLabel(), 780, 158, 80, 16 },
        { "-50", &popup->getMinusFiftyLabel(), 100, 158, 80, 16 },
        { "note", &popup->getNoteLabel(), 440, 135, 640, 104 },
        { "mute", &popup->getMuteButton(), 49, 370, 40, 40 },
        { "reference", &popup->getReferenceEditor(), 805, 370, 120, 60 },
        { "sensitivity value", &popup->getSensitivityValueLabel(), 440, 330, 60, 24 },
    };
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        popup->setSize(juce::roundToInt(880 * scale), juce::roundToInt(419 * scale));
        for (const auto& p : placed)
        {
            const auto c = centreInParent(*p.control);
            EXPECT_NEAR(c.x, p.x * scale, 1.0) << p.what;
            EXPECT_NEAR(c.y, p.y * scale, 1.0) << p.what;
            // For this label only the centre is checked, not the size.
            if (p.control != &popup->getSensitivityValueLabel())
            {
                EXPECT_NEAR(p.control->getWidth(), p.width * scale, 1.0) << p.what;
                EXPECT_NEAR(p.control->getHeight(), p.height * scale, 1.0) << p.what;
            }
        }
        const auto knob = centreInParent(popup->getSensitivityKnob());
        EXPECT_NEAR(knob.x, 440 * scale, 1.0);
        EXPECT_NEAR(knob.y, 370 * scale, 1.0);
        // The transform counts in getBoundsInParent and not in getWidth, so the ratio of 0.5 is
        // the knob drawn at half its own size.
        EXPECT_NEAR(popup->getSensitivityKnob().getBoundsInParent().getWidth(),
                    popup->getSensitivityKnob().getWidth() * 0.5, 1.0);
        EXPECT_NEAR(popup->getNoteLabel().getFont().getHeight(), 32.0 * scale, 0.01);
    }
}

TEST_F(TunerTest, TheMiniTunersNeedleAndNoteSitUnderTheButtonAndLetClicksThrough)
{
    EXPECT_EQ(mini->getNeedleMeter().getBounds(), juce::Rectangle<int>(4, 66, 64, 12));
    EXPECT_EQ(mini->getNoteLabel().getBounds(), juce::Rectangle<int>(4, 25, 64, 54));
    EXPECT_FLOAT_EQ(mini->getNoteLabel().getFont().getHeight(), 27.0f);

    juce::Component holder;
    juce::TextButton tunerButton("tuner");
    holder.setSize(200, 200);
    holder.addAndMakeVisible(tunerButton);
    tunerButton.setBounds(64, 40, 72, 104);
    // Added after the button, so the mini tuner lies on top and would take the clicks if it did
    // not let them through.
    holder.addAndMakeVisible(*mini);
    mini->setTopLeftPosition(64, 40);
    // getComponentAt finds nothing in an invisible component, and a new one starts invisible.
    holder.setVisible(true);
    // Seen from the mini tuner, which sits at (64, 40), these are (36, 52) on the note, (36, 72)
    // on the needle and (6, 10) on bare background.
    for (const juce::Point<int> at : { juce::Point<int>(100, 92), juce::Point<int>(100, 112), juce::Point<int>(70, 50) })
        EXPECT_EQ(holder.getComponentAt(at), &tunerButton) << at.toString();
    // The fixture owns the mini tuner, so it leaves the holder before that local goes.
    holder.removeChildComponent(mini.get());
}

TEST_F(TunerTest, PaintsInTuneAndOffTuneAtOneAndTwoTimes)
{
    AudioFeeder feeder(app(), 1, 1);
    // 452 Hz is about 47 cents sharp, which puts the needle close to the end of its half-semitone
    // range without passing it.
    for (const auto& [hz, name] : { std::pair { 440.0, "tuner-in-tune" }, std::pair { 452.0, "tuner-off-tune" } })
    {
        play(feeder, hz);
        // Both views are ticked, because the mini tuner's picture, taken after the loop, shows
        // where the second tone left it.
        for (int i = 0; i < 120; ++i)
        {
            tick();
            mini->handleIdleTick(true);
        }
        const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(*popup, "views", name);
        EXPECT_TRUE(shots.saved);
        EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
    }
    const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(*mini, "views", "tuner-mini");
    EXPECT_TRUE(shots.saved);
}
