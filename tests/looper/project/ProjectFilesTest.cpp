/*
 * Saves and loads looper projects end to end. A processor is filled with takes and settings and
 * saved as a JSON project file with a neighbouring folder of WAVs; the files on disk, or a second
 * processor that loads them, are then compared with the first. Later tests damage the project
 * text, the take files or the save itself and check what is refused, clamped, reported or kept.
 * The fixture's processors share one temporary folder, one alert recorder and one event log, so a
 * test has to empty the recorders before it judges a further load. Messages are pumped before the
 * recorded events are read.
 */
#include "framework/juce_ext/BoundedJSON.h"
#include "looper/CompressedTakeFixtures.h"
#include "looper/LooperTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/HostileJSON.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The divisor is 2^23, the number of steps from 0 to 1 in a signed 24-bit sample. Comparing with
// this tolerance accepts the rounding of a 24-bit file, while a step of 16-bit audio would be 256
// times as large.
constexpr float quantum = 1.0f / 8388608.0f; // one step of 24-bit PCM

// Fixture with one ready engine and a way to make more. The order of the members matters: whatever
// the engines point to is declared before them, so it is built first and destroyed last.
class ProjectTest : public testing::Test
{
protected:
    // Calling make() here relies on alerts, log and engines being declared before engine, since
    // members are constructed in the order of declaration and make() uses all three.
    ProjectTest() : engine(&make()) {}
    // The destructor body runs before the members are destroyed, so events still queued are
    // delivered while log and the engines exist.
    ~ProjectTest() override { LooperTest::pumpMessages(); }

    // Engines live as long as the test, heard by the log.
    VorloAudioProcessor& make(float rate = 44100.0f)
    {
        // Later calls may grow the vector, but that moves the unique_ptr and not the processor, so
        // references and pointers handed out earlier stay valid.
        engines.push_back(LooperTest::makeEngine(rate));
        engines.back()->setAlerts(&alerts);
        engines.back()->addActionListener(&log);
        return *engines.back();
    }

    // Builds a path inside the temporary folder and creates nothing, so it also serves for files
    // that a test wants to be absent.
    juce::File file(const std::string& name) const { return juce::File(juce::String(folder / name)); }
    juce::File project() const { return file("song.vrp"); }
    // A save to song.vrp puts its takes in this sibling folder, whose name is that of the project
    // without its extension plus "_files".
    juce::File takes() const { return file("song_files"); }
    juce::StringArray events()
    {
        // Action messages reach the listener through the message queue, so they are pumped into
        // the log before it is copied. Emptying the log afterwards makes each call return just the
        // events since the previous one.
        LooperTest::pumpMessages();
        auto e = log.events;
        log.events.clear();
        return e;
    }
    static juce::String textOf(const VorloAudioProcessor& e, const juce::File& f)
    {
        // The text is spread over several lines with at most 15 decimal places. Comparisons pass
        // the same file on both sides, so that nothing derived from the file can differ; a
        // difference beyond the 15th place goes unseen here and is left to the test of exact
        // doubles.
        return juce::JSON::toString(e.buildProjectJson(f), false, 15);
    }
    static juce::StringArray fileNames(const juce::File& dir)
    {
        juce::StringArray names;
        // Folders are listed too, so a subfolder that appears or vanishes changes the result just
        // as a file does.
        for (const auto& f : dir.findChildFiles(juce::File::findFilesAndDirectories, false))
            names.add(f.getFileName());
        // The order in which a directory is listed is unspecified, so the names are sorted, with
        // case respected, before a test compares them with a fixed list.
        names.sort(false);
        return names;
    }

    // Loads on the engine's own thread, as the main view has it; false when it never ends.
    bool loadOnItsThread(VorloAudioProcessor& target, const juce::File& projectFile)
    {
        // Clearing first means that the alerts a caller finds afterwards belong to this load. A
        // false result means either that the load was refused at the start or that it was still
        // running after 20 seconds.
        alerts.shown.clear();
        if (!target.startLoadingProject(projectFile))
            return false;
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (target.isProjectOperationRunning() && juce::Time::getMillisecondCounter() < deadline)
        {
            // Messages are handled during the wait, so whatever the load posts to this thread is
            // not held up until it ends.
            LooperTest::pumpMessages();
            juce::Thread::sleep(2);
        }
        // The operation can end between the last pump in the loop and the check that leaves it, so
        // what it posted at the very end is delivered here.
        LooperTest::pumpMessages();
        return !target.isProjectOperationRunning();
    }

    // As the first member it is destroyed last, so the folder outlives the engines that work on
    // files in it.
    Corvane::test::TempFolder folder;
    LooperTest::RecordingAlerts alerts;
    LooperTest::EventLog log;
    // Each engine holds pointers to alerts and log, so this vector has to stay below them: it is
    // then destroyed before they are.
    std::vector<std::unique_ptr<VorloAudioProcessor>> engines;
    VorloAudioProcessor* engine;
};

// Compares channels 0 and 1, so both buffers need at least two channels. A failed ASSERT leaves
// just this function; the calling test carries on with the failure recorded.
void expectSameAudio(const AudioTake::Audio& a, const AudioTake::Audio& b, float tolerance)
{
    // Checked before the loop because the loop is bounded by the length of a alone and would read
    // past the end of a shorter b.
    ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_NEAR(a.getSample(c, i), b.getSample(c, i), tolerance) << c << " " << i;
}
} // namespace

TEST_F(ProjectTest, TheProjectTextAndTheTakeFiles)
{
    auto open = LooperTest::sineTake(0, 100, 0.01, 0.5f);
    // Marks the take as still being recorded. It stays in the track's list at position 0, which
    // matters for the file names checked below.
    open->finished = false;
    auto trimmed = LooperTest::sineTake(5000, 2000, 0.003, 0.8f);
    // Trims are relative to the take's ends: a positive offset moves the start 100 samples later
    // and a negative one moves the end 200 samples earlier.
    trimmed->startIndexOffset = 100;
    trimmed->endIndexOffset = -200;
    engine->getTrack(0).addTake(open, false);
    engine->getTrack(0).addTake(LooperTest::sineTake(100, 1000, 0.02, 0.5f), false);
    engine->getTrack(0).addTake(trimmed, false);
    engine->getTrack(2).addTake(LooperTest::sineTake(0, 300, 0.05, 0.25f), false);

    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    EXPECT_EQ(events(), (juce::StringArray { "VorloAudioProcessor_ProjectSaveStarted", "VorloAudioProcessor_ProjectSaveEnded" }));
    EXPECT_TRUE(engine->getLastProjectResult().wasOk());
    EXPECT_EQ(engine->getProjectName(), juce::String("song"));
    EXPECT_EQ(engine->getProjectFile(), project());

    // The raw bytes are read because a juce::String ends at the first zero and would not show the
    // closing one.
    const std::string bytes = Corvane::test::readBytes(project().getFullPathName().toStdString());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0');
    // Together with the check of the last byte, a count of one shows that no zero lies inside the
    // text, so the buffer can be parsed as a C string on the next line.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 1);
    const juce::var root = juce::JSON::parse(juce::String::fromUTF8(bytes.data()));
    ASSERT_NE(root.getDynamicObject(), nullptr);
    juce::StringArray keys;
    for (const auto& p : root.getDynamicObject()->getProperties())
        keys.add(p.name.toString());
    // The properties of a DynamicObject keep the order in which they were set, so this pins the
    // order of the keys as well as their names.
    EXPECT_EQ(keys, (juce::StringArray { "project_name", "project_sample_rate", "project_metronome_state",
                                         "project_count_in_state", "project_loop_state", "project_loop_start_index",
                                         "project_loop_end_index", "project_tempo_bpm",
                                         "project_tempo_signature_numerator", "project_tempo_signature_denominator",
                                         "project_snap", "project_waveform_view_offset_seconds",
                                         "project_waveform_view_size_seconds", "project_play_head_position_seconds",
                                         "project_master_level_norm", "project_metronome_level_norm", "tracks" }));
    EXPECT_EQ(root["project_name"].toString(), juce::String("song"));
    // All eight tracks are written, although just two of them hold takes, so an element's place in
    // the array matches its track.
    EXPECT_EQ(root["tracks"].size(), 8);
    const juce::var track0 = root["tracks"][0];
    juce::StringArray trackKeys;
    for (const auto& p : track0.getDynamicObject()->getProperties())
        trackKeys.add(p.name.toString());
    EXPECT_EQ(trackKeys, (juce::StringArray { "index", "name", "solo", "mute", "rec", "level", "pan", "takes" }));
    ASSERT_EQ(track0["takes"].size(), 2) << "the open take is left out";
    // A file name holds the track's index and the take's position in that track's list. The open
    // take counts at position 0 although it is not written, so the two finished takes become 0_1
    // and 0_2.
    EXPECT_EQ(track0["takes"][0]["file"].toString(), takes().getChildFile("audio_take_0_1.wav").getFullPathName());
    EXPECT_EQ(track0["takes"][1]["file"].toString(), takes().getChildFile("audio_take_0_2.wav").getFullPathName());
    EXPECT_EQ(static_cast<int>(track0["takes"][1]["start_index_offset"]), 100);
    EXPECT_EQ(static_cast<int>(track0["takes"][1]["end_index_offset"]), -200);

    // The folder takes, untrimmed, 24-bit stereo at the engine's rate; no file for the open take.
    EXPECT_EQ(fileNames(takes()), (juce::StringArray { "audio_take_0_1.wav", "audio_take_0_2.wav", "audio_take_2_0.wav" }));
    const auto wav = LooperTest::readWav(takes().getChildFile("audio_take_0_2.wav"));
    ASSERT_TRUE(wav.read);
    EXPECT_EQ(wav.bitsPerSample, 24);
    EXPECT_FALSE(wav.floatingPoint);
    EXPECT_EQ(wav.numChannels, 2);
    EXPECT_EQ(wav.sampleRate, 44100.0);
    // The file is compared with all 2000 samples of the take, which shows that the offsets of 100
    // and -200 were stored in the project and not cut into the audio.
    expectSameAudio(wav.audio, *trimmed->audio, quantum);
    // Saving changes no take.
    EXPECT_EQ(engine->getTrack(0).getTakes()[2].get(), trimmed.get());
    // The take in memory does not adopt the path of the file written for it; that path is found in
    // the project text alone.
    EXPECT_EQ(trimmed->file, juce::File());
}

TEST_F(ProjectTest, AResaveRemovesStaleTakesAndNothingElse)
{
    auto first = LooperTest::sineTake(0, 500, 0.01, 0.5f);
    engine->getTrack(0).addTake(first, false);
    engine->getTrack(0).addTake(LooperTest::sineTake(600, 500, 0.02, 0.5f), false);
    ASSERT_TRUE(takes().createDirectory().wasOk());
    // Of the four entries put in the folder, only audio_take_7_7.wav has the form of a take file
    // name while no track holds such a take, so it alone may go. The text file, the WAV with
    // another name and the subfolder must survive.
    ASSERT_TRUE(takes().getChildFile("notes.txt").replaceWithText("mine"));
    ASSERT_TRUE(takes().getChildFile("my take.wav").replaceWithText("mine"));
    ASSERT_TRUE(takes().getChildFile("audio_take_7_7.wav").replaceWithText("stale"));
    ASSERT_TRUE(takes().getChildFile("keep").createDirectory().wasOk());
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    EXPECT_EQ(fileNames(takes()), (juce::StringArray { "audio_take_0_0.wav", "audio_take_0_1.wav", "keep", "my take.wav", "notes.txt" }));

    // Removing the first take moves the second from position 1 to position 0. The next save
    // therefore writes it as audio_take_0_0.wav, and the audio_take_0_1.wav of the save before
    // becomes stale and has to disappear.
    ASSERT_TRUE(engine->getTrack(0).removeTake(first.get(), false));
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    EXPECT_EQ(fileNames(takes()), (juce::StringArray { "audio_take_0_0.wav", "keep", "my take.wav", "notes.txt" }))
        << fileNames(takes()).joinIntoString(", ");
    EXPECT_EQ(LooperTest::readWav(takes().getChildFile("audio_take_0_0.wav")).audio.getNumSamples(), 500);
}

// Gives each kind of setting a value, saves, loads into a second engine of the same rate and
// compares the two: first as project text, then by state that the text does not contain, and last
// take by take.
TEST_F(ProjectTest, ARoundTripAtTheSameRateRestoresEverything)
{
    engine->setTempo(97.5f);
    engine->setTimeSignature(3, 8);
    engine->setLoopState(true);
    engine->setLoopIndices(2205, 44099);
    engine->setSnap(false);
    engine->setMetronomeState(true);
    engine->setCountInState(true);
    engine->setWaveformView(30.0f, 2.5f);
    // The position is set in samples but stored in seconds, so the load has to turn 12345 / 44100
    // back into exactly 12345.
    engine->setPlayHeadPosition(12345);
    engine->setMasterLevel(0.6f);
    engine->setMetronomeLevel(0.3f);
    engine->getTrack(1).setName("Bass");
    engine->getTrack(1).setMute(true);
    engine->getTrack(3).setSolo(true);
    engine->getTrack(5).setRecordArmed(true);
    engine->getTrack(6).setLevel(0.9f);
    engine->getTrack(6).setPan(-0.4f);
    auto trimmed = LooperTest::sineTake(3000, 4000, 0.004, 0.7f);
    trimmed->startIndexOffset = 10;
    trimmed->endIndexOffset = -30;
    engine->getTrack(6).addTake(LooperTest::sineTake(0, 5000, 0.001, 0.5f), false);
    engine->getTrack(6).addTake(trimmed, false);
    engine->getTrack(7).addTake(LooperTest::sineTake(100000, 100, 0.1, 0.1f), false);

    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    EXPECT_FALSE(engine->hasUnsavedChanges());
    // Discards the events of the save, so the list checked after the load starts with the load's
    // own first event.
    events();

    auto* loaded = &make();
    ASSERT_TRUE(loaded->loadProject(project()).wasOk());
    EXPECT_EQ(textOf(*loaded, project()), textOf(*engine, project()));
    EXPECT_FALSE(loaded->hasUnsavedChanges());
    EXPECT_EQ(loaded->getProjectName(), juce::String("song"));
    EXPECT_EQ(loaded->getProjectFile(), project());
    // Track 0 was not muted; it is silent because track 3 is soloed. This shows that the load also
    // brings the effects of solo to the other tracks.
    EXPECT_TRUE(loaded->isSilencedBySolo(0));
    // Neither the master gain nor the bar length is a key of the project file. Equal values show
    // that the load applies the stored level, tempo and signature and does not merely keep them.
    EXPECT_FLOAT_EQ(loaded->getMasterGain(), engine->getMasterGain());
    EXPECT_EQ(loaded->getMetronomeBarLength(), engine->getMetronomeBarLength());
    for (int t = 0; t < 8; ++t)
    {
        const auto a = engine->getTrack(t).getTakes(), b = loaded->getTrack(t).getTakes();
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k)
        {
            EXPECT_EQ(b[k]->startIndex, a[k]->startIndex);
            EXPECT_EQ(b[k]->endIndex, a[k]->endIndex);
            EXPECT_EQ(b[k]->startIndexOffset, a[k]->startIndexOffset);
            EXPECT_EQ(b[k]->endIndexOffset, a[k]->endIndexOffset);
            EXPECT_TRUE(b[k]->finished);
            EXPECT_EQ(b[k]->trackIndex, t);
            // The audio went through a 24-bit file, so it can differ from the original floats by
            // rounding; the indices and offsets above must match exactly.
            expectSameAudio(*b[k]->audio, *a[k]->audio, quantum);
        }
    }
    // One tempo event is expected between start and end, although the load restores a tempo and a
    // time signature as well as many other settings.
    EXPECT_EQ(events(), (juce::StringArray { "VorloAudioProcessor_ProjectLoadStarted", "VorloAudioProcessor_TempoChanged",
                                             "VorloAudioProcessor_ProjectLoadEnded" }));
    EXPECT_TRUE(alerts.shown.empty());

    // A file without its closing zero byte reads the same.
    std::string bytes = Corvane::test::readBytes(project().getFullPathName().toStdString());
    bytes.pop_back();
    Corvane::test::writeBytes(project().getFullPathName().toStdString(), bytes);
    auto* again = &make();
    ASSERT_TRUE(again->loadProject(project()).wasOk());
    EXPECT_EQ(textOf(*again, project()), textOf(*engine, project()));
}

// Every number a project stores reads back from its file as the same double:
// play-head times divided in double precision need up to 17 digits, where
// JUCE's writer keeps 16 or 15.
TEST_F(ProjectTest, EveryStoredNumberReadsBackAsTheSameDouble)
{
    struct Case
    {
        float rate;
        juce::int64 playHead;
        float tempo;
        float level;
    };
    // Dividing by these rates rarely ends in a short decimal: 12345 / 44100 is 0.27993197... and 1
    // / 48000 is 0.0000208333... without end. A float such as 0.6f, widened to a double, is about
    // 0.6000000238418579, so levels and tempos need many digits too.
    const Case cases[] = {
        {44100.0f, 12345, 97.5f, 0.6f},
        {48000.0f, 1, 123.456f, 0.123456f},
        {44100.0f, 1234567891, 59.94f, 0.7f},
        {96000.0f, 7, 240.0f, 1.0f / 3.0f},
        {22050.0f, 333333333, 33.3f, 0.1f},
    };
    std::function<void(const juce::var&, const juce::var&, const juce::String&)> expectSame =
        [&](const juce::var& stored, const juce::var& read, const juce::String& where) {
            // Walks both trees in step. The lambda is held in a std::function so that it can call
            // itself, and the path it builds, such as project.tracks[2].level, tells which value
            // differed.
            if (const juce::DynamicObject* object = stored.getDynamicObject())
            {
                // The cast serves to call getProperties() through a const pointer; the stored
                // object is read and not changed.
                const juce::NamedValueSet& members = const_cast<juce::DynamicObject*>(object)->getProperties();
                for (int i = 0; i < members.size(); ++i)
                    expectSame(members.getValueAt(i), read[members.getName(i)], where + "." + members.getName(i).toString());
            }
            else if (const juce::Array<juce::var>* elements = stored.getArray())
            {
                // An ASSERT here returns from this level of the recursion alone, which is enough
                // to keep the loop below from indexing an array that is missing or shorter.
                ASSERT_NE(read.getArray(), nullptr) << where;
                ASSERT_EQ(read.size(), elements->size()) << where;
                for (int i = 0; i < elements->size(); ++i)
                    expectSame(elements->getReference(i), read[i], where + "[" + juce::String(i) + "]");
            }
            else if (stored.isDouble())
            {
                // Leaves held as doubles are compared exactly, with no tolerance; integers, flags
                // and texts pass through without a check. The casts allow a parser to return a
                // whole number such as 240 as an integer and still compare equal.
                EXPECT_EQ(static_cast<double>(read), static_cast<double>(stored)) << where;
            }
        };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.playHead);
        VorloAudioProcessor& saved = make(c.rate);
        saved.setPlayHeadPosition(c.playHead);
        saved.setTempo(c.tempo);
        saved.setMasterLevel(c.level);
        saved.getTrack(2).setLevel(c.level);
        saved.getTrack(2).addTake(LooperTest::sineTake(0, 500, 0.01, 0.5f), false);
        ASSERT_TRUE(saved.saveProject(project()).wasOk());

        juce::var read;
        ASSERT_TRUE(Corvane::juce_ext::BoundedJSON::parse(project().loadFileAsString(), read).wasOk());
        // One side is built from the live engine and has never been text, the other was parsed
        // from the file, so a digit lost in writing or reading shows up as a difference.
        expectSame(saved.buildProjectJson(project()), read, "project");

        EXPECT_FALSE(saved.hasUnsavedChanges());
        VorloAudioProcessor& loaded = make(c.rate);
        ASSERT_TRUE(loaded.loadProject(project()).wasOk());
        // Compared as exact floats on purpose: both engines run at the same rate, so nothing is
        // rescaled that could excuse a difference.
        EXPECT_EQ(loaded.getTempo(), c.tempo);
        EXPECT_EQ(loaded.getTrack(2).getLevel(), c.level);
    }
}

// Covers two imported takes: one whose file exists is saved as a reference to that file, and one
// whose file is missing has its audio written to the takes folder so that the project can still
// find it.
TEST_F(ProjectTest, ImportedTakesKeepTheirFilesUnlessTheyAreGone)
{
    const juce::File outside = file("outside.wav");
    auto present = LooperTest::sineTake(0, 400, 0.01, 0.5f);
    ASSERT_TRUE(LooperTest::writeWav(outside, *present->audio, 44100.0));
    present->file = outside;
    present->imported = true;
    auto gone = LooperTest::sineTake(1000, 400, 0.02, 0.5f);
    // No file is ever created under this name; the take's audio exists in memory alone, and the
    // save has to rescue it.
    gone->file = file("gone.wav");
    gone->imported = true;
    engine->getTrack(0).addTake(present, false);
    engine->getTrack(0).addTake(gone, false);
    ASSERT_TRUE(engine->saveProject(project()).wasOk());

    // The number 1 is the position in the track: the first take, at position 0, gets no copy
    // because its own file is still there.
    EXPECT_EQ(fileNames(takes()), (juce::StringArray { "audio_take_0_1.wav" }));
    const juce::var saved = juce::JSON::parse(project().loadFileAsString())["tracks"][0]["takes"];
    EXPECT_EQ(saved[0]["file"].toString(), outside.getFullPathName());
    EXPECT_EQ(saved[1]["file"].toString(), takes().getChildFile("audio_take_0_1.wav").getFullPathName());
    // The rescued take now points into the takes folder, yet it stays marked as imported, and the
    // mark survives the load below as well.
    EXPECT_TRUE(static_cast<bool>(saved[1]["imported"]));

    auto* loaded = &make();
    ASSERT_TRUE(loaded->loadProject(project()).wasOk());
    const auto back = loaded->getTrack(0).getTakes();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->file, outside);
    EXPECT_TRUE(back[0]->imported);
    EXPECT_TRUE(back[1]->imported);
    EXPECT_EQ(back[1]->startIndex, 1000);
}

// Follows hasUnsavedChanges() through edits, saves and reversals, checking on the way that asking
// the question neither replaces a take object nor gives it a file.
TEST_F(ProjectTest, UnsavedChangesFollowTheFileAndChangeNoTake)
{
    // A new engine without takes has nothing to lose, so it reports no changes although it was
    // never saved.
    EXPECT_FALSE(engine->hasUnsavedChanges());
    auto take = LooperTest::sineTake(0, 400, 0.01, 0.5f);
    engine->getTrack(4).addTake(take, false);
    EXPECT_TRUE(engine->hasUnsavedChanges()) << "a take and no project file";
    EXPECT_EQ(engine->getTrack(4).getTakes()[0].get(), take.get());
    EXPECT_EQ(take->file, juce::File());

    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    EXPECT_FALSE(engine->hasUnsavedChanges());
    // A new take is not given a file by asking.
    auto later = LooperTest::sineTake(1000, 400, 0.01, 0.5f);
    engine->getTrack(4).addTake(later, false);
    EXPECT_TRUE(engine->hasUnsavedChanges());
    EXPECT_EQ(later->file, juce::File());
    EXPECT_EQ(engine->getTrack(4).getTakes()[1].get(), later.get());
    engine->getTrack(4).removeTake(later.get(), false);
    // Taking the new take out again brings the engine back to what the file holds, and the answer
    // returns to false without a save. The state is thus judged against what was saved, not by a
    // flag that any edit would leave set.
    EXPECT_FALSE(engine->hasUnsavedChanges());

    // Moving the play head by a single sample already counts, since its position is part of the
    // project.
    engine->setPlayHeadPosition(1);
    EXPECT_TRUE(engine->hasUnsavedChanges());
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    EXPECT_FALSE(engine->hasUnsavedChanges());
    engine->getTrack(0).setPan(0.25f);
    EXPECT_TRUE(engine->hasUnsavedChanges());
    project().deleteFile();
    EXPECT_TRUE(engine->hasUnsavedChanges()) << "the takes remain and the file is gone";
}

// At another rate the takes' indices, offsets and the loop are scaled, each
// take's audio converted from its file's own rate.
TEST_F(ProjectTest, LoadingAtAnotherRateScalesIndicesAndConvertsEachFile)
{
    auto a = LooperTest::sineTake(1001, 44100, 0.01, 0.5f);
    a->startIndexOffset = 10;
    a->endIndexOffset = -21;
    engine->getTrack(0).addTake(a, false);
    engine->getTrack(1).addTake(LooperTest::sineTake(500, 1000, 0.01, 0.5f), false);
    engine->getTrack(2).addTake(LooperTest::sineTake(700, 2000, 0.01, 0.5f), false);
    engine->setLoopIndices(1000, 30001);
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    // Track 1's file is now at 22050 Hz, track 2's is gone.
    juce::AudioBuffer<float> low(2, 22050);
    low.clear();
    // The project still says 44100 Hz while this file says 22050 Hz, so the two rates can be told
    // apart: indices have to follow the project's rate and audio the file's own.
    ASSERT_TRUE(LooperTest::writeWav(takes().getChildFile("audio_take_1_0.wav"), low, 22050.0));
    ASSERT_TRUE(takes().getChildFile("audio_take_2_0.wav").deleteFile());

    auto* loaded = &make(48000.0f);
    ASSERT_TRUE(loaded->loadProject(project()).wasOk());
    // The ratio is 160 / 147, about 1.0884, so hardly any index lands on a whole sample. Starts
    // are rounded down and ends up, which keeps a scaled range from losing material at its edges.
    const double r = 48000.0 / 44100.0;
    const auto t0 = loaded->getTrack(0).getTakes();
    ASSERT_EQ(t0.size(), 1u);
    EXPECT_EQ(t0[0]->getNumAudioSamples(), 48000);
    EXPECT_EQ(t0[0]->startIndex, static_cast<int>(std::floor(1001 * r)));
    // The last sample was 1001 + 44099 = 45100, which scales to 49088.4 and rounds up to 49089.
    // The start is 1089 and the audio has 48000 samples, so the last one that exists is 1089 +
    // 47999 = 49088, and the smaller value wins.
    EXPECT_EQ(t0[0]->endIndex, std::min(static_cast<int>(std::ceil((1001 + 44099) * r)), t0[0]->startIndex + 47999));
    EXPECT_EQ(t0[0]->startIndexOffset, static_cast<int>(std::floor(10 * r)));
    // An end offset stays negative or zero after scaling: -21 becomes -22.86, and rounding up
    // gives -22. The start offset of 10 becomes 10.88 and is rounded down to 10.
    EXPECT_EQ(t0[0]->endIndexOffset, -std::abs(static_cast<int>(std::ceil(-21 * r))));
    EXPECT_EQ(loaded->getLoopStartIndex(), static_cast<int>(std::floor(1000 * r)));
    // The loop grows outward in the same way: 1000 scales to 1088.4 and becomes 1088, while 30001
    // scales to 32654.1 and becomes 32655.
    EXPECT_EQ(loaded->getLoopEndIndex(), static_cast<int>(std::ceil(30001 * r)));
    const auto t1 = loaded->getTrack(1).getTakes();
    ASSERT_EQ(t1.size(), 1u);
    EXPECT_EQ(t1[0]->getNumAudioSamples(), 48000) << "one second of the file at 22050 Hz";
    // The end comes from the project: 500 + 999 = 1499 scales to 1631.6 and becomes 1632. The
    // replaced file is far longer than that, so here no limit by the audio applies.
    EXPECT_EQ(t1[0]->endIndex, static_cast<int>(std::ceil(1499 * r)));
    EXPECT_TRUE(loaded->getTrack(2).getTakes().empty());

    LooperTest::pumpMessages();
    // The missing file does not fail the load; it costs that one take and is named in a single
    // warning.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(alerts.shown[0].title, juce::String("Warning"));
    EXPECT_EQ(alerts.shown[0].message, juce::String("Some audio tracks couldn't be found:\n\naudio_take_2_0.wav"));
    EXPECT_EQ(alerts.shown[0].button1, juce::String("Close"));
}

// Every track is emptied by a load, also those the file has no element for.
TEST_F(ProjectTest, ALoadClearsEveryTrackFirst)
{
    engine->getTrack(0).addTake(LooperTest::sineTake(0, 100, 0.01, 0.5f), false);
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    juce::var root = juce::JSON::parse(project().loadFileAsString());
    // Leaves two of the eight elements and turns the second into a text, so the load meets both a
    // track of the wrong type and tracks that are absent.
    root["tracks"].getArray()->resize(2);
    root["tracks"].getArray()->set(1, juce::var("not a track"));
    ASSERT_TRUE(project().replaceWithText(juce::JSON::toString(root)));

    auto* other = &make();
    for (int t = 0; t < 8; ++t)
        other->getTrack(t).addTake(LooperTest::sineTake(0, 10, 0.01, 0.5f), false);
    ASSERT_TRUE(other->loadProject(project()).wasOk());
    // One take and not two: the loaded take replaces the one that was there instead of being added
    // to it.
    EXPECT_EQ(other->getTrack(0).getTakes().size(), 1u);
    for (int t = 1; t < 8; ++t)
        EXPECT_TRUE(other->getTrack(t).getTakes().empty()) << t;
}

// Hostile files: each either loads clamped or fails with the "Error" alert,
// leaving the engine as it was; the end event comes every time.
TEST_F(ProjectTest, BadProjectsLoadClampedOrChangeNothing)
{
    engine->getTrack(0).addTake(LooperTest::sineTake(10, 1000, 0.01, 0.5f), false);
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    const juce::String good = project().loadFileAsString();
    ASSERT_TRUE(file("folder").createDirectory().wasOk());

    using Edit = std::function<void(juce::var&)>;
    // A var holding an object shares it by reference count, so setting a property through the
    // pointer changes the tree that was passed in. The lambda keeps the bare key pointer, which is
    // fine for the string literals used here.
    auto set = [](const char* key, juce::var value) { return Edit([=](juce::var& v) { v.getDynamicObject()->setProperty(key, value); }); };
    auto setTake = [](const char* key, juce::var value) {
        // Reaches the first take of the first track, which exists because the project saved above
        // has exactly that one take.
        return Edit([=](juce::var& v) { v["tracks"][0]["takes"][0].getDynamicObject()->setProperty(key, value); });
    };
    auto setTrack = [](const char* key, juce::var value) {
        return Edit([=](juce::var& v) { v["tracks"][0].getDynamicObject()->setProperty(key, value); });
    };
    // The rate is valid and the brackets are balanced, so the depth of 300 is what sets this text
    // apart from the plain missing members of the other cases.
    juce::String deep = "{\"project_sample_rate\": 44100, \"x\": ";
    for (int i = 0; i < 300; ++i)
        deep << "[";
    for (int i = 0; i < 300; ++i)
        deep << "]";
    deep << "}";

    enum Outcome { fails, loads };
    const struct
    {
        const char* name;
        Outcome outcome;
        juce::String text; // used when edit is empty
        Edit edit;
        std::function<void(VorloAudioProcessor&)> check;
    } cases[] = {
        { "empty object", fails, "{}", {}, {} },
        { "array", fails, "[]", {}, {} },
        { "not JSON", fails, "project", {}, {} },
        { "nesting of 300", fails, deep, {}, {} },
        { "rate 0", fails, {}, set("project_sample_rate", 0), {} },
        { "rate missing", fails, {}, [](juce::var& v) { v.getDynamicObject()->removeProperty("project_sample_rate"); }, {} },
        { "tempo 0", fails, {}, set("project_tempo_bpm", 0), {} },
        { "tempo as text", fails, {}, set("project_tempo_bpm", "120"), {} },
        { "numerator 0", fails, {}, set("project_tempo_signature_numerator", 0), {} },
        { "numerator 1e9", fails, {}, set("project_tempo_signature_numerator", 1e9), {} },
        { "view length 0", fails, {}, set("project_waveform_view_size_seconds", 0), {} },
        { "tracks a string", fails, {}, set("tracks", "tracks"), {} },
        { "negative play head", fails, {}, set("project_play_head_position_seconds", -1.0), {} },
        { "negative loop start", fails, {}, set("project_loop_start_index", -5), {} },
        { "loop end before start", fails, {}, set("project_loop_start_index", 500), {} },
        { "negative take start", fails, {}, setTake("start_index", -1), {} },
        { "huge take start", fails, {}, setTake("start_index", 3e12), {} },
        { "take end before start", fails, {}, setTake("end_index", 5), {} },
        { "level as text", fails, {}, setTrack("level", "loud"), {} },
        { "take end beyond its WAV", loads, {}, setTake("end_index", 999999),
          [](VorloAudioProcessor& e) {
              const auto t = e.getTrack(0).getTakes();
              ASSERT_EQ(t.size(), 1u);
              // The take starts at 10 and its WAV holds 1000 samples, so the end asked for,
              // 999999, is cut to 10 + 999 = 1009, the last sample that exists.
              EXPECT_EQ(t[0]->endIndex, 10 + 999);
          } },
        { "level 100", loads, {}, setTrack("level", 100), [](VorloAudioProcessor& e) { EXPECT_EQ(e.getTrack(0).getLevel(), 1.0f); } },
        { "level -1", loads, {}, setTrack("level", -1), [](VorloAudioProcessor& e) { EXPECT_EQ(e.getTrack(0).getLevel(), 0.0f); } },
        { "master level 5", loads, {}, set("project_master_level_norm", 5), [](VorloAudioProcessor& e) { EXPECT_EQ(e.getMasterLevel(), 1.0f); } },
        { "take file a folder", loads, {}, setTake("file", juce::String(folder / "folder")),
          [](VorloAudioProcessor& e) { EXPECT_TRUE(e.getTrack(0).getTakes().empty()); } },
        { "take file a relative path", loads, {}, setTake("file", "audio_take_0_0.wav"),
          [](VorloAudioProcessor& e) { EXPECT_TRUE(e.getTrack(0).getTakes().empty()); } },
        { "take file a device", loads, {}, setTake("file", "/dev/zero"),
          [](VorloAudioProcessor& e) { EXPECT_TRUE(e.getTrack(0).getTakes().empty()); } },
    };
    // Used just as a fixed name for the texts before and after a load, so that a change in the
    // engine is the sole thing that can make them differ.
    const juce::File reference = file("reference.vrp");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::String text = c.text;
        if (c.edit)
        {
            // Parsed anew for each case, because an edit changes the tree in place and would
            // otherwise leak into the cases after it.
            juce::var root = juce::JSON::parse(good);
            c.edit(root);
            text = juce::JSON::toString(root);
        }
        const juce::File bad = file("bad.vrp");
        ASSERT_TRUE(bad.replaceWithText(text));

        auto* target = &make();
        // Gives the target a tempo and a take of its own, so that a load that fails halfway has
        // something to spoil and the comparison with the text before can notice it.
        target->setTempo(133.0f);
        target->getTrack(3).addTake(LooperTest::sineTake(0, 10, 0.01, 0.5f), false);
        const juce::String before = textOf(*target, reference);
        // The recorders are shared by the engines of all cases, so the alerts and events of the
        // previous round are dropped before this load.
        alerts.shown.clear();
        events();
        const juce::Result r = target->loadProject(bad);
        LooperTest::pumpMessages();
        EXPECT_TRUE(events().contains("VorloAudioProcessor_ProjectLoadEnded"));
        if (c.outcome == fails)
        {
            EXPECT_TRUE(r.failed());
            EXPECT_EQ(textOf(*target, reference), before);
            // A project that failed to load must not become the current one, or a later save could
            // go to its file.
            EXPECT_EQ(target->getProjectFile(), juce::File());
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_EQ(alerts.shown[0].title, juce::String("Error"));
            EXPECT_EQ(alerts.shown[0].message, juce::String("Unable to open the selected project"));
            EXPECT_EQ(alerts.shown[0].icon, juce::MessageBoxIconType::WarningIcon);
        }
        else
        {
            EXPECT_TRUE(r.wasOk()) << r.getErrorMessage();
            // Each case that loads supplies a check. The failing cases leave theirs empty, and
            // calling an empty std::function would throw, so the call belongs in this branch.
            c.check(*target);
            EXPECT_EQ(target->getProjectFile(), bad);
        }
    }

    // Larger than a bank may be: refused unread.
    const juce::File huge = file("huge.vrp");
    ASSERT_TRUE(huge.replaceWithText(good));
    // Growing the file appends zero bytes, so it still begins with a complete, valid project. Its
    // size of 65 MiB is what has to get it refused.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), 65 * 1024 * 1024);
    auto* target = &make();
    EXPECT_TRUE(target->loadProject(huge).failed());
    huge.deleteFile();
}

// Nesting beyond the bound is refused on the engine's own loading thread,
// however the strings before it hide the brackets; the bound itself loads.
TEST_F(ProjectTest, ProjectsNestedTooDeeplyAreRefusedOnTheLoadingThread)
{
    // These members form a valid project, with a tempo of 97 as a marker: finding 97 in an engine
    // afterwards means the file was applied. The trailing comma leaves room for the nested member
    // that follows.
    const std::string members = "\"project_name\": \"deep\", \"project_sample_rate\": 44100, "
                                "\"project_tempo_bpm\": 97, \"project_tempo_signature_numerator\": 3, "
                                "\"project_tempo_signature_denominator\": 4, "
                                "\"project_waveform_view_size_seconds\": 10, \"tracks\": [], ";
    auto load = [this](const std::string& text) {
        const juce::File bad = file("deep.vrp");
        EXPECT_TRUE(bad.replaceWithText(juce::String::fromUTF8(text.data(), static_cast<int>(text.size()))));
        auto& target = make();
        // An EXPECT is used because ASSERT returns void and this lambda returns a value. The
        // alerts are cleared inside the helper, so those seen by the callers are from this one
        // load.
        EXPECT_TRUE(loadOnItsThread(target, bad)) << "the load never ended";
        return std::make_pair(target.getLastProjectResult(), target.getTempo());
    };

    for (const auto& c : Corvane::test::hostileJSON(members))
    {
        SCOPED_TRACE(c.name);
        const auto [result, tempo] = load(c.text);
        EXPECT_TRUE(result.failed());
        EXPECT_NE(tempo, 97.0f);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].title, juce::String("Error"));
    }
    // Exactly 256 levels still load, and the marker tempo arrives. An off-by-one in the limit
    // would fail here or in the refused cases above.
    const auto [result, tempo] = load(Corvane::test::nestedJSON(members, 256));
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ(tempo, 97.0f);
    EXPECT_TRUE(alerts.shown.empty());
}

// JUCE's WAV reader would hand a take's XML metadata to its recursive XML
// reader on the loading thread: a take whose metadata nests too deeply is
// reported missing, and the rest loads.
TEST_F(ProjectTest, ATakeWhoseMetadataNestsTooDeeplyIsMissingAndTheRestLoads)
{
    engine->getTrack(0).addTake(LooperTest::sineTake(10, 1000, 0.01, 0.5f), false);
    engine->getTrack(1).addTake(LooperTest::sineTake(20, 1000, 0.02, 0.5f), false);
    ASSERT_TRUE(engine->saveProject(project()).wasOk());

    // The second take's file with a metadata chunk of 600,000 levels before its audio.
    const juce::File take = takes().getChildFile("audio_take_1_0.wav");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(take.loadFileAsData(bytes));
    std::string deep;
    // Makes 600,000 tags of three bytes, 1,800,000 bytes in all. The length is even, so the chunk
    // needs none of the padding that RIFF asks for after an odd one.
    for (int i = 0; i < 600000; ++i)
        deep += "<a>";
    const auto size = static_cast<std::uint32_t>(deep.size());
    std::string chunk = "iXML";
    // Chunk sizes in a WAV are little-endian, lowest byte first: 1,800,000 is 0x1B7740 and is
    // written as 40 77 1B 00.
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
    chunk += deep;
    std::string wav(static_cast<const char*>(bytes.getData()), bytes.getSize());
    // The first 12 bytes are "RIFF", the size and "WAVE". Inserting right behind them puts the new
    // chunk before the format and the audio, so a reader that goes through the chunks in order
    // meets it first.
    wav.insert(12, chunk);
    // The size in the RIFF header leaves out the first eight bytes and now has to include the
    // inserted chunk. It is rewritten in bytes 4 to 7, so that the nesting is the one thing
    // unusual about the file.
    const auto riff = static_cast<std::uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[static_cast<size_t>(4 + i)] = static_cast<char>((riff >> (8 * i)) & 0xff);
    ASSERT_TRUE(take.replaceWithData(wav.data(), wav.size()));

    auto& target = make();
    ASSERT_TRUE(loadOnItsThread(target, project())) << "the load never ended";
    EXPECT_TRUE(target.getLastProjectResult().wasOk());
    EXPECT_EQ(target.getTrack(0).getTakes().size(), 1u);
    EXPECT_TRUE(target.getTrack(1).getTakes().empty());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, juce::String("Warning"));
    EXPECT_TRUE(alerts.shown[0].message.contains("audio_take_1_0.wav"));
}

// A take file that lies or holds no usable audio is reported missing; the rest loads.
TEST_F(ProjectTest, HostileTakeFilesAreMissingOrReadAsTheyAre)
{
    engine->getTrack(0).addTake(LooperTest::sineTake(10, 1000, 0.01, 0.5f), false);
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    const juce::File takeFile = takes().getChildFile("audio_take_0_0.wav");
    for (const auto& c : LooperTest::hostileWavs())
    {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same take file while the project file stays as saved. The two
        // temporaries built here live until the end of the full expression, so the pointer is
        // valid during the write.
        ASSERT_TRUE(takeFile.replaceWithData(LooperTest::wavBytes(c.header).data(), LooperTest::wavBytes(c.header).size()));
        auto& target = make();
        alerts.shown.clear();
        const juce::Result r = target.loadProject(project());
        LooperTest::pumpMessages();
        EXPECT_TRUE(r.wasOk()) << r.getErrorMessage();
        // The helper gets the case itself, because the right outcome differs between them: some
        // files count as missing with an alert, others yield the audio they really hold.
        LooperTest::expectHostileOutcome(c, target.getTrack(0).getTakes(), alerts.shown, "audio_take_0_0.wav", 44100.0);
    }
}

// A save that cannot finish reports it and leaves the previous project loadable.
TEST_F(ProjectTest, FailedSavesLeaveThePreviousProject)
{
    // The takes folder's place is taken by a file.
    ASSERT_TRUE(takes().replaceWithText("in the way"));
    engine->getTrack(0).addTake(LooperTest::sineTake(0, 1000, 0.01, 0.5f), false);
    EXPECT_TRUE(engine->saveProject(project()).failed());
    EXPECT_TRUE(engine->getLastProjectResult().failed());
    // The takes are written before the project file, so a save that cannot create their folder
    // must not leave a project behind.
    EXPECT_FALSE(project().exists());
    EXPECT_EQ(takes().loadFileAsString(), juce::String("in the way"));
    EXPECT_EQ(events(), (juce::StringArray { "VorloAudioProcessor_ProjectSaveStarted", "VorloAudioProcessor_ProjectSaveEnded" }));
    ASSERT_TRUE(takes().deleteFile());

    auto first = LooperTest::sineTake(0, 1000, 0.01, 0.5f);
    engine->getTrack(0).removeTake(engine->getTrack(0).getTakes()[0].get(), false);
    engine->getTrack(0).addTake(first, false);
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    // The exact bytes are kept, so that a project file rewritten with equivalent but different
    // text would be noticed as well.
    const std::string savedText = Corvane::test::readBytes(project().getFullPathName().toStdString());

    // Checks that nothing of the failed save stuck: the same project bytes, the same old audio
    // when loaded, and no additional file among the takes. The audio matters because the new take
    // has the same file name as the old one.
    auto expectPrevious = [&] {
        EXPECT_EQ(Corvane::test::readBytes(project().getFullPathName().toStdString()), savedText);
        auto* loaded = &make();
        ASSERT_TRUE(loaded->loadProject(project()).wasOk());
        const auto t = loaded->getTrack(0).getTakes();
        ASSERT_EQ(t.size(), 1u);
        expectSameAudio(*t[0]->audio, *first->audio, quantum);
        EXPECT_EQ(fileNames(takes()), (juce::StringArray { "audio_take_0_0.wav" }));
    };

    // A longer take that the disk will not hold.
    engine->getTrack(0).replaceAllTakes({ LooperTest::sineTake(0, 300000, 0.02, 0.5f) }, false);
    {
        // At six bytes a frame the new take needs 1,800,000 bytes, nine times the limit, while the
        // old take's 1000 frames fit easily. The limit ends with this block, before the previous
        // project is loaded again.
        Corvane::test::ScopedFileSizeLimit limit(200000);
        EXPECT_TRUE(engine->saveProject(project()).failed());
    }
    expectPrevious();

    // A parent folder the user may not write.
    if (::geteuid() != 0)
    {
        // Mode 0555 still allows listing and reading but no creating, renaming or deleting in the
        // folder. Root is not bound by these bits, hence the check of the user above. The takes
        // folder itself stays writable, so a save may get some way before it fails.
        ASSERT_EQ(::chmod(folder.path.c_str(), 0555), 0);
        EXPECT_TRUE(engine->saveProject(project()).failed());
        ::chmod(folder.path.c_str(), 0755);
        // Runs after the mode is restored, since the clean-up of the temporary folder needs to
        // write there as well.
        expectPrevious();
    }
}

// One project operation at a time: the next one fails at once.
TEST_F(ProjectTest, OneOperationAtATime)
{
    // At 44100 Hz this is 100 seconds of audio, long enough for the save and the render to have a
    // good chance of overlapping.
    engine->getTrack(0).addTake(LooperTest::sineTake(0, 4410000, 0.001, 0.5f), false);
    std::atomic<bool> started { false };
    juce::Result saved = juce::Result::ok();
    std::thread saver([&] {
        // Set just before the save is called, not once it is running, so either operation may win.
        // The checks below therefore accept both orders, and also the case where one ends before
        // the other begins.
        started = true;
        saved = engine->saveProject(project());
    });
    while (!started)
        std::this_thread::yield();
    // Whichever comes second while the other runs is refused with the reason; nothing breaks.
    const juce::Result rendered = engine->renderProject(file("mix.wav"), 0, -1, 44100.0f);
    // The thread writes saved, so it must have ended before the result is read here.
    saver.join();
    const juce::String busy("Another project operation is running");
    EXPECT_TRUE(saved.wasOk() || rendered.wasOk());
    EXPECT_TRUE(saved.wasOk() || saved.getErrorMessage() == busy);
    EXPECT_TRUE(rendered.wasOk() || rendered.getErrorMessage() == busy);
}

// A save puts every take in place before the project file that names them: at
// each step the project on disk finds all its takes, and a step that fails
// (each take, then the project file) reports it and leaves the previous
// project whole, its takes with their old audio and no new file beside them.
TEST_F(ProjectTest, EveryStepOfASaveLeavesAProjectThatFindsItsTakes)
{
    auto old0 = LooperTest::sineTake(0, 2000, 0.01, 0.5f);
    auto old1 = LooperTest::sineTake(100, 1500, 0.02, 0.25f);
    engine->getTrack(0).addTake(old0, false);
    engine->getTrack(1).addTake(old1, false);
    ASSERT_TRUE(engine->saveProject(project()).wasOk());
    const std::string savedText = Corvane::test::readBytes(project().getFullPathName().toStdString());
    // Hidden leftovers (temporaries, kept audio) count too.
    auto everyEntry = [](const juce::File& dir) {
        juce::StringArray names;
        // The standard iterator also returns hidden entries, leaving out just "." and "..", so a
        // temporary file with a leading dot cannot escape the comparison.
        for (const auto& entry : std::filesystem::directory_iterator(dir.getFullPathName().toStdString()))
            names.add(entry.path().filename().string());
        names.sort(false);
        return names;
    };
    const juce::StringArray savedFiles = everyEntry(takes());

    // The next save replaces track 0's take and adds one on track 2.
    engine->getTrack(0).replaceAllTakes({ LooperTest::sineTake(0, 3000, 0.03, 0.75f) }, false);
    engine->getTrack(2).addTake(LooperTest::sineTake(50, 1000, 0.04, 0.5f), false);
    // The takes come in track order and the project file last. The take of track 1 has a step too,
    // although it did not change since the last save.
    const juce::StringArray steps { "audio_take_0_0.wav", "audio_take_1_0.wav", "audio_take_2_0.wav", "song.vrp" };

    auto projectFindsItsTakes = [&] {
        const juce::var json = juce::JSON::parse(project().loadFileAsString());
        const juce::Array<juce::var>* tracks = json["tracks"].getArray();
        // A project file that is missing or cannot be parsed ends up here as well, so a moment
        // without a readable project counts as a failure.
        if (tracks == nullptr)
            return false;
        for (const juce::var& track : *tracks)
            if (const juce::Array<juce::var>* list = track["takes"].getArray())
                for (const juce::var& take : *list)
                    if (!juce::File(take["file"].toString()).existsAsFile())
                        return false;
        return true;
    };

    // Runs the save five times: failing at steps 0 to 3, then with nothing failing. The successful
    // run has to come last, since it replaces the saved project that the others are compared with.
    for (int failing = 0; failing <= steps.size(); ++failing)
    {
        SCOPED_TRACE(failing < steps.size() ? steps[failing] : juce::String("no failure"));
        juce::StringArray seen;
        // Called before each step with the file about to be put in place; returning false makes
        // that step fail. This is also the moment to look at the disk as it stands between two
        // steps.
        engine->setSaveStepCheck([&](const juce::File& target) {
            EXPECT_TRUE(projectFindsItsTakes()) << "before " << target.getFileName();
            seen.add(target.getFileName());
            // The target was just added, so the size minus one is the index of the current step.
            // In the last round failing is 4 while the index ends at 3, so no step is refused.
            return seen.size() - 1 != failing;
        });
        const juce::Result saved = engine->saveProject(project());
        // The check holds references to variables of this round, so it is removed before they go
        // out of scope.
        engine->setSaveStepCheck(nullptr);
        EXPECT_TRUE(projectFindsItsTakes());
        if (failing == steps.size())
        {
            EXPECT_TRUE(saved.wasOk()) << saved.getErrorMessage();
            // Equality with the whole list proves both the order and that no step was skipped or
            // repeated.
            EXPECT_EQ(seen, steps);
            auto* loaded = &make();
            ASSERT_TRUE(loaded->loadProject(project()).wasOk());
            ASSERT_EQ(loaded->getTrack(0).getTakes().size(), 1u);
            expectSameAudio(*loaded->getTrack(0).getTakes()[0]->audio, *engine->getTrack(0).getTakes()[0]->audio,
                            quantum);
            EXPECT_EQ(everyEntry(takes()), (juce::StringArray { "audio_take_0_0.wav", "audio_take_1_0.wav",
                                                                "audio_take_2_0.wav" }));
            continue;
        }
        EXPECT_TRUE(saved.failed());
        EXPECT_TRUE(saved.getErrorMessage().contains(steps[failing])) << saved.getErrorMessage();
        EXPECT_EQ(Corvane::test::readBytes(project().getFullPathName().toStdString()), savedText);
        EXPECT_EQ(everyEntry(takes()), savedFiles);
        // Looks beside the project file too, where a temporary version of it could have been left.
        EXPECT_EQ(everyEntry(project().getParentDirectory()), (juce::StringArray { "song.vrp", "song_files" }));
        auto* loaded = &make();
        ASSERT_TRUE(loaded->loadProject(project()).wasOk());
        ASSERT_EQ(loaded->getTrack(0).getTakes().size(), 1u);
        ASSERT_EQ(loaded->getTrack(1).getTakes().size(), 1u);
        EXPECT_TRUE(loaded->getTrack(2).getTakes().empty());
        // The refused save held 3000 new samples under the same file name, so finding the 2000 old
        // ones shows that the audio was kept or put back. When song.vrp is the failing step, all
        // three takes have already passed theirs.
        expectSameAudio(*loaded->getTrack(0).getTakes()[0]->audio, *old0->audio, quantum);
        expectSameAudio(*loaded->getTrack(1).getTakes()[0]->audio, *old1->audio, quantum);
    }
}

namespace
{
// A project whose tracks each hold one imported take of the named file, whole.
juce::String projectNaming(const std::vector<juce::File>& takeFiles, int frames)
{
    // DynamicObject is reference counted: the bare pointers are owned once they are wrapped in a
    // var, which happens below for each take, each track and finally the root.
    auto* root = new juce::DynamicObject();
    root->setProperty("project_sample_rate", 44100.0);
    root->setProperty("project_tempo_bpm", 120.0);
    root->setProperty("project_tempo_signature_numerator", 4);
    root->setProperty("project_tempo_signature_denominator", 4);
    root->setProperty("project_waveform_view_size_seconds", 10.0);
    juce::Array<juce::var> tracks;
    for (const auto& f : takeFiles)
    {
        auto* take = new juce::DynamicObject();
        take->setProperty("file", f.getFullPathName());
        take->setProperty("imported", true);
        take->setProperty("start_index", 0);
        // End indices are inclusive, so a take of 30000 frames that starts at 0 ends at 29999.
        take->setProperty("end_index", frames - 1);
        auto* track = new juce::DynamicObject();
        track->setProperty("name", "t");
        track->setProperty("level", 0.75);
        track->setProperty("takes", juce::Array<juce::var> { juce::var(take) });
        tracks.add(juce::var(track));
    }
    root->setProperty("tracks", tracks);
    return juce::JSON::toString(juce::var(root));
}
} // namespace

// A compressed take is read as far as it decodes, whatever its header claims;
// a file named twice is read once; the takes past the project's bound are cut
// and the alert names them.
TEST_F(ProjectTest, CompressedTakesHoldWhatDecodesWithinTheProjectsBound)
{
    constexpr int held = 30000;
    juce::FlacAudioFormat flac;
    const auto plain = file("plain.flac");
    ASSERT_TRUE(TakeFixtures::writeWith(flac, plain, TakeFixtures::rampAudio(held), 44100.0, 16, 0));
    const auto lying = file("lying.flac");
    ASSERT_TRUE(TakeFixtures::writeBytes(lying, TakeFixtures::flacClaimingMostFrames(TakeFixtures::bytesOf(plain))));
    const auto other = file("other.flac");
    ASSERT_TRUE(TakeFixtures::writeWith(flac, other, TakeFixtures::rampAudio(held), 44100.0, 16, 0));
    // Tracks 0 and 1 name the same file and track 2 another one, which lets the test tell a file
    // that is counted once from one that is counted for each take.
    ASSERT_TRUE(project().replaceWithText(projectNaming({ lying, lying, other }, held)));

    struct Case
    {
        juce::int64 bound;
        int otherFrames;
    };
    // With a bound of 30000 + 10000 = 40000 frames, the file named twice uses 30000 once and
    // leaves 10000 for the other. Were it counted twice, the second take would be cut already and
    // nothing would remain for the third.
    for (const Case c : { Case { TakeBudget::defaultFrames, held }, Case { held + 10000, 10000 } })
    {
        SCOPED_TRACE(c.bound);
        auto& target = make();
        target.setTakeFrameBound(c.bound);
        alerts.shown.clear();
        const juce::Result r = target.loadProject(project());
        ASSERT_TRUE(r.wasOk()) << r.getErrorMessage();
        LooperTest::pumpMessages();
        const auto first = target.getTrack(0).getTakes(), second = target.getTrack(1).getTakes(),
                   third = target.getTrack(2).getTakes();
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        ASSERT_EQ(third.size(), 1u);
        EXPECT_EQ(first[0]->getNumAudioSamples(), held);
        // This compares the pointers, not the samples: both takes hold the same decoded audio
        // object.
        EXPECT_EQ(first[0]->audio, second[0]->audio);
        EXPECT_EQ(third[0]->getNumAudioSamples(), c.otherFrames);
        // The project asks for an end at 29999, so in the bounded case the index has to shrink to
        // at most 9999 along with the audio.
        EXPECT_LE(third[0]->endIndex, c.otherFrames - 1);
        if (c.otherFrames == held)
        {
            EXPECT_TRUE(alerts.shown.empty());
        }
        else
        {
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_EQ(alerts.shown[0].title, "Warning");
            EXPECT_TRUE(alerts.shown[0].message.contains("other.flac"));
            EXPECT_FALSE(alerts.shown[0].message.contains("lying.flac"));
        }
    }
}
