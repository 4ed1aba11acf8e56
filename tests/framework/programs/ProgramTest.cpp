/*
 * Checks Program and its JSON form by pushing small hand-written documents through it. makeCrunch
 * supplies the three-parameter program that many tests start from, parse turns a literal into the
 * Variant that fromJSON reads, and written turns a program back into text. RecordingHandler
 * receives the names a program does not declare. The later tests set, copy and apply values
 * directly and watch the modified mark, ending with one that sets it from three threads. Programs
 * are built inside each test, so no state passes between tests.
 */
#include "framework/programs/Program.h"

#include "core/values/JSON.h"
#include "framework/programs/ProgramBackwardCompatibilityHandler.h"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane;

namespace
{
// A text that does not parse marks the test as failed but does not stop it. Empty text has to
// parse too, since one of the read error cases passes it.
Variant parse(const char* text)
{
    Variant json;
    const Result r = JSON::parse(text, json);
    EXPECT_TRUE(r.ok) << text;
    return json;
}

std::string written(const Program& program)
{
    Variant json(Variant::Type::Object);
    program.toJSON(json);
    return JSON::toString(json).toStdString();
}

// Drive, Tone (never saved) and Level, with one metadata entry.
Program makeCrunch()
{
    Program program("Crunch", 3, "Zuza", String());
    program.declareParameter(0, "Drive", 0.25f, ParameterRange());
    program.declareParameter(1, "Tone", 0.5f, ParameterRange());
    program.declareParameter(2, "Level", 0.75f, ParameterRange());
    // Tone sits in the middle, so Level has index 2 in the program but is the second element of
    // the written array; reading by position would put Level's value into Tone.
    program.addParameterFlags(1, ParametricComponent::Flag::NotSaved);
    program.declareMetadata("Cabinet", Variant("Green"));
    return program;
}

class RecordingHandler : public ProgramBackwardCompatibilityHandler
{
public:
    RecordingHandler() : ProgramBackwardCompatibilityHandler(1000) {}
    void handleUndeclaredParameter(Program&, const ParametricComponent::Parameter& p) override
    {
        // std::to_string gives six decimals, so 0.5 under the name Gone is recorded as
        // Gone=0.500000. Metadata goes into the same list by name alone, which makes the order of
        // the calls visible.
        seen.push_back(p.name.toStdString() + "=" + std::to_string(p.savedValue));
    }
    void handleUndeclaredMetadata(Program&, const ParametricComponent::Metadata& m) override
    {
        seen.push_back(m.name.toStdString());
    }
    std::vector<std::string> seen;
};
} // namespace

TEST(ProgramFormat, WritesMembersInOrderWithoutUnsavedParameters)
{
    EXPECT_EQ(written(makeCrunch()),
              "{ \"Model\" : \"Zuza\", \"Name\" : \"Crunch\", \"Author\" : null, "
              "\"Attributes\" : { \"Read Only\" : false, \"Copyable\" : true, \"Bank\" : null, \"Version\" : 0 }, "
              "\"Parameters\" : [ { \"Drive\" : 0.250000 }, { \"Level\" : 0.750000 } ], "
              "\"Metadata\" : { \"Cabinet\" : \"Green\" } }");
}

TEST(ProgramFormat, MetadataIsOmittedWhenAbsentAndEmptyWhenAllUnsaved)
{
    Program bare("Bare", 0, "Zuza", String::empty);
    bare.setBank("Factory", 1000);
    EXPECT_EQ(written(bare), "{ \"Model\" : \"Zuza\", \"Name\" : \"Bare\", \"Author\" : \"\", "
                             "\"Attributes\" : { \"Read Only\" : false, \"Copyable\" : true, \"Bank\" : \"Factory\", "
                             "\"Version\" : 1000 }, \"Parameters\" : [  ] }");

    // Whether the member appears depends on an entry being declared, not on one being saved: a
    // single NotSaved entry gives an empty object, where no entry at all gives no member.
    bare.declareMetadata("Scratch", Variant(1));
    bare.addMetadataFlags("Scratch", ParametricComponent::Flag::NotSaved);
    EXPECT_NE(written(bare).find("\"Metadata\" : {  }"), std::string::npos);
}

TEST(ProgramFormat, ReadErrorsStopAtTheFirstProblem)
{
    // The cases go from the root to Name, Parameters and Metadata, each document being valid up to
    // the part it is refused for. Empty text parses, but what it leaves is not an Object.
    const struct
    {
        const char* json;
        const char* message;
    } cases[] = {
        { "[ 1 ]", "JSON root is not an Object." },
        { "", "JSON root is not an Object." },
        { "{ \"Parameters\" : [] }", "Program Name not valid." },
        { "{ \"Name\" : null, \"Parameters\" : [] }", "Program Name not valid." },
        { "{ \"Name\" : 7, \"Parameters\" : [] }", "Program Name not valid." },
        { "{ \"Name\" : \"X\" }", "Parameters array not valid." },
        { "{ \"Name\" : \"X\", \"Parameters\" : {} }", "Parameters array not valid." },
        { "{ \"Name\" : \"X\", \"Parameters\" : [], \"Metadata\" : [] }", "Metadata object not valid." },
        { "{ \"Name\" : \"X\", \"Parameters\" : [], \"Metadata\" : \"text\" }", "Metadata object not valid." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        // Each case needs a new program because a failed read can leave part of its document
        // behind.
        Program program(makeCrunch());
        const Result r = program.fromJSON(parse(c.json), nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.message.toStdString(), c.message);
    }
}

// Reading works directly on the program and nothing is rolled back on failure. The first document
// lacks Parameters: Model and Version are already taken, but Name is not, so the program is still
// called Crunch. The second gets past Parameters and fails at Metadata, by which time Name and
// Drive have both changed.
TEST(ProgramFormat, FailuresKeepWhatWasReadBeforeThem)
{
    Program program(makeCrunch());
    program.fromJSON(parse("{ \"Name\" : \"New\", \"Model\" : \"Scream\", \"Attributes\" : { \"Version\" : 5 } }"), nullptr);
    EXPECT_EQ(program.getName(), String("Crunch"));
    EXPECT_EQ(program.getModel(), String("Scream"));
    EXPECT_EQ(program.getVersion(), 5);

    Program other(makeCrunch());
    other.setModified();
    const Result r = other.fromJSON(parse("{ \"Name\" : \"New\", \"Parameters\" : [ { \"Drive\" : 1 } ], \"Metadata\" : [] }"), nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(other.getName(), String("New"));
    EXPECT_FLOAT_EQ(other.getParameterValue(0), 1.0f);
    EXPECT_TRUE(other.isModified());
}

// An element that does not fit does not fail the read; the parameter just keeps its value. Numbers
// count whether written as 1 or 0.5, but true and the string "0.9" are not converted.
TEST(ProgramFormat, ParameterElementsThatDoNotFitAreSkipped)
{
    const struct
    {
        const char* element;
        float drive;
    } cases[] = {
        { "{ \"Drive\" : true }", 0.25f },
        { "{ \"Drive\" : 1 }", 1.0f },
        { "{ \"Drive\" : 0.5 }", 0.5f },
        { "{}", 0.25f },
        { "3", 0.25f },
        { "{ \"Drive\" : \"0.9\" }", 0.25f },
        { "{ \"Drive\" : 0.1, \"Level\" : 0.2 }", 0.1f }, // members after the first are ignored
        { "{ \"Drive\" : 7.5 }", 1.0f },                // out of range is held to the range
        { "{ \"Drive\" : -1 }", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        Program program(makeCrunch());
        const std::string json = std::string("{ \"Name\" : \"P\", \"Parameters\" : [ ") + c.element + " ] }";
        ASSERT_TRUE(program.fromJSON(parse(json.c_str()), nullptr).ok);
        EXPECT_FLOAT_EQ(program.getParameterValue(0), c.drive);
        // Reading sets the saved value along with the current one, so a later revertToSaved
        // returns to what the document held.
        EXPECT_FLOAT_EQ(program.getParameter(0).savedValue, c.drive);
        EXPECT_FLOAT_EQ(program.getParameterValue(2), 0.75f);
    }
}

TEST(ProgramFormat, UndeclaredNamesGoToTheHandler)
{
    Program program(makeCrunch());
    RecordingHandler handler;
    const char* json = "{ \"Name\" : \"P\", \"Parameters\" : [ { \"Gone\" : 0.5 }, { \"Drive\" : 0.3 } ], "
                       "\"Metadata\" : { \"Cabinet\" : \"Blue\", \"Legacy\" : 4 } }";
    ASSERT_TRUE(program.fromJSON(parse(json), &handler).ok);
    // Parameters are read before Metadata, which fixes this order. Drive and Cabinet are declared,
    // so they are applied and do not reach the handler.
    EXPECT_EQ(handler.seen, (std::vector<std::string> { "Gone=0.500000", "Legacy" }));
    EXPECT_EQ(program.getMetadataValue("Cabinet").getString(), String("Blue"));
    EXPECT_FALSE(program.hasMetadata("Legacy"));
    ASSERT_TRUE(program.fromJSON(parse(json), nullptr).ok); // no handler is fine too
}

// A missing Attributes object and a missing member inside it mean different things. Without the
// object nothing changes; with it, an absent Read Only becomes false, whereas an absent Bank keeps
// its old value. A Version given as a string is not converted, so 1000 drops to 0.
TEST(ProgramFormat, AttributesDefaultWhenMembersAreMissing)
{
    Program program(makeCrunch());
    program.setReadOnly(true);
    program.setBank("Factory", 1000);
    ASSERT_TRUE(program.fromJSON(parse("{ \"Name\" : \"P\", \"Parameters\" : [] }"), nullptr).ok);
    EXPECT_TRUE(program.isReadOnly()); // no "Attributes": all four stay
    EXPECT_EQ(program.getBank(), String("Factory"));
    EXPECT_EQ(program.getVersion(), 1000);

    ASSERT_TRUE(program.fromJSON(parse("{ \"Name\" : \"P\", \"Parameters\" : [], "
                                       "\"Attributes\" : { \"Version\" : \"1000\" } }"), nullptr).ok);
    EXPECT_FALSE(program.isReadOnly());
    EXPECT_TRUE(program.isCopyable());
    EXPECT_EQ(program.getBank(), String("Factory"));
    EXPECT_EQ(program.getVersion(), 0);
}

TEST(ProgramFormat, NullAuthorIsWrittenAsNullAndLeavesTheReaderAlone)
{
    const Program crunch(makeCrunch());
    Program reader(makeCrunch());
    // The reader needs an author of its own first: makeCrunch leaves it null, and then a null that
    // overwrote it could not be told from one that was ignored.
    reader.fromJSON(parse("{ \"Name\" : \"P\", \"Author\" : \"Someone\", \"Parameters\" : [] }"), nullptr);
    ASSERT_EQ(reader.getAuthor(), String("Someone"));

    Variant json;
    JSON::parse(JSON::toString([&] { Variant v(Variant::Type::Object); crunch.toJSON(v); return v; }()), json);
    ASSERT_TRUE(reader.fromJSON(json, nullptr).ok);
    EXPECT_EQ(reader.getAuthor(), String("Someone"));

    reader.fromJSON(parse("{ \"Name\" : \"P\", \"Author\" : \"\", \"Parameters\" : [] }"), nullptr);
    EXPECT_NE(written(reader).find("\"Author\" : \"\","), std::string::npos);
}

TEST(ProgramFormat, NullNameCannotBeReadBack)
{
    Program nameless(String(), 0, "Zuza", String());
    EXPECT_NE(written(nameless).find("\"Name\" : null"), std::string::npos);
    Program reader(makeCrunch());
    EXPECT_EQ(reader.fromJSON(parse(written(nameless).c_str()), nullptr).message, String("Program Name not valid."));
}

TEST(ProgramFormat, RoundTripRestoresValuesAndClearsModified)
{
    Program source(makeCrunch());
    source.setParameterValue(0, 0.125f);
    source.setParameterValue(1, 0.875f);
    source.setMetadataValue("Cabinet", Variant("Blue"));

    Program target(makeCrunch());
    target.setModified();
    ASSERT_TRUE(target.fromJSON(parse(written(source).c_str()), nullptr).ok);
    EXPECT_FALSE(target.isModified());
    EXPECT_FLOAT_EQ(target.getParameterValue(0), 0.125f);
    EXPECT_FLOAT_EQ(target.getParameterValue(1), 0.5f); // never saved, so untouched
    EXPECT_EQ(target.getMetadataValue("Cabinet").getString(), String("Blue"));
}

TEST(ProgramFormat, BuildingFromTheDocumentDeclaresEverything)
{
    // A document that cannot be read gives a program named Error, with no parameters and a null
    // model, in place of a Result.
    const Program error(Program::createFromJSON(parse("[ ]")));
    EXPECT_EQ(error.getName(), String("Error"));
    EXPECT_EQ(error.getNumParameters(), 0);
    EXPECT_TRUE(error.getModel().isNull());

    const Program built(Program::createFromJSON(
        parse("{ \"Name\" : \"B\", \"Author\" : \"Me\", \"Attributes\" : { \"Read Only\" : true }, "
              "\"Parameters\" : [ { \"Drive\" : 0.2 }, { \"Bad\" : null }, { \"Level\" : 1 } ], "
              "\"Metadata\" : { \"Cabinet\" : \"Green\", \"Slot\" : null } }")));
    EXPECT_EQ(built.getName(), String("B"));
    EXPECT_TRUE(built.getModel().isNull());
    EXPECT_EQ(built.getAuthor(), String("Me"));
    EXPECT_TRUE(built.isReadOnly());
    ASSERT_EQ(built.getNumParameters(), 3);
    EXPECT_EQ(built.getParameter(0).name, String("Drive"));
    EXPECT_FLOAT_EQ(built.getParameter(0).savedValue, 0.2f);
    // The null value costs the element its name but not its place: index 1 gets the substitute
    // name Parameter 1, which keeps Level at index 2.
    EXPECT_EQ(built.getParameter(1).name, String("Parameter 1"));
    EXPECT_EQ(built.getParameter(2).name, String("Level"));
    EXPECT_TRUE(built.hasMetadata("Slot"));
    EXPECT_FALSE(built.isModified());
}

// Read-only blocks the new name and the new saved value, yet the current value may still move to
// 0.6 and mark the program modified. Since the saved 0.25 was not touched, revertToSaved can bring
// it back.
TEST(Program, ReadOnlyKeepsNameAndSavedValuesButNotCurrentValues)
{
    Program program(makeCrunch());
    program.setReadOnly(true);
    program.setName("Renamed");
    program.setParameterSavedValue(0, 0.9f);
    program.markAsSaved();
    program.setParameterValue(0, 0.6f);
    EXPECT_EQ(program.getName(), String("Crunch"));
    EXPECT_FLOAT_EQ(program.getParameter(0).savedValue, 0.25f);
    EXPECT_TRUE(program.isModified());

    program.revertToSaved(false);
    EXPECT_FLOAT_EQ(program.getParameterValue(0), 0.25f);
    EXPECT_FALSE(program.isModified());
}

TEST(Program, NaNAndOutOfRangeValuesNeverGetStored)
{
    Program program(makeCrunch());
    // NaN compares false with everything, so clamping by comparison alone can let it through; the
    // saved 0.25 is used instead. 3.0 is simply clamped to 1.
    program.setParameterValue(0, std::nanf(""));
    EXPECT_FLOAT_EQ(program.getParameterValue(0), 0.25f); // the saved value stands in
    program.setParameterValue(0, 3.0f);
    EXPECT_FLOAT_EQ(program.getParameterValue(0), 1.0f);
    EXPECT_TRUE(program.isModified());
}

// The copy takes the source's current value, 0.6, as its saved value, which is why it starts
// unmodified. Read-only and temporary are not carried over, and the bank and version come from the
// arguments.
TEST(Program, SaveAsCopyIsWritableAndSaved)
{
    Program source(makeCrunch());
    source.setReadOnly(true);
    source.setTemporary(true);
    source.setParameterValue(0, 0.6f);
    const Program copy(Program::createCopyNamed("Lead", source, "User", 1000));
    EXPECT_EQ(copy.getName(), String("Lead"));
    EXPECT_FALSE(copy.isReadOnly());
    EXPECT_FALSE(copy.isTemporary());
    EXPECT_FALSE(copy.isModified());
    EXPECT_FLOAT_EQ(copy.getParameter(0).savedValue, 0.6f);
    EXPECT_EQ(copy.getBank(), String("User"));
    EXPECT_EQ(copy.getVersion(), 1000);
}

TEST(Program, ApplyingValuesMatchesByNameAndMarksModified)
{
    Program target(makeCrunch());
    Program source("Other", 2, "Zuza", String());
    // Level is at index 0 here but at index 2 in the target, so 0.1 can get there only through the
    // name. Elsewhere has no partner in the target and is not added.
    source.declareParameter(0, "Level", 0.1f, ParameterRange());
    source.declareParameter(1, "Missing", 0.9f, ParameterRange());
    source.declareMetadata("Cabinet", Variant("Blue"));
    source.declareMetadata("Elsewhere", Variant(1));
    target.applyValuesFrom(source);
    EXPECT_FLOAT_EQ(target.getParameterValue(2), 0.1f);
    EXPECT_EQ(target.getMetadataValue("Cabinet").getString(), String("Blue"));
    EXPECT_FALSE(target.hasMetadata("Elsewhere"));
    EXPECT_TRUE(target.isModified());
}

TEST(ProgramModified, SettingMetadataToWhatItHoldsChangesNothing)
{
    // Nulls, also inside objects and arrays, are the same value as before.
    const Variant values[] = {Variant(), parse("{ \"Model\" : \"Comp\", \"Author\" : null }"),
                              parse("[ 1, null, { \"a\" : null } ]")};
    for (const Variant& value : values)
    {
        SCOPED_TRACE(JSON::toString(value).toUTF8());
        Program program(makeCrunch());
        program.setMetadataValue("Cabinet", value);
        program.markAsSaved();
        program.setMetadataValue("Cabinet", Variant(value));
        EXPECT_FALSE(program.isModified());
        // For the object case the two values differ only in Author, null against Me, and that
        // nested difference is enough to mark the program.
        program.setMetadataValue("Cabinet", parse("{ \"Model\" : \"Comp\", \"Author\" : \"Me\" }"));
        EXPECT_TRUE(program.isModified());
    }
}

// A crossfader's audio thread and a parameter thread mark one program
// modified at once while the message thread asks it; the thread sanitizer
// stage sees a plain flag here.
TEST(ProgramThreads, TheModifiedMarkIsSetAndReadFromSeveralThreads)
{
    Program program = makeCrunch();
    program.markAsSaved();
    // Holds both threads back until each has been created, so that their loops can overlap with
    // the one below.
    std::atomic<bool> go { false };
    // Each thread writes its own parameter, 0 or 2, so what they contend for is the mark.
    // Alternating between 0.75 and 0.25 makes nearly every call a real change.
    auto marker = [&](int index) {
        while (! go.load())
            std::this_thread::yield();
        for (int i = 0; i < 20000; ++i)
            program.setParameterValue(index, (i & 1) != 0 ? 0.25f : 0.75f);
    };
    std::thread audio(marker, 0);
    std::thread host(marker, 2);
    go.store(true);
    int seen = 0;
    for (int i = 0; i < 20000; ++i)
    {
        seen += program.isModified() ? 1 : 0;
        program.setModified();
    }
    audio.join();
    host.join();
    EXPECT_TRUE(program.isModified());
    // The loop above sets the mark itself and nothing clears it, so from the second pass on each
    // read counts, giving at least 19999.
    EXPECT_GT(seen, 0);
}
