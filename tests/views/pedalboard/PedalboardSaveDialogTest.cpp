/*
 * Saves a section's slots through the on-screen name form and checks the alerts, the .block files
 * and the models that come back. A test fills the section, shows the form over a container
 * component and answers it with press(); topAlert() then gives the next alert, or none when the
 * save went through. The forms need the editor and the container that SetUp() makes, and one test
 * takes these away before it answers.
 */
#include "PedalboardFixture.h"

#include "framework/juce_ext/JuceConversions.h"
#include "views/pedalboard/PedalboardProgramSaveDialog.h"

namespace
{
using namespace pedalboard_test;

// One kind of save. The models in before are in the slots at the first save and those in after at
// the overwrite; they have to differ, since the test tells a kept file from an overwritten one by
// its text.
struct Family
{
    const char* name;
    bool rack;
    SlotType::Value section;
    juce::StringArray before, after;
};

// The stompbox entry has to stay first: two tests take front(), and one of them expects the title
// "Pedalboard already exists".
std::vector<Family> families()
{
    return {
        { "pedalboard", false, SlotType::Stompbox, names({ "Comp", "", "", "" }), names({ "Zuza", "Rattus", "", "" }) },
        { "rack", true, SlotType::Effect, names({ "Reverb", "", "" }), names({ "Chorus", "Dual Delay", "" }) },
    };
}

class PedalboardSaveDialogTest : public OnScreenPedalboardTest
{
protected:
    void SetUp() override
    {
        OnScreenPedalboardTest::SetUp();
        // A skip in the base SetUp() returns from that function only, so this one has to stop by
        // itself before it opens an editor.
        if (IsSkipped())
            return;
        openEditor();
        container = std::make_unique<juce::Component>();
    }

    // Opens the name form, types the text and presses Save.
    void saveAs(const Family& f, const juce::String& text)
    {
        PedalboardProgramSaveDialog::show(app(), f.section, f.rack, *container);
        const AlertSeen form = topAlert();
        ASSERT_TRUE(form.shown());
        ASSERT_NE(form.field, nullptr);
        form.field->setText(text, true);
        press(form, "Save");
    }

    static juce::File file(const Family& f, const juce::String& name)
    {
        return sectionFolder(f.section).getChildFile(name + ".block");
    }

    std::unique_ptr<juce::Component> container;
};
} // namespace

TEST_F(PedalboardSaveDialogTest, SavingAsksForANameAndBeforeOverwriting)
{
    for (const auto& f : families())
    {
        SCOPED_TRACE(f.name);
        const juce::String kind = f.rack ? "Rack" : "Pedalboard";
        putModels(f.section, f.before);
        PedalboardProgramSaveDialog::show(app(), f.section, f.rack, *container);
        const AlertSeen form = topAlert();
        ASSERT_TRUE(form.shown());
        EXPECT_EQ(form.title, "Save " + kind + " as");
        EXPECT_EQ(form.buttons, names({ "Save", "Cancel" }));
        EXPECT_EQ(form.window->getParentComponent(), editor.get());
        ASSERT_NE(form.field, nullptr);
        EXPECT_EQ(form.field->getText(), "My new " + kind);
        form.field->setText("  Live set  ", true);
        press(form, "Save");
        EXPECT_FALSE(topAlert().shown()) << topAlert().message;
        ASSERT_TRUE(file(f, "Live set").existsAsFile()) << "the name is saved trimmed";
        // The text of the first save is the yardstick for both answers below: equal after Cancel,
        // different after Overwrite.
        const juce::String first = file(f, "Live set").loadFileAsString();

        saveAs(f, "   ");
        AlertSeen said = topAlert();
        EXPECT_EQ(said.title, "Error");
        EXPECT_EQ(said.message, kind + " name cannot be empty.");
        EXPECT_EQ(said.buttons, names({ "Close" }));
        press(said, "Close");

        putModels(f.section, f.after);
        // The space at the end makes this the same name only once it is trimmed, so the search for
        // an existing file has to use the trimmed name.
        saveAs(f, "Live set ");
        said = topAlert();
        EXPECT_EQ(said.title, kind + " already exists");
        EXPECT_EQ(said.message, "A " + kind + " named 'Live set' already exists for the "
                                    + juce::String(f.rack ? "Effect" : "Stompbox")
                                    + " section, do you want to overwrite it?");
        EXPECT_EQ(said.buttons, names({ "Overwrite", "Cancel" }));
        press(said, "Cancel");
        EXPECT_EQ(file(f, "Live set").loadFileAsString(), first) << "Cancel keeps the saved one";

        saveAs(f, "Live set");
        press(topAlert(), "Overwrite");
        EXPECT_FALSE(topAlert().shown());
        EXPECT_NE(file(f, "Live set").loadFileAsString(), first);
        // Empties the slots first, so that the models found afterwards can only come from the
        // loaded file.
        putModels(f.section, {});
        ASSERT_TRUE(controller().loadBlockPreset(f.section, "Live set").ok);
        // An empty slot reads back as "(empty)": Zuza, Rattus and two empty names become Zuza,
        // Rattus, (empty), (empty).
        juce::StringArray expected;
        for (const auto& model : f.after)
            expected.add(model.isEmpty() ? "(empty)" : model);
        EXPECT_EQ(sectionModels(f.section), expected) << "the overwrite holds the slots of its time";
    }
}

TEST_F(PedalboardSaveDialogTest, ABadNameOrAFailedWriteSaysWhyAndWritesNothing)
{
    const Family f = families().front();
    const juce::StringArray before = listingAround();
    for (const juce::String& name : { juce::String("../x"), juce::String("a/b"), juce::String(".."),
                                      juce::String("a\\b"), juce::String::repeatedString("n", 201) })
    {
        SCOPED_TRACE(name.toStdString());
        PedalboardProgramSaveDialog::show(app(), f.section, f.rack, *container);
        const AlertSeen form = topAlert();
        ASSERT_NE(form.field, nullptr);
        form.field->setText(name, true);
        CallCounter calls;
        press(form, "Save");
        const AlertSeen said = topAlert();
        EXPECT_EQ(said.title, "Error");
        EXPECT_EQ(calls.total(), 0);
        press(said, "Close");
        EXPECT_EQ(listingAround(), before);
    }

    // A file stands where the section folder should be made.
    ASSERT_TRUE(blocksFolder().createDirectory());
    ASSERT_TRUE(sectionFolder(f.section).replaceWithText("not a folder"));
    // The same save made directly gives the message to expect, so the alert is held to the
    // controller's own words and not to a copy of them.
    const Corvane::Result expected = controller().saveBlockPreset(f.section, "Board");
    ASSERT_FALSE(expected.ok);
    saveAs(f, "Board");
    const AlertSeen said = topAlert();
    EXPECT_EQ(said.title, "Error");
    EXPECT_EQ(said.message, Corvane::juce_ext::toJuce(expected.message));
    EXPECT_EQ(said.buttons, names({ "Close" }));
    press(said, "Close");
    EXPECT_TRUE(sectionFolder(f.section).existsAsFile());
}

TEST_F(PedalboardSaveDialogTest, AnAnswerAfterTheEditorOrTheContainerWentDoesNothing)
{
    const Family f = families().front();
    // The second round opens a new editor if the first left none, and loses the container instead,
    // so each loss is tried with the other one still there.
    for (const bool closeTheEditor : { true, false })
    {
        SCOPED_TRACE(closeTheEditor ? "editor closed" : "container gone");
        if (editor == nullptr)
            openEditor();
        if (container == nullptr)
            container = std::make_unique<juce::Component>();
        PedalboardProgramSaveDialog::show(app(), f.section, f.rack, *container);
        const AlertSeen form = topAlert();
        ASSERT_NE(form.field, nullptr);
        form.field->setText("Late", true);
        if (closeTheEditor)
            closeEditor();
        else
            container.reset();
        CallCounter calls;
        press(form, "Save");
        EXPECT_EQ(calls.total(), 0);
        EXPECT_FALSE(topAlert().shown());
        EXPECT_FALSE(file(f, "Late").exists());
    }

    // The overwrite question too.
    openEditor();
    // The last round reset the container, and saveAs() dereferences it.
    container = std::make_unique<juce::Component>();
    ASSERT_TRUE(controller().saveBlockPreset(f.section, "Kept").ok);
    const juce::String kept = file(f, "Kept").loadFileAsString();
    // With other models in the slots, an overwrite that still went through would change the file's
    // text.
    putModels(f.section, f.after);
    saveAs(f, "Kept");
    const AlertSeen question = topAlert();
    ASSERT_EQ(question.title, "Pedalboard already exists");
    closeEditor();
    CallCounter calls;
    press(question, "Overwrite");
    EXPECT_EQ(calls.total(), 0);
    EXPECT_EQ(file(f, "Kept").loadFileAsString(), kept);
}
