/*
 * Treats a test application as a plug-in host would, through JUCE's processor interface, and
 * checks the effect on the current program, the banks and the log that the application's hooks
 * fill. Values travel both ways: a change by the host lands in the program, and a reload carries
 * the program's values back to the host's parameters. The tests rely on the parameter order set by
 * the prototype, and those that need banks write them before they first ask for the application.
 * The last test needs no application and covers the text and path conversions alone.
 */
#include "BridgeFixture.h"

#include "framework/juce_ext/JuceConversions.h"

using namespace Corvane;

namespace
{
using HostParameters = BridgeFixture;

TEST_F(HostParameters, HostSeesOneDefaultProgramAndMidiInput)
{
    juce::AudioProcessor& processor = app();
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // Indices outside the single program, -1 and 5, must get the name too and not fail.
    for (int i : { -1, 0, 5 })
        EXPECT_EQ(processor.getProgramName(i), "Default");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor.getName(), "Test Amp");
}

TEST_F(HostParameters, EveryProgramParameterBecomesAHostParameterByName)
{
    juce::AudioProcessor& processor = app();
    // The other tests address parameters by their place in this list, so 0 is Gain, 2 is Mode and
    // 4 is Treble.
    const char* names[] = { "Gain", "Level", "Mode", "Bass", "Treble" };
    ASSERT_EQ(processor.getParameters().size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), names[i]);
        EXPECT_EQ(p->getName(100), names[i]);
    }
    EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(processor.getParameters()[0]), nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterChoice*>(processor.getParameters()[2]), nullptr);
}

TEST_F(HostParameters, ChoiceDefaultIndexFollowsTheStoredValue)
{
    // The stored value is normalised over three choices. 0.34 must give 1, where cutting off 0.34
    // * 2 = 0.68 would give 0.
    const struct
    {
        float stored;
        int index;
    } cases[] = { { 1.0f, 2 }, { 0.5f, 1 }, { 0.0f, 0 }, { 0.34f, 1 } };
    for (const auto& c : cases)
    {
        // The default comes from the prototype at registration, so each case needs an application
        // of its own and not the fixture's shared one.
        testapp::TestApplication application(descriptor);
        Program prototype = testapp::makePrototype();
        prototype.setParameterValue(2, c.stored);
        application.registerParameters(prototype);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*>(application.getParameters()[2]);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->getIndex(), c.index) << c.stored;
        EXPECT_EQ(choice->getLabel(), "mode");
        EXPECT_EQ(choice->choices.size(), 3);
    }
}

TEST_F(HostParameters, ValueTextCarriesDecimalsAndUnitWithinTheLengthAsked)
{
    juce::AudioProcessor& processor = app();
    // A length of 0 gives the same text as 100, so it means no limit. In the cut case the space
    // before the unit goes as well, leaving "12dB", 4 characters of the 5 allowed. An empty unit
    // keeps the space, hence "7 ".
    const struct
    {
        int parameter;
        float normalised;
        int maximumLength;
        const char* text;
    } cases[] = {
        { 0, 0.625f, 0, "12.5 dB" },  // 12.5 of 0..20
        { 0, 0.625f, 100, "12.5 dB" },
        { 0, 0.625f, 5, "12dB" },     // number cut to 5 - 2 - 1 characters
        { 1, 0.79f, 0, "7 " },        // 7.9 of 0..10 truncated, empty unit
        { 1, 0.0f, 0, "0 " },
    };
    for (const auto& c : cases)
        EXPECT_EQ(processor.getParameters()[c.parameter]->getText(c.normalised, c.maximumLength), c.text)
            << c.parameter << " " << c.normalised << " " << c.maximumLength;
}

TEST_F(HostParameters, HostChangesReachTheCurrentProgramAndTheHook)
{
    testapp::TestApplication& a = app();
    a.getParameters()[3]->setValueNotifyingHost(0.8f);
    EXPECT_FLOAT_EQ(a.current().getParameterValue(3), 0.8f);
    EXPECT_TRUE(a.current().isModified());
    // Exactly one entry: the change is announced once and isn't echoed when the program takes it.
    ASSERT_EQ(a.log.size(), 1u);
    EXPECT_EQ(a.log[0], "param 3=0.800000");
}

TEST_F(HostParameters, ReloadPushesTheProgramIntoHostParametersAndHooks)
{
    testapp::TestApplication& a = app();
    // Setting the program directly doesn't tell the host, so its parameter stays behind until the
    // reload.
    a.current().setParameterValue(4, 0.9f);
    a.log.clear();
    a.reloadCurrentProgram();
    EXPECT_FLOAT_EQ(a.hostValue(4), 0.9f);
    // Counts on the log being emptied before the reload and on parameters being logged first, in
    // index order. The metadata entry is searched for instead, so its place is left open.
    EXPECT_EQ(a.log[4], "param 4=0.900000");
    EXPECT_NE(std::find(a.log.begin(), a.log.end(), "meta Colour=Green"), a.log.end());
}

TEST_F(HostParameters, SelectingTheCurrentProgramReloadsOnlyWhenForced)
{
    writeBank("Factory.bank", "Factory", { { "A", 0.1f }, { "B", 0.2f } });
    testapp::TestApplication& a = app();
    // Making the application may already have reloaded, so the count is compared with this
    // starting value and not with zero.
    const int reloads = a.reloads;
    a.setCurrentProgram(0, false);
    EXPECT_EQ(a.reloads, reloads);
    EXPECT_EQ(a.programChanges, 0);
    a.setCurrentProgram(0, true);
    EXPECT_EQ(a.reloads, reloads + 1);
    EXPECT_EQ(a.programChanges, 1);
    // No force is needed when the index differs from the current one: the host gets the 0.2 of
    // program B, and the change count goes from 1 to 2.
    a.setCurrentProgram(1, false);
    EXPECT_FLOAT_EQ(a.hostValue(0), 0.2f);
    EXPECT_EQ(a.programChanges, 2);
}

TEST_F(HostParameters, OutputChannelsWithoutInputAreSilencedBeforeTheCallback)
{
    testapp::TestApplication& a = app();
    // One input and two outputs leave channel 1 without a source. Both channels are filled with
    // 0.5, so leftover samples there would be heard in the result if they weren't cleared.
    a.setPlayConfigDetails(1, 2, 48000.0, 32);
    juce::AudioBuffer<float> buffer(2, 32);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 32; ++i)
            buffer.setSample(ch, i, 0.5f);
    juce::MidiBuffer midi;
    a.processBlock(buffer, midi);
    EXPECT_EQ(a.lastBuffer.getMagnitude(1, 0, 32), 0.0f);
    EXPECT_EQ(a.lastBuffer.getMagnitude(0, 0, 32), 0.5f);
}

TEST_F(HostParameters, ProgramLoadedIntoAnUnknownBankTakesAFreeName)
{
    // Names are compared without regard to case: "a" meets "A", then "a 2" meets "A 2". The suffix
    // is added to the last name tried, which gives "a 2 2" and not "a 3".
    writeBank("Factory.bank", "Factory", { { "A", 0.1f }, { "A 2", 0.2f } });
    testapp::TestApplication& a = app();
    Program incoming(testapp::makePrototype());
    incoming.setName("a");
    incoming.setBank("Elsewhere", 100);
    a.loadProgram(incoming);
    EXPECT_EQ(a.current().getName().toStdString(), "a 2 2");
    EXPECT_TRUE(a.current().isTemporary());
    // The program joins the current bank as a temporary third, beside the two from the file.
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBank().getNumPrograms(), 3);
}

// Bank and name match without regard to case, so "b" of "factory" finds "B" of "Factory". The
// stored spelling stays, the Gain becomes 0.7, and no program is added.
TEST_F(HostParameters, ProgramOfAKnownBankAndNameReplacesItsValues)
{
    writeBank("Factory.bank", "Factory", { { "A", 0.1f }, { "B", 0.2f } });
    testapp::TestApplication& a = app();
    Program incoming(testapp::makePrototype());
    incoming.setName("b");
    incoming.setBank("factory", 100);
    incoming.setParameterValue(0, 0.7f);
    a.loadProgram(incoming);
    EXPECT_EQ(a.current().getName().toStdString(), "B");
    EXPECT_FLOAT_EQ(a.current().getParameterValue(0), 0.7f);
    EXPECT_FALSE(a.current().isTemporary());
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBank().getNumPrograms(), 2);
}

TEST_F(HostParameters, MetadataChangesAreValidatedStoredAndAnnounced)
{
    testapp::TestApplication& a = app();
    EXPECT_TRUE(a.setProgramMetadata("Colour", Variant("Red")).ok);
    EXPECT_EQ(a.getProgramMetadata("Colour").getString().toStdString(), "Red");
    EXPECT_EQ(a.log.back(), "meta Colour=Red");
    // Deeper than a bank file could read back: refused, nothing announced.
    Variant deep("x");
    // The loop runs once more than the maximum, each round wrapping the value in another array.
    // With a maximum of 2 it would give [[["x"]]], three arrays deep, the shallowest nesting that
    // must be refused.
    for (int i = 0; i <= Program::maximumMetadataNesting; ++i)
    {
        Variant outer(Variant::Type::Array);
        outer.getArrayElements().add(deep);
        deep = outer;
    }
    // Compared after the refusal, to show that the hook wasn't called and not merely that the
    // value stayed.
    const std::size_t announced = a.log.size();
    const Result refused = a.setProgramMetadata("Colour", deep);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message.toStdString(), "The value of \"Colour\" is nested too deeply");
    EXPECT_EQ(a.getProgramMetadata("Colour").getString().toStdString(), "Red");
    EXPECT_EQ(a.log.size(), announced);
    EXPECT_FALSE(a.handleEvent(Event("Boom")).ok);
    EXPECT_EQ(a.handleEvent(Event("Boom")).message.toStdString(), "Unsupported eventBoom");
}

TEST_F(HostParameters, StandalonePlayHeadReportsOnlyItsTempo)
{
    // getInstance gives one play head shared by the whole process, so a tempo set here outlasts
    // the test.
    auto& head = juce_ext::AudioApplication::StandaloneBasicAudioPlayHead::getInstance();
    head.setBpm(97.5);
    const auto position = head.getPosition();
    ASSERT_TRUE(position.hasValue());
    EXPECT_EQ(*position->getBpm(), 97.5);
    // Fields the play head doesn't know are left empty, not zero, so a reader can tell "unknown"
    // from a position at the start.
    EXPECT_FALSE(position->getTimeInSamples().hasValue());
    EXPECT_FALSE(position->getPpqPosition().hasValue());
    EXPECT_FALSE(position->getTimeSignature().hasValue());
    EXPECT_FALSE(position->getIsPlaying());
    EXPECT_FALSE(head.canControlTransport());

    testapp::TestApplication& a = app();
    a.setPlayHead(&head);
    EXPECT_EQ(*a.getPlayHeadPosition()->getBpm(), 97.5);
    // Leaves 120 behind, so tests that run later in the same process don't meet 97.5.
    head.setBpm(120.0);
}

TEST(JuceConversions, TextAndPathsCrossUnchanged)
{
    const String text("Ampli \xc3\xa9t\xc3\xa9 \xe2\x99\xab");
    EXPECT_EQ(juce_ext::fromJuce(juce_ext::toJuce(text)), text);
    // Eleven characters but 15 bytes in UTF-8, so a conversion that took each byte for a character
    // would fail here.
    EXPECT_EQ(juce_ext::toJuce(text).length(), 11);
    EXPECT_TRUE(juce_ext::toJuce(String()).isEmpty());
    const File file("/tmp/some folder/\xc3\xa9.bank");
    EXPECT_EQ(juce_ext::toJuce(file).getFileName(), juce::String::fromUTF8("\xc3\xa9.bank"));
    EXPECT_EQ(juce_ext::fromJuce(juce_ext::toJuce(file)), file);
}
} // namespace
