/*
 * Saves and loads looper projects: a JSON text beside a folder of take files. A save builds a
 * snapshot under the settings lock, writes its takes and text to temporaries, then renames them
 * into place, takes first and project last, undoing the renames if a step fails. A load parses the
 * text, scales its sample indices to the engine's rate and reads the take audio into a
 * LoadedProject; the engine's tracks and settings change only in applyProject at the end. Both run
 * under an OperationScope, either on the caller's thread or on a detached one, and leave their
 * result in lastProjectResult before the end event goes out.
 */
#include "looper/VorloAudioProcessor.h"

#include "framework/juce_ext/BoundedJSON.h"
#include "framework/juce_ext/JuceConversions.h"
#include "core/streams/FileOutputStream.h"
#include "looper/TakeFileReader.h"
#include "looper/TakeFormats.h"
#include "looper/project/OperationScope.h"
#include "looper/project/ProjectFormat.h"
#include "looper/render/WavFileTarget.h"
#include "looper/ui/VorloAlerts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <system_error>
#include <thread>
#include <unistd.h>

static_assert(VorloProject::trackCount == static_cast<std::size_t>(VorloAudioProcessor::numTracks),
              "a project holds the engine's tracks");

namespace
{
constexpr int takeBufferSize = 32768;
constexpr int projectBufferSize = 16384;
const juce::String cutTakesMessage = "These takes were cut short, the project's takes being more than can be kept in "
                                     "memory:\n\n";

// Track 2, take 0 gives "audio_take_2_0.wav". The cleanup at the end of writeProjectFiles finds
// old takes by this prefix, so a change here needs the same change in the patterns there.
juce::String takeFileName(int track, int take)
{
    return "audio_take_" + juce::String(track) + "_" + juce::String(take) + ".wav";
}

// Doubles are written so that they read back exactly.
juce::String toText(const juce::var& json)
{
    // hasUnsavedChanges compares this text with the saved one character by character, so the same
    // state has to give the same text each time.
    return Corvane::juce_ext::BoundedJSON::toString(json);
}

juce::Result writeFailure(const juce::File& file, const juce::String& reason = {})
{
    return juce::Result::fail("Error writing file " + file.getFullPathName()
                              + (reason.isNotEmpty() ? ": " + reason : juce::String()));
}

/** A take file path from a project: only an absolute path names a file. */
juce::File fileFromProject(const juce::String& path)
{
    if (!path.startsWithChar('/'))
        return {};
    return juce::File(path);
}

/** The replacing half of a project save: which take files it has put in
    place, each with a hard link to (or a copy of) the audio it replaced, so that a failure
    before the project file is in place restores every take and removes the
    new ones, and the previous project reads as it did. */
class SaveCommit
{
public:
    explicit SaveCommit(const juce::File& pendingProjectFile) : pending(pendingProjectFile) {}
    ~SaveCommit() { pending.deleteFile(); }

    // The name stays in the take's own folder, which a hard link and a rename both need, as
    // neither can cross file systems. The leading dot and the ".previous" ending are also what the
    // cleanup after a save searches for.
    static juce::File previousOf(const juce::File& file)
    {
        return file.getSiblingFile("." + file.getFileName() + ".previous");
    }

    // A link to the file's audio as the previous project had it.
    bool keepPrevious(const juce::File& file)
    {
        // A link left by an interrupted save is removed first, because link() fails when its
        // target name already exists.
        const juce::File kept = previousOf(file);
        kept.deleteFile();
        // A file that does not exist yet has nothing to keep. It gets no entry in keptFiles, and
        // that absence later tells rollBack to delete the new file instead of bringing an old one
        // back.
        if (!file.existsAsFile())
            return true;
        // A drive that has no hard links (a FAT stick) gets a copy instead.
        if (::link(file.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) != 0
            && !file.copyFileTo(kept))
            return false;
        keptFiles.push_back(file);
        return true;
    }
    // To be called only after the replacement has succeeded: rollBack touches just the files
    // recorded here. A take that was linked but never replaced still has its old audio in place
    // and merely loses its link in finish().
    void replaced(const juce::File& file) { replacedFiles.push_back(file); }

    bool putInPlace(const juce::File& projectFile)
    {
        // The rename swaps the new project in as one step, so a reader finds either the old text
        // or the new one, never half of each. The destructor then has no pending file left to
        // delete.
        return std::rename(pending.getFullPathName().toRawUTF8(), projectFile.getFullPathName().toRawUTF8()) == 0;
    }

    // Undoes the replacements from the last to the first. If takes A and B were replaced and C
    // failed, B is handled, then A; each gets its kept audio renamed back over it, or is deleted
    // when it had no predecessor.
    void rollBack()
    {
        for (auto it = replacedFiles.rbegin(); it != replacedFiles.rend(); ++it)
        {
            const juce::File kept = previousOf(*it);
            if (std::find(keptFiles.begin(), keptFiles.end(), *it) != keptFiles.end())
                std::rename(kept.getFullPathName().toRawUTF8(), it->getFullPathName().toRawUTF8());
            else
                it->deleteFile();
        }
        finish();
    }
    // Drops the links and forgets both lists. After a successful save this gives up the old audio,
    // so it must not run before the project file is in place.
    void finish()
    {
        for (const auto& file : keptFiles)
            previousOf(file).deleteFile();
        keptFiles.clear();
        replacedFiles.clear();
    }

private:
    juce::File pending;
    std::vector<juce::File> keptFiles;
    std::vector<juce::File> replacedFiles;
};

} // namespace

// Snapshots ----------------------------------------------------------------------

struct VorloAudioProcessor::ProjectSnapshot
{
    // Owns the whole tree of JSON objects through JUCE's reference counts.
    juce::var json;
    struct FolderTake
    {
        // Holding the take keeps its audio alive while the files are written, which happens after
        // the settings lock is released and while the tracks may already have moved on.
        AudioTrack::TakePtr take;
        juce::File file;
    };
    // The takes written into the takes folder, with their files there.
    std::vector<FolderTake> folderTakes;
};

juce::File VorloAudioProcessor::getTakesFolder(const juce::File& projectFile)
{
    return projectFile.getParentDirectory().getChildFile(projectFile.getFileNameWithoutExtension() + "_files");
}

// Gathers settings, tracks and takes under one hold of the settings lock, so that writers which
// take that lock cannot change them halfway. Writes nothing to disk; it only decides which file
// each take will have.
VorloAudioProcessor::ProjectSnapshot VorloAudioProcessor::snapshotProject(const juce::File& projectFile) const
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    ProjectSnapshot snapshot;
    const juce::File folder = getTakesFolder(projectFile);
    const float rate = sampleRate.load();

    auto* root = new juce::DynamicObject();
    // The var takes ownership at once, so the raw pointer is only a handle for filling in
    // properties and needs no delete. The track and take objects below follow the same pattern.
    snapshot.json = juce::var(root);
    root->setProperty("project_name", projectFile.getFileNameWithoutExtension());
    root->setProperty("project_sample_rate", static_cast<double>(rate));
    root->setProperty("project_metronome_state", getMetronomeState());
    root->setProperty("project_count_in_state", getCountInState());
    root->setProperty("project_loop_state", getLoopState());
    root->setProperty("project_loop_start_index", getLoopStartIndex());
    root->setProperty("project_loop_end_index", getLoopEndIndex());
    root->setProperty("project_tempo_bpm", static_cast<double>(getTempo()));
    root->setProperty("project_tempo_signature_numerator", getNumerator());
    root->setProperty("project_tempo_signature_denominator", getDenominator());
    root->setProperty("project_snap", getSnap());
    root->setProperty("project_waveform_view_offset_seconds", static_cast<double>(getWaveformViewOffsetSeconds()));
    root->setProperty("project_waveform_view_size_seconds", static_cast<double>(getWaveformViewSizeSeconds()));
    // Stored in seconds, unlike the loop and take indices, which are samples at
    // project_sample_rate. readProject therefore multiplies it by the engine's rate and leaves the
    // file's rate out of it.
    root->setProperty("project_play_head_position_seconds",
                      static_cast<double>(getPlayHeadPosition()) / static_cast<double>(rate));
    root->setProperty("project_master_level_norm", static_cast<double>(getMasterLevel()));
    root->setProperty("project_metronome_level_norm", static_cast<double>(getMetronomeLevel()));

    juce::Array<juce::var> trackList;
    for (int t = 0; t < tracks.size(); ++t)
    {
        AudioTrack& track = *tracks.getUnchecked(t);
        auto* object = new juce::DynamicObject();
        trackList.add(juce::var(object));
        object->setProperty("index", track.getIndex());
        object->setProperty("name", track.getName());
        object->setProperty("solo", track.isSolo());
        object->setProperty("mute", track.isMuted());
        object->setProperty("rec", track.isRecordArmed());
        object->setProperty("level", static_cast<double>(track.getLevel()));
        object->setProperty("pan", static_cast<double>(track.getPan()));
        juce::Array<juce::var> takeList;
        const auto takes = track.getTakes();
        for (size_t k = 0; k < takes.size(); ++k)
        {
            const auto& take = takes[k];
            // Skipped takes still use up their number: with take 0 unplayable and take 1 playable,
            // the track's only file is numbered 1. Numbers in the folder can therefore have gaps.
            if (!take->isPlayable())
                continue;
            juce::File file = take->file;
            // An imported take stays where it is only while its file exists outside the takes
            // folder; the project then just refers to it. Recorded takes, imports whose file has
            // gone and imports already inside the folder are written out from the audio in memory.
            const bool inFolder = !take->imported || !file.existsAsFile() || file.isAChildOf(folder);
            if (inFolder)
            {
                // The number is the track's position in display order, not its "index" property,
                // so moving a track renames its takes at the next save.
                file = folder.getChildFile(takeFileName(t, static_cast<int>(k)));
                snapshot.folderTakes.push_back({ take, file });
            }
            auto* takeObject = new juce::DynamicObject();
            takeList.add(juce::var(takeObject));
            takeObject->setProperty("file", file.getFullPathName());
            takeObject->setProperty("imported", take->imported);
            takeObject->setProperty("start_index", take->startIndex);
            takeObject->setProperty("end_index", take->endIndex);
            takeObject->setProperty("start_index_offset", take->startIndexOffset);
            takeObject->setProperty("end_index_offset", take->endIndexOffset);
        }
        object->setProperty("takes", takeList);
    }
    root->setProperty("tracks", trackList);
    return snapshot;
}

juce::var VorloAudioProcessor::buildProjectJson(const juce::File& projectFile) const
{
    return snapshotProject(projectFile).json;
}

// With a project file on disk, builds the text a save would write now and compares it with the
// stored one. The play head position, the waveform view and the sample rate are part of that text,
// so a change in any of them counts. An unreadable file counts as changed.
bool VorloAudioProcessor::hasUnsavedChanges() const
{
    const juce::File file = getProjectFile();
    if (file.existsAsFile())
    {
        juce::String saved;
        if (VorloProject::readText(file, saved).failed())
            return true;
        return toText(buildProjectJson(file)) != saved;
    }
    // Without a project file there is nothing to compare with, so only audio counts: a track with
    // takes or with one still open. Changed settings alone do not.
    for (auto* t : tracks)
        if (!t->getTakes().empty() || t->hasOpenTake())
            return true;
    return false;
}

juce::Result VorloAudioProcessor::getLastProjectResult() const
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    return lastProjectResult;
}

// Posted to the message thread, because a load may run on a thread of its own. The call returns at
// once, so the load ends without waiting for the user. Only a pointer to the alerts object is
// queued, so that object has to live until the message is shown.
void VorloAudioProcessor::showAlert(const juce::String& title, const juce::String& message)
{
    VorloUI::Alerts* alerts = &getAlerts();
    juce::MessageManager::callAsync([alerts, title, message] {
        alerts->showMessage(juce::MessageBoxIconType::WarningIcon, title, message, "Close", nullptr);
    });
}

bool VorloAudioProcessor::isProjectOperationRunning() const
{
    std::lock_guard<std::mutex> g(operationLock);
    return operationRunning;
}

VorloUI::Alerts& VorloAudioProcessor::getAlerts() const noexcept
{
    VorloUI::Alerts* alerts = alertsOverride.load();
    return alerts != nullptr ? *alerts : VorloUI::Alerts::getNative();
}

bool VorloAudioProcessor::startProjectThread(const juce::File& projectFile, bool save)
{
    // Claimed here, before the thread runs, so a second command is refused at
    // once and the destructor waits for this one even if it has not begun.
    auto operation = std::make_shared<OperationScope>(*this);
    if (!operation->isHeld())
        return false;
    // A thread of our own: one from juce::Thread::launch deletes itself when its work ends,
    // which a quick failure makes happen while the launching call still holds the thread's
    // start lock, and the lock is then released after it has been destroyed.
    try
    {
        // If the system cannot start a thread, the constructor throws and unwinding destroys the
        // closure with the scope inside it. The claim is thereby given back, and the false
        // returned below leaves the engine free for another operation.
        std::thread([this, operation = std::move(operation), projectFile, save]() mutable {
            if (save)
                saveProjectHeld(projectFile);
            else
                loadProjectHeld(projectFile);
            // The last touch of the engine: its destructor may go on now.
            operation.reset();
        }).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

bool VorloAudioProcessor::startSavingProject(const juce::File& projectFile)
{
    return startProjectThread(projectFile, true);
}

bool VorloAudioProcessor::startLoadingProject(const juce::File& projectFile)
{
    return startProjectThread(projectFile, false);
}

// Saving -------------------------------------------------------------------------

juce::Result VorloAudioProcessor::saveProject(const juce::File& projectFile)
{
    // A refused call sends no events and leaves lastProjectResult as it was, so the views see only
    // the operation that is really running.
    OperationScope operation(*this);
    if (!operation.isHeld())
        return OperationScope::busy();
    return saveProjectHeld(projectFile);
}

// Expects the caller to hold the operation. The result is stored before the end event because
// listeners read it when that event arrives; stored later, they would get the previous outcome.
// The lock is released first, so listeners are not called with it held.
juce::Result VorloAudioProcessor::saveProjectHeld(const juce::File& projectFile)
{
    sendActionMessage(projectSaveStartedEvent);
    const juce::Result result = writeProjectFiles(projectFile);
    {
        std::lock_guard<std::recursive_mutex> g(settingsLock);
        lastProjectResult = result;
    }
    sendActionMessage(projectSaveEndedEvent);
    return result;
}

void VorloAudioProcessor::setSaveStepCheck(std::function<bool(const juce::File& target)> check)
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    saveStepCheck = std::move(check);
}

// With no check set, each step passes. The check runs with the settings lock held; as the lock is
// recursive, it may call engine methods that take it again on this thread.
bool VorloAudioProcessor::passesSaveStep(const juce::File& target) const
{
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    return !saveStepCheck || saveStepCheck(target);
}

// Works in three stages: write temporaries, put them in place, clean up. A failure in the first
// leaves existing take and project files untouched, one in the second is rolled back, and the
// third starts only when the save already counts as done, so a deletion that fails there does not
// change the result.
juce::Result VorloAudioProcessor::writeProjectFiles(const juce::File& projectFile)
{
    if (projectFile.isDirectory() || !projectFile.getParentDirectory().isDirectory())
        return writeFailure(projectFile);
    const juce::File folder = getTakesFolder(projectFile);
    if (folder.exists() && !folder.isDirectory())
        return writeFailure(folder, "a file of that name is in the way of the takes folder");
    if (!folder.isDirectory())
    {
        const juce::Result made = folder.createDirectory();
        if (made.failed())
            return writeFailure(folder, made.getErrorMessage());
    }

    const ProjectSnapshot snapshot = snapshotProject(projectFile);
    const juce::String text = toText(snapshot.json);
    const double rate = getSampleRate();

    // Every take and the project text go to temporaries first; nothing
    // replaces its file unless all were written.
    std::vector<std::unique_ptr<WavFileTarget>> written;
    for (const auto& folderTake : snapshot.folderTakes)
    {
        auto target = std::make_unique<WavFileTarget>(folderTake.file, rate, takeBufferSize);
        const AudioTake::Audio* audio = folderTake.take->audio.get();
        // A take without audio has 0 samples; the write is then skipped and the file is only
        // finished.
        const int n = audio != nullptr ? audio->getNumSamples() : 0;
        const float* channels[2] = { nullptr, nullptr };
        if (audio != nullptr && audio->getNumChannels() > 0)
        {
            channels[0] = audio->getReadPointer(0);
            // Mono audio goes out on both sides: with one channel the index is min(1, 0) = 0, with
            // two it is min(1, 1) = 1.
            channels[1] = audio->getReadPointer(std::min(1, audio->getNumChannels() - 1));
        }
        if (!target->isOpen() || (n > 0 && !target->write(channels, n)) || !target->finish())
            return writeFailure(folderTake.file);
        written.push_back(std::move(target));
    }

    // Asked explicitly because a rename needs write access to the folder, not to the file it
    // replaces, and would overwrite a read-only project. It comes before any take is replaced, so
    // nothing needs undoing.
    if (projectFile.exists() && !projectFile.hasWriteAccess())
        return writeFailure(projectFile, "the file is read-only");
    // Beside the project file, so that the final rename stays within one file system.
    const juce::File pendingProject = projectFile.getSiblingFile("." + projectFile.getFileName() + ".pending");
    {
        Corvane::FileOutputStream out(Corvane::juce_ext::fromJuce(pendingProject), projectBufferSize);
        // An interrupted save may have left a pending file; clearing it keeps a longer old text
        // from showing behind the new one.
        if (out.status.ok)
            out.status = out.clearContents();
        if (out.status.ok)
            out.write(text.toRawUTF8(), static_cast<Corvane::int64>(text.getNumBytesAsUTF8() + 1));
        out.close();
        if (!out.status.ok)
        {
            pendingProject.deleteFile();
            return juce::Result::fail(Corvane::juce_ext::toJuce(out.status.message));
        }
    }

    // The takes go into place before the project file that names them, so the
    // project on disk, old or new, always finds its takes. A take replaced
    // keeps its old audio in a hard link until the new project is in place,
    // so a failure on the way puts the previous project back whole.
    SaveCommit commit(pendingProject);
    for (auto& target : written)
    {
        const juce::File& file = target->getTarget();
        // The order matters: the old audio is linked before the new file can take its name. The
        // conditions stop at the first failure, so a take whose link or step check fails is never
        // replaced.
        if (!commit.keepPrevious(file) || !passesSaveStep(file) || !target->replaceTarget())
        {
            commit.rollBack();
            return writeFailure(file);
        }
        commit.replaced(file);
    }
    if (!passesSaveStep(projectFile) || !commit.putInPlace(projectFile))
    {
        commit.rollBack();
        return writeFailure(projectFile);
    }
    // The new project is in place, so from here on there is no way back to the old audio.
    commit.finish();

    // The names this save wrote. If track 0 had three takes and now has two, "audio_take_0_2.wav"
    // is missing from the set and its file is deleted below.
    std::set<juce::String> current;
    for (auto& target : written)
        current.insert(target->getTarget().getFileName());
    // Takes of earlier saves that this one no longer lists, and temporaries of
    // saves that never finished; anything else in the folder stays.
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "audio_take_*.wav"))
        if (current.count(f.getFileName()) == 0)
            f.deleteFile();
    // Only one project operation runs at a time in the engine, so these cannot belong to another
    // save of its own that is still writing.
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, ".audio_take_*_temp*.wav"))
        f.deleteFile();
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, ".audio_take_*.previous"))
        f.deleteFile();

    // The takes keep their records (a view may hold them): the file a folder
    // take has is found again from its place whenever the project is built.
    std::lock_guard<std::recursive_mutex> g(settingsLock);
    projectName = projectFile.getFileNameWithoutExtension();
    // The parameter hides the member of the same name, hence this->. Name and file change under
    // one lock, so a reader holding it sees a matching pair.
    this->projectFile = projectFile;
    return juce::Result::ok();
}

// Loading ------------------------------------------------------------------------

struct VorloAudioProcessor::LoadedProject
{
    VorloProject::Project members;
    // One list per track position; positions without a track element are empty.
    std::vector<AudioTrack::TakeList> takes;
    // In samples at the engine's rate, already scaled and checked to fit an int.
    int loopStart = 0, loopEnd = 0;
    int playHead = 0;
};

juce::Result VorloAudioProcessor::loadProject(const juce::File& projectFile)
{
    OperationScope operation(*this);
    if (!operation.isHeld())
        return OperationScope::busy();
    return loadProjectHeld(projectFile);
}

juce::Result VorloAudioProcessor::loadProjectHeld(const juce::File& projectFile)
{
    sendActionMessage(projectLoadStartedEvent);
    juce::StringArray missing, cut;
    const juce::Result result = readProject(projectFile, missing, cut);
    // The user gets a fixed text; the exact reason stays in the result. Missing and cut takes do
    // not fail the load, they only share one warning.
    if (result.failed())
        showAlert("Error", "Unable to open the selected project");
    else if (!missing.isEmpty() || !cut.isEmpty())
    {
        juce::StringArray parts;
        if (!missing.isEmpty())
            parts.add("Some audio tracks couldn't be found:\n\n" + missing.joinIntoString("\n"));
        if (!cut.isEmpty())
            parts.add(cutTakesMessage + cut.joinIntoString("\n"));
        showAlert("Warning", parts.joinIntoString("\n\n"));
    }
    {
        std::lock_guard<std::recursive_mutex> g(settingsLock);
        lastProjectResult = result;
    }
    sendActionMessage(projectLoadEndedEvent);
    return result;
}

// Fills a LoadedProject without touching the engine. Each failing return comes before
// applyProject, which is what leaves the running session intact when a file is bad.
juce::Result VorloAudioProcessor::readProject(const juce::File& projectFile, juce::StringArray& missing,
                                              juce::StringArray& cut)
{
    juce::String text;
    juce::Result r = VorloProject::readText(projectFile, text);
    LoadedProject project;
    if (r.wasOk())
        r = VorloProject::parse(text, project.members);
    if (r.failed())
        return r;
    const auto& m = project.members;

    // Indices are samples at the file's rate: scaled to the engine's, in
    // double so that long projects keep every sample.
    const double rate = getSampleRate();
    const double ratio = rate / m.sampleRate;
    // Tested before the casts, since converting a double outside int's range is undefined in C++.
    // A NaN fails both comparisons and is refused as well.
    auto fits = [](double v) { return v >= 0 && v <= static_cast<double>(INT_MAX); };
    const double loopStart = std::floor(m.loopStartIndex * ratio);
    // The start rounds down and the end up, so the loop never loses a sample at its edges. With a
    // file at 96000 Hz and an engine at 48000, 101..201 becomes 50..101. Equal edges mean no loop
    // range and are kept equal: 101..101 gives 50..50, where rounding apart would give 50..51 and
    // create a range.
    const double loopEnd = m.loopStartIndex == m.loopEndIndex ? loopStart
                                                               : std::max(loopStart, std::ceil(m.loopEndIndex * ratio));
    // A position divided by the rate on saving and multiplied back here can land just under the
    // whole sample. The small addition keeps floor from then dropping one sample.
    const double playHead = std::floor(m.playHeadSeconds * rate + 1e-6);
    if (!fits(loopEnd) || !fits(playHead))
        return juce::Result::fail("Invalid project: an index is out of range");
    project.loopStart = static_cast<int>(loopStart);
    project.loopEnd = static_cast<int>(loopEnd);
    project.playHead = static_cast<int>(playHead);

    juce::AudioFormatManager formats;
    registerTakeFormats(formats);
    // Takes naming the same file share its audio: it is read and paid for once.
    TakeBudget budget(rate, getTakeFrameBound());
    std::map<juce::String, std::shared_ptr<const AudioTake::Audio>> read;
    project.takes.resize(static_cast<size_t>(getNumTracks()));
    for (size_t t = 0; t < m.tracks.size() && t < project.takes.size(); ++t)
    {
        if (!m.tracks[t].has_value())
            continue;
        for (const auto& stored : m.tracks[t]->takes)
        {
            const juce::File file = fileFromProject(stored.file);
            const juce::String name = stored.file.fromLastOccurrenceOf("/", false, false);
            // Has to be asked before the next line, whose operator[] inserts an empty entry for a
            // new path. Afterwards a null entry means that the file was tried and failed, and
            // later takes naming it are skipped without another read.
            const bool tried = read.count(file.getFullPathName()) > 0;
            // A reference into the map, so the conversion below fills the shared entry directly.
            // Entries of a std::map stay put when others are added.
            std::shared_ptr<const AudioTake::Audio>& converted = read[file.getFullPathName()];
            if (tried && converted == nullptr)
                continue;
            if (!tried)
            {
                juce::AudioBuffer<float> audio;
                double fileRate = 0;
                bool wasCut = false;
                const bool ok = readTakeFile(formats, file, audio, fileRate, budget, wasCut).ok
                             && AudioTake::resampleAudio(audio, fileRate, rate, converted).ok;
                if (wasCut)
                    cut.addIfNotAlreadyThere(name);
                // The test of ok comes first, so a failed conversion is never dereferenced. A file
                // that gave no samples is treated like a failed one; if the budget cut it to
                // nothing, it is named among the cut takes only, not as missing.
                if (!ok || converted->getNumSamples() == 0)
                {
                    converted.reset();
                    if (!wasCut)
                        missing.add(name);
                    continue;
                }
            }
            const double start = std::floor(stored.startIndex * ratio);
            const double length = converted->getNumSamples();
            // Checking start plus length here also covers the take's last sample, start + length -
            // 1.
            if (!fits(start + length))
                return juce::Result::fail("Invalid project: a take index is out of range");

            auto take = std::make_shared<AudioTake>();
            take->file = file;
            take->audio = converted;
            // Both ends are inclusive. With a ratio of 0.5, a take at 101..300 has 200 frames that
            // become 100: the start is 50, the scaled end 150, and the limit 50 + 100 - 1 = 149
            // wins.
            take->startIndex = static_cast<int>(start);
            // The end and the trims stay within the audio the file holds.
            take->endIndex = static_cast<int>(std::min(std::ceil(stored.endIndex * ratio), start + length - 1));
            const double so = std::min(std::floor(stored.startIndexOffset * ratio), length);
            // The end trim is stored as zero or negative and is counted back from endIndex. With a
            // ratio of 0.5, -5 scales to -2.5, rounds up to -2 and trims two samples.
            const double eo = -std::min(std::abs(std::ceil(stored.endIndexOffset * ratio)), length);
            // A start trim is taken only if it leaves the start before the end. The end trim is
            // then tested against the start already trimmed, so the two together cannot cross; one
            // that would is left out and the take stays longer.
            if (take->startIndex + so < take->endIndex)
                take->startIndexOffset = static_cast<int>(so);
            if (take->startIndex + take->startIndexOffset < take->endIndex + eo)
                take->endIndexOffset = static_cast<int>(eo);
            take->finished = true;
            take->imported = stored.imported;
            project.takes[t].push_back(std::move(take));
        }
    }
    applyProject(project, projectFile);
    return juce::Result::ok();
}

// Puts the loaded state in place under one hold of the settings lock. It has no failing path: the
// values were checked by readProject, and the takes are moved out of the project, which is of no
// use afterwards.
void VorloAudioProcessor::applyProject(LoadedProject& project, const juce::File& file)
{
    const auto& m = project.members;
    bool tempoChanged = false;
    {
        std::lock_guard<std::recursive_mutex> g(settingsLock);
        const float tempo = static_cast<float>(m.tempo);
        // The stored tempo is narrowed to float before comparing, as the engine keeps it so. An
        // equal tempo and signature skip both the rebuilding of the metronome bar and the event.
        tempoChanged = tempo != playHeadInfo.tempoBpm.load() || m.numerator != playHeadInfo.tempoNumerator.load()
                    || m.denominator != playHeadInfo.tempoDenominator.load();
        if (tempoChanged)
        {
            playHeadInfo.tempoBpm.store(tempo);
            playHeadInfo.tempoNumerator.store(m.numerator);
            playHeadInfo.tempoDenominator.store(m.denominator);
            rebuildMetronomeBar();
        }

        // Every track starts empty; those the file lists get its takes and settings.
        for (int t = 0; t < tracks.size(); ++t)
        {
            AudioTrack& track = *tracks.getUnchecked(t);
            // Runs before the test below, so tracks without an element in the file lose their old
            // takes too, while their name, flags, level and pan stay as they were.
            track.replaceAllTakes(std::move(project.takes[static_cast<size_t>(t)]), false);
            if (static_cast<size_t>(t) >= m.tracks.size() || !m.tracks[static_cast<size_t>(t)].has_value())
                continue;
            const auto& stored = *m.tracks[static_cast<size_t>(t)];
            track.setName(stored.name);
            track.restoreFlags(stored.solo, stored.mute, stored.rec);
            track.setLevel(static_cast<float>(stored.level));
            track.setPan(static_cast<float>(stored.pan));
        }

        setMetronomeState(m.metronome);
        setCountInState(m.countIn);
        setLoopState(m.loop);
        loopStartIndex.store(project.loopStart);
        loopEndIndex.store(project.loopEnd);
        setSnap(m.snap);
        waveformViewOffsetSeconds.store(static_cast<float>(m.viewOffsetSeconds));
        waveformViewSizeSeconds.store(static_cast<float>(m.viewSizeSeconds));
        // The tempo and signature were stored above, so the position is snapped to the loaded
        // project's beats and not to the previous ones.
        setPlayHeadPosition(snapToBeat(project.playHead));
        setMasterLevel(static_cast<float>(m.masterLevel));
        setMetronomeLevel(static_cast<float>(m.metronomeLevel));
        // After the track loop, so that the mask is worked out from the solo flags just restored.
        updateSoloMask();
        projectName = m.name;
        projectFile = file;
    }
    // Sent after the lock is released, because listeners may run on this thread and should not be
    // called with the settings held.
    if (tempoChanged)
        sendActionMessage(tempoChangedEvent);
}
