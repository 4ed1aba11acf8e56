/*
 * Drives the render options dialog as a user would and checks its controls, the marks on unusable
 * inputs, the alerts and the WAV files it produces. The engine is real and writes into a temporary
 * folder, while the folder chooser and the alerts are replaced by objects that answer as scripted
 * and record what they were asked. A test sets the controls, clicks Render, lets the message queue
 * run, and then looks at outline colours, recorded alerts and files. The environment variable set
 * by the fixture puts the default music and documents folders under the same temporary root.
 */
#include "looper/LooperTestSupport.h"
#include "looper/ui/RenderOptionsComponent.h"
#include "support/TempFolder.h"
#include "support/UiPainting.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <gtest/gtest.h>

namespace
{
// Answers the chooser with a folder, once asked, and keeps where it started.
struct ScriptedChooser : VorloUI::FolderChooser
{
    // An empty File stands for a cancelled chooser.
    juce::File answer;
    std::vector<juce::File> starts;
    // Entry n of each list belongs to the same call.
    std::vector<juce::String> titles, patterns;

    // Answers before it returns. When cancelled it never calls onChosen, so the dialog hears
    // nothing at all.
    void chooseFolder(const juce::String& title, const juce::File& start, const juce::String& pattern,
                      std::function<void(const juce::File&)> onChosen) override
    {
        titles.push_back(title);
        starts.push_back(start);
        patterns.push_back(pattern);
        if (answer != juce::File())
            onChosen(answer);
    }
};

class RenderOptionsTest : public testing::Test
{
protected:
    // The engine and the dialog are built in the body, after the members have set the folder root
    // and the default look-and-feel.
    RenderOptionsTest()
    {
        engine = LooperTest::makeEngine(44100.0f);
        dialog = std::make_unique<RenderOptionsComponent>(*engine);
        dialog->setAlerts(alerts);
        auto c = std::make_unique<ScriptedChooser>();
        // The dialog takes ownership of the chooser; the raw pointer lets tests script it and is
        // good only as long as the dialog keeps it.
        chooser = c.get();
        dialog->setFolderChooser(std::move(c));
    }

    // Finds a direct child of the dialog by both name and type. With juce::Component as T the name
    // alone decides.
    template <typename T>
    T& child(const char* name)
    {
        for (auto* c : dialog->getChildren())
            if (c->getName() == name)
                if (auto* typed = dynamic_cast<T*>(c))
                    return *typed;
        ADD_FAILURE() << "no child " << name;
        // Keeps the returned reference valid after a failed lookup, so the test reports the
        // missing name instead of crashing. T needs a default constructor for this.
        static T none;
        return none;
    }

    // JUCE ignores setVisible when nothing changes, so the dialog is hidden first to make each
    // call count as a new showing.
    void show()
    {
        dialog->setVisible(false);
        dialog->setVisible(true);
    }

    // triggerClick only posts the click; the dialog handles it while the messages are pumped, so
    // results can be checked once this returns.
    void clickRender()
    {
        child<juce::TextButton>("buttonRender").triggerClick();
        LooperTest::pumpMessages();
    }

    juce::Colour outline(const char* name, int id) { return child<juce::Component>(name).findColour(id); }

    // Declared ahead of the variable that points to it, so the folder exists before its path is
    // published and outlasts the engine and the dialog.
    Corvane::test::TempFolder root;
    Corvane::test::ScopedEnvironment rooted { "CORVANE_FOLDER_ROOT", root.path };
    PraxelLookAndFeelImpl lookAndFeel;
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
    std::unique_ptr<VorloAudioProcessor> engine;
    LooperTest::RecordingAlerts alerts;
    ScriptedChooser* chooser = nullptr;
    // Declared last and so destroyed first, while the engine, the alerts and the look-and-feel it
    // uses are still there.
    std::unique_ptr<RenderOptionsComponent> dialog;
};
} // namespace

TEST_F(RenderOptionsTest, ControlsSitWhereTheTableSaysWithTheirTexts)
{
    EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>(0, 0, 480, 330));
    EXPECT_FALSE(dialog->isVisible());
    // Bounds are relative to the dialog. A null text is not compared: the folder shown depends on
    // the temporary root and is checked in a test of its own.
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* text;
    } table[] = {
        { "labelTitle", { 8, 0, 464, 40 }, "Render Project" },
        { "labelFolder", { 24, 56, 150, 24 }, "Project Folder" },
        { "textEditorFolder", { 24, 80, 376, 32 }, nullptr },
        { "buttonOpenFolder", { 408, 80, 48, 32 }, "Open" },
        { "labelFile", { 23, 125, 150, 24 }, "Render file name" },
        { "textEditorFile", { 23, 149, 377, 32 }, "New Project" },
        { "labelExtension", { 408, 153, 64, 24 }, ".wav" },
        { "labelSampleRate", { 24, 192, 150, 24 }, "Sample Rate" },
        { "comboBoxSamplingRate", { 24, 216, 200, 32 }, "44100" },
        { "labelRegion", { 256, 192, 150, 24 }, "Exported Region" },
        { "comboBoxExportRegion", { 256, 216, 200, 32 }, "Entire Project" },
        { "buttonRender", { 160, 272, 150, 40 }, "Render" },
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.name);
        auto& c = child<juce::Component>(row.name);
        EXPECT_EQ(c.getBounds(), row.bounds);
        EXPECT_TRUE(c.isVisible());
        if (row.text == nullptr)
            continue;
        // These controls share no common way to read their text, so the actual type picks the
        // getter. A child of another type would leave the text empty and fail the comparison.
        juce::String text;
        if (auto* label = dynamic_cast<juce::Label*>(&c))
            text = label->getText();
        else if (auto* button = dynamic_cast<juce::Button*>(&c))
            text = button->getButtonText();
        else if (auto* box = dynamic_cast<juce::ComboBox*>(&c))
            text = box->getText();
        else if (auto* editor = dynamic_cast<juce::TextEditor*>(&c))
            text = editor->getText();
        EXPECT_EQ(text, juce::String(row.text));
    }
    // Read-only applies to typing; the tests still fill the folder through setText.
    EXPECT_TRUE(child<juce::TextEditor>("textEditorFolder").isReadOnly());
    EXPECT_FALSE(child<juce::TextEditor>("textEditorFile").isReadOnly());
    EXPECT_EQ(child<juce::ComboBox>("comboBoxSamplingRate").getNumItems(), 4);
    EXPECT_EQ(child<juce::ComboBox>("comboBoxExportRegion").getItemText(1), juce::String("Time Selection"));

    VorloUI::ButtonClose* close = nullptr;
    // The close button is looked up by its type, not by name.
    for (auto* c : dialog->getChildren())
        if (auto* b = dynamic_cast<VorloUI::ButtonClose*>(c))
            close = b;
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getBounds(), juce::Rectangle<int>(446, 6, 28, 28));
    // 446 + 14 and 6 + 14: vertically this is the middle of the 40 pixel title.
    EXPECT_EQ(close->getBounds().getCentre(), juce::Point<int>(460, 20));
    close->triggerClick();
    LooperTest::pumpMessages();
    EXPECT_FALSE(dialog->isVisible());
}

// Each showing takes the engine's rate when the list has it and the project's name.
TEST_F(RenderOptionsTest, ShowingSelectsTheEnginesRateAndResetsTheName)
{
    auto& rate = child<juce::ComboBox>("comboBoxSamplingRate");
    auto& name = child<juce::TextEditor>("textEditorFile");
    // Moves the rate and the name away from what is expected, so that only the showing can bring
    // them back.
    rate.setSelectedItemIndex(2, juce::dontSendNotification);
    name.setText("typed");
    engine->setProjectName("Song");
    show();
    EXPECT_EQ(rate.getText(), juce::String("44100"));
    EXPECT_EQ(name.getText(), juce::String("Song"));

    engine->setSampleRate(22050.0f);
    // Index 3 is 96000, clearly different from both engine rates, so a wrongly changed selection
    // would be noticed.
    rate.setSelectedItemIndex(3, juce::dontSendNotification);
    show();
    EXPECT_EQ(rate.getText(), juce::String("96000")) << "a rate not in the list leaves the selection";
    engine->setSampleRate(48000.0f);
    show();
    EXPECT_EQ(rate.getText(), juce::String("48000"));
}

TEST_F(RenderOptionsTest, FoldersStartAtMusicAndTheChooserAtDocumentsThenTheLastPicked)
{
    const juce::File music(juce::String(root / "music")), documents(juce::String(root / "documents"));
    EXPECT_EQ(child<juce::TextEditor>("textEditorFolder").getText(), music.getFullPathName());

    // The folder is never created here; the dialog is expected to take the chooser's answer as it
    // is.
    chooser->answer = juce::File(juce::String(root.path)).getChildFile("picked");
    child<juce::TextButton>("buttonOpenFolder").triggerClick();
    LooperTest::pumpMessages();
    ASSERT_EQ(chooser->starts.size(), 1u);
    EXPECT_EQ(chooser->starts[0], documents);
    EXPECT_EQ(chooser->titles[0], juce::String("Selecte render folder..."));
    EXPECT_EQ(chooser->patterns[0], juce::String("*.vrp"));
    EXPECT_EQ(child<juce::TextEditor>("textEditorFolder").getText(), chooser->answer.getFullPathName());

    // A cancelled chooser changes nothing; a later dialog starts where the last pick was.
    chooser->answer = juce::File();
    child<juce::TextButton>("buttonOpenFolder").triggerClick();
    LooperTest::pumpMessages();
    EXPECT_EQ(chooser->starts.size(), 2u);
    EXPECT_EQ(child<juce::TextEditor>("textEditorFolder").getText(), juce::String(root.path + "/picked"));
    // A second dialog on the same engine, with a chooser of its own. The pick has to reach it from
    // outside the first dialog, through the static getLastRenderFolder.
    RenderOptionsComponent later(*engine);
    auto scripted = std::make_unique<ScriptedChooser>();
    auto* laterChooser = scripted.get();
    later.setFolderChooser(std::move(scripted));
    // The fixture's child() searches only its own dialog, so the button is looked up by hand.
    for (auto* c : later.getChildren())
        if (c->getName() == "buttonOpenFolder")
            dynamic_cast<juce::Button*>(c)->triggerClick();
    LooperTest::pumpMessages();
    ASSERT_EQ(laterChooser->starts.size(), 1u);
    EXPECT_EQ(laterChooser->starts[0].getFullPathName(), juce::String(root.path + "/picked"));
    EXPECT_EQ(RenderOptionsComponent::getLastRenderFolder().getFullPathName(), juce::String(root.path + "/picked"));
}

// Unusable inputs turn red and render nothing; filled in, they return to the
// look-and-feel's colour.
TEST_F(RenderOptionsTest, UnusableInputsAreMarkedUntilFilled)
{
    // With a take present a render could succeed, so the missing file below is due to the bad
    // inputs and not to an empty project.
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 1000, 0.25f, 0.25f), false);
    child<juce::TextEditor>("textEditorFolder").setText(root.path);
    auto& name = child<juce::TextEditor>("textEditorFile");
    auto& rate = child<juce::ComboBox>("comboBoxSamplingRate");
    auto& region = child<juce::ComboBox>("comboBoxExportRegion");
    const juce::Colour normalEditor = lookAndFeel.findColour(juce::TextEditor::outlineColourId);
    const juce::Colour normalBox = lookAndFeel.findColour(juce::ComboBox::outlineColourId);
    // The normal outline is fully transparent, so red cannot be confused with it.
    ASSERT_EQ(normalEditor.getAlpha(), 0);

    // An empty name, the two dot names, and names containing either kind of slash, which could
    // lead to another folder: "../x" would point above the chosen one.
    for (const char* bad : { "", "a/b", "..", "../x", ".", "a\\b" })
    {
        SCOPED_TRACE(bad);
        name.setText(bad);
        // Index -1 leaves the box with nothing selected.
        rate.setSelectedItemIndex(-1, juce::dontSendNotification);
        region.setSelectedItemIndex(-1, juce::dontSendNotification);
        clickRender();
        EXPECT_EQ(name.findColour(juce::TextEditor::outlineColourId), juce::Colours::red);
        EXPECT_EQ(rate.findColour(juce::ComboBox::outlineColourId), juce::Colours::red);
        EXPECT_EQ(region.findColour(juce::ComboBox::outlineColourId), juce::Colours::red);
        // The folder is usable here and must stay unmarked: each input is judged separately.
        EXPECT_EQ(child<juce::TextEditor>("textEditorFolder").findColour(juce::TextEditor::outlineColourId), normalEditor);
        EXPECT_EQ(juce::File(juce::String(root.path)).getNumberOfChildFiles(juce::File::findFiles), 0);
        // Bad inputs are shown by their outline alone, without a message box.
        EXPECT_TRUE(alerts.shown.empty());
    }
    // A picture of its own: the screenshot test saves the dialog marked with
    // its folder empty under "render-dialog-marked".
    Corvane::test::saveSnapshots(*dialog, "looper", "render-dialog-marked-name");

    // Typing a usable name clears its mark at once.
    name.setText("take");
    // The editor reports its new text through the message queue, so the mark is cleared only once
    // that has run.
    LooperTest::pumpMessages();
    EXPECT_EQ(name.findColour(juce::TextEditor::outlineColourId), normalEditor);
    // Only the edited input loses its mark; the rate is still unselected.
    EXPECT_EQ(rate.findColour(juce::ComboBox::outlineColourId), juce::Colours::red);
    // Selected without notification, so the dialog learns of both choices when Render is clicked
    // and must clear their marks then.
    rate.setSelectedItemIndex(1, juce::dontSendNotification);
    region.setSelectedItemIndex(0, juce::dontSendNotification);
    clickRender();
    for (auto* c : { static_cast<juce::Component*>(&name), static_cast<juce::Component*>(&rate),
                     static_cast<juce::Component*>(&region) })
        EXPECT_NE(c->findColour(juce::TextEditor::outlineColourId), juce::Colours::red);
    EXPECT_EQ(name.findColour(juce::TextEditor::outlineColourId), normalEditor);
    EXPECT_EQ(rate.findColour(juce::ComboBox::outlineColourId), normalBox);
    const auto wav = LooperTest::readWav(juce::File(juce::String(root / "take.wav")));
    ASSERT_TRUE(wav.read);
    // Index 1 is 48000, while the engine runs at 44100: the rate in the file comes from the box.
    EXPECT_EQ(wav.sampleRate, 48000.0);

    // The other inputs are still usable, so this click tests the folder on its own.
    child<juce::TextEditor>("textEditorFolder").setText("");
    clickRender();
    EXPECT_EQ(child<juce::TextEditor>("textEditorFolder").findColour(juce::TextEditor::outlineColourId), juce::Colours::red);
}

TEST_F(RenderOptionsTest, AnExistingTargetIsOverwrittenOnlyWhenTheUserSaysSo)
{
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 1000, 0.25f, 0.25f), false);
    child<juce::TextEditor>("textEditorFolder").setText(root.path);
    child<juce::TextEditor>("textEditorFile").setText("take");
    const juce::File target(juce::String(root / "take.wav"));
    ASSERT_TRUE(target.replaceWithText("mine"));

    // 0 stands for the second button, Cancel: the question is asked, but the file keeps its text.
    alerts.answer = 0;
    clickRender();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ(alerts.shown[0].title, juce::String("Warning"));
    EXPECT_EQ(alerts.shown[0].message, juce::String("A file named 'take.wav' already exists, do you wish to overwrite it?"));
    EXPECT_EQ(alerts.shown[0].button1, juce::String("Overwrite"));
    EXPECT_EQ(alerts.shown[0].button2, juce::String("Cancel"));
    EXPECT_EQ(target.loadFileAsString(), juce::String("mine"));

    // 1 stands for the first button, Overwrite.
    alerts.answer = 1;
    clickRender();
    // The old text could not be read as 1000 samples, so this shows that the take has replaced it.
    EXPECT_EQ(LooperTest::readWav(target).audio.getNumSamples(), 1000);
    EXPECT_TRUE(dialog->getChildren().size() > 0);
}

// "Entire Project" renders 0 to the last take's end; "Time Selection" the loop range.
TEST_F(RenderOptionsTest, TheRegionChoosesTheIndices)
{
    engine->getTrack(0).addTake(LooperTest::constantTake(0, 1000, 0.25f, 0.25f), false);
    // Both ends are included, so 100..299 makes 200 samples.
    engine->setLoopIndices(100, 299);
    child<juce::TextEditor>("textEditorFolder").setText(root.path);
    auto& name = child<juce::TextEditor>("textEditorFile");
    auto& region = child<juce::ComboBox>("comboBoxExportRegion");

    name.setText("whole");
    clickRender();
    EXPECT_EQ(LooperTest::readWav(juce::File(juce::String(root / "whole.wav"))).audio.getNumSamples(), 1000);
    name.setText("selection");
    region.setSelectedItemIndex(1, juce::dontSendNotification);
    clickRender();
    EXPECT_EQ(LooperTest::readWav(juce::File(juce::String(root / "selection.wav"))).audio.getNumSamples(), 200);

    // Never set, the loop range 0..0 means the whole project.
    engine->setLoopIndices(0, 0);
    // The region box is still on "Time Selection" from the step before, so the 1000 samples here
    // come from the unset loop range.
    name.setText("unset");
    clickRender();
    EXPECT_EQ(LooperTest::readWav(juce::File(juce::String(root / "unset.wav"))).audio.getNumSamples(), 1000);
    // Each render used a new file name, so there was never a reason to ask about overwriting.
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(RenderOptionsTest, AFailedRenderShowsTheEnginesMessage)
{
    child<juce::TextEditor>("textEditorFolder").setText(root.path);
    // No take and no loop range has been set, so both regions end in the same engine error.
    for (int region : { 0, 1 })
    {
        // Cleared in each pass, so the count and entry 0 below belong to this region.
        alerts.shown.clear();
        child<juce::ComboBox>("comboBoxExportRegion").setSelectedItemIndex(region, juce::dontSendNotification);
        // The dialog starts hidden; it has to be shown first for the last check to prove that a
        // failure leaves it open.
        show();
        clickRender();
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ(alerts.shown[0].title, juce::String("Error"));
        EXPECT_EQ(alerts.shown[0].message, juce::String("Invalid render time selection"));
        EXPECT_EQ(alerts.shown[0].button1, juce::String("Close"));
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(RenderOptionsTest, Screenshots)
{
    juce::Component parent;
    parent.setSize(640, 420);
    // Adds the dialog without showing or owning it. Centred at (320, 210), its 480 x 330 area
    // starts at (80, 45).
    parent.addChildComponent(*dialog);
    dialog->setCentrePosition(320, 210);
    // Showing copies the project's name into the file field, so an empty name gives the empty
    // state.
    engine->setProjectName("");
    show();
    child<juce::TextEditor>("textEditorFolder").setText("");
    auto shots = Corvane::test::saveSnapshots(*dialog, "looper", "render-dialog-empty");
    // The point probed next, (240, 260), lies between the two combo boxes, which end at y = 248,
    // and the Render button, which starts at 272, so no control covers the fill.
    EXPECT_TRUE(shots.saved);
    // The dialog's own rounded fill in the alert background colour.
    EXPECT_EQ(Corvane::test::colourAt(shots.oneX, 240, 260), lookAndFeel.findColour(juce::AlertWindow::backgroundColourId));

    // Folder and file name are both empty, so the click only marks them.
    clickRender();
    shots = Corvane::test::saveSnapshots(*dialog, "looper", "render-dialog-marked");
    EXPECT_TRUE(shots.saved);

    // These values are only for the picture; Render is not clicked again and nothing is written.
    child<juce::TextEditor>("textEditorFolder").setText(root.path + "/music");
    child<juce::TextEditor>("textEditorFile").setText("Evening jam");
    LooperTest::pumpMessages();
    shots = Corvane::test::saveSnapshots(*dialog, "looper", "render-dialog-filled");
    EXPECT_TRUE(shots.saved);
    // The fixture owns the dialog, which outlives this local parent, so it is taken out before the
    // parent goes.
    parent.removeChildComponent(dialog.get());
}
