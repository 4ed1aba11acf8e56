/*
 * Checks the bytes a host saves and restores. getStateInformation writes the current program as
 * JSON text with a final NUL, plus the session metadata where there are session keys, and
 * setStateInformation reads it back. A chunk that does not end as such a text takes the encrypted
 * path. The tests look at the values, the bytes, the statesProvided counter and the trace lines,
 * and a final test restores on a second thread while automation runs.
 */
#include "BridgeFixture.h"

#include "core/values/JSON.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace std::string_literals;

namespace
{
using PluginState = BridgeFixture;

// Built from pointer and size, so NUL bytes within and at the end of the chunk are kept.
std::string bytesOf(const juce::MemoryBlock& block)
{
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

juce::MemoryBlock save(juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

void load(juce::AudioProcessor& processor, const std::string& bytes)
{
    processor.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
}

TEST_F(PluginState, ChunkWithoutSessionKeysIsTheProgramTextAndANul)
{
    const std::string chunk = bytesOf(save(app()));
    ASSERT_GE(chunk.size(), 2u);
    EXPECT_EQ(chunk.front(), '{');
    EXPECT_EQ(chunk[chunk.size() - 2], '}');
    EXPECT_EQ(chunk.back(), '\0');
    EXPECT_EQ(chunk.find("Session Metadata"), std::string::npos);
    Variant json;
    ASSERT_TRUE(JSON::parse(String(chunk.c_str()), json).ok);
    // Either form is accepted, as the parameters may be written as a list or by name.
    EXPECT_TRUE(getMember(json.getObjectMembers(), "Parameters")->isArray()
                || getMember(json.getObjectMembers(), "Parameters")->isObject());
}

TEST_F(PluginState, SavedStateLoadsBackToTheSameValuesAndBytes)
{
    testapp::TestApplication& a = app({ "Scale", "View" });
    a.getParameters()[0]->setValueNotifyingHost(0.25f);
    a.getParameters()[3]->setValueNotifyingHost(0.75f);
    a.setSessionMetadata("Scale", Variant(2));
    a.setProgramMetadata("Colour", Variant("Blue"));
    const std::string first = bytesOf(save(a));
    EXPECT_NE(first.find("Session Metadata"), std::string::npos);

    // A second application with the same session keys, so the values can only have come from the
    // chunk.
    testapp::TestApplication other(descriptor);
    other.setUp(banksFolder(), bindingsFile(), { "Scale", "View" });
    load(other, first);
    EXPECT_EQ(other.statesProvided, 1);
    // The audio callback stays out while the program is replaced.
    EXPECT_TRUE(other.suspendedDuringReload);
    EXPECT_FALSE(other.isSuspended());
    EXPECT_FLOAT_EQ(other.hostValue(0), 0.25f);
    EXPECT_FLOAT_EQ(other.current().getParameterValue(3), 0.75f);
    EXPECT_EQ(other.getSessionMetadata("Scale").getInt(), 2);
    EXPECT_EQ(other.getProgramMetadata("Colour").getString().toStdString(), "Blue");
    // Saving again must give identical bytes, so the order of members and the way numbers are
    // written must survive a load too.
    EXPECT_EQ(bytesOf(save(other)), first);
}

TEST_F(PluginState, BadChunksLeaveTheCurrentProgramAsItIs)
{
    testapp::TestApplication& a = app({ "Scale" });
    a.getParameters()[0]->setValueNotifyingHost(0.9f);
    // A state that would load, padded with blanks past the size a state may have.
    std::string oversized = bytesOf(save(a));
    // Blanks go in right after the opening brace and bring the size to the maximum plus one. The
    // text stays valid JSON with its NUL, so only its size can cause the refusal. It holds 0.9,
    // which would show against the 0.4 set next.
    oversized.insert(1, std::size_t(juce_ext::AudioApplication::maximumStateChunkBytes) - oversized.size() + 1, ' ');
    a.getParameters()[0]->setValueNotifyingHost(0.4f);
    const std::string good = bytesOf(save(a));
    const std::string text = good.substr(0, good.size() - 1);
    std::string newer = text;
    // The twelve characters replaced end just before the number, so the old digits stay behind the
    // new ones: a version of 1 would read 999991.
    newer.replace(newer.find("\"Version\" : "), 12, "\"Version\" : 99999");

    // The s suffix keeps NUL bytes inside the literals. Only the newer version gets far enough to
    // raise statesProvided, yet its program is not taken over either.
    const struct
    {
        const char* name;
        std::string bytes;
        int statesProvided;
    } cases[] = {
        { "three bytes", "{}\0"s, 0 },
        { "blank before the NUL", "{} \0"s, 0 },
        { "no final NUL", text, 0 },
        { "truncated", good.substr(0, good.size() / 2), 0 },
        { "invalid UTF-8", "{ \"Name\" : \"\xff\xfe\" }\0"s, 0 },
        { "NUL inside", "{ \"Na\0me\" : 1 }\0"s, 0 },
        { "binary", "\x01\x02\x03\x04\x05\x06\x07\x08"s, 0 },
        { "array root", "[ 1, 2 ]\0"s, 0 },
        { "no program name", "{ \"Parameters\" : [] }\0"s, 0 },
        { "deep nesting", std::string(5000, '[') + std::string(1, '\0'), 0 },
        { "newer version", newer + std::string(1, '\0'), 1 },
        { "larger than a state may be", oversized, 0 },
    };
    for (const auto& c : cases)
    {
        a.statesProvided = 0;
        load(a, c.bytes);
        EXPECT_FLOAT_EQ(a.current().getParameterValue(0), 0.4f) << c.name;
        EXPECT_FLOAT_EQ(a.hostValue(0), 0.4f) << c.name;
        EXPECT_EQ(a.statesProvided, c.statesProvided) << c.name;
    }
    // A null pointer is refused even though the size claims 100 bytes.
    a.setStateInformation(nullptr, 100);
    EXPECT_FLOAT_EQ(a.current().getParameterValue(0), 0.4f);
}

TEST_F(PluginState, SessionMetadataIsAppliedEvenWhenTheProgramIsNot)
{
    testapp::TestApplication& a = app({ "Scale" });
    // The chunk has no program name, so no program is loaded, but its session values are applied.
    // The NUL is added explicitly because the literal's own terminator does not become part of the
    // string.
    load(a, std::string("{ \"Session Metadata\" : { \"Scale\" : 3, \"Fresh\" : \"x\" } }") + '\0');
    EXPECT_EQ(a.getSessionMetadata("Scale").getInt(), 3);
    EXPECT_EQ(a.getSessionMetadata("Fresh").getString().toStdString(), "x");
    EXPECT_EQ(a.statesProvided, 0);

    // When the application refuses the session metadata, Scale keeps the 3 from before and does
    // not become 9.
    a.rejectSession = true;
    load(a, std::string("{ \"Session Metadata\" : { \"Scale\" : 9 } }") + '\0');
    EXPECT_EQ(a.getSessionMetadata("Scale").getInt(), 3);
}

TEST_F(PluginState, ProgramOfAnUnloadedBankArrivesAsATemporaryProgram)
{
    writeBank("Factory.bank", "Factory", { { "Lead", 0.1f } });
    testapp::TestApplication& a = app();
    Program p(testapp::makePrototype());
    p.setName("Lead");
    p.setBank("Missing", 100);
    p.setParameterValue(0, 0.9f);
    Variant json(Variant::Type::Object);
    p.toJSON(json);
    load(a, JSON::toString(json).toStdString() + '\0');
    // The name Lead is already taken in the loaded bank, so the arriving program gets a number.
    // The stored Lead keeps its 0.1.
    EXPECT_EQ(a.current().getName().toStdString(), "Lead 2");
    EXPECT_TRUE(a.current().isTemporary());
    EXPECT_FLOAT_EQ(a.hostValue(0), 0.9f);
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBank().getProgram(0).getParameterValue(0), 0.1f);
}

// Fails on demand in either direction; otherwise passes the bytes through.
class FailingEncryptor : public juce_ext::AudioApplicationStateEncryptor
{
public:
    FailingEncryptor(bool failEncrypt, bool failDecrypt) : failEncrypt(failEncrypt), failDecrypt(failDecrypt) {}
    Result encrypt(const juce::MemoryBlock& in, juce::MemoryBlock& out) override
    {
        // The output is filled even when the call reports failure, so a caller has to go by the
        // Result and not by the presence of data.
        out = in;
        return Result(! failEncrypt, failEncrypt ? "KO" : "OK");
    }
    Result decrypt(const juce::MemoryBlock& in, juce::MemoryBlock& out) override
    {
        out = in;
        return Result(! failDecrypt, failDecrypt ? "KO" : "OK");
    }

private:
    bool failEncrypt, failDecrypt;
};

TEST_F(PluginState, FailedDecryptionKeepsTheUsersBanksAndLoadsTheDefaultProgram)
{
    writeBank("Factory.bank", "Factory", { { "Lead", 0.1f }, { "Rhythm", 0.2f } });
    writeBank("User.bank", "User", { { "Mine", 0.3f } });
    testapp::TestApplication& a = app();
    a.setStateEncryptor(new FailingEncryptor(false, true));
    // These five bytes do not end in a brace and a NUL, so they are treated as encrypted and reach
    // the failing decrypt.
    load(a, "\x01\x02\x03\x04\x05");
    EXPECT_EQ(a.getProgramBankAggregator().getNumBanks(), 2);
    // The files hold three programs; the fourth is the default one that was added, so none of the
    // user's programs was lost.
    EXPECT_EQ(a.getProgramBankAggregator().getBank(0).getNumPrograms() + a.getProgramBankAggregator().getBank(1).getNumPrograms(), 4);
    EXPECT_EQ(a.current().getName().toStdString(), "Default");
    EXPECT_FLOAT_EQ(a.current().getParameterValue(0), 0.5f);
    EXPECT_EQ(a.statesProvided, 1);
}

// The edited 0.9 must not appear in the chunk: the prototype's 0.5 is saved under the name
// Default, and the session metadata is left out.
TEST_F(PluginState, FailedEncryptionSavesThePrototypeInPlainForm)
{
    testapp::TestApplication& a = app({ "Scale" });
    a.getParameters()[0]->setValueNotifyingHost(0.9f);
    a.setStateEncryptor(new FailingEncryptor(true, false));
    const std::string chunk = bytesOf(save(a));
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(chunk.back(), '\0');
    EXPECT_EQ(chunk.find("Session Metadata"), std::string::npos);
    Variant json;
    ASSERT_TRUE(JSON::parse(String(chunk.c_str()), json).ok);
    // Reading the chunk into a fresh program shows that it is complete and was written without
    // encryption.
    Program read(testapp::makePrototype());
    ASSERT_TRUE(read.fromJSON(json, nullptr).ok);
    EXPECT_EQ(read.getName().toStdString(), "Default");
    EXPECT_EQ(read.getBank().toStdString(), "Default");
    EXPECT_FLOAT_EQ(read.getParameterValue(0), 0.5f);
}

void traceInto(const char* function, const char* message);
// The trace callback is a plain function pointer and cannot carry a target, so the lines are
// collected in this shared list, which a test has to clear first.
std::vector<std::string> traces;
void traceInto(const char* function, const char* message)
{
    traces.push_back(std::string(function) + ": " + message);
}

TEST_F(PluginState, TraceNamesTheBranchTaken)
{
    testapp::TestApplication& a = app();
    traces.clear();
    juce_ext::AudioApplication::setTraceCallback(&traceInto);
    // The blank between brace and NUL is enough to send this chunk down the encrypted path. Its
    // four bytes, 7b 7d 20 00, appear as both head and tail in the trace.
    load(a, "{} \0"s);
    load(a, "{}");
    // Braces and NUL come on top of the maximum, making the chunk three bytes too long.
    load(a, "{" + std::string(std::size_t(juce_ext::AudioApplication::maximumStateChunkBytes), ' ') + "}" + '\0');
    // Removed again so that later tests do not go on writing into the list.
    juce_ext::AudioApplication::setTraceCallback(nullptr);
    // Compares whole lines, so any change to the wording of a trace message has to be made here as
    // well.
    auto has = [](const std::string& line) { return std::find(traces.begin(), traces.end(), line) != traces.end(); };
    EXPECT_TRUE(has("setStateInformation: branch=encrypted"));
    EXPECT_TRUE(has("setStateInformation: head_bytes=7b 7d 20 00 tail_bytes=7b 7d 20 00 first_byte=0x7b "
                    "last_byte=0x00 last_byte_minus1=0x20"));
    EXPECT_TRUE(has("setStateInformation: !!! chunk too small or null; abort"));
    EXPECT_TRUE(has("setStateInformation: !!! chunk larger than 4194304 bytes; abort"));
}
} // namespace

namespace
{
// A host that restores states on a thread of its own while automation runs
// on the message thread: the restore holds the state lock while it tells the
// host, which takes each parameter's listener lock, and automation arrives
// inside that lock: the two must never wait for each other.
TEST_F(PluginState, ARestoreOnAHostThreadWhileTheMessageThreadAutomatesEnds)
{
    testapp::CountingApplication a(descriptor, true);
    a.setUp(banksFolder());
    std::vector<std::string> states;
    // The two states differ in parameter 0, so each restore on the other thread brings a real
    // change.
    for (float gain : { 0.2f, 0.7f })
    {
        a.getParameters()[0]->setValueNotifyingHost(gain);
        states.push_back(bytesOf(save(a)));
    }

    constexpr int restores = 300;
    std::atomic<int> restored { 0 };
    std::mutex finishing;
    std::condition_variable finished;
    bool done = false;
    // Past the deadline the two threads wait for each other: say so and end
    // the run, which cannot go on.
    std::thread watchdog([&] {
        // The predicate covers both a wake-up without cause and a run that finished before this
        // wait began.
        std::unique_lock<std::mutex> hold(finishing);
        if (! finished.wait_for(hold, std::chrono::seconds(120), [&] { return done; }))
        {
            std::fprintf(stderr, "deadlock: %d of %d restores done\n", restored.load(), restores);
            std::abort();
        }
    });
    std::thread host([&] {
        for (int i = 0; i < restores; ++i)
        {
            // Alternates between the two saved states, so the same one is never loaded twice in a
            // row.
            load(a, states[static_cast<std::size_t>(i % 2)]);
            restored.store(i + 1);
        }
    });
    // Automation goes on until the last restore is done, so both threads stay busy throughout. It
    // visits parameters 0 to 4 with values from 0.0 to 0.9.
    for (int step = 0; restored.load() < restores; ++step)
    {
        a.getParameters()[step % 5]->setValueNotifyingHost(static_cast<float>(step % 10) / 10.0f);
        if (step % 16 == 0)
            a.handlePendingMidiEvents();
    }
    host.join();
    {
        // Setting done under the mutex keeps the notification from falling between the watchdog's
        // check and its wait, where it would be missed.
        const std::lock_guard<std::mutex> hold(finishing);
        done = true;
    }
    finished.notify_all();
    watchdog.join();

    // What automation left while the lock was held reaches the program.
    a.getParameters()[3]->setValueNotifyingHost(0.45f);
    a.handlePendingMidiEvents();
    a.syncParameterValuesFromHost();
    EXPECT_FLOAT_EQ(a.current().getParameterValue(3), 0.45f);
}
} // namespace
