/*
 * Checks how a tempo gets from the top bar into the preset's tempo metadata, by taps and by typed
 * text, and what the tempo field shows afterwards. The helper classes swap process-wide state, the
 * tap clock or the global locale, for the length of a scope and put the old one back. The tap and
 * typing tests first plant a tempo that no case expects, so that a write can be told from none.
 * The lock and standalone tests tick the editor with onIdle before they read the field.
 */
#include "TopBarFixture.h"

#include "support/ScriptedPlayHead.h"

#include <locale>

using namespace EditorTest;

namespace
{
using Corvane::test::ScriptedPlayHead;

// A locale whose decimal point is a comma, as many users' are.
class CommaDecimalPoint : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
};

// std::locale::global returns the locale it replaces, so one call both installs the new one and
// yields the one to restore. Copies are forbidden because each would restore the locale once more.
class ScopedGlobalLocale
{
public:
    explicit ScopedGlobalLocale(const std::locale& locale) : previous(std::locale::global(locale)) {}
    ~ScopedGlobalLocale() { std::locale::global(previous); }
    ScopedGlobalLocale(const ScopedGlobalLocale&) = delete;
    ScopedGlobalLocale& operator=(const ScopedGlobalLocale&) = delete;

private:
    std::locale previous;
};

// The tap button's clock at a time the test sets.
class ScriptedClock
{
public:
    // The installed clock captures this object, so it must not be copied or moved while the tap
    // code may call it. The member now is declared before previous and so already holds 0 when the
    // clock goes in.
    ScriptedClock() : previous(TopBarActions::setTapClock([this] { return now; })) {}
    ~ScriptedClock() { TopBarActions::setTapClock(previous); }
    ScriptedClock(const ScriptedClock&) = delete;
    ScriptedClock& operator=(const ScriptedClock&) = delete;

    // Each series starts far beyond any tap an earlier test made.
    void startSeries() { base = now = base + 1000000; }
    // The offset counts from the start of the series, not from the last tap.
    void at(Corvane::int64 offset) { now = base + offset; }

    // Static, so that the start keeps growing over all instances: the tap history outlives a
    // single test, and a base that began anew would put later taps before older ones. The first
    // series starts at 1001000000.
    static inline Corvane::int64 base = 1000000000;
    Corvane::int64 now = 0;

private:
    TopBarActions::Clock previous;
};

double presetBpm(PraxelAudioApplication& app)
{
    const Corvane::Variant value = app.getProgramMetadata(Text::presetBpm);
    // A missing or non-numeric value gives -1, which equals no tempo expected here.
    return value.isNumber() ? value.toDouble() : -1.0;
}

// Differs from every tempo the cases below expect, so reading it back means that nothing was
// written.
constexpr double untouched = 77.0;
} // namespace

TEST_F(TopBarTest, TapsSetTheTempoOnceThreeFallWithinTheirGaps)
{
    addBank("Mine", 1, false);
    select(0, 0);
    Editor& e = openTopBar();
    ScriptedClock clock;
    // Times are in milliseconds: gaps of 500 give 60000 / 500 = 120, and gaps of 3000 give 20. A
    // gap of 3000 still counts, while the 3100 between 500 and 3600 does not, so that series sets
    // nothing. Gaps of 10 would be 6000 BPM and end at the upper limit of 960.
    const struct
    {
        Corvane::int64 offsets[3];
        double bpm; // after the third tap; untouched for none
    } cases[] = {
        { { 0, 500, 1000 }, 120.0 },
        { { 0, 500, 3600 }, untouched },
        { { 0, 3000, 6000 }, 20.0 },
        { { 0, 10, 20 }, 960.0 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(untouched)).ok);
        // Moves a million milliseconds on, far over the longest gap that counts, so the taps of
        // the case before cannot join this series.
        clock.startSeries();
        for (int i = 0; i < 3; ++i)
        {
            clock.at(c.offsets[i]);
            // triggerClick only posts the click. The messages must be dispatched while the clock
            // still stands at this tap's time, and before the tempo is read.
            e.getTapButton().triggerClick();
            dispatchPendingMessages();
            // One or two taps must leave the planted tempo alone; the third is judged after the
            // loop.
            if (i < 2)
            {
                EXPECT_DOUBLE_EQ(presetBpm(app()), untouched) << c.offsets[2] << " tap " << i;
            }
        }
        EXPECT_NEAR(presetBpm(app()), c.bpm, 1e-9) << c.offsets[1] << ", " << c.offsets[2];
    }
}

// The taps at 0, 500 and 1000 alternate between two editors of two applications. With a history
// for each editor the first would have seen just two taps, and its tempo would have stayed at 77.
TEST_F(TopBarTest, EveryEditorOfTheProcessSharesTheTapHistory)
{
    addBank("Mine", 1, false);
    select(0, 0);
    Editor& first = openTopBar();
    PraxelAudioApplication other;
    std::unique_ptr<Editor> second(dynamic_cast<Editor*>(other.createEditorIfNeeded()));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(untouched)).ok);
    ScriptedClock clock;
    clock.startSeries();
    first.getTopBar().tap();
    clock.at(500);
    second->getTopBar().tap();
    clock.at(1000);
    first.getTopBar().tap();
    EXPECT_DOUBLE_EQ(presetBpm(app()), 120.0) << "the second editor's tap counted";
    // The second editor has to go before the application that made it, which is destroyed at the
    // end of the scope.
    second.reset();
    dispatchPendingMessages();
}

TEST_F(TopBarTest, TypedTempiReadTheClassicLocaleWhateverTheProcessUses)
{
    addBank("Mine", 1, false);
    select(0, 0);
    Editor& e = openTopBar();
    // The locale takes ownership of the facet, so nothing here deletes it.
    ScopedGlobalLocale commaLocale(std::locale(std::locale::classic(), new CommaDecimalPoint));
    // Text that is not wholly a finite number gives 120 and is replaced in the field by "120.0";
    // this covers a trailing space, a unit, a decimal comma, and 1e999, which overflows. A number
    // out of range is stored as the nearest limit, 2 or 960, but the field keeps what was typed:
    // "1000" stores 960 and still reads "1000".
    const struct
    {
        const char* text;
        double bpm;
        const char* field; // null: as typed
    } cases[] = {
        { " 95", 95.0, nullptr },   { "95 ", 120.0, "120.0" },  { "95bpm", 120.0, "120.0" },
        { "", 120.0, "120.0" },     { "nan", 120.0, "120.0" },  { "95,5", 120.0, "120.0" },
        { "1000", 960.0, nullptr }, { "1e3", 960.0, nullptr },  { "1", 2.0, nullptr },
        { "-5", 2.0, nullptr },     { "95.5", 95.5, nullptr },  { "inf", 120.0, "120.0" },
        { "1e999", 120.0, "120.0" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(untouched)).ok);
        juce::Label& field = e.getTempoField();
        // A label notifies only when its text changes, so a silent placeholder makes each case a
        // change, whatever the one before left behind.
        field.setText("-", juce::dontSendNotification);
        field.setText(c.text, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ(presetBpm(app()), c.bpm) << '"' << c.text << '"';
        EXPECT_EQ(field.getText(), c.field != nullptr ? juce::String(c.field) : juce::String(c.text))
            << '"' << c.text << '"';
    }
}

// While the lock holds 100, neither text without a number nor a valid 130 may change the preset's
// tempo, and the next tick must bring "100.0" back into the field.
TEST_F(TopBarTest, ALockedTempoShowsAgainAfterAnInvalidEntry)
{
    addBank("Mine", 1, false);
    select(0, 0);
    StandaloneScope standalone;
    // Lives on the stack while the application points to it, which is why the play head is set
    // back to null at the end of the test.
    ScriptedPlayHead head;
    head.bpm = 100.0;
    app().setPlayHead(&head);
    Editor& e = openTopBar();
    ASSERT_TRUE(e.getTempoField().isVisible());
    ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(100.0)).ok);
    // The lock is stored as the locked tempo itself, not as a flag; a null value lifts it.
    ASSERT_TRUE(app().setSessionMetadata(Text::tempoLocked, Corvane::Variant(100.0)).ok);
    app().getPlayHeadPosition();
    e.onIdle();
    ASSERT_EQ(e.getTempoField().getText(), "100.0");

    for (const char* typed : { "abc", "130" })
    {
        e.getTempoField().setText(typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ(presetBpm(app()), 100.0) << typed << ": the lock refuses it";
        app().getPlayHeadPosition();
        e.onIdle();
        EXPECT_EQ(e.getTempoField().getText(), "100.0") << typed << ": the tempo in force shows again";
    }
    ASSERT_TRUE(app().setSessionMetadata(Text::tempoLocked, Corvane::Variant()).ok);
    closeEditor();
    app().setPlayHead(nullptr);
}

// The standalone program's tempo box shows the program's tempo whether a
// device runs blocks, never has, or has stopped since.
TEST_F(MainEditorTest, TheStandaloneTempoBoxShowsTheProgramsTempoWithOrWithoutADevice)
{
    StandaloneScope standalone;
    const struct
    {
        const char* what;
        double blockTempo; // the tempo while a device runs a block; 0 for no device
        double tempo;      // the program's tempo at the tick
        const char* shown;
    } cases[] = {
        { "no device, the default tempo", 0.0, 120.0, "120.0" },
        { "no device", 0.0, 97.26, "97.3" },
        { "a device running", 97.26, 97.26, "97.3" },
        { "a device stopped since", 140.0, 97.26, "97.3" },
    };
    for (const auto& c : cases)
    {
        closeEditor();
        // A new application for each case, so that no block run in an earlier case can influence
        // what the box shows.
        application.reset();
        Editor& e = openEditor();
        ASSERT_TRUE(e.getTempoField().isVisible()) << c.what;
        if (c.blockTempo > 0.0)
        {
            // The block runs at this tempo and the program's tempo is set afterwards. In the last
            // case the block saw 140 but the program then has 97.26, so the box must read 97.3 and
            // not 140.0.
            ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(c.blockTempo)).ok);
            app().prepareToPlay(48000.0, 256);
            juce::AudioBuffer<float> buffer(app().getTotalNumOutputChannels(), 256);
            buffer.clear();
            juce::MidiBuffer midi;
            app().processBlock(buffer, midi);
            app().releaseResources();
        }
        ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(c.tempo)).ok) << c.what;
        e.onIdle();
        EXPECT_EQ(e.getTempoField().getText(), c.shown) << c.what;
    }
}
