/*
 * Checks the editor for a single processor, which edits in one of two ways. By default an index or
 * key passes through the binder to one of the application's host parameters or metadata keys; in
 * component mode it goes unchanged to each bound instance. Tests follow an edit to the host
 * recorder, the current program or the change list that the instances share, and read its outcome
 * from the returned Result. Ticks depend on an application editor, through which the processor is
 * reached; they report changes in rate, block size, latency and tail before idle.
 */
#include "EditorFixture.h"
#include "framework/binders/FalseParameterBinder.h"
#include "framework/juce_ext/editors/AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace Corvane;
using editortest::HostRecorder;
using editortest::LoggingEditor;

namespace
{
// A processor editor that logs its hooks.
class LoggingProcessorEditor : public juce_ext::AudioProcessorEditor
{
public:
    using AudioProcessorEditor::AudioProcessorEditor;

    void onComponentBound(ProgrammableComponent* c) override { log.push_back("bound " + c->getName().toStdString()); }
    void onComponentUnbound(ProgrammableComponent* c) override { log.push_back("unbound " + c->getName().toStdString()); }
    // Cast to int so that the log reads "rate 48000", without the six decimals std::to_string
    // gives a float.
    void onSampleRateChanged(float rate) override { log.push_back("rate " + std::to_string(static_cast<int>(rate))); }
    void onBlockSizeChanged(int size) override { log.push_back("block " + std::to_string(size)); }
    void onLatencyChanged(int latency) override { log.push_back("latency " + std::to_string(latency)); }
    void onTailLengthChanged(int samples) override { log.push_back("tail " + std::to_string(samples)); }
    void onIdle() override { log.push_back("idle"); }

    std::vector<std::string> log;
};

// A processor instance; it can be told to refuse every change, and logs the ones it takes.
class Instance : public ProgrammableComponent
{
public:
    Instance(const char* name, int numParameters, std::vector<std::string>& log)
        : ProgrammableComponent(name, numParameters), log(log)
    {
        // The name carries the index and the instance, such as P1A for index 1 of A, so a name
        // read through the editor shows which instance answered. The default of 0.2 is normalised
        // over 0 to 10.
        for (int i = 0; i < numParameters; ++i)
            declareParameter(i, String("P") + String(i, "%d") + String(name), 0.2f, ParameterRange(0.0f, 10.0f));
        declareMetadata("Colour", Variant("Green"));
    }

    // While set, parameters and metadata are both refused, and a refused change leaves the old
    // value and logs nothing.
    bool refuse = false;

protected:
    bool validateParameter(int, float) override { return !refuse; }
    Result validateMetadata(const String&, const Variant&) override { return Result(!refuse, refuse ? "KO" : "OK"); }
    void parameterChanged(int index, float value) override
    {
        log.push_back(getName().toStdString() + " " + std::to_string(index));
    }

private:
    // Shared by the instances of a test, so the entries also show the order in which the instances
    // were changed. The vector must outlive them.
    std::vector<std::string>& log;
};

class ProcessorEditorTest : public editortest::EditorFixture
{
protected:
    void SetUp() override
    {
        // Tests change tailApp() and watch the effect through an editor built on app(), so both
        // have to name the same application.
        tailApp();
        appEditor = std::make_unique<LoggingEditor>(app());
    }

    std::unique_ptr<LoggingEditor> appEditor;
    std::vector<std::string> changes;
};

// Mode 0: editor index 0 edits the application's Level (1), 1 edits Treble (4).
class ApplicationModeTest : public ProcessorEditorTest
{
protected:
    void SetUp() override
    {
        // Runs first because it creates appEditor, which is passed to the editor below.
        ProcessorEditorTest::SetUp();
        // The application's index or key comes first, the editor's second.
        binder.bind(1, 0);
        binder.bind(4, 1);
        binder.bindKeys("Colour", "Hue");
        editor = std::make_unique<LoggingProcessorEditor>(appEditor.get(), &binder);
    }

    // Declared before the editor that points to it, so it is destroyed after it.
    ParameterBinder binder;
    std::unique_ptr<LoggingProcessorEditor> editor;
};

TEST_F(ApplicationModeTest, ReadsTheCurrentProgramThroughTheBinder)
{
    EXPECT_EQ(editor->getParameterName(0), String("Level"));
    EXPECT_EQ(editor->getParameterName(1), String("Treble"));
    EXPECT_FLOAT_EQ(editor->getParameterValue(0), 0.79f);
    EXPECT_EQ(editor->getMetadataValue("Hue").getString(), String("Green"));

    // Unbound reads give neutral values instead of failing. "Colour" is not found either: it is
    // the application's key, and the editor knows it only as "Hue".
    EXPECT_EQ(editor->getParameterName(7), String("Unknown"));
    EXPECT_FLOAT_EQ(editor->getParameterValue(7), 0.0f);
    EXPECT_TRUE(editor->getMetadataValue("Colour").isNull());
}

TEST_F(ApplicationModeTest, SetsHostParameterWithOrWithoutTellingTheHost)
{
    HostRecorder host(app());

    const Result notified = editor->setParameterValue(0, 0.3f, true);
    EXPECT_TRUE(notified.ok);
    EXPECT_EQ(notified.message, String("OK"));
    EXPECT_EQ(host.events, (std::vector<std::string> { "begin 1", "value 1", "end 1" }));
    EXPECT_FLOAT_EQ(app().current().getParameterValue(1), 0.3f);

    // Without telling the host there is no gesture at all, yet both the host parameter and the
    // program must take the value.
    host.events.clear();
    EXPECT_TRUE(editor->setParameterValue(1, 0.6f, false).ok);
    EXPECT_TRUE(host.events.empty());
    EXPECT_NEAR(app().getParameters()[4]->getValue(), 0.6f, 1e-5f);
    // The sound follows even though the host was not told.
    EXPECT_FLOAT_EQ(app().current().getParameterValue(4), 0.6f);
}

TEST_F(ApplicationModeTest, UnboundIndicesAndKeysAreReportedNotClamped)
{
    struct Case
    {
        Result result;
        const char* message;
    };
    // The edits run in order while the array is filled, before any check. Index 0 is bound, so its
    // failure is about real values, which this mode does not take, and not about a missing
    // binding.
    const Case cases[] = {
        { editor->setParameterValue(7, 0.5f, true), "Parameter binding not found for index: 7" },
        { editor->setParameterValue(-1, 0.5f, false), "Parameter binding not found for index: -1" },
        { editor->setParameterRealValue(7, 3.0f), "Parameter binding not found for index: 7" },
        { editor->setParameterRealValue(0, 3.0f), "Not supported" },
        { editor->setMetadataValue("Colour", Variant("Red")), "Metadata binding not found for key: Colour" },
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(c.result.ok) << c.message;
        EXPECT_EQ(c.result.code, 0);
        EXPECT_EQ(c.result.message, String(c.message));
    }
    // Level keeps its starting value, so neither 7 nor -1 was clamped onto a bound index.
    EXPECT_FLOAT_EQ(app().current().getParameterValue(1), 0.79f);
}

TEST_F(ApplicationModeTest, MetadataGoesToTheApplicationUnderItsOwnKey)
{
    const Result r = editor->setMetadataValue("Hue", Variant("Red"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(app().current().getMetadataValue("Colour").getString(), String("Red"));
    EXPECT_EQ(editor->getMetadataValue("Hue").getString(), String("Red"));
}

TEST_F(ApplicationModeTest, ResetReturnsBoundHostParametersToTheirDefaults)
{
    ASSERT_TRUE(editor->setParameterValue(0, 0.1f, true).ok);
    ASSERT_TRUE(editor->setParameterValue(1, 0.9f, true).ok);
    HostRecorder host(app());

    EXPECT_TRUE(editor->resetToDefaults(true).ok);

    // Only the two bound parameters are reset, each in a gesture of its own, in the order of the
    // editor's indices.
    EXPECT_EQ(host.events,
              (std::vector<std::string> { "begin 1", "value 1", "end 1", "begin 4", "value 4", "end 4" }));
    // Compared with the host parameter's own default, so the test holds if the prototype's numbers
    // change.
    EXPECT_FLOAT_EQ(host.values[0], app().getParameters()[1]->getDefaultValue());
    EXPECT_FLOAT_EQ(host.values[1], app().getParameters()[4]->getDefaultValue());

    ASSERT_TRUE(editor->setParameterValue(0, 0.1f, false).ok);
    host.events.clear();
    EXPECT_TRUE(editor->resetToDefaults(false).ok);
    EXPECT_TRUE(host.events.empty());
    EXPECT_NEAR(app().current().getParameterValue(1), app().getParameters()[1]->getDefaultValue(), 1e-6f);
}

// A null binder and the false one must behave alike: edits name the missing binding, while a reset
// succeeds because there is nothing to reset.
TEST_F(ProcessorEditorTest, NullOrFalseBinderFindsNothing)
{
    for (ParameterBinder* binder : { static_cast<ParameterBinder*>(nullptr),
                                     static_cast<ParameterBinder*>(&FalseParameterBinder::getInstance()) })
    {
        LoggingProcessorEditor editor(appEditor.get(), binder);
        EXPECT_EQ(editor.setParameterValue(0, 0.5f, true).message, String("Parameter binding not found for index: 0"));
        EXPECT_EQ(editor.setMetadataValue("Colour", Variant(1)).message,
                  String("Metadata binding not found for key: Colour"));
        EXPECT_EQ(editor.getParameterName(0), String("Unknown"));
        EXPECT_TRUE(editor.resetToDefaults(true).ok);
    }
}

TEST_F(ProcessorEditorTest, ComponentModeEditsEveryBoundInstanceEarliestFirst)
{
    Instance first("A", 3, changes), second("B", 2, changes);
    // Component mode does not consult the binder: this one finds nothing, yet the edits below
    // reach the instances.
    LoggingProcessorEditor editor(appEditor.get(), &FalseParameterBinder::getInstance());
    editor.setBindingMode(juce_ext::AudioProcessorEditor::BindingMode::Components);
    editor.bindComponent(&first);
    editor.bindComponent(&second);

    EXPECT_TRUE(editor.setParameterValue(1, 0.7f, false).ok);
    EXPECT_EQ(changes, (std::vector<std::string> { "A 1", "B 1" }));
    // Reads come from the instance bound first, hence P1A and not P1B.
    EXPECT_FLOAT_EQ(editor.getParameterValue(1), 0.7f);
    EXPECT_EQ(editor.getParameterName(1), String("P1A"));

    // Index 2 exists only on the first: the second is skipped, not reported.
    changes.clear();
    EXPECT_TRUE(editor.setParameterValue(2, 0.4f, true).ok);
    EXPECT_EQ(changes, (std::vector<std::string> { "A 2" }));

    // Real values are converted over each instance's range: 5 over 0 to 10 is stored as 0.5.
    EXPECT_TRUE(editor.setParameterRealValue(0, 5.0f).ok);
    EXPECT_FLOAT_EQ(first.getParameterValue(0), 0.5f);
    EXPECT_FLOAT_EQ(second.getParameterValue(0), 0.5f);

    EXPECT_TRUE(editor.setMetadataValue("Colour", Variant("Red")).ok);
    EXPECT_EQ(second.getMetadataValue("Colour").getString(), String("Red"));
    EXPECT_EQ(editor.getMetadataValue("Colour").getString(), String("Red"));

    EXPECT_TRUE(editor.resetToDefaults(true).ok);
    EXPECT_FLOAT_EQ(first.getParameterValue(1), 0.2f);
    EXPECT_FLOAT_EQ(second.getParameterValue(1), 0.2f);
}

// An edit is not all or nothing. The first instance keeps its new value when the second refuses,
// and the caller gets the refusal as the result. The real value 8 over 0 to 10 shows up as 0.8 on
// the first, while the second stays at its default of 0.2.
TEST_F(ProcessorEditorTest, ComponentModeReportsARefusalAfterTheOthersChanged)
{
    Instance first("A", 2, changes), second("B", 2, changes);
    second.refuse = true;
    LoggingProcessorEditor editor(appEditor.get(), nullptr);
    editor.setBindingMode(juce_ext::AudioProcessorEditor::BindingMode::Components);
    editor.bindComponent(&first);
    editor.bindComponent(&second);

    const Result values[] = { editor.setParameterValue(0, 0.9f, true), editor.setParameterRealValue(1, 8.0f),
                              editor.setMetadataValue("Colour", Variant("Blue")) };
    for (const Result& r : values)
    {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, String("KO"));
    }
    EXPECT_FLOAT_EQ(first.getParameterValue(0), 0.9f);
    EXPECT_FLOAT_EQ(first.getParameterValue(1), 0.8f);
    EXPECT_EQ(first.getMetadataValue("Colour").getString(), String("Blue"));
    EXPECT_FLOAT_EQ(second.getParameterValue(0), 0.2f);
}

TEST_F(ProcessorEditorTest, NothingBoundAndUnknownModes)
{
    LoggingProcessorEditor editor(appEditor.get(), nullptr);
    editor.setBindingMode(juce_ext::AudioProcessorEditor::BindingMode::Components);
    // With no instance bound nobody can refuse, so the edit counts as a success although nothing
    // changes.
    EXPECT_TRUE(editor.setParameterValue(0, 0.5f, true).ok);
    EXPECT_EQ(editor.getParameterName(0), String("Unknown"));
    EXPECT_TRUE(editor.getMetadataValue("Colour").isNull());

    Instance only("A", 2, changes);
    editor.bindComponent(&only);
    // Mode 2 is neither of the two known modes. Edits and resets are refused and reads turn
    // neutral, even though an instance is bound.
    editor.setBindingMode(2);
    const Result refused[] = { editor.setParameterValue(0, 0.5f, true), editor.setParameterRealValue(0, 1.0f),
                               editor.setMetadataValue("Colour", Variant(1)), editor.resetToDefaults(true) };
    for (const Result& r : refused)
        EXPECT_EQ(r.message, String("KO"));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(editor.getParameterName(0), String("Unknown"));
    EXPECT_FLOAT_EQ(editor.getParameterValue(0), 0.0f);
    EXPECT_TRUE(editor.getMetadataValue("Colour").isNull());
}

TEST_F(ProcessorEditorTest, BindingAndUnbindingCallTheHooksInBindingOrder)
{
    Instance first("A", 1, changes), second("B", 1, changes);
    LoggingProcessorEditor editor(appEditor.get(), nullptr);
    // Unbinding with nothing bound calls no hook.
    editor.unbindAllComponents();
    EXPECT_TRUE(editor.log.empty());

    editor.bindComponent(&first);
    editor.bindComponent(&second);
    // A repeated binding is kept as an entry of its own: it counts towards the three and gets its
    // own unbound call. Unbinding runs from the first bound to the last, not in reverse.
    editor.bindComponent(&first);
    EXPECT_EQ(editor.getNumBoundComponents(), 3);
    editor.unbindAllComponents();

    EXPECT_EQ(editor.log, (std::vector<std::string> { "bound A", "bound B", "bound A", "unbound A", "unbound B",
                                                      "unbound A" }));
    EXPECT_EQ(editor.getNumBoundComponents(), 0);
}

TEST_F(ProcessorEditorTest, RefreshTickReportsProcessorChangesOnceBeforeIdle)
{
    // Set before the editor exists, so the editor starts out with these values and its first tick
    // has no change to report.
    tailApp().setRateAndBufferSizeDetails(44100.0, 128);
    LoggingProcessorEditor editor(appEditor.get(), nullptr);
    editor.handleIdleTick(true);
    EXPECT_EQ(editor.log, (std::vector<std::string> { "idle" }));

    tailApp().setRateAndBufferSizeDetails(48000.0, 256);
    tailApp().setLatencySamples(64);
    // The tail is reported in samples at the new rate: 0.5 s at 48000 Hz is 24000.
    tailApp().tailSeconds = 0.5;
    editor.log.clear();
    editor.handleIdleTick(true);
    // The second tick finds the values already noted, so it adds only an idle.
    editor.handleIdleTick(true);
    EXPECT_EQ(editor.log, (std::vector<std::string> { "rate 48000", "block 256", "latency 64", "tail 24000", "idle",
                                                      "idle" }));
}

TEST_F(ProcessorEditorTest, IdleDividerAndVisibility)
{
    LoggingProcessorEditor editor(appEditor.get(), nullptr);
    // With 2, the first counted tick stays silent and the second does the work. The refresh waits
    // for the divider as well, so the new rate and block size appear only then, ahead of idle.
    editor.setIdleDivider(2);
    tailApp().setRateAndBufferSizeDetails(96000.0, 64);

    // Hidden and not forced: not even counted.
    editor.handleIdleTick(false);
    EXPECT_TRUE(editor.isBetweenIdleTicks());
    editor.handleIdleTick(true);
    EXPECT_TRUE(editor.log.empty());
    // False once the next counted tick will reach idle.
    EXPECT_FALSE(editor.isBetweenIdleTicks());
    editor.handleIdleTick(true);
    EXPECT_EQ(editor.log, (std::vector<std::string> { "rate 96000", "block 64", "idle" }));
}

TEST_F(ProcessorEditorTest, WithoutApplicationEditorNothingTicksUntilOneIsSet)
{
    tailApp().setRateAndBufferSizeDetails(48000.0, 512);
    tailApp().tailSeconds = 2.0;
    LoggingProcessorEditor editor(nullptr, nullptr);
    // Even a forced tick does nothing here, not so much as an idle, because there is no
    // application editor to lead to a processor.
    editor.handleIdleTick(true);
    EXPECT_TRUE(editor.log.empty());

    // Setting it caches the processor, so the next refresh reports no change.
    editor.setApplicationEditor(appEditor.get());
    editor.handleIdleTick(true);
    EXPECT_EQ(editor.log, (std::vector<std::string> { "idle" }));
}

TEST_F(ProcessorEditorTest, BaseSizeAndRestore)
{
    LoggingProcessorEditor editor(appEditor.get(), nullptr);
    // Before a base size is set there is nothing to restore, so the bounds stay empty.
    editor.restoreBaseSize();
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>());
    editor.setBaseSize(400, 300);
    ASSERT_NE(editor.getResizeHelper(), nullptr);
    // Twice the base in both directions, 800 / 400 and 600 / 300, so the scale is 2. Restoring
    // goes back to the base size, not to the previous bounds.
    editor.setSize(800, 600);
    EXPECT_DOUBLE_EQ(editor.getResizeHelper()->getScale(), 2.0);
    editor.restoreBaseSize();
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
}
} // namespace
