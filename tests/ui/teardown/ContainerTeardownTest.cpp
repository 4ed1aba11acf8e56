/*
 * Ends views that show module editors they do not own, and checks that the editors come out alive,
 * without a parent and usable by the next view. A view takes editors as children and listens to
 * them; the tracker keeps the life of each tracked object under its name. Most views are created
 * with new and handed to driver.run, which ends them in the chosen way, so their pointers are dead
 * after that call. The editors live in the fixture's list or on the test's stack, and therefore
 * outlast the views.
 */
#include "ui/editors/ScreamComponent.h"
#include "ui/editors/ZuzaOverdriveComponent.h"

#include "SlotsContent.h"

#include "TeardownFixture.h"

namespace
{
using namespace teardown_test;

// The module editors as their module instances hold them: they outlive every
// view that shows them.
class ContainerTeardownTest : public TeardownAppTest
{
protected:
    // The list holds pointers, so the returned reference stays good when later calls make it grow.
    // The name is also the key under which expectAlive looks the editor up, so it should be unique
    // within a test.
    Tracked<KnobModuleEditor>& makeEditor(const std::string& name)
    {
        editors.push_back(std::make_unique<Tracked<KnobModuleEditor>>(tracker, name, knobStrip(16, 80)));
        editors.back()->setName(name);
        return *editors.back();
    }

    void expectAlive(const std::string& name) const
    {
        EXPECT_TRUE(tracker[name].alive()) << name;
        EXPECT_EQ(tracker[name].frees, 0) << name;
    }

    // A press and release on the knob of an editor, through the window of the
    // view that shows it.
    static void pressKnob(KnobModuleEditor& editor) { TeardownDriver::poke(editor.knob); }

    std::vector<std::unique_ptr<Tracked<KnobModuleEditor>>> editors;
};
} // namespace

TEST_F(ContainerTeardownTest, EditorsOutliveTheirViewAndReachNoDestroyedViewInAnyTeardown)
{
    auto& drive = makeEditor("Zuza");
    auto& level = makeEditor("Comp");
    driver.watch(drive);
    driver.watch(level);
    // One pair of editors passes through all five ways in turn, so a registration or parent left
    // behind by one view would meet the next.
    const std::vector<TeardownWay<Tracked<SlotsContent>>> ways {
        TeardownWay<Tracked<SlotsContent>>::direct(),
        TeardownWay<Tracked<SlotsContent>>::through<ModuleEditorContainer>("ModuleEditorContainer"),
        TeardownWay<Tracked<SlotsContent>>::through<Corvane::juce_ext::AudioApplicationEditor>("AudioApplicationEditor"),
        TeardownWay<Tracked<SlotsContent>>::through<juce::ChangeListener>("juce::ChangeListener"),
        TeardownWay<Tracked<SlotsContent>>::closingWindow(),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        // A new name per round, "slots-content-1" to "slots-content-5", lets expectEndedOnce count
        // a single object.
        const std::string name = "slots-content-" + std::to_string(++n);
        auto* view = new Tracked<SlotsContent>(tracker, name, app(), 3);
        // Three slots with a gap in the middle: the empty one is passed over, which leaves two
        // editors listened to.
        view->showEditors({ &drive, nullptr, &level });
        EXPECT_EQ(view->getNumModuleEditorsListenedTo(), 2);
        driver.run(name, view, way);
        expectEndedOnce(name);
        expectAlive("Zuza");
        expectAlive("Comp");
        EXPECT_EQ(drive.getParentComponent(), nullptr);
        EXPECT_EQ(level.getParentComponent(), nullptr);
    }

    // The next view shows them again and hears them.
    auto next = std::make_unique<Tracked<SlotsContent>>(tracker, "next-view", app(), 2);
    // The order is swapped against the earlier views. One press per knob must give a count of
    // exactly 1, so neither a lost nor a doubled registration passes.
    next->showEditors({ &level, &drive });
    TeardownDriver::showOnDesktop(*next);
    pressKnob(drive);
    pressKnob(level);
    EXPECT_EQ(next->pressesFrom[&drive], 1);
    EXPECT_EQ(next->pressesFrom[&level], 1);
    EXPECT_EQ(drive.getParentComponent(), next.get());
    EXPECT_TRUE(Corvane::test::saveSnapshots(*next, "ui", "teardown-slots-content-next-view").saved);
    // This view is ended by hand instead of by driver.run, so the driver's afterTeardown is called
    // separately.
    next.reset();
    driver.afterTeardown();
}

TEST_F(ContainerTeardownTest, ContentWithEverySlotEmptyTouchesNoModuleEditor)
{
    auto& spare = makeEditor("Spare");
    // A known position to compare with at the end; a view that laid the editor out by mistake
    // would be likely to move it.
    spare.setTopLeftPosition(0, 0);
    driver.watch(spare);
    auto* view = new Tracked<SlotsContent>(tracker, "empty-slots", app(), 3);
    view->showEditors({ nullptr, nullptr, nullptr });
    EXPECT_EQ(view->getNumModuleEditorsListenedTo(), 0);
    driver.run("slots-content-empty", view, TeardownWay<Tracked<SlotsContent>>::direct());
    expectEndedOnce("empty-slots");
    expectAlive("Spare");
    EXPECT_EQ(spare.getParentComponent(), nullptr);
    EXPECT_EQ(spare.getPosition(), juce::Point<int>(0, 0));
}

TEST_F(ContainerTeardownTest, SwappedEditorsLoseTheirRegistrationAndAGoneEditorIsSkipped)
{
    auto& first = makeEditor("Scream");
    auto& second = makeEditor("Rattus");
    auto& third = makeEditor("Reverb");
    auto* view = new Tracked<SlotsContent>(tracker, "swapping", app(), 2);
    // The view needs a window before the knobs are pressed, as presses go through it.
    TeardownDriver::showOnDesktop(*view);
    view->showEditors({ &first, &second });
    view->nextEditors = { &third, nullptr };
    // Takes up nextEditors: two editors leave, the third comes in and the other slot is empty, so
    // the count goes from 2 to 1.
    view->onModuleEditorsChanged();
    EXPECT_EQ(view->getNumModuleEditorsListenedTo(), 1);
    EXPECT_EQ(first.getParentComponent(), nullptr);

    // The editors that left are pressed on their own: the view hears none.
    pressKnob(first);
    pressKnob(second);
    pressKnob(third);
    // count looks without inserting, whereas the index operator would create an entry for an
    // editor that was not heard.
    EXPECT_EQ(view->pressesFrom.count(&first), 0u);
    EXPECT_EQ(view->pressesFrom.count(&second), 0u);
    EXPECT_EQ(view->pressesFrom[&third], 1);

    // An editor destroyed while it is shown (its module went) is skipped when
    // the view goes.
    view->nextEditors = { &first, &third };
    view->onModuleEditorsChanged();
    // Erasing destroys the editor while the view shows it, and first dangles from here on. The
    // other references stay valid, because only the pointers in the list move. The view must go
    // from two registrations to one by itself.
    editors.erase(editors.begin()); // "Scream"
    EXPECT_EQ(view->getNumModuleEditorsListenedTo(), 1);
    driver.watch(second);
    driver.watch(third);
    driver.run("slots-content-swapped", view, TeardownWay<Tracked<SlotsContent>>::direct());
    expectEndedOnce("swapping");
    // The one end counted here is the erase above; a view that also deleted its editors would make
    // it two.
    expectEndedOnce("Scream");
    expectAlive("Reverb");
}

TEST_F(ContainerTeardownTest, RealPedalEditorsSurviveTwoViewsInTurnAndStayUsable)
{
    // Locals of the test, declared before the views: a view may detach them but must not delete
    // them.
    Tracked<ScreamComponent> scream(tracker, "Scream editor");
    Tracked<ZuzaOverdriveComponent> zuza(tracker, "Zuza editor");
    for (juce::Component* editor : { static_cast<juce::Component*>(&scream), static_cast<juce::Component*>(&zuza) })
    {
        editor->setSize(160, 160);
        driver.watch(*editor);
    }
    auto* first = new Tracked<SlotsContent>(tracker, "first view", app(), 2);
    first->showEditors({ &scream, &zuza });
    driver.run("slots-content-pedals-first-view", first, TeardownWay<Tracked<SlotsContent>>::closingWindow());
    auto* second = new Tracked<SlotsContent>(tracker, "second view", app(), 2);
    second->showEditors({ &zuza, &scream });
    EXPECT_EQ(second->getNumModuleEditorsListenedTo(), 2);
    EXPECT_EQ(scream.getParentComponent(), second);
    TeardownUse use;
    // Runs inside driver.run while the second view still exists, which is why the press is made
    // here and not before the call.
    use.beforeTeardown = [&] {
        TeardownDriver::poke(scream.drive);
        EXPECT_EQ(second->pressesFrom[&scream], 1) << "the second view does not hear the editor it shows";
    };
    driver.run("slots-content-pedals-second-view", second, TeardownWay<Tracked<SlotsContent>>::direct(), use);
    expectEndedOnce("first view");
    expectEndedOnce("second view");
    expectAlive("Scream editor");
    expectAlive("Zuza editor");
    // Alone again, its knobs still drive their read-outs.
    scream.drive.setValue(0.7, juce::sendNotificationSync);
    // The read-out shows ten times the knob's value, 0.7 as "7.0". The synchronous notification
    // has updated it by this line.
    EXPECT_EQ(scream.driveLabel.getText(), "7.0");
}
