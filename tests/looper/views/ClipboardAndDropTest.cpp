/*
 * Exercises cut, copy, paste, delete and file drops on the looper's main view, with a real engine
 * behind it and real files in a temporary folder. Key presses and drops go straight to the view's
 * handlers, and the outcome is read back from the engine's tracks, the view's selection, the
 * clipboard and the recorded alerts. Engine, view, folder and alert recorder are built anew for
 * each test, so positions and counts in a test depend only on its own earlier steps. The engine
 * runs at 48 kHz and 120 BPM unless a test changes the rate, which is what the sample arithmetic
 * relies on.
 */
#include "LooperViewFixture.h"

#include "support/TempFolder.h"

#include <cstdlib>

using V = VorloMainComponentTestAccess;

namespace
{
constexpr int rate = 48000;
// One beat in samples at 120 BPM: 60 / 120 s x 48000 = 24000. It holds only while the tempo and
// rate set in the fixture's constructor stand.
constexpr int beat = 24000;
// JUCE maps commandModifier to Ctrl on Windows and Linux and to Cmd on macOS, so these presses
// follow the platform's own shortcut key.
const juce::ModifierKeys ctrl(juce::ModifierKeys::commandModifier);

juce::KeyPress key(int code, juce::ModifierKeys mods = {})
{
    // The text character is left at 0, so a handler has only the key code and the modifiers to go
    // by.
    return juce::KeyPress(code, mods, 0);
}

// A take holding a ramp, trimmed, so copies can be checked sample for sample.
std::shared_ptr<AudioTake> trimmedRamp(int start, int length, int trimStart, int trimEnd)
{
    auto take = LooperTest::rampTake(start, length, 0.0f);
    take->startIndexOffset = trimStart;
    // The end offset counts backwards from the last sample, hence the sign: trimming 500 samples
    // stores -500.
    take->endIndexOffset = -trimEnd;
    return take;
}

juce::AudioBuffer<float> sine(int channels, int length, double cyclesPerSample)
{
    juce::AudioBuffer<float> audio(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < length; ++k)
            audio.setSample(c, k, 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * cyclesPerSample * k)) * (c == 0 ? 1.0f : 0.5f));
    return audio;
}

class ClipboardAndDropTest : public LooperViewTest::ViewFixture
{
protected:
    ClipboardAndDropTest()
    {
        // The base fixture has already built engine and view at 44.1 kHz; rate and tempo change
        // here, and the view is then laid out again.
        engine->setSampleRate(static_cast<float>(rate));
        engine->setTempo(120.0f);
        engine->setAlerts(&alerts);
        view->resized();
    }

    // The recorder is a member of this class and dies before the base destructor runs, which still
    // pumps messages with the engine alive. Without this line the engine would keep a dangling
    // pointer through that.
    ~ClipboardAndDropTest() override { engine->setAlerts(nullptr); }

    bool press(const juce::KeyPress& k) { return view->keyPressed(k, view.get()); }

    juce::File file(const std::string& name) const { return juce::File(folder / name); }

    juce::File wav(const std::string& name, const juce::AudioBuffer<float>& audio, double fileRate)
    {
        const auto f = file(name);
        // A non-fatal check: if writing fails the test is marked failed but goes on with the path.
        EXPECT_TRUE(LooperTest::writeWav(f, audio, fileRate, 16));
        return f;
    }

    // A y inside the given row: the rows begin at 72 and are 81 pixels high, and 40 is about half
    // a row. Row 0 gives 112, row 7 gives 679.
    int rowY(int row) const { return 72 + 81 * row + 40; }

    Corvane::test::TempFolder folder;
    LooperTest::RecordingAlerts alerts;
};
} // namespace

TEST_F(ClipboardAndDropTest, DeleteAndCutFollowTheTransport)
{
    auto& track = engine->getTrack(3);
    const auto a = LooperTest::constantTake(0, rate, 0.1f, 0.1f), b = LooperTest::constantTake(2 * rate, rate, 0.2f, 0.2f);
    track.addTake(a, false);
    track.addTake(b, false);
    view->setSelectedTakes({ a });

    for (int state : { VorloAudioProcessor::play, VorloAudioProcessor::record })
    {
        // A track is armed for the recording pass only; it is not the one holding the takes, so
        // their survival is due to the transport state.
        engine->getTrack(0).setRecordArmed(state == VorloAudioProcessor::record);
        engine->setTransportState(state);
        EXPECT_FALSE(press(key(juce::KeyPress::deleteKey))) << state;
        EXPECT_EQ(engine->getTrack(3).getTakes().size(), 2u);
        // Back to stop at the end of each pass, because the deletion checked after the loop has to
        // succeed.
        engine->setTransportState(VorloAudioProcessor::stop);
    }
    engine->getTrack(0).setRecordArmed(false);
    // With a modifier Delete is not this view's.
    EXPECT_FALSE(press(key(juce::KeyPress::deleteKey, juce::ModifierKeys(juce::ModifierKeys::shiftModifier))));
    EXPECT_TRUE(press(key(juce::KeyPress::deleteKey)));
    EXPECT_EQ(track.getTakes(), AudioTrack::TakeList({ b }));
    EXPECT_TRUE(view->getSelectedTakes().empty());

    // Ctrl+X while playing cuts; with nothing selected it is still the view's key.
    engine->setTransportState(VorloAudioProcessor::play);
    view->setSelectedTakes({ b });
    EXPECT_TRUE(press(key('X', ctrl)));
    EXPECT_TRUE(track.getTakes().empty());
    ASSERT_EQ(V::clipboard(*view).takes.size(), 1u);
    // Compares pointers, not samples: the clipboard's take shares the audio buffer of the take
    // that was cut.
    EXPECT_EQ(V::clipboard(*view).takes[0]->audio, b->audio);
    // The lower-case code works as well, and a cut with nothing selected leaves the earlier
    // clipboard contents in place.
    EXPECT_TRUE(press(key('x', ctrl)));
    EXPECT_EQ(V::clipboard(*view).takes.size(), 1u);
    engine->setTransportState(VorloAudioProcessor::stop);

    // Keys with any modifiers: only the four are the view's.
    const int codes[] = { 'X', 'V', 'C', 'A', 'Z', juce::KeyPress::deleteKey, juce::KeyPress::spaceKey,
                          juce::KeyPress::F1Key, 0, -1, 0x10ffff };
    const juce::ModifierKeys mods[] = { {}, juce::ModifierKeys(juce::ModifierKeys::shiftModifier),
                                        juce::ModifierKeys(juce::ModifierKeys::altModifier),
                                        juce::ModifierKeys(juce::ModifierKeys::allKeyboardModifiers) };
    // The presses act on the view as they go. Pasting selects the copy it makes, so the later
    // plain Delete meets a selection with the transport stopped.
    for (int code : codes)
        for (const auto& m : mods)
        {
            const bool handled = press(key(code, m));
            // Shift and Alt held along with the command key do not disqualify X, V or C, as the
            // allKeyboardModifiers column shows; Delete must come with no modifier whatever.
            const bool expected = m.isCommandDown() && (code == 'X' || code == 'V' || code == 'C');
            EXPECT_EQ(handled, expected || (code == juce::KeyPress::deleteKey && m.getRawFlags() == 0))
                << code << " " << m.getRawFlags();
        }
}

TEST_F(ClipboardAndDropTest, PastePutsTheEarliestCopyOnThePlayHead)
{
    // Takes on tracks 2 and 4, trimmed differently; the earliest visible start is track 4's.
    const auto on2 = trimmedRamp(3 * rate, rate, 1000, 500), on4 = trimmedRamp(2 * rate, rate, 7000, 0);
    engine->getTrack(2).addTake(on2, false);
    engine->getTrack(4).addTake(on4, false);
    view->setSelectedTakes({ on2, on4 });
    EXPECT_TRUE(press(key('C', ctrl)));
    EXPECT_EQ(view->getSelectedTakes().size(), 2u);

    engine->setPlayHeadPosition(5 * rate);
    // 145000 - 103000 = 42000 samples. With the play head at 240000 the copies must become visible
    // at 282000 and 240000.
    const int distance = on2->getVisibleStart() - on4->getVisibleStart();
    struct Case
    {
        AudioTrackComponent* highlighted;
        int first, second;
    };
    // The sources are two tracks apart. With no highlight the topmost copy goes to track 0 and the
    // other to 2; from track 6 the second would need track 8, so it is held at 7.
    const Case cases[] = { { nullptr, 0, 2 }, { &strip(6), 6, 7 } };
    for (const auto& c : cases)
    {
        view->setSelectedTrack(c.highlighted);
        EXPECT_TRUE(press(key('V', ctrl)));
        // A paste appends, so back() is the new copy even on track 2, which already holds one of
        // the sources.
        const auto pastedFrom2 = engine->getTrack(c.first).getTakes().back();
        const auto pastedFrom4 = engine->getTrack(c.second).getTakes().back();
        // Track 2's copy is the topmost: it goes on the highlighted track, 4's two below (or the last).
        EXPECT_EQ(pastedFrom2->startIndexOffset, 1000);
        EXPECT_EQ(pastedFrom4->getVisibleStart(), 5 * rate);
        EXPECT_EQ(pastedFrom2->getVisibleStart() - pastedFrom4->getVisibleStart(), distance);
        EXPECT_EQ(pastedFrom2->trackIndex, c.first);
        // The selection moves from the sources to the copies, listed from the topmost track down.
        EXPECT_EQ(view->getSelectedTakes(), std::vector<AudioTrack::TakePtr>({ pastedFrom2, pastedFrom4 }));
        // Tracks 6 and 7 are still empty after the first case and hold one copy each after the
        // second.
        EXPECT_EQ(engine->getTrack(6).getTakes().size() + engine->getTrack(7).getTakes().size(),
                  c.highlighted != nullptr ? (c.first == 6 ? 2u : 1u) : 0u);
    }
    // The clipboard keeps its takes, and copies never start before sample 0.
    engine->setPlayHeadPosition(0);
    view->setSelectedTrack(nullptr);
    EXPECT_TRUE(press(key('V', ctrl)));
    // Only the visible start is checked; samples hidden by the leading trim are not looked at.
    for (const auto& t : view->getSelectedTakes())
        EXPECT_GE(t->getVisibleStart(), 0);
}

TEST_F(ClipboardAndDropTest, CopiesOutliveTheirSourcesAndAnotherProject)
{
    const auto source = trimmedRamp(rate, rate, 0, 0);
    engine->getTrack(1).addTake(source, false);
    view->setSelectedTakes({ source });
    EXPECT_TRUE(press(key('C', ctrl)));
    // The clipboard must hold its take by itself: here the source leaves its track, and the load
    // below then replaces the project.
    EXPECT_TRUE(press(key(juce::KeyPress::deleteKey)));

    const juce::File empty = file("Empty.vrp");
    ASSERT_TRUE(engine->saveProject(empty).wasOk());
    ASSERT_TRUE(engine->loadProject(empty).wasOk());
    // Delivers whatever the load has queued before the view is used again.
    LooperTest::pumpMessages();
    engine->setPlayHeadPosition(rate);
    EXPECT_TRUE(press(key('V', ctrl)));
    // The source was on track 1, but with no track highlighted the copy goes to track 0.
    const auto pasted = engine->getTrack(0).getTakes();
    ASSERT_EQ(pasted.size(), 1u);
    // The ramp's value equals its index, so position rate + k must read k. Stepping by 997 samples
    // the whole second in 49 checks.
    for (int k = 0; k < rate; k += 997)
        EXPECT_EQ(pasted[0]->sampleAt(1, rate + k), static_cast<float>(k));
}

TEST_F(ClipboardAndDropTest, EveryViewSharesOneClipboardWhileOneLives)
{
    // A second view on the same engine, alive together with the fixture's own.
    auto other = std::make_unique<VorloMainComponent>(*engine);
    const auto take = LooperTest::constantTake(0, 100, 0.3f, 0.3f);
    engine->getTrack(0).addTake(take, false);
    view->setSelectedTakes({ take });
    press(key('C', ctrl));
    EXPECT_EQ(V::clipboard(*other).takes.size(), 1u);
    // Equal addresses show one shared object and not two equal copies.
    EXPECT_EQ(&V::clipboard(*other), &V::clipboard(*view));

    // Both views have to go: either one alone would keep the clipboard alive.
    view.reset();
    other.reset();
    view = std::make_unique<VorloMainComponent>(*engine);
    EXPECT_TRUE(V::clipboard(*view).takes.empty());
    // Pasting from an empty clipboard still consumes the key but adds nothing; the one take on
    // track 0 is the original.
    EXPECT_TRUE(press(key('V', ctrl)));
    EXPECT_EQ(engine->getTrack(0).getTakes().size(), 1u);
}

TEST_F(ClipboardAndDropTest, AClipKeepsItsDurationAtAnotherRate)
{
    // Copied in an instance at 44.1 kHz, pasted in one at 48 kHz.
    auto slow = LooperTest::makeEngine(44100.0f);
    // Declared after its engine, so it is destroyed first. The fixture's view lives at the same
    // time, which lets the clip pass between two engines.
    VorloMainComponent source(*slow);
    source.setBounds(0, 0, 1600, 820);
    const auto take = LooperTest::sineTake(44100, 44100, 441.0 / 44100.0, 0.5f);
    slow->getTrack(0).addTake(take, false);
    source.setSelectedTakes({ take });
    source.keyPressed(key('C', ctrl), &source);

    engine->setPlayHeadPosition(rate);
    EXPECT_TRUE(press(key('V', ctrl)));
    const auto pasted = engine->getTrack(0).getTakes();
    ASSERT_EQ(pasted.size(), 1u);
    // One second is 44100 samples at the source and 48000 here. Left unconverted, the clip would
    // last about 0.92 s and sound at 480 Hz.
    EXPECT_EQ(pasted[0]->getNumAudioSamples(), rate);
    EXPECT_EQ(pasted[0]->getVisibleStart(), rate);
    // The visible end is the last sample itself, not one past it, hence the + 1.
    EXPECT_EQ(pasted[0]->getVisibleEnd() - pasted[0]->getVisibleStart() + 1, rate);
    // Still 441 Hz: 882 zero crossings in its second.
    int crossings = 0;
    for (int k = 1; k < rate; ++k)
        crossings += (pasted[0]->audio->getSample(0, k - 1) < 0.0f) != (pasted[0]->audio->getSample(0, k) < 0.0f) ? 1 : 0;
    // A sine changes sign twice per cycle, 2 x 441 = 882; the tolerance covers the clip's two
    // ends.
    EXPECT_NEAR(crossings, 882, 2);

    // Copied here, then this instance's rate changes: the paste still lasts a second.
    view->setSelectedTakes({ pasted[0] });
    EXPECT_TRUE(press(key('C', ctrl)));
    // Empties the track after copying, so the take found later can only be the pasted one.
    engine->getTrack(0).replaceAllTakes({}, false);
    engine->setSampleRate(96000.0f);
    engine->setPlayHeadPosition(0);
    EXPECT_TRUE(press(key('V', ctrl)));
    ASSERT_EQ(engine->getTrack(0).getTakes().size(), 1u);
    EXPECT_EQ(engine->getTrack(0).getTakes()[0]->getNumAudioSamples(), 96000);
}

TEST_F(ClipboardAndDropTest, OnlyWavAndMp3DragsAreAccepted)
{
    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };
    // The names alone decide, as none of these paths is created here. Case is ignored, the last
    // extension counts in full, one unsuitable file rejects the whole drag, and so does an empty
    // list.
    const Case cases[] = {
        { { "/a/one.WAV", "/a/two.Mp3" }, true },
        { { "/a/one.wav" }, true },
        { { "/a/one.wav", "/a/notes.txt" }, false },
        { { "/a/one.wave" }, false },
        { { "/a/wav" }, false },
        { { "/a/one.mp3.txt" }, false },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(view->isInterestedInFileDrag(c.files), c.accepted) << c.files.joinIntoString(" ");
}

TEST_F(ClipboardAndDropTest, DroppedFilesBecomeTakesAtTheSnappedTime)
{
    const auto one = wav("one.WAV", sine(2, 44100, 0.01), 44100.0);
    const auto two = wav("two.wav", sine(1, 4800, 0.01), 48000.0);
    // At 120 BPM 6.59 s is 13.18 beats; the nearest is 13, or 312000 samples.
    const int x = 700; // 6.59 s, snapped to 13 beats
    view->fileDragEnter({ one.getFullPathName() }, x, rowY(6));
    view->filesDropped({ one.getFullPathName(), two.getFullPathName() }, x, rowY(6));
    const auto on6 = engine->getTrack(6).getTakes(), on7 = engine->getTrack(7).getTakes();
    ASSERT_EQ(on6.size(), 1u);
    ASSERT_EQ(on7.size(), 1u);
    EXPECT_EQ(on6[0]->startIndex, 13 * beat);
    EXPECT_EQ(on7[0]->startIndex, 13 * beat);
    // ceil(44100 x 48000 / 44100) samples; the mono file on both channels.
    EXPECT_EQ(on6[0]->getNumAudioSamples(), 48000);
    // The end index is inclusive: 312000 + 48000 - 1 = 359999.
    EXPECT_EQ(on6[0]->endIndex, 13 * beat + 48000 - 1);
    EXPECT_TRUE(on6[0]->imported && on6[0]->finished);
    EXPECT_EQ(on6[0]->file, one);
    EXPECT_EQ(on7[0]->getNumAudioSamples(), 4800);
    for (int k = 0; k < 4800; k += 101)
        EXPECT_EQ(on7[0]->audio->getSample(0, k), on7[0]->audio->getSample(1, k));
    // Equal channels could both be silent, so the level is checked too; the file's peak is 0.5.
    EXPECT_GT(on7[0]->audio->getMagnitude(1, 0, 4800), 0.4f);
    EXPECT_FALSE(V::pointer(*view).isOrigin());

    // Three files onto the last track all stack there.
    view->filesDropped({ two.getFullPathName(), two.getFullPathName(), two.getFullPathName() }, x, rowY(7));
    // One take from the first drop plus three: there is no row below, and the same file may be
    // dropped repeatedly.
    EXPECT_EQ(engine->getTrack(7).getTakes().size(), 4u);
    EXPECT_TRUE(alerts.shown.empty());

    // Left of time zero, the take starts at 0 instead of vanishing.
    engine->setWaveformView(20.0f, 1.0f);
    view->resized();
    view->filesDropped({ two.getFullPathName() }, 100, rowY(2));
    const auto on2 = engine->getTrack(2).getTakes();
    ASSERT_EQ(on2.size(), 1u);
    EXPECT_EQ(on2[0]->startIndex, 0);
    EXPECT_TRUE(on2[0]->isPlayable());

    // Outside the rows nothing is made.
    for (auto p : { juce::Point<int>(700, 60), juce::Point<int>(700, 780), juce::Point<int>(-10, 300),
                    juce::Point<int>(1599, 300) })
        view->filesDropped({ two.getFullPathName() }, p.x, p.y);
    int total = 0;
    for (int t = 0; t < 8; ++t)
        total += static_cast<int>(engine->getTrack(t).getTakes().size());
    // One take on track 6, four on track 7 and one on track 2.
    EXPECT_EQ(total, 6);
}

TEST_F(ClipboardAndDropTest, UnreadableFilesMakeNoTakeAndOneAlert)
{
    const auto good = wav("good.wav", sine(2, 1000, 0.01), 48000.0);
    folder.write("noise.wav", std::string(5000, '\x5a'));
    folder.write("empty.wav", "");
    const std::string whole = folder.read("good.wav");
    // Thirty bytes are fewer than the 44 of the smallest usual WAV header, so the file ends before
    // any audio.
    folder.write("cut.wav", whole.substr(0, 30));
    folder.write("fake.mp3", "ID3 not really");
    // A well-formed file with no samples counts as unreadable too.
    const auto headerOnly = wav("silent.wav", juce::AudioBuffer<float>(2, 0), 48000.0);
    view->filesDropped({ file("noise.wav").getFullPathName(), good.getFullPathName(),
                         file("empty.wav").getFullPathName(), file("cut.wav").getFullPathName(),
                         file("fake.mp3").getFullPathName(), headerOnly.getFullPathName(),
                         file("missing.wav").getFullPathName() },
                       700, rowY(0));
    // The good file was the second: its take is on track 1.
    EXPECT_TRUE(engine->getTrack(0).getTakes().empty());
    // Each file keeps the row of its place in the list, so a failed one leaves a gap and the next
    // does not move up.
    EXPECT_EQ(engine->getTrack(1).getTakes().size(), 1u);
    for (int t = 2; t < 8; ++t)
        EXPECT_TRUE(engine->getTrack(t).getTakes().empty()) << t;
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Error");
    for (auto* name : { "noise.wav", "empty.wav", "cut.wav", "fake.mp3", "silent.wav", "missing.wav" })
        EXPECT_TRUE(alerts.shown[0].message.contains(name)) << name;
    EXPECT_FALSE(alerts.shown[0].message.contains("good.wav"));
}

// Dropped files are read as the take files of a project are: see HostileTakeFilesAreMissingOrReadAsTheyAre.
TEST_F(ClipboardAndDropTest, HostileFilesAreRefusedOrReadAsTheyAre)
{
    for (const auto& c : LooperTest::hostileWavs())
    {
        SCOPED_TRACE(c.name);
        folder.write("hostile.wav", LooperTest::wavBytes(c.header));
        // The file name is reused in each pass; track and alerts are emptied so that the outcome
        // belongs to this case alone.
        engine->getTrack(0).replaceAllTakes({}, false);
        alerts.shown.clear();
        view->filesDropped({ file("hostile.wav").getFullPathName() }, 700, rowY(0));
        LooperTest::expectHostileOutcome(c, engine->getTrack(0).getTakes(), alerts.shown, "hostile.wav",
                                         static_cast<double>(rate));
    }
}

TEST_F(ClipboardAndDropTest, DroppedMp3FilesAreRead)
{
    // The shell's command -v returns non-zero when the encoder is absent, and the test is then
    // skipped, not failed.
    if (std::system("command -v lame >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "lame, which encodes the MP3 fixture, is not installed (scripts/setup-deps.sh installs it)";
    const auto source = wav("tone.wav", sine(2, 44100, 440.0 / 44100.0), 44100.0);
    const auto mp3 = file("tone.Mp3");
    const auto command = "lame --quiet -b 192 '" + source.getFullPathName() + "' '" + mp3.getFullPathName() + "'";
    ASSERT_EQ(std::system(command.toRawUTF8()), 0);
    view->filesDropped({ mp3.getFullPathName() }, 700, rowY(4));
    const auto takes = engine->getTrack(4).getTakes();
    ASSERT_EQ(takes.size(), 1u) << (alerts.shown.empty() ? juce::String() : alerts.shown[0].message);
    // One second at 48 kHz, give or take the encoder's padding.
    EXPECT_NEAR(takes[0]->getNumAudioSamples(), 48000, 3000);
    // A sine of peak 0.5 has an RMS of about 0.354. The 20000 samples measured start at 10000,
    // clear of the padding at both ends.
    EXPECT_NEAR(takes[0]->audio->getRMSLevel(0, 10000, 20000), 0.5f / std::sqrt(2.0f), 0.05f);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ClipboardAndDropTest, NoTakeEditWhileAProjectOperationRuns)
{
    const auto take = LooperTest::constantTake(0, rate, 0.1f, 0.1f);
    engine->getTrack(0).addTake(take, false);
    // Selected and copied before the lock, so that paste, delete and cut below would all have
    // something to act on.
    view->setSelectedTakes({ take });
    press(key('C', ctrl));
    // The event is handed to the view directly; no save is running, only the view's own state
    // changes.
    view->actionListenerCallback(VorloAudioProcessor::projectSaveStartedEvent);
    const auto good = wav("good.wav", sine(2, 1000, 0.01), 48000.0);
    view->filesDropped({ good.getFullPathName() }, 700, rowY(3));
    press(key('V', ctrl));
    press(key(juce::KeyPress::deleteKey));
    press(key('X', ctrl));
    LooperViewTest::gesture(*view, { 300, rowY(0) }, { { 500, rowY(2) } });
    int total = 0;
    for (int t = 0; t < 8; ++t)
        total += static_cast<int>(engine->getTrack(t).getTakes().size());
    EXPECT_EQ(total, 1);
    // Compares pointers: the very same take is still there, not a replacement.
    EXPECT_EQ(engine->getTrack(0).getTakes()[0], take);
    view->actionListenerCallback(VorloAudioProcessor::projectSaveEndedEvent);
    // The same drop now works, which shows that the end event lifts the block and that the file
    // was not the obstacle.
    view->filesDropped({ good.getFullPathName() }, 700, rowY(3));
    EXPECT_EQ(engine->getTrack(3).getTakes().size(), 1u);
}
