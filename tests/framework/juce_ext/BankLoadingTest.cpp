/*
 * Drives bank loading from real files in a scratch folder, first in one synchronous call and then
 * through a background load. In the background case a worker reads the files, and the banks appear
 * when the message thread calls adoptLoadedBanks, which the tests do by polling. The tests cover
 * which files are taken, in what order and under which name, which bank becomes current, and what
 * is reported about skipped files. The later ones restore state during a load and run audio, host
 * and message threads against each other.
 */
#include "BridgeFixture.h"

#include "core/values/JSON.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace Corvane;

namespace
{
using BankLoading = BridgeFixture;

// Lists the names in aggregator order, so comparing the result checks the loading order as well as
// the set of banks.
std::vector<std::string> bankNames(testapp::TestApplication& a)
{
    std::vector<std::string> names;
    for (int i = 0; i < a.getProgramBankAggregator().getNumBanks(); ++i)
        names.push_back(a.getProgramBankAggregator().getBank(i).getName().toStdString());
    return names;
}

TEST_F(BankLoading, BankFilesLoadInNameOrderSkippingOthers)
{
    writeBank("b.bank", "Bee", { { "One", 0.1f } });
    writeBank("A.bank", "Ay", { { "Two", 0.2f } });
    // The extension is matched with its case, so ".BANK" is passed over like ".txt".
    writeBank("P.BANK", "Upper", { { "Three", 0.3f } });
    writeBank("notes.txt", "Text", { { "Four", 0.4f } });
    folder.write("broken.bank", "{ \"Name\" : ");
    folder.write("empty.bank", "");
    // The length is given because the first byte is zero; without it the string would end before
    // it began.
    folder.write("garbage.bank", std::string("\x00\xff\x10", 3));
    // Well-formed but without programs, and such a bank is left out as well.
    writeBank("nothing.bank", "Nothing", {});
    testapp::TestApplication& a = app();
    EXPECT_EQ(bankNames(a), std::vector<std::string>({ "Ay", "Bee" }));
    // The first bank loaded is current when the requested one is missing.
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBankIndex(), 0);
}

TEST_F(BankLoading, FirstFileKeepsABankNameAndTheOtherIsShownByItsFileName)
{
    writeBank("1.bank", "Same", { { "Old", 0.1f } });
    // Names are compared without regard to case, so "same" collides with "Same" and the bank is
    // shown as "2", after its file. Its programs are kept, as "New" below shows.
    writeBank("2.bank", "same", { { "New", 0.2f } });
    folder.write("3.bank", "{ \"Name\" : ");
    testapp::TestApplication& a = app();
    EXPECT_EQ(bankNames(a), std::vector<std::string>({ "Same", "2" }));
    EXPECT_EQ(a.getProgramBankAggregator().getBank(1).getProgram(0).getName().toStdString(), "New");
    EXPECT_EQ(a.current().getName().toStdString(), "Old");
    const Result& loaded = a.getProgramBanksLoadResult();
    // The result is ok although one file was renamed and another skipped: the message carries such
    // notes, so testing ok alone would miss them.
    EXPECT_TRUE(loaded.ok);
    EXPECT_NE(loaded.message.toStdString().find("2.bank"), std::string::npos) << loaded.message.toStdString();
    EXPECT_NE(loaded.message.toStdString().find("3.bank"), std::string::npos) << loaded.message.toStdString();
}

TEST_F(BankLoading, RequestedBankBecomesCurrentWhereverItIs)
{
    writeBank("a.bank", "Ay", { { "One", 0.1f } });
    writeBank("f.bank", "Factory", { { "Two", 0.2f } });
    testapp::TestApplication& a = app();
    // "Factory" loads second here, so this fails if the first bank is simply taken. The host value
    // of 0.2 shows that the parameters follow the chosen bank's program.
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBank().getName().toStdString(), "Factory");
    EXPECT_FLOAT_EQ(a.hostValue(0), 0.2f);
}

TEST_F(BankLoading, EmptyOrMissingFolderLeavesOneDefaultBank)
{
    for (const bool missing : { false, true })
    {
        // A new application for both passes, so a default bank left from the first cannot satisfy
        // the second.
        testapp::TestApplication a(descriptor);
        const File where = missing ? File((folder / "absent").c_str()) : banksFolder();
        a.setUp(where, bindingsFile());
        ASSERT_EQ(a.getProgramBankAggregator().getNumBanks(), 1) << missing;
        const ProgramBank& bank = a.getProgramBankAggregator().getCurrentBank();
        EXPECT_EQ(bank.getName().toStdString(), "Factory");
        ASSERT_EQ(bank.getNumPrograms(), 1);
        // The single program is the prototype's, with its parameter at 0.5.
        EXPECT_FLOAT_EQ(bank.getProgram(0).getParameterValue(0), 0.5f);
    }
}

// Loads on a worker thread; the message thread takes the finished banks over.
class AsyncApplication : public testapp::TestApplication
{
public:
    using TestApplication::TestApplication;
    // Atomic because the hook might run on the worker, which is the very failure being tested;
    // plain fields would then be a data race.
    std::atomic<int> loaded { 0 };
    std::atomic<bool> hookOffMessageThread { false };

protected:
    void programBanksLoaded() override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            hookOffMessageThread = true;
        ++loaded;
    }
};

// Runs the message thread's share until the background load has been adopted.
template <typename App>
bool pumpUntilAdopted(App& a)
{
    // Gives up after ten seconds, so a load that hangs fails the test instead of stalling the run.
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (a.adoptLoadedBanks())
            return true;
        juce::Thread::sleep(5);
    }
    // One last try catches a load that finished during the final sleep.
    return a.adoptLoadedBanks();
}

TEST_F(BankLoading, AsyncLoadingFillsTheBanksAndTellsTheApplication)
{
    writeBank("f.bank", "Factory", { { "Two", 0.2f } });
    writeBank("u.bank", "User", { { "Mine", 0.3f } });
    AsyncApplication a(descriptor);
    const Program prototype = testapp::makePrototype();
    a.registerParameters(prototype);
    a.loadProgramBanksAsync(banksFolder(), ".bank", "User", prototype, true);
    // Until the message thread adopts them, the files' banks are nowhere to be seen.
    EXPECT_EQ(bankNames(a), std::vector<std::string>({ "User" }));
    // The placeholder bank already bears the requested name, so it is the program's name that
    // tells it from the file's "User" bank.
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBank().getProgram(0).getName().toStdString(), "Default");
    ASSERT_TRUE(pumpUntilAdopted(a));
    EXPECT_EQ(a.loaded.load(), 1);
    EXPECT_FALSE(a.hookOffMessageThread.load());
    // The placeholder "User" is replaced, not joined by a second one: a leftover would show up as
    // a third name here.
    EXPECT_EQ(bankNames(a), std::vector<std::string>({ "Factory", "User" }));
    const ProgramBank& current = a.getProgramBankAggregator().getCurrentBank();
    EXPECT_EQ(current.getName().toStdString(), "User");
    ASSERT_EQ(current.getNumPrograms(), 1) << "the untouched default gives way to the loaded bank";
    EXPECT_FLOAT_EQ(a.hostValue(0), 0.3f);
    EXPECT_FALSE(a.adoptLoadedBanks()) << "adopted once";
}

// A named pipe dressed as a bank would block the loader in open, and quitting
// would then wait for the loader for ever.
TEST_F(BankLoading, NamedPipeInThePresetsFolderIsSkippedAndNamed)
{
    writeBank("f.bank", "Factory", { { "Two", 0.2f } });
    const std::string pipe = folder / "pipe.bank";
    // Opening a pipe for reading waits for a writer, and none ever comes in this test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    {
        // The inner scope destroys this application before the next one starts, so shutting down
        // after meeting the pipe is exercised too.
        AsyncApplication a(descriptor);
        const Program prototype = testapp::makePrototype();
        a.registerParameters(prototype);
        a.loadProgramBanksAsync(banksFolder(), ".bank", "Factory", prototype, true);
        ASSERT_TRUE(pumpUntilAdopted(a));
        EXPECT_EQ(bankNames(a), std::vector<std::string>({ "Factory" }));
        // The whole message is compared, so the bank that loaded properly must add nothing to it.
        EXPECT_EQ(a.getProgramBanksLoadResult().message.toStdString(), pipe + ": Not a regular file");
    }
    // The synchronous path has to skip the pipe and report it in the same words.
    testapp::TestApplication b(descriptor);
    b.setUp(banksFolder(), bindingsFile());
    EXPECT_EQ(b.getProgramBanksLoadResult().message.toStdString(), pipe + ": Not a regular file");
}

TEST_F(BankLoading, StateRestoredWhileLoadingIsKeptOnceTheBanksAreIn)
{
    writeBank("f.bank", "Factory", { { "Two", 0.2f }, { "Three", 0.3f } });
    AsyncApplication a(descriptor);
    const Program prototype = testapp::makePrototype();
    a.registerParameters(prototype);

    // A state saved by a session: preset "Three" of the Factory bank with its own gain.
    Program saved(prototype);
    saved.setBank("Factory", saved.getVersion());
    saved.setName("Three");
    // The file holds 0.3 for "Three", so 0.9 after adoption can come from the restored state but
    // not from the bank.
    saved.setParameterValue(0, 0.9f);
    Variant root(Variant::Type::Object);
    saved.toJSON(root);
    const String text = JSON::toString(root);
    juce::MemoryBlock chunk(text.toUTF8(), static_cast<size_t>(text.getSizeInBytes(false)));
    // Copies the literal's own terminator, so the chunk ends in a zero byte after the JSON text.
    chunk.append("", 1);

    a.loadProgramBanksAsync(banksFolder(), ".bank", "Factory", prototype, true);
    // However fast the worker is, this comes before adoption, because the banks are taken over in
    // the polling call below. The state therefore names a preset that is not there yet and has to
    // be held until it is.
    a.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    ASSERT_TRUE(pumpUntilAdopted(a));
    const ProgramBank& current = a.getProgramBankAggregator().getCurrentBank();
    EXPECT_EQ(current.getName().toStdString(), "Factory");
    EXPECT_EQ(current.getCurrentProgram().getName().toStdString(), "Three");
    EXPECT_FLOAT_EQ(current.getCurrentProgram().getParameterValue(0), 0.9f);
    EXPECT_FLOAT_EQ(a.hostValue(0), 0.9f);
}

// An application whose hooks are safe to call from any thread.
class ConcurrentApplication : public juce_ext::AudioApplication
{
public:
    // The descriptor is kept by reference and also handed to the base as a pointer, so it must
    // outlive the application.
    explicit ConcurrentApplication(AudioApplicationDescriptor& d) : AudioApplication(&d), descriptor(d) { openCallbacks(); }
    const AudioApplicationDescriptor& getApplicationDescriptor() const override { return descriptor; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    std::atomic<int> loaded { 0 };
    std::atomic<bool> hookOffMessageThread { false };
    std::atomic<bool> nonFinite { false };

protected:
    void programBanksLoaded() override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            hookOffMessageThread = true;
        ++loaded;
    }
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // All MIDI of the block is handled before the audio, so the level read next already
        // includes these events, whatever their sample position.
        for (const auto metadata : midi)
            handleMidiMessage(metadata.getMessage());
        const float level = getParameters()[1]->getValue();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                buffer.setSample(c, i, level * buffer.getSample(c, i));
                // The input is a constant 0.5, so a non-finite sample can come only from a bad
                // parameter value.
                if (! std::isfinite(buffer.getSample(c, i)))
                    nonFinite = true;
            }
    }

private:
    AudioApplicationDescriptor& descriptor;
};

// A host that saves and restores its state over and over while MIDI moves the
// parameters on the audio thread, during a long background bank load.
TEST_F(BankLoading, BackgroundLoadingRacesNeitherStateCallsNorTheAudioThread)
{
    const Program prototype = testapp::makePrototype();
    // 40 banks of 300 programs make 12000 to parse, which keeps the loader busy while the other
    // threads run.
    for (int b = 0; b < 40; ++b)
    {
        ProgramBank bank(String("Bank ") + String(b, "%02d"), prototype, &descriptor);
        // Drops the program the bank was created with, leaving the 300 added below.
        bank.removeProgram(0);
        for (int p = 0; p < 300; ++p)
        {
            Program program(prototype);
            program.setName(String("Preset ") + String(p, "%03d"));
            // Runs from 0 to 299/300, so the value stays below 1.
            program.setParameterValue(0, static_cast<float>(p) / 300.0f);
            program.markAsSaved();
            bank.addProgram(program, false);
        }
        char name[16];
        // Two digits with a leading zero keep name order equal to number order; "b39.bank" needs 9
        // bytes with its terminator and fits.
        std::snprintf(name, sizeof name, "b%02d.bank", b);
        ASSERT_TRUE(JSONProgramBankPersistenceManager().save(File((folder / name).c_str()), bank).ok);
    }

    ConcurrentApplication a(descriptor);
    a.registerParameters(prototype);
    a.setMidiLearnHandler(new MidiLearnHandler(prototype, bindingsFile(), "MIDI Bindings"));
    // Binds controllers 20 to 24 on channel 1 to parameters 0 to 4. The pending events are handled
    // before the next target starts, so one learn is finished before another begins. All this
    // happens before the threads exist.
    for (int target = 0; target < 5; ++target)
    {
        a.startMidiLearn(1, target, 0.0f, 1.0f, Variant(), false, nullptr);
        a.processMidiLearn(juce::MidiMessage::controllerEvent(1, 20 + target, 0), true);
        a.handlePendingMidiEvents();
    }
    ASSERT_TRUE(a.getMidiLearnHandler()->hasCCBindings(24));

    a.loadProgramBanksAsync(banksFolder(), ".bank", "Bank 07", prototype, true);
    std::atomic<bool> stop { false };
    std::atomic<bool> hostDone { false };
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        for (int k = 0; ! stop.load(); ++k)
        {
            // The block is refilled because process scales it in place; reusing it would fade the
            // signal towards zero and hide a bad level.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample(c, i, 0.5f);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 20 + k % 5, k % 128), 0);
            // Two places further round the five controllers, so a block moves two different
            // parameters. With k = 4 the events are controller 24 with value 4 and controller 21
            // with value 28.
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 20 + (k + 2) % 5, (k * 7) % 128), 32);
            a.processBlock(buffer, midi);
        }
    });
    std::thread host([&] {
        for (int i = 0; i < 200; ++i)
        {
            juce::MemoryBlock state;
            a.getStateInformation(state);
            // Passes over an empty state, so what is restored is something the application itself
            // wrote.
            if (state.getSize() > 0)
                a.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        }
        hostDone = true;
    });
    bool adopted = false;
    // The test thread plays the message thread and goes on until the banks are adopted and the
    // host is done. With a sleep of 1 ms a round, the limit ends the loop after 20 seconds or a
    // little more.
    for (int i = 0; i < 20000 && ! (adopted && hostDone.load()); ++i)
    {
        // Adoption reports true once, so the earlier result is kept with "or". The call stands on
        // the left so that it is still made after that; the other order would skip it.
        adopted = a.adoptLoadedBanks() || adopted;
        a.syncParameterValuesFromHost();
        a.handlePendingMidiEvents();
        juce::Thread::sleep(1);
    }
    // The audio thread runs until it sees this flag, so it must be set before the join. Both joins
    // come ahead of the fatal assertion below: returning with a joinable std::thread would
    // terminate the process.
    stop = true;
    audio.join();
    host.join();

    ASSERT_TRUE(adopted);
    EXPECT_EQ(a.loaded.load(), 1);
    EXPECT_FALSE(a.hookOffMessageThread.load());
    EXPECT_FALSE(a.nonFinite.load());
    EXPECT_EQ(a.getProgramBankAggregator().getNumBanks(), 40);
    // The requested bank must still be current after 200 state restores, some of which may fall on
    // either side of the adoption.
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBank().getName().toStdString(), "Bank 07");
    // The values MIDI left on the host parameters end up in the program.
    a.syncParameterValuesFromHost();
    // These five are the parameters bound to controllers above. With both threads joined, nothing
    // moves them between the last sync and the comparison.
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(a.getProgramBankAggregator().getCurrentBank().getCurrentProgram().getParameterValue(i),
                        a.getParameters()[i]->getValue())
            << i;
}
} // namespace
