#include "CountingAllocator.h"

#include "core/values/DocumentBudget.h"
#include "core/values/JSON.h"
#include "framework/juce_ext/BoundedJSON.h"
#include "framework/juce_ext/BoundedXML.h"
#include "looper/project/ProjectFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Each reader of outside text against the memory bound its header states: a
// hostile document is refused with a message before what it builds passes
// the bound, and the heap's peak, counted by the allocator where no
// sanitizer owns it, stays within it.

namespace
{
using Corvane::juce_ext::BoundedJSON;

constexpr std::size_t sixtyMegabytes = std::size_t(60) << 20;

// open, then item and a comma repeated until the text is about size bytes, then close.
juce::String repeated(const std::string& open, const std::string& item, const std::string& close,
                      std::size_t size = sixtyMegabytes)
{
    std::string text;
    text.reserve(size + close.size() + item.size() + 1);
    text += open;
    while (text.size() + item.size() + 1 + close.size() <= size)
    {
        text += item;
        text += ',';
    }
    text += item;
    text += close;
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// Runs read, and expects the heap's peak above where it stood before within
// bound, where the allocator counts.
void expectPeakWithin(std::size_t bound, const std::function<void()>& read)
{
    const CountingAllocator::PeakGrowth growth;
    read();
    if (CountingAllocator::counts())
    {
        EXPECT_LE(growth.bytes(), bound);
    }
}

std::string numberedMembers(int n, const char* open = "", const char* close = "")
{
    std::string text(open);
    for (int i = 0; i < n; ++i)
    {
        text += i > 0 ? ",\"m" : "\"m";
        text += std::to_string(i);
        text += "\":0";
    }
    return text + close;
}

TEST(OutsideTextMemory, HostileProjectsAreRefusedWithinTheReadersBound)
{
    struct Case
    {
        const char* what;
        std::function<juce::String()> text;
        const char* message; // what the refusal starts with
    };
    const std::string longString(1 << 20, 'x');
    const std::vector<Case> cases = {
        {"empty arrays", [] { return repeated("[", "[]", "]"); }, Corvane::DocumentBudget::refusal},
        {"empty objects", [] { return repeated("[", "{}", "]"); }, Corvane::DocumentBudget::refusal},
        {"zeros", [] { return repeated("[", "0", "]"); }, Corvane::DocumentBudget::refusal},
        {"arrays of an empty array", [] { return repeated("[", "[[]]", "]"); }, Corvane::DocumentBudget::refusal},
        {"arrays of arrays of an empty array", [] { return repeated("[", "[[[]]]", "]"); },
         Corvane::DocumentBudget::refusal},
        {"empty strings", [] { return repeated("[", "\"\"", "]"); }, Corvane::DocumentBudget::refusal},
        {"one string of 60 MB", [] {
             std::string text(sixtyMegabytes, 'x');
             text.front() = '"';
             text.back() = '"';
             return "[" + juce::String::fromUTF8(text.data(), static_cast<int>(text.size())) + "]";
         },
         Corvane::DocumentBudget::refusal},
        {"strings of 1 MB", [&] { return repeated("[", "\"" + longString + "\"", "]"); },
         Corvane::DocumentBudget::refusal},
        {"escapes", [] { return repeated("[\"", "\\u00e9\\n", "\"]"); }, Corvane::DocumentBudget::refusal},
        {"one member name over and over", [] { return repeated("{", "\"a\":0", "}"); },
         Corvane::DocumentBudget::refusal},
        {"members of empty arrays", [] { return repeated("{", "\"a\":[]", "}"); }, Corvane::DocumentBudget::refusal},
        {"objects of a thousand members", [] { return repeated("[", numberedMembers(1000, "{", "}"), "]"); },
         Corvane::DocumentBudget::refusal},
        {"more member names than may be", [] { return repeated("[{", numberedMembers(5000), "}]"); },
         "Too many different member names"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::String text = c.text();
        ASSERT_GE(text.getNumBytesAsUTF8(), sixtyMegabytes - 2048);
        ASSERT_LE(text.getNumBytesAsUTF8(), static_cast<size_t>(VorloProject::maximumFileSize));
        VorloProject::Project project;
        project.name = "kept";
        juce::Result read = juce::Result::ok();
        expectPeakWithin(BoundedJSON::maximumValueBytes, [&] { read = VorloProject::parse(text, project); });
        EXPECT_TRUE(read.failed());
        EXPECT_TRUE(read.getErrorMessage().startsWith(c.message)) << read.getErrorMessage();
        EXPECT_EQ(project.name, "kept");
    }
}
// The core reader of presets, banks, state chunks and the other documents
// of Variants: what it reckons bounds what it really takes, shown here with
// a small bound of its own that each row reaches, read or refused.
TEST(OutsideTextMemory, TheCoreReaderStaysWithinItsBound)
{
    constexpr std::size_t bound = std::size_t(16) << 20;
    constexpr std::size_t size = std::size_t(8) << 20;
    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        {"empty arrays", repeated("[", "[]", "]", size)},
        {"empty objects", repeated("[", "{}", "]", size)},
        {"zeros", repeated("[", "0", "]", size)},
        {"arrays of an empty array", repeated("[", "[[]]", "]", size)},
        {"arrays of arrays of an empty array", repeated("[", "[[[]]]", "]", size)},
        {"empty strings", repeated("[", "\"\"", "]", size)},
        {"escaped strings", repeated("[", "\"\\u00e9\\\\\"", "]", size)},
        {"one long string", repeated("[\"", "x", "\"]", size)},
        {"one member name over and over", repeated("{", "\"a\":0", "}", size)},
        {"objects of a thousand members", repeated("[", numberedMembers(1000, "{", "}"), "]", size)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Corvane::String text(c.text.toRawUTF8());
        Corvane::Result read(true, "OK");
        expectPeakWithin(bound, [&] {
            Corvane::Variant output;
            read = Corvane::JSON::parse(text, output, bound);
        });
        if (! read.ok)
        {
            EXPECT_STREQ(read.message.toUTF8(), Corvane::DocumentBudget::refusal);
        }
    }
}

// The XML check before JUCE's reader (settings, takes' metadata): a hostile
// document of 60 MB is refused, and each kind of document, at the largest
// size the check passes within a small bound, takes JUCE's reader no more
// than that bound.
TEST(OutsideTextMemory, XmlThatPassesTheCheckReadsWithinItsBound)
{
    using Corvane::juce_ext::BoundedXML;
    constexpr std::size_t bound = std::size_t(16) << 20;
    struct Case
    {
        const char* what;
        std::string item;
    };
    const Case cases[] = {
        {"empty elements", "<a/>"},
        {"elements with an attribute", "<a x=\"1\"/>"},
        {"attributes", "<a x=\"1\" y=\"2\" z=\"3\" w=\"4\"/>"},
        {"nested elements", "<a><b><c/></b></a>"},
        {"texts", "<a>t</a>"},
        {"references", "&amp;&#233;"},
        {"CDATA", "<![CDATA[x]]>"},
        {"long values", std::string("<a v=\"").append(4096, 'v').append("\"/>")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::String hostile = repeated("<r>", c.item, "</r>");
        const juce::Result refused = BoundedXML::check(hostile);
        EXPECT_TRUE(refused.failed());
        EXPECT_TRUE(refused.getErrorMessage().startsWith(Corvane::DocumentBudget::refusal)) << refused.getErrorMessage();

        // Halving the document until it passes.
        std::size_t size = std::size_t(8) << 20;
        juce::String text;
        for (; size > 1024; size /= 2)
        {
            text = repeated("<r>", c.item, "</r>", size);
            if (BoundedXML::check(text, nullptr, {}, BoundedXML::maximumNesting, bound).wasOk())
                break;
        }
        ASSERT_GT(size, 1024u);
        expectPeakWithin(bound, [&] { EXPECT_NE(juce::parseXML(text), nullptr); });
    }
}

// Far more than any session records: every track of 2000 takes, as the
// looper writes them, read whole within the bound.
TEST(OutsideTextMemory, AVeryLargeRealProjectReadsWithinTheBound)
{
    auto member = [](juce::DynamicObject& o, const char* name, const juce::var& v) { o.setProperty(name, v); };
    juce::var root(new juce::DynamicObject());
    juce::DynamicObject& p = *root.getDynamicObject();
    member(p, "project_name", "song");
    member(p, "project_sample_rate", 48000.0);
    member(p, "project_tempo_bpm", 120.0);
    member(p, "project_tempo_signature_numerator", 4);
    member(p, "project_tempo_signature_denominator", 4);
    member(p, "project_waveform_view_size_seconds", 10.0);
    juce::Array<juce::var> tracks;
    for (int t = 0; t < static_cast<int>(VorloProject::trackCount); ++t)
    {
        juce::var track(new juce::DynamicObject());
        member(*track.getDynamicObject(), "index", t);
        member(*track.getDynamicObject(), "name", "Track " + juce::String(t + 1));
        member(*track.getDynamicObject(), "level", 0.75);
        juce::Array<juce::var> takes;
        for (int k = 0; k < 2000; ++k)
        {
            juce::var take(new juce::DynamicObject());
            juce::DynamicObject& o = *take.getDynamicObject();
            member(o, "file", "/home/someone/Music/Looper projects/song_files/audio_take_" + juce::String(t) + "_"
                                  + juce::String(k) + ".wav");
            member(o, "imported", false);
            member(o, "start_index", k * 48000);
            member(o, "end_index", k * 48000 + 96000);
            member(o, "start_index_offset", 0);
            member(o, "end_index_offset", 0);
            takes.add(take);
        }
        member(*track.getDynamicObject(), "takes", takes);
        tracks.add(track);
    }
    member(p, "tracks", tracks);
    const juce::String text = BoundedJSON::toString(root);

    VorloProject::Project project;
    juce::Result read = juce::Result::ok();
    expectPeakWithin(BoundedJSON::maximumValueBytes, [&] { read = VorloProject::parse(text, project); });
    ASSERT_TRUE(read.wasOk()) << read.getErrorMessage();
    ASSERT_EQ(project.tracks.size(), VorloProject::trackCount);
    EXPECT_EQ(project.tracks.back()->takes.size(), 2000u);
}

// A project's text with the given elements of "tracks", each made by entry.
juce::String projectWithTracks(std::size_t count, const std::function<std::string(std::size_t)>& entry)
{
    std::string text = "{\"project_name\": \"many\", \"project_sample_rate\": 48000.0, \"project_tempo_bpm\": 120.0, "
                       "\"project_tempo_signature_numerator\": 4, \"project_tempo_signature_denominator\": 4, "
                       "\"project_waveform_view_size_seconds\": 10.0, \"tracks\": [";
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ',';
        text += entry(i);
    }
    text += "]}";
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

std::string writtenTrack(std::size_t i)
{
    return "{\"index\": " + std::to_string(i) + ", \"name\": \"Track " + std::to_string(i + 1)
         + "\", \"solo\": false, \"mute\": false, \"rec\": false, \"level\": 0.75, \"pan\": 0.0, \"takes\": []}";
}

// A project holds the engine's tracks and no more: elements of "tracks" past
// them are skipped unread, whatever they hold, and cost nothing beyond the
// document's values, which its own bound holds: a file of zeros, 2.7 MB,
// once cost a track for each.
TEST(OutsideTextMemory, TrackEntriesPastTheEnginesAreSkippedUnread)
{
    const auto zero = [](std::size_t) { return std::string("0"); };
    const auto ninthWrong = [](std::size_t i) { return i == 8 ? std::string("{\"name\": 5}") : writtenTrack(i); };
    struct Case
    {
        const char* what;
        std::size_t count;
        std::function<std::string(std::size_t)> entry;
        bool reads; // false: refused as needing more memory than a document may take
    };
    const Case cases[] = {
        {"8 tracks", 8, writtenTrack, true},
        {"9 tracks", 9, writtenTrack, true},
        {"16 tracks", 16, writtenTrack, true},
        {"17 tracks", 17, writtenTrack, true},
        {"17 tracks, the ninth of the wrong type", 17, ninthWrong, true},
        {"1000 tracks", 1000, writtenTrack, true},
        {"1,356,143 zeros", 1356143, zero, true},
        {"1,356,143 tracks", 1356143, writtenTrack, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::String text = projectWithTracks(c.count, c.entry);

        // What the document's values alone cost the bounded reader.
        std::size_t valuesPeak = 0;
        {
            const CountingAllocator::PeakGrowth growth;
            juce::var values;
            BoundedJSON::parse(text, values);
            valuesPeak = growth.bytes();
        }

        VorloProject::Project project;
        project.name = "kept";
        juce::Result read = juce::Result::ok();
        std::size_t peak = 0;
        {
            const CountingAllocator::PeakGrowth growth;
            read = VorloProject::parse(text, project);
            peak = growth.bytes();
        }
        if (CountingAllocator::counts())
        {
            RecordProperty(std::string(c.what) + " peak bytes", std::to_string(peak));
            EXPECT_LE(peak, BoundedJSON::maximumValueBytes);
            // The tracks read, with their names, beyond the values.
            EXPECT_LE(peak, valuesPeak + 64 * 1024) << "values alone: " << valuesPeak;
        }
        if (! c.reads)
        {
            EXPECT_TRUE(read.failed());
            EXPECT_TRUE(read.getErrorMessage().startsWith(Corvane::DocumentBudget::refusal)) << read.getErrorMessage();
            EXPECT_EQ(project.name, "kept");
            continue;
        }
        EXPECT_TRUE(read.wasOk()) << read.getErrorMessage();
        if (read.failed())
            continue;
        EXPECT_EQ(project.name, "many");
        EXPECT_EQ(project.tracks.size(), std::min(c.count, VorloProject::trackCount));
        for (std::size_t t = 0; t < std::min(project.tracks.size(), VorloProject::trackCount); ++t)
        {
            const bool written = c.entry(t) != "0";
            ASSERT_EQ(project.tracks[t].has_value(), written) << t;
            if (written)
            {
                EXPECT_EQ(project.tracks[t]->name, "Track " + juce::String(static_cast<int>(t) + 1)) << t;
            }
        }
    }
}
} // namespace
