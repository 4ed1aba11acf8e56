/*
 * Loads a project file in two steps: readText fetches the text up to the first zero byte, and
 * parse turns that text into a Project. Within parse, Members reads typed values out of one JSON
 * object and gathers failures in a single flag, so a whole group of reads is tested once, before
 * the range checks. Both functions fill a local result and hand it over at the very end, so a
 * failure leaves the caller's object as it was.
 */
#include "looper/project/ProjectFormat.h"

#include "framework/juce_ext/BoundedJSON.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sys/stat.h>

namespace VorloProject
{
bool isRegularFile(const juce::File& file)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a plain file passes and a link to a folder does
    // not.
    return file.getFullPathName().isNotEmpty() && ::stat(file.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISREG(info.st_mode);
}

juce::Result readText(const juce::File& file, juce::String& text)
{
    if (!isRegularFile(file))
        return juce::Result::fail("Not a readable file");
    if (file.getSize() > maximumFileSize)
        return juce::Result::fail("The file is too large");
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return juce::Result::fail("Not a readable file");
    juce::MemoryBlock bytes;
    // One byte more than the limit is asked for. A file that grew since the size check then yields
    // 67108865 bytes and fails below; a read capped at the limit itself would pass as a complete
    // text.
    in.readIntoMemoryBlock(bytes, maximumFileSize + 1);
    if (static_cast<juce::int64>(bytes.getSize()) > maximumFileSize)
        return juce::Result::fail("The file is too large");
    const char* data = static_cast<const char*>(bytes.getData());
    size_t length = 0;
    // The bound is tested first, so a file without a zero byte is not read past its end.
    while (length < bytes.getSize() && data[length] != 0)
        ++length;
    // Checked before the String is built from these bytes. The length is at most maximumFileSize,
    // so it fits an int.
    if (!juce::CharPointer_UTF8::isValidString(data, static_cast<int>(length)))
        return juce::Result::fail("The file is not UTF-8 text");
    text = juce::String::fromUTF8(data, static_cast<int>(length));
    return juce::Result::ok();
}

namespace
{
// Reads members by their rule: a missing one is false, 0 or empty text, a
// present one must have the member's type.
class Members
{
public:
    explicit Members(const juce::var& v) : object(v.getDynamicObject()) {}

    bool has(const char* key) const { return object->hasProperty(key); }

    // Returns the running state, not the success of this read alone: after an earlier failure a
    // good member still gives false.
    bool number(const char* key, double& out, bool required = false)
    {
        const juce::var& v = object->getProperty(key);
        if (!has(key))
        {
            out = 0;
            // A missing optional member leaves ok as it was; a missing required one clears it.
            return ok = ok && !required;
        }
        // A var would also convert a bool or a string to a double, so the type is tested first.
        // Infinity and NaN are refused too. On this path out keeps its earlier value.
        if (!(v.isInt() || v.isInt64() || v.isDouble()) || !std::isfinite(static_cast<double>(v)))
            return ok = false;
        out = static_cast<double>(v);
        return ok;
    }

    // The default goes into out before the type test, so a wrong type leaves false behind. The
    // numbers 0 and 1 do not count as flags.
    bool flag(const char* key, bool& out)
    {
        const juce::var& v = object->getProperty(key);
        out = false;
        if (!has(key))
            return ok;
        if (!v.isBool())
            return ok = false;
        out = static_cast<bool>(v);
        return ok;
    }

    // Numbers are not turned into text: a name stored as 5 is a failure, not "5".
    bool text(const char* key, juce::String& out)
    {
        const juce::var& v = object->getProperty(key);
        out = {};
        if (!has(key))
            return ok;
        if (!v.isString())
            return ok = false;
        out = v.toString();
        return ok;
    }

    // Starts true and is only cleared by the readers, so one test after many reads covers them
    // all.
    bool ok = true;

private:
    // Borrowed: the var must outlive this reader. It is not tested for null here, so parse checks
    // each var before it makes a Members.
    juce::DynamicObject* object;
};

// Both ends belong to the range. NaN compares false and is therefore outside.
bool inRange(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

// Indices that an int holds, at any rate the engine may convert them to.
constexpr double maximumIndex = 2147483647.0;

juce::Result invalid(const juce::String& why)
{
    return juce::Result::fail("Invalid project: " + why);
}
} // namespace

juce::Result parse(const juce::String& text, Project& project)
{
    juce::var root;
    const juce::Result parsed = Corvane::juce_ext::BoundedJSON::parse(text, root);
    if (parsed.failed())
        return parsed;
    if (!root.isObject() || root.getDynamicObject() == nullptr)
        return invalid("not an object");

    Project p;
    Members m(root);
    double numerator = 0, denominator = 0;
    m.text("project_name", p.name);
    // The members marked as required are those whose default of 0 would fail the range checks
    // below.
    m.number("project_sample_rate", p.sampleRate, true);
    m.flag("project_metronome_state", p.metronome);
    m.flag("project_count_in_state", p.countIn);
    m.flag("project_loop_state", p.loop);
    m.number("project_loop_start_index", p.loopStartIndex);
    m.number("project_loop_end_index", p.loopEndIndex);
    m.number("project_tempo_bpm", p.tempo, true);
    m.number("project_tempo_signature_numerator", numerator, true);
    m.number("project_tempo_signature_denominator", denominator, true);
    m.flag("project_snap", p.snap);
    m.number("project_waveform_view_offset_seconds", p.viewOffsetSeconds);
    m.number("project_waveform_view_size_seconds", p.viewSizeSeconds, true);
    m.number("project_play_head_position_seconds", p.playHeadSeconds);
    m.number("project_master_level_norm", p.masterLevel);
    m.number("project_metronome_level_norm", p.metronomeLevel);
    if (!m.ok)
        return invalid("a member is missing or of the wrong type");
    // The loop may be empty but not reversed: with a start of 500, an end of 500 passes and 499
    // fails.
    if (!(p.sampleRate > 0) || !inRange(p.tempo, 2, 960) || !inRange(numerator, 1, 64) || !inRange(denominator, 1, 64)
        || !inRange(p.viewSizeSeconds, 1, 120) || !inRange(p.viewOffsetSeconds, 0, 1e9)
        || !inRange(p.playHeadSeconds, 0, 1e9) || !inRange(p.loopStartIndex, 0, maximumIndex)
        || !inRange(p.loopEndIndex, p.loopStartIndex, maximumIndex))
        return invalid("a value is out of range");
    // Cast only after the range check, since converting a double that int cannot hold is
    // undefined. A fraction is cut off: 4.5 becomes 4.
    p.numerator = static_cast<int>(numerator);
    p.denominator = static_cast<int>(denominator);

    const juce::var& tracks = root.getDynamicObject()->getProperty("tracks");
    if (!tracks.isArray())
        return invalid("no track list");
    const juce::Array<juce::var>& elements = *tracks.getArray();
    p.tracks.reserve(std::min(trackCount, static_cast<std::size_t>(elements.size())));
    for (const auto& element : elements)
    {
        // Ends the loop before the ninth element is looked at, so a broken element there cannot
        // fail the project.
        if (p.tracks.size() == trackCount)
            break;
        if (!element.isObject() || element.getDynamicObject() == nullptr)
        {
            // The empty entry keeps later tracks at their positions: object, null, object gives
            // tracks at 0 and 2 with a gap at 1.
            p.tracks.emplace_back();
            continue;
        }
        Track t;
        Members tm(element);
        tm.text("name", t.name);
        tm.flag("solo", t.solo);
        tm.flag("mute", t.mute);
        tm.flag("rec", t.rec);
        tm.number("level", t.level);
        tm.number("pan", t.pan);
        if (!tm.ok)
            return invalid("a track member is of the wrong type");
        // A missing list reads as void and gives a track without takes; any other value that is
        // not an array fails the project.
        const juce::var& takes = element.getDynamicObject()->getProperty("takes");
        if (takes.isArray())
            for (const auto& te : *takes.getArray())
            {
                // Unlike a track, a take that is not an object leaves no gap: the later ones move
                // up.
                if (!te.isObject() || te.getDynamicObject() == nullptr)
                    continue;
                Take k;
                Members km(te);
                km.text("file", k.file);
                km.flag("imported", k.imported);
                km.number("start_index", k.startIndex);
                km.number("end_index", k.endIndex);
                km.number("start_index_offset", k.startIndexOffset);
                km.number("end_index_offset", k.endIndexOffset);
                if (!km.ok)
                    return invalid("a take member is of the wrong type");
                // Of the four, only the end offset may be negative. A take whose start equals its
                // end passes.
                if (!inRange(k.startIndex, 0, maximumIndex) || !inRange(k.endIndex, 0, maximumIndex)
                    || k.endIndex < k.startIndex || !inRange(k.startIndexOffset, 0, maximumIndex)
                    || !inRange(k.endIndexOffset, -maximumIndex, maximumIndex))
                    return invalid("a take index is out of range");
                t.takes.push_back(std::move(k));
            }
        else if (!takes.isVoid())
            return invalid("a track's takes are not a list");
        p.tracks.emplace_back(std::move(t));
    }
    project = std::move(p);
    return juce::Result::ok();
}
} // namespace VorloProject
