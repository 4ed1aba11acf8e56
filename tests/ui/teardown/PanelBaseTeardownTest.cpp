/*
 * Checks the order in which panels come apart: a table with its resize helper, a viewport with its
 * content, an owned list of buttons and an editor with a running timer. Members are destroyed in
 * reverse order of declaration, so the member order in these classes is part of what is tested and
 * must not be rearranged. Tracked objects report their end to the shared tracker, and an
 * atTeardown hook looks at the state at that moment. driver.run takes over the object made with
 * new and ends it, after running beforeTeardown where one is set.
 */
#include "core/containers/Array.h"
#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "framework/juce_ext/editors/ComponentResizeHelper.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/KnobListeningValueLabel.h"

#include "TeardownFixture.h"

namespace
{
using namespace teardown_test;
using Corvane::juce_ext::ComponentResizeHelper;

// A selector table as the panels build them: model, table and broadcaster in
// one, its rows, a child kept by a resize helper, and that helper last, so
// that it goes first while the table is whole.
class SelectorTable : public juce::TableListBoxModel, public juce::TableListBox, public juce::ChangeBroadcaster
{
public:
    // The object is its own model. TableListBoxModel is the first base, so it is built before the
    // table that receives the pointer and destroyed after it.
    explicit SelectorTable(LifetimeTracker& tracker) : juce::TableListBox("selector", this), badge(tracker, "badge")
    {
        getHeader().addColumn("Name", 1, 160);
        getHeader().addColumn("Models", 2, 120);
        for (const char* name : { "Crunch Stack", "Clean Sparkle", "Lead Wall" })
            rows.add(Corvane::String(name));
        addAndMakeVisible(badge);
        badge.setBounds(4, 4, 10, 10);
        resizeHelper.registerComponent(badge);
        // The rows were filled without the table knowing, so it has to be told to ask getNumRows
        // again.
        updateContent();
    }

    int getNumRows() override { return rows.size(); }
    void paintRowBackground(juce::Graphics& g, int row, int, int, bool) override
    {
        g.fillAll(row % 2 == 0 ? juce::Colour(0xff262626) : juce::Colour(0xff1e1e1e));
    }
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        g.setColour(juce::Colours::white);
        // Column 1 shows the name, the other a made-up count: row 0 reads "2 models". Taking 8 off
        // the width leaves a margin of 4 on both sides.
        g.drawText(column == 1 ? juce::String(rows[row].toStdString()) : juce::String(row + 2) + " models", 4, 0,
                   width - 8, height, juce::Justification::centredLeft);
    }

    Corvane::Array<Corvane::String> rows;
    Tracked<juce::Component> badge;
    ComponentResizeHelper resizeHelper { *this, 280, 120 };
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

// A viewport and the content it shows, the content a later member.
class ScrollingPanel : public juce::Component
{
public:
    explicit ScrollingPanel(LifetimeTracker& tracker) : viewport(tracker, "viewport"), content(tracker, "content")
    {
        addAndMakeVisible(viewport);
        content.setSize(400, 300);
        // Passing false leaves ownership with the panel; with true the viewport would delete a
        // member. Being declared later, content is destroyed first, and the viewport must let go
        // of it by then.
        viewport.setViewedComponent(&content, false);
    }
    void resized() override { viewport.setBounds(getLocalBounds()); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkslategrey); }

    Tracked<juce::Viewport> viewport;
    Tracked<juce::Component> content;
};

// An owned list of components, filled left to right.
class ButtonRow : public juce::Component
{
public:
    ButtonRow(LifetimeTracker& tracker, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The array owns the button from here on, while the row as its parent just shows it.
            // The array's destruction therefore ends the buttons, before the Component base of the
            // row goes.
            auto* entry = buttons.add(new Tracked<juce::TextButton>(tracker, "button " + std::to_string(i)));
            entry->setButtonText(juce::String(i + 1));
            // A step of 44 leaves gaps of 4: the fourth button spans 132 to 172 and fits the row
            // of 180 used below.
            entry->setBounds(i * 44, 0, 40, 28);
            addAndMakeVisible(entry);
        }
    }
    juce::OwnedArray<Tracked<juce::TextButton>> buttons;
};

// An application editor as every popup and panel ends: a timer running, a
// resize helper made by its base size, children registered with it.
class TickingEditor : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    TickingEditor(Corvane::juce_ext::AudioApplication& app, int& ticksIn)
        : AudioApplicationEditor(app, "ticking"), ticks(ticksIn)
    {
        // Creates the resize helper, so it must come before the loop that registers the children
        // with it.
        setBaseSize(240, 120);
        for (auto* child : { &first, &second })
        {
            addAndMakeVisible(child);
            child->setBounds(child == &first ? 10 : 130, 40, 100, 28);
            getResizeHelper()->registerComponent(*child);
        }
        startTimer(5);
    }
    void timerCallback() override { ++ticks; }

    juce::TextButton first { "first" }, second { "second" };
    std::unique_ptr<juce::Label> early = std::make_unique<juce::Label>("early", "gone before");

private:
    // Refers to a counter in the test, so the count can still be read after the editor is gone.
    // The counter must outlive the editor.
    int& ticks;
};

class PanelBaseTeardownTest : public TeardownAppTest
{
};
} // namespace

TEST_F(PanelBaseTeardownTest, TableDropsItsPendingChangeMessageAndItsHelperGoesFirst)
{
    ChangeCounter counter;
    // The first tracker and the name are for the Tracked wrapper; the last argument goes on to the
    // table's own constructor, for its badge.
    auto* table = new Tracked<SelectorTable>(tracker, "selector-table", tracker);
    table->setSize(280, 120);
    table->addChangeListener(&counter);
    table->atTeardown = [&](SelectorTable& t) {
        EXPECT_TRUE(t.resizeHelper.isRegistered(t.badge)) << "the helper lost the badge before the table went";
    };
    TeardownUse use;
    // sendChangeMessage is asynchronous. Sent right before the end, it is still waiting when the
    // table is destroyed, and the broadcaster's destructor has to cancel it. The counter therefore
    // stays at 0.
    use.beforeTeardown = [&] { table->sendChangeMessage(); };
    driver.run("selector-table", table,
               TeardownWay<Tracked<SelectorTable>>::through<juce::TableListBoxModel>("juce::TableListBoxModel"), use);
    EXPECT_EQ(counter.changes, 0) << "a change message reached its listener after the table was gone";
    expectEndedOnce("selector-table");
    // The table reports before its badge, because the outermost destructor runs first and the
    // members follow.
    EXPECT_EQ(tracker.namesOf("teardown"), (std::vector<std::string> { "selector-table", "badge" }));
}

TEST_F(PanelBaseTeardownTest, ContentLeavesItsViewportBeforeTheViewportGoes)
{
    auto* panel = new ScrollingPanel(tracker);
    panel->setSize(200, 150);
    // Starts as a non-null pointer, so finding null at the end proves both that the hook ran and
    // that the viewport had let go of its content.
    juce::Component* viewedAtViewportTeardown = &panel->content;
    panel->viewport.atTeardown = [&](juce::Viewport& v) { viewedAtViewportTeardown = v.getViewedComponent(); };
    driver.run("scrolling-panel", panel, TeardownWay<ScrollingPanel>::direct());
    EXPECT_EQ(tracker.namesOf("teardown"), (std::vector<std::string> { "content", "viewport" }));
    EXPECT_EQ(viewedAtViewportTeardown, nullptr);
}

TEST_F(PanelBaseTeardownTest, OwnedListEndsLastEntryFirstEachAlreadyOutOfTheList)
{
    auto* row = new ButtonRow(tracker, 4);
    row->setSize(180, 28);
    std::vector<std::string> seen;
    for (auto* button : row->buttons)
        button->atTeardown = [&seen, row](juce::TextButton& b) {
            // Records the button's label, how many entries the list has left and whether the
            // button is still among them. For the first to go, that is "4 of 3": button 4, three
            // left, and no " listed" because it was taken out before being deleted.
            seen.push_back(b.getButtonText().toStdString() + " of " + std::to_string(row->buttons.size())
                           + (row->buttons.contains(static_cast<Tracked<juce::TextButton>*>(&b)) ? " listed" : ""));
        };
    driver.run("owned-button-row", row, TeardownWay<ButtonRow>::direct());
    EXPECT_EQ(seen, (std::vector<std::string> { "4 of 3", "3 of 2", "2 of 1", "1 of 0" }));
}

TEST_F(PanelBaseTeardownTest, EditorBaseStopsItsTimerAndDeletesItsHelperWithoutTheGoneChild)
{
    int ticks = 0;
    auto* editor = new Tracked<TickingEditor>(tracker, "ticking-editor", app(), ticks);
    // A registered child destroyed earlier has left the helper by then.
    editor->addAndMakeVisible(*editor->early);
    editor->getResizeHelper()->registerComponent(*editor->early);
    // Destroys the registered child while the editor lives on. The helper must drop it now, or it
    // would hold a dangling pointer at its own end.
    editor->early.reset();
    // A value no tick count can have, so a hook that did not run fails the check below just as a
    // timer without ticks does.
    int ticksAtTeardown = -1;
    editor->atTeardown = [&](TickingEditor&) { ticksAtTeardown = ticks; };
    TeardownUse use;
    use.runMs = 80;
    // Asks for at least one tick before the end, so the test does not depend on how quickly the
    // timer starts under load.
    use.readyForTeardown = [&] { return ticks > 0; };
    driver.run("editor-base", editor,
               TeardownWay<Tracked<TickingEditor>>::through<juce::Timer>("juce::Timer"), use);
    EXPECT_GT(ticksAtTeardown, 0) << "the timer never ran while the editor showed";
    // With a period of 5 ms, 60 ms leave room for about twelve more ticks if the timer were still
    // running; the count must not move.
    Corvane::test::runMessageLoop(60);
    EXPECT_EQ(ticks, ticksAtTeardown) << "the timer ran on after its editor was gone";
    expectEndedOnce("ticking-editor");
}
