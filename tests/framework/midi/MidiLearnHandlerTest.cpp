/*
 * Exercises learning, editing, storing and reloading of MIDI bindings in two scopes, preset (0)
 * and global (1). Most tests go through learn(), which arms a request and completes it with a
 * message, and then look at the bindings through lookups, the published snapshot or the listener's
 * record. Global changes are written to a file in a temporary folder, and a second handler opened
 * on the same path shows what reached the disk. Preset bindings travel through a program's
 * metadata instead. The last tests provoke failing saves and compare the complete error text.
 */
#include "framework/midi/MidiLearnHandler.h"
#include "framework/midi/MidiSpecialFunction.h"

#include "core/values/JSON.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Corvane;

namespace
{
Variant parse(const char* text)
{
    Variant value;
    // A failed expectation does not stop the test, so the text is printed to show which input was
    // at fault.
    EXPECT_TRUE(JSON::parse(text, value).ok) << text;
    return value;
}

// Holds plain copies of the fields under test, so a record stays as it was when the binding is
// edited or removed later.
struct Change
{
    bool global;
    int target;
    int type;
    int change;
};

class RecordingListener : public MidiBindingChangeListener
{
public:
    void onPresetMidiBindingChanged(MidiBindingChangeBroadcaster*, const MidiBinding& b,
                                    MidiBindingChangeType::Value c) override
    {
        changes.push_back({ false, b.target, b.type, c });
    }
    void onGlobalMidiBindingChanged(MidiBindingChangeBroadcaster*, const MidiBinding& b,
                                    MidiBindingChangeType::Value c) override
    {
        changes.push_back({ true, b.target, b.type, c });
    }
    std::vector<Change> changes;
};

// prefix, n and suffix joined; one append at a time.
std::string numbered(const char* prefix, long n, const char* suffix = "")
{
    std::string text(prefix);
    text.append(std::to_string(n));
    text.append(suffix);
    return text;
}

class MidiLearnHandlerTest : public testing::Test
{
protected:
    MidiLearnHandlerTest() : prototype("Default", 3, "Model", "Author")
    {
        // Bindings files refer to parameters by these names while the handler uses the indexes, so
        // "Level" in a file is target 1.
        prototype.declareParameter(0, "Gain", 0.5f, ParameterRange());
        prototype.declareParameter(1, "Level", 0.5f, ParameterRange());
        prototype.declareParameter(2, "Noise Gate Threshold", 0.5f, ParameterRange());
        // Preset bindings can be stored only in a program that declares this key; copies of the
        // prototype inherit it.
        prototype.declareMetadata("MIDI Bindings", Variant());
    }

    MidiLearnHandler& handler()
    {
        // Built on first use, so a test can prepare files beforehand, or reset made to get a new
        // handler that reads the global file again.
        if (made == nullptr)
        {
            made = std::make_unique<MidiLearnHandler>(prototype, File(globalPath().c_str()), "MIDI Bindings");
            made->addListener(&listener);
        }
        return *made;
    }

    std::string globalPath() const { return (folder / "GlobalMidiBindings.vrwmb"); }

    MidiBinding learn(int scope, int target, int type, int number, float min = 0.0f, float max = 1.0f,
                      const Variant& data = Variant(), const MidiMessageId* replace = nullptr)
    {
        // The request leaves the message open with type None and number -1; completing it fills in
        // both. Passing true then ends learning, so each call starts from an unarmed handler.
        handler().startLearning(MidiBinding(scope, target, MidiMessageType::None, -1, min, max, data, false), replace);
        return handler().completeLearning(MidiMessageId { type, static_cast<uint8>(number) }, true);
    }

    std::vector<int> targets(bool preset, int type, int number)
    {
        std::vector<int> result;
        // Only these ids are probed: the three parameters and the targets from 0x10000 on. A
        // binding to any other target would go unnoticed, so a test that uses a new one has to
        // extend the list.
        for (int t : { 0, 1, 2, 0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x10005 })
            if (! handler().findBinding(preset ? 0 : 1, type, t, static_cast<uint8>(number)).isEmpty())
                result.push_back(t);
        return result;
    }

    Corvane::test::TempFolder folder;
    Program prototype;
    RecordingListener listener;
    // Declared last and so destroyed first, while the listener, the prototype and the folder it
    // was given still exist.
    std::unique_ptr<MidiLearnHandler> made;
};

TEST_F(MidiLearnHandlerTest, GlobalFileRoundTripsAndHasTheDocumentedForm)
{
    learn(1, 2, MidiMessageType::CC, 64);
    ASSERT_TRUE(handler().saveGlobalBindings().ok);
    EXPECT_EQ(folder.read("GlobalMidiBindings.vrwmb"),
              "{ \"CC\" : [ { \"64\" : \"Noise Gate Threshold\", \"Min\" : 0, \"Max\" : 1.000000, \"Data\" : null, "
              "\"Tap\" : false } ] }");

    // No load call follows: constructing a handler on an existing file already reads it. Many
    // tests below use this to see what was saved.
    MidiLearnHandler reread(prototype, File(globalPath().c_str()), "MIDI Bindings");
    ASSERT_TRUE(reread.hasCCBindings(64));
    const MidiBinding b = reread.getCCBindings(64)[0];
    EXPECT_EQ(b.global, 1);
    EXPECT_EQ(b.target, 2);
    EXPECT_EQ(b.type, MidiMessageType::CC);
    EXPECT_EQ(b.number, 64);
}

TEST_F(MidiLearnHandlerTest, ReadingSkipsElementsItCannotUnderstand)
{
    const Variant value = parse(R"({ "CC" : [
        { "200" : "Gain", "Min" : 0, "Max" : 1 },
        { "abc" : "Gain", "Min" : 0, "Max" : 1 },
        { "10" : "No Such Parameter", "Min" : 0, "Max" : 1 },
        { "11" : 5, "Min" : 0, "Max" : 1 },
        { "12" : "Gain", "Min" : 0 },
        { "13" : "Gain", "Min" : "0", "Max" : 1 },
        7,
        { "14" : "Level", "Min" : -3, "Max" : 9 },
        { "15" : "Tap Tempo", "Min" : 1, "Max" : 2000, "Tap" : true },
        { "16" : "Tap Tempo", "Min" : 1, "Max" : 2000, "Tap" : 1 },
        { "17" : "Preset - User selected", "Min" : 0, "Max" : 1, "Data" : { "Bank" : "B", "Preset" : "P" } }
    ] })");
    // Bad elements are skipped without failing the whole read. The false selects the global scope,
    // which is why the lookups below use scope 1.
    ASSERT_TRUE(handler().readBindings(value, false).ok);
    // In turn: an unknown parameter name, a target that is not a string, a missing "Max" and a
    // "Min" given as a string.
    for (int n : { 10, 11, 12, 13 })
        EXPECT_FALSE(handler().hasCCBindings(static_cast<uint8>(n))) << n;

    const MidiBinding clamped = handler().findBinding(1, MidiMessageType::CC, 1, 14);
    // The file says -3 to 9, but a parameter binding is limited to 0..1.
    EXPECT_EQ(clamped.min, 0.0f);
    EXPECT_EQ(clamped.max, 1.0f);
    const MidiBinding tap = handler().findBinding(1, MidiMessageType::CC, MidiSpecialFunction::TapTempo, 15);
    EXPECT_TRUE(tap.tap);
    EXPECT_EQ(tap.min, 1.0f);
    EXPECT_EQ(tap.max, 2000.0f);
    // "Tap" has to be a real boolean. The number 1 does not count, so the binding loses its tap
    // range as well and 2000 is cut to 1.
    const MidiBinding notTap = handler().findBinding(1, MidiMessageType::CC, MidiSpecialFunction::TapTempo, 16);
    EXPECT_FALSE(notTap.tap);
    EXPECT_EQ(notTap.max, 1.0f);
    const MidiBinding selected =
        handler().findBinding(1, MidiMessageType::CC, MidiSpecialFunction::PresetUserSelected, 17);
    EXPECT_EQ(JSON::toString(selected.data), "{ \"Bank\" : \"B\", \"Preset\" : \"P\" }");
}

TEST_F(MidiLearnHandlerTest, InvalidBindingValuesFailAndKeepTheMaps)
{
    // This binding is the witness: it must survive every failing load below.
    learn(0, 0, MidiMessageType::CC, 20);
    const struct
    {
        const char* json;
        const char* message;
    } cases[] = {
        { "[1]", "JSON root is not an Object." },
        { "{ }", "JSON does not contain any CC or PC binding" },
        { "{ \"CC\" : null, \"PC\" : null }", "JSON does not contain any CC or PC binding" },
        { "{ \"CC\" : \"x\" }", "CC array not valid." },
        { "{ \"CC\" : [], \"PC\" : 3 }", "PC array not valid." },
    };
    for (const auto& c : cases)
    {
        const Result r = handler().loadPresetBindings(parse(c.json));
        EXPECT_FALSE(r.ok) << c.json;
        EXPECT_EQ(r.message.toStdString(), c.message) << c.json;
        // The last case has a valid, empty CC list next to a bad PC value. CC 20 still being there
        // shows that nothing is replaced until both parts have been checked.
        EXPECT_TRUE(handler().hasCCBindings(20)) << c.json;
    }
    // One valid part is enough, and a successful load replaces both kinds: CC 20 disappears
    // although the text never mentions CC.
    EXPECT_TRUE(handler().loadPresetBindings(parse("{ \"PC\" : [] }")).ok);
    EXPECT_FALSE(handler().hasCCBindings(20));
}

TEST_F(MidiLearnHandlerTest, LoadingTheGlobalFileReportsMissingAndInvalidFiles)
{
    const File missing((folder / "none.vrwmb").c_str());
    EXPECT_EQ(handler().loadGlobalBindings(missing).message.toStdString(),
              "File does not exist: " + (folder / "none.vrwmb"));
    // Broken JSON, a wrong root and a wrong CC value all give the same general message, not the
    // detailed ones that loadPresetBindings returns.
    for (const char* text : { "not json", "[]", "{ \"CC\" : 4 }" })
    {
        folder.write("bad.vrwmb", text);
        EXPECT_EQ(handler().loadGlobalBindings(File((folder / "bad.vrwmb").c_str())).message.toStdString(),
                  "The selected file doesn't contain valid MIDI bindings data")
            << text;
    }
}

TEST_F(MidiLearnHandlerTest, SpecialFunctionTakesItsMessageInBothScopesAndSavesTheGlobalFile)
{
    learn(1, 0, MidiMessageType::CC, 20);
    learn(1, 1, MidiMessageType::CC, 20);
    learn(0, MidiSpecialFunction::TunerShowHide, MidiMessageType::CC, 30);
    learn(0, 2, MidiMessageType::CC, 30);

    learn(0, MidiSpecialFunction::TunerShowHide, MidiMessageType::CC, 20);

    // Both global parameter bindings on CC 20 are gone, although the special function was learned
    // in the preset scope.
    EXPECT_TRUE(targets(false, MidiMessageType::CC, 20).empty());
    EXPECT_EQ(targets(true, MidiMessageType::CC, 20), std::vector<int>({ MidiSpecialFunction::TunerShowHide }));
    // The special function was on CC 30 earlier; after the moves parameter 2 is alone there.
    EXPECT_EQ(targets(true, MidiMessageType::CC, 30), std::vector<int>({ 2 }));
    // The removal of the global bindings reached the file.
    MidiLearnHandler reread(prototype, File(globalPath().c_str()), "MIDI Bindings");
    EXPECT_FALSE(reread.hasCCBindings(20));
}

TEST_F(MidiLearnHandlerTest, GlobalParameterLearnDisplacesGlobalSpecialBindings)
{
    learn(1, MidiSpecialFunction::MetronomeOnOff, MidiMessageType::CC, 20);
    learn(1, 0, MidiMessageType::CC, 20);
    // The displacement works in this direction too: the parameter learned last takes the message
    // and the special function is gone from it.
    EXPECT_EQ(targets(false, MidiMessageType::CC, 20), std::vector<int>({ 0 }));
}

TEST_F(MidiLearnHandlerTest, RelearningTheSameTargetKeepsTheFirstBindingButStillNotifies)
{
    learn(0, 1, MidiMessageType::CC, 7, 0.2f, 0.4f);
    learn(0, 1, MidiMessageType::CC, 7, 0.6f, 0.9f);
    const MidiBinding kept = handler().findBinding(0, MidiMessageType::CC, 1, 7);
    // The second request with 0.6 to 0.9 is dropped because the target is already bound to this
    // message.
    EXPECT_EQ(kept.min, 0.2f);
    EXPECT_EQ(kept.max, 0.4f);
    // The listener hears Added twice although only one binding exists, so it cannot count bindings
    // by counting notifications.
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[1].change, MidiBindingChangeType::Added);
    EXPECT_FALSE(listener.changes[1].global);
}

TEST_F(MidiLearnHandlerTest, UserSelectedPresetIsReplacedOnlyWhereTheMessageWasCleared)
{
    const Variant a = parse("{ \"Bank\" : \"B\", \"Preset\" : \"A\" }");
    const Variant b = parse("{ \"Bank\" : \"B\", \"Preset\" : \"B\" }");
    const int selected = MidiSpecialFunction::PresetUserSelected;

    learn(0, selected, MidiMessageType::PC, 5, 0, 1, a);
    learn(0, selected, MidiMessageType::PC, 5, 0, 1, b);
    // In the preset scope the first choice stays, as with any target that is learned again on the
    // same message.
    EXPECT_EQ(handler().findBinding(0, MidiMessageType::PC, selected, 5).data, a);

    learn(1, selected, MidiMessageType::PC, 5, 0, 1, a);
    learn(1, selected, MidiMessageType::PC, 5, 0, 1, b);
    // In the global scope the same sequence ends with the second choice.
    EXPECT_EQ(handler().findBinding(1, MidiMessageType::PC, selected, 5).data, b);

    // The same program on another message moves there.
    learn(1, selected, MidiMessageType::PC, 6, 0, 1, b);
    EXPECT_TRUE(handler().findBinding(1, MidiMessageType::PC, selected, 5).isEmpty());
}

TEST_F(MidiLearnHandlerTest, RelearnWithAMessageToReplaceMovesOnlyThatBinding)
{
    learn(0, 1, MidiMessageType::CC, 7);
    learn(0, 1, MidiMessageType::CC, 8);
    // Names the binding to be given up. Without it, learning on PC 3 would have no reason to touch
    // CC 7; CC 8 has the same target and must stay.
    const MidiMessageId old { MidiMessageType::CC, 7 };
    learn(0, 1, MidiMessageType::PC, 3, 0, 1, Variant(), &old);
    EXPECT_TRUE(targets(true, MidiMessageType::CC, 7).empty());
    EXPECT_EQ(targets(true, MidiMessageType::CC, 8), std::vector<int>({ 1 }));
    EXPECT_EQ(targets(true, MidiMessageType::PC, 3), std::vector<int>({ 1 }));
}

TEST_F(MidiLearnHandlerTest, PresetBindingsWinOverGlobalOnesUntilTheirSetEmpties)
{
    learn(1, 0, MidiMessageType::CC, 20);
    learn(0, 1, MidiMessageType::CC, 20);
    ASSERT_TRUE(handler().hasCCBindings(20));
    // Both scopes hold CC 20, and the lookup returns the preset set instead of a mix of the two.
    EXPECT_EQ(handler().getCCBindings(20)[0].target, 1);
    {
        // The block ends this reader before the removal below. A reader gives the snapshot that
        // was current when it was taken, so a new one is needed to see the change.
        SnapshotPublisher<MidiBindingSnapshot>::Reader reader(handler().getSnapshot());
        EXPECT_EQ(reader.get()->find(MidiMessageType::CC, 20)->get(0).target, 1);
    }

    handler().removePresetBinding(1, MidiMessageId { MidiMessageType::CC, 20 });
    ASSERT_TRUE(handler().hasCCBindings(20));
    // With the last preset binding on CC 20 removed, the global one shows through again; it was
    // hidden and not deleted.
    EXPECT_EQ(handler().getCCBindings(20)[0].target, 0);
    SnapshotPublisher<MidiBindingSnapshot>::Reader reader(handler().getSnapshot());
    EXPECT_EQ(reader.get()->find(MidiMessageType::CC, 20)->get(0).target, 0);
    // A message without bindings is reported as a null pointer, not as an empty set, so callers
    // have to test for it.
    EXPECT_EQ(reader.get()->find(MidiMessageType::PC, 20), nullptr);
}

TEST_F(MidiLearnHandlerTest, LimitsRemovalsAndTheirNotifications)
{
    learn(1, 0, MidiMessageType::CC, 20);
    learn(1, 0, MidiMessageType::PC, 4);
    // Drops the two Added records from the setup, so the counts below cover just the edits.
    listener.changes.clear();

    handler().setGlobalBindingMaximum(0, 0.7f);
    handler().setGlobalBindingMinimum(2, 0.1f); // no such binding
    handler().setPresetBindingMinimum(0, 0.1f); // not in the preset scope
    EXPECT_EQ(handler().findBinding(1, MidiMessageType::CC, 0, 20).max, 0.7f);
    // The call names no message, and parameter 0 is bound to both CC 20 and PC 4. Just the CC
    // binding changes.
    EXPECT_EQ(handler().findBinding(1, MidiMessageType::PC, 0, 4).max, 1.0f);

    EXPECT_TRUE(handler().removeGlobalBinding(0, MidiMessageId { MidiMessageType::CC, 21 }).isEmpty());
    EXPECT_EQ(handler().removeGlobalBinding(0, MidiMessageId { MidiMessageType::PC, 4 }).target, 0);
    // Five calls were made, but the two edits and the removal that found nothing stay silent.
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].change, MidiBindingChangeType::MaximumChanged);
    EXPECT_TRUE(listener.changes[0].global);
    EXPECT_EQ(listener.changes[1].change, MidiBindingChangeType::Removed);

    // No save was requested: the edit and the removal each have to reach the global file by
    // themselves.
    MidiLearnHandler reread(prototype, File(globalPath().c_str()), "MIDI Bindings");
    EXPECT_EQ(reread.findBinding(1, MidiMessageType::CC, 0, 20).max, 0.7f);
    EXPECT_FALSE(reread.hasPCBindings(4));
}

// One parameter on two messages: a range edit reaches the binding of the
// message it names, is published for the audio thread and, globally, saved.
TEST_F(MidiLearnHandlerTest, RangeEditsByMessageReachThatBindingOnly)
{
    const struct
    {
        int scope;
        bool maximum;
    } cases[] = { { 1, true }, { 1, false }, { 0, true }, { 0, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scope " << c.scope << (c.maximum ? " maximum" : " minimum"));
        made.reset();
        // The next learn() builds a new handler, which would otherwise read the bindings that the
        // previous case left in this file.
        std::remove(globalPath().c_str());
        // CC 1 shares the type and PC 2 the number with CC 2, the binding to be edited, so a match
        // on one of them alone would change a neighbour.
        learn(c.scope, 0, MidiMessageType::CC, 1);
        learn(c.scope, 0, MidiMessageType::CC, 2);
        learn(c.scope, 0, MidiMessageType::PC, 2);
        listener.changes.clear();

        auto set = [&](int type, int target, int number, float value) {
            return c.maximum ? handler().setBindingMaximum(c.scope, type, target, static_cast<uint8>(number), value)
                             : handler().setBindingMinimum(c.scope, type, target, static_cast<uint8>(number), value);
        };
        auto limit = [&](const MidiBinding& b) { return c.maximum ? b.max : b.min; };
        // These are the default limits of learn(), which the neighbouring bindings must keep.
        const float before = c.maximum ? 1.0f : 0.0f;

        EXPECT_TRUE(set(MidiMessageType::CC, 0, 2, 0.5f));
        EXPECT_EQ(limit(handler().findBinding(c.scope, MidiMessageType::CC, 0, 1)), before);
        EXPECT_EQ(limit(handler().findBinding(c.scope, MidiMessageType::CC, 0, 2)), 0.5f);
        EXPECT_EQ(limit(handler().findBinding(c.scope, MidiMessageType::PC, 0, 2)), before);
        {
            const SnapshotPublisher<MidiBindingSnapshot>::Reader reader(handler().getSnapshot());
            const Set<MidiBinding>* published = reader.get()->find(MidiMessageType::CC, 2);
            ASSERT_NE(published, nullptr);
            EXPECT_EQ(limit((*published)[0]), 0.5f) << "the audio thread sees the edit";
        }
        ASSERT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(listener.changes[0].global, c.scope == 1);
        EXPECT_EQ(listener.changes[0].change,
                  c.maximum ? MidiBindingChangeType::MaximumChanged : MidiBindingChangeType::MinimumChanged);

        // Nothing under that address: nothing changes and no one is told.
        EXPECT_FALSE(set(MidiMessageType::CC, 0, 3, 0.2f));
        EXPECT_FALSE(set(MidiMessageType::CC, 1, 2, 0.2f));
        EXPECT_FALSE(set(MidiMessageType::None, 0, 2, 0.2f));
        // 1 - scope turns preset into global and back. The call is written out because the lambda
        // is tied to the scope of the case.
        EXPECT_FALSE(c.maximum ? handler().setBindingMaximum(1 - c.scope, MidiMessageType::CC, 0, 2, 0.2f)
                               : handler().setBindingMinimum(1 - c.scope, MidiMessageType::CC, 0, 2, 0.2f));
        EXPECT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(limit(handler().findBinding(c.scope, MidiMessageType::CC, 0, 2)), 0.5f);

        // The global file keeps the edit; the preset scope never writes it.
        MidiLearnHandler reread(prototype, File(globalPath().c_str()), "MIDI Bindings");
        if (c.scope == 1)
        {
            EXPECT_EQ(limit(reread.findBinding(1, MidiMessageType::CC, 0, 2)), 0.5f);
            EXPECT_EQ(limit(reread.findBinding(1, MidiMessageType::CC, 0, 1)), before);
        }
        else
        {
            EXPECT_TRUE(reread.findBinding(1, MidiMessageType::CC, 0, 2).isEmpty());
        }
    }
}

TEST_F(MidiLearnHandlerTest, BindingsOfOneScopeAndKindAreListedApart)
{
    learn(1, 0, MidiMessageType::CC, 7);
    learn(0, 1, MidiMessageType::CC, 7);
    learn(1, 2, MidiMessageType::PC, 9);
    // Unlike getCCBindings, this returns the map of one scope as it is, so the global binding on
    // CC 7 stays visible beside the preset one.
    const MidiBindingMap& globalCC = handler().getBindings(1, MidiMessageType::CC);
    ASSERT_TRUE(globalCC.containsKey(7));
    ASSERT_EQ(globalCC.get(7).size(), 1);
    EXPECT_EQ(globalCC.get(7)[0].target, 0) << "the preset binding on the same message stays in its own scope";
    EXPECT_EQ(handler().getBindings(0, MidiMessageType::CC).get(7)[0].target, 1);
    EXPECT_EQ(handler().getBindings(1, MidiMessageType::PC).get(9)[0].target, 2);
    EXPECT_EQ(handler().getBindings(0, MidiMessageType::PC).size(), 0);
}

TEST_F(MidiLearnHandlerTest, PresetBindingsAreStoredOnlyInProgramsThatDeclareTheKey)
{
    learn(0, 1, MidiMessageType::CC, 9, 0.25f, 0.5f);
    Program withKey(prototype);
    ASSERT_TRUE(handler().storePresetBindings(withKey));
    EXPECT_TRUE(withKey.isModified());

    Program withoutKey("Other", 1, "Model", "Author");
    withoutKey.declareParameter(0, "Gain", 0.5f, ParameterRange());
    // Without the declared key the call returns false and leaves the program unmodified, so a
    // caller can tell that the bindings were not kept.
    EXPECT_FALSE(handler().storePresetBindings(withoutKey));
    EXPECT_FALSE(withoutKey.isModified());

    // Emptied first, so that the binding found below can have come only from the program's
    // metadata.
    handler().clearPresetBindings();
    EXPECT_FALSE(handler().hasCCBindings(9));
    ASSERT_TRUE(handler().loadPresetBindings(withKey.getMetadataValue("MIDI Bindings")).ok);
    // 0.25 has an exact binary form, so plain equality holds after the trip through the metadata.
    EXPECT_EQ(handler().findBinding(0, MidiMessageType::CC, 1, 9).min, 0.25f);
}

TEST_F(MidiLearnHandlerTest, LearningNeedsAnArmedRequestAndCanStayArmed)
{
    // Nothing is armed yet, so the message is ignored and an empty binding comes back.
    EXPECT_TRUE(handler().completeLearning(MidiMessageId { MidiMessageType::CC, 1 }, true).isEmpty());
    handler().startLearning(MidiBinding(0, MidiSpecialFunction::TapTempo, MidiMessageType::None, -1, 1, 2000,
                                        Variant(), false),
                            nullptr);
    const MidiBinding learned = handler().completeLearning(MidiMessageId { MidiMessageType::CC, 1 }, false);
    // The request passed false for tap; the tap tempo target comes back with it set.
    EXPECT_TRUE(learned.tap);
    // False as the second argument keeps the request armed for further messages, until
    // cancelLearning ends it.
    EXPECT_TRUE(handler().isLearning());
    handler().cancelLearning();
    EXPECT_FALSE(handler().isLearning());
    EXPECT_TRUE(handler().completeLearning(MidiMessageId { MidiMessageType::CC, 2 }, true).isEmpty());
}

// Reading a bindings file and writing it back must not reorder it, whatever the
// map's buckets: numbers are written in ascending order.
TEST_F(MidiLearnHandlerTest, UnchangedBindingsSaveTheSameBytes)
{
    std::string text = "{ \"CC\" : [ ";
    // Deliberately unsorted, so neither the order of reading nor that of learning can pass for
    // ascending order.
    const int numbers[] = { 127, 3, 64, 100, 5, 90, 1, 45, 17, 0, 33, 81, 126, 2 };
    const char* names[] = { "Gain", "Level", "Noise Gate Threshold" };
    for (std::size_t i = 0; i < std::size(numbers); ++i)
    {
        text.append(numbered(i > 0 ? ", { \"" : "{ \"", numbers[i], "\" : \""));
        text.append(names[i % 3]);
        text.append("\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false }");
    }
    text += " ], \"PC\" : [ { \"9\" : \"Gain\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false }, "
            "{ \"2\" : \"Level\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ] }";
    folder.write("hand.vrwmb", text);

    std::vector<std::string> saved;
    std::string from = folder / "hand.vrwmb";
    // Round 0 reads the handwritten file and each later round reads what the one before it wrote.
    for (int round = 0; round < 3; ++round)
    {
        MidiLearnHandler h(prototype, File((folder / "unused.vrwmb").c_str()), "MIDI Bindings");
        ASSERT_TRUE(h.loadGlobalBindings(File(from.c_str())).ok) << round;
        from = folder / numbered("round", round, ".vrwmb");
        ASSERT_TRUE(h.saveGlobalBindingsToFile(File(from.c_str())).ok);
        saved.push_back(Corvane::test::readBytes(from));
    }
    // Compared with the first save and not with the handwritten text, whose numbers are in another
    // order.
    EXPECT_EQ(saved[1], saved[0]);
    EXPECT_EQ(saved[2], saved[0]);
    std::size_t last = 0;
    for (const int n : { 0, 1, 2, 3, 5, 17, 33, 45, 64, 81, 90, 100, 126, 127 })
    {
        // The opening brace and the quotes on both sides make the match exact, so searching for 1
        // does not stop at 17 or 100.
        const std::size_t at = saved[0].find(numbered("{ \"", n, "\" : "));
        ASSERT_NE(at, std::string::npos) << n;
        EXPECT_GT(at, last) << "CC " << n << " out of order";
        last = at;
    }
    EXPECT_LT(saved[0].find("{ \"2\" : \"Level\""), saved[0].find("{ \"9\" : \"Gain\""));
}

TEST_F(MidiLearnHandlerTest, FailedSavesAreReportedAndExportsExplainThemselves)
{
    // A folder that cannot be made: its parent is a plain file (holds for root too).
    folder.write("plain", "x");
    const std::string locked = (folder / "plain/sub");
    const std::string path = locked + "/GlobalMidiBindings.vrwmb";
    MidiLearnHandler h(prototype, File(path.c_str()), "MIDI Bindings");
    std::vector<std::string> failures;
    // A save set off by learning has no caller to return a result to, so its failure is delivered
    // through this callback.
    h.setAutomaticSaveFailureCallback([&failures](const Result& r) { failures.push_back(r.message.toStdString()); });

    // Scope 1 matters here: a global binding is what triggers the automatic save.
    h.startLearning(MidiBinding(1, 0, MidiMessageType::None, -1, 0, 1, Variant(), false), nullptr);
    h.completeLearning(MidiMessageId { MidiMessageType::CC, 3 }, true);
    // The system's reason comes along; a missing folder is neither permission nor space.
    const std::string notAFolder = std::strerror(ENOTDIR);
    EXPECT_EQ(failures, std::vector<std::string>({ "Error writing file: " + path + "\n" + notAFolder }));

    const std::string exported = locked + "/export.vrwmb";
    // An explicit export returns the failure to its caller, with the same wording and its own
    // path.
    EXPECT_EQ(h.saveGlobalBindingsToFile(File(exported.c_str())).message.toStdString(),
              "Error writing file: " + exported + "\n" + notAFolder);

    // A full disk (here the file-size limit) is blamed on space.
    std::string list = "{ \"CC\" : [ ";
    // 120 entries of about 70 characters come to more than 8000, far over the limit of 200 set
    // below, while the numbers stay within 0..127.
    for (int n = 0; n < 120; ++n)
        list.append(numbered(n > 0 ? ", { \"" : "{ \"", n, "\" : \"Gain\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false }"));
    list.append(" ] }");
    folder.write("many.vrwmb", list);
    MidiLearnHandler full(prototype, File((folder / "unused.vrwmb").c_str()), "MIDI Bindings");
    ASSERT_TRUE(full.loadGlobalBindings(File((folder / "many.vrwmb").c_str())).ok);
    const std::string big = folder / "big.vrwmb";
    // Declared outside the block so that the limit applies to the save alone and is gone before
    // the result is checked.
    Result tooBig(true, "OK");
    {
        const Corvane::test::ScopedFileSizeLimit limit(200);
        tooBig = full.saveGlobalBindingsToFile(File(big.c_str()));
    }
    EXPECT_EQ(tooBig.message.toStdString(),
              "Error writing file: " + big + "\n" + std::strerror(EFBIG) + "\nCheck the available drive space.");
}

// Refusing a file the user may not write, as a direct write would, and saying so.
TEST_F(MidiLearnHandlerTest, ExportOverAReadOnlyFileIsRefusedWithThePermissionAdvice)
{
    ::chmod(folder.path.c_str(), 0777);
    // The folder was opened to everyone above, so a refusal has to come from the read-only file
    // and not from its folder.
    const std::string target = folder / "locked.vrwmb";
    folder.write("locked.vrwmb", "{ }");
    ::chmod(target.c_str(), 0444);
    // Done before the fork, so the child process inherits a handler that has something to write.
    learn(1, 2, MidiMessageType::CC, 64);
    // Root may write to read-only files, so the rights have to be dropped for the test to mean
    // anything. That cannot be undone, hence a separate process that reports through its exit
    // code.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The group goes first: after setuid the process would no longer be allowed to change it.
        // Exit code 77 tells the parent that dropping the rights failed.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(77);
        const Result r = handler().saveGlobalBindingsToFile(File(target.c_str()));
        const std::string expected = "Error writing file: " + target + "\n" + std::strerror(EACCES)
                                     + "\nCheck your user permission for the selected folder.";
        ::_exit(! r.ok && r.message.toStdString() == expected ? 0 : 1);
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    // A child ended by a signal has no exit code, so this has to hold before the status is read.
    ASSERT_TRUE(WIFEXITED(wstatus));
    // Tested ahead of the comparison with 0, since 77 means that the check could not run and not
    // that it failed.
    if (WEXITSTATUS(wstatus) == 77)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    // A refused export must leave the existing content alone, neither emptied nor partly written.
    EXPECT_EQ(folder.read("locked.vrwmb"), "{ }");
}
} // namespace
