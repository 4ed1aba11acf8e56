/*
 * Checks the layout, lock state, hosting, arrows and model selector of the stompbox and effects
 * views. Slots are set in the controller first and a view takes them over on its refresh; button
 * texts and arrow visibility are read after an idle tick. Geometry is compared with a table of
 * design units scaled to pixels. The scrolling tests use a pedalboard wider than its view, need a
 * display, and run pending messages before they read the result of a click.
 */
#include "SlotViewsFixture.h"

#include "views/slots/BasePedalboardComponent.h"

#include <functional>

// Last: Xlib defines names that other headers use.
#include "support/TestDisplay.h"
#include <X11/extensions/XTest.h>

using namespace EditorTest;
using namespace SlotViewsTest;

namespace
{
// The left button pressed over the button through the display server, held
// while the message loop runs until done() or two seconds have passed, then
// released. Each step waits until the button has seen the one before, as
// the display server's events come in their own time.
void holdLeftButton(juce::Button& button, const std::function<bool()>& done)
{
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // Waiting runs the message loop, without which the button would not receive the events sent
    // below.
    const auto waitFor = [](const std::function<bool()>& condition) { pumpUntil(condition); };
    const auto centre = button.getScreenBounds().getCentre();
    // Moves the real pointer over the button first, as the display server delivers a press to
    // whatever lies under the pointer. The sync makes sure the server has handled the request
    // before the wait starts.
    XTestFakeMotionEvent(display, -1, centre.x, centre.y, CurrentTime);
    XSync(display, False);
    waitFor([&] { return button.isMouseOver(); });
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    waitFor([&] { return button.isDown(); });
    // The button stays down during this wait, which gives its repeat time to fire. Running out of
    // time is not reported here, so the caller has to check the result itself.
    waitFor(done);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    waitFor([&] { return ! button.isDown(); });
    XCloseDisplay(display);
}

// The two shipped views seen through their container's common operations.
struct ViewCase
{
    const char* name;
    bool rack;
    int designWidth, designHeight;
    int viewportWidth, viewportHeight;
    std::vector<juce::Point<int>> centres;
};

// The viewport is 16 units larger than the content across the scrolling direction: 916 against 900
// in height, 1256 against 1240 in width. Pedalboard centres lie 1440 / 4 = 360 apart, starting at
// 180. The rack's pitch is 700 / 3 = 233 in whole units, so its centres are 116, 349 and 582.
const ViewCase viewCases[] = {
    { "stompbox view", false, 1440, 900, 1440, 916, { { 180, 360 }, { 540, 360 }, { 900, 360 }, { 1260, 360 } } },
    { "effects view", true, 1240, 700, 1256, 700, { { 620, 116 }, { 620, 349 }, { 620, 582 } } },
};

void expectCentreNear(const juce::Component& c, juce::Point<int> expected, const std::string& what)
{
    // One pixel of tolerance, because position and size are each rounded to pixels and the centre
    // is halved from them.
    const auto centre = c.getBounds().getCentre();
    EXPECT_NEAR(centre.x, expected.x, 1) << what;
    EXPECT_NEAR(centre.y, expected.y, 1) << what;
}

// Checks one container of either family at one scale.
template <typename View>
void expectGeometry(View& view, const ViewCase& c, double s)
{
    // Setting the size is what sets the scale: 1440 by 900 at 0.75 becomes 1080 by 675, and all
    // that follows is measured against that.
    view.setSize(px(c.designWidth, s), px(c.designHeight, s));
    auto& content = view.getContent();
    EXPECT_EQ(view.getViewport().getBounds(), juce::Rectangle<int>(0, 0, px(c.viewportWidth, s), px(c.viewportHeight, s)));
    EXPECT_EQ(content.getWidth(), px(c.designWidth, s));
    EXPECT_EQ(content.getHeight(), px(c.designHeight, s));
    EXPECT_EQ(view.getViewport().getScrollBarThickness(), static_cast<int>(12 * s));
    const int n = static_cast<int>(c.centres.size());
    // Stops here if the counts differ, since the loop below would ask for slots or table entries
    // that do not exist.
    ASSERT_EQ(content.getSlotCount(), n);
    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        const juce::Point<int> centre = c.centres[static_cast<size_t>(i)];
        const auto scaled = [s](juce::Point<int> p) { return juce::Point<int>(px(p.x, s), px(p.y, s)); };
        expectCentreNear(content.getSettingsArea(i), scaled(centre), "settings area");
        EXPECT_EQ(content.getSettingsArea(i).getWidth(), px(480, s));
        // An empty slot has no editor to place; its settings area is still checked.
        if (auto* editor = content.getHostedEditor(i))
            expectCentreNear(*editor, scaled(centre), "editor");
        // In the rack the three controls stand in a column at x 1116, 40 apart; on the pedalboard
        // they lie in a row at y 40, 132 apart. For the first stompbox that gives swap at 48, name
        // at 180 and remove at 312.
        const juce::Point<int> step = c.rack ? juce::Point<int>(0, 40) : juce::Point<int>(132, 0);
        const juce::Point<int> buttons = c.rack ? juce::Point<int>(1116, centre.y) : juce::Point<int>(centre.x, 40);
        expectCentreNear(content.getSwapButton(i), scaled(buttons - step), "swap button");
        expectCentreNear(content.getSlotNameButton(i), scaled(buttons), "name button");
        expectCentreNear(content.getRemoveButton(i), scaled(buttons + step), "remove button");
        EXPECT_EQ(content.getSwapButton(i).getWidth(), px(36, s));
        EXPECT_EQ(content.getSlotNameButton(i).getWidth(), px(216, s));

        const int pitch = c.rack ? c.designHeight / n : c.designWidth / n;
        // Slot cells are cut down to whole pixels while the controls above are rounded. The rack's
        // second row at 0.75 starts at 233 * 0.75 = 174.75, so at 174 and not at 175.
        const auto t = [s](int v) { return static_cast<int>(s * v); };
        const juce::Rectangle<int> cell = c.rack ? juce::Rectangle<int>(0, t(i * pitch), t(c.designWidth), t(pitch))
                                                 : juce::Rectangle<int>(t(i * pitch), 0, t(pitch), t(820));
        // The slot bounds are the cell less one pixel on each side: the first pedalboard cell of
        // 360 by 820 gives 358 by 818 at (1, 1).
        EXPECT_EQ(content.getSlotBounds(i),
                  juce::Rectangle<int>(cell.getX() + 1, cell.getY() + 1, cell.getWidth() - 2, cell.getHeight() - 2));
    }
}
} // namespace

TEST_F(SlotViewTest, BothViewsPlaceTheirSlotsOnTheirPitchAtEveryScale)
{
    fillEverySlot(app());
    // Both rounds resize the same two views, since the fixture creates each view once and hands it
    // out again.
    for (const double s : { 1.0, 0.75 })
    {
        SCOPED_TRACE(s);
        {
            SCOPED_TRACE(viewCases[0].name);
            expectGeometry(stompboxView(), viewCases[0], s);
        }
        {
            SCOPED_TRACE(viewCases[1].name);
            expectGeometry(effectsView(), viewCases[1], s);
        }
    }
    // Every editor lies over its settings area; in the rack the slot buttons over the editor.
    for (SlotContentComponent* content : { static_cast<SlotContentComponent*>(&stompboxView().getContent()),
                                           static_cast<SlotContentComponent*>(&effectsView().getContent()) })
        for (int i = 0; i < content->getSlotCount(); ++i)
        {
            auto* editor = content->getHostedEditor(i);
            ASSERT_NE(editor, nullptr);
            // In JUCE a higher child index means further in front.
            EXPECT_GT(content->getIndexOfChildComponent(editor), content->getIndexOfChildComponent(&content->getSettingsArea(i)));
            EXPECT_EQ(content->getSlotNameButton(i).getParentComponent(), nullptr) << "the name buttons are built, not shown";
        }
}

TEST_F(SlotViewTest, TheViewsCarryTheirNamesSectionsAndTheirLock)
{
    StompboxesComponent& stomps = stompboxView();
    EffectsComponent& rack = effectsView();
    EXPECT_EQ(stomps.getName(), "StompboxView");
    EXPECT_EQ(stomps.getContent().getName(), "StompboxView");
    EXPECT_EQ(rack.getName(), "EffectView");
    EXPECT_EQ(rack.getContent().getName(), "EffectView");
    // Positions count from 0 within the view's own family, while the titles shown to the user
    // count from 1, so position 1 reads "Slot 2".
    EXPECT_EQ(stomps.getContent().getSlotOfPosition(3), Slot::Stompbox4);
    EXPECT_EQ(rack.getContent().getSlotOfPosition(0), Slot::Effect1);
    EXPECT_EQ(rack.getContent().getSlotOfPosition(2), Slot::Effect3);
    EXPECT_EQ(stomps.getLoadButton().getButtonText(), "Load Pedalboard");
    EXPECT_EQ(rack.getSaveButton().getButtonText(), "Save Rack");
    EXPECT_EQ(rack.getContent().getSwapButton(1).getTitle(), "Swap Slot 2 Model");
    EXPECT_EQ(rack.getContent().getRemoveButton(2).getTitle(), "Remove Slot 3 Model");
    EXPECT_EQ(stomps.getContent().getSettingsArea(0).getTitle(), "Settings Slot 1 Model, right-click for options");
    EXPECT_FALSE(stomps.getProgramSelector().isVisible());
    EXPECT_EQ(stomps.getProgramSelector().getParentComponent(), &stomps);

    // Collects the visible flags in a fixed order so that a whole view compares in one step.
    // `isVisible()` reads a component's own flag, so this works without a window on screen.
    const auto shown = [](auto& view) {
        std::vector<bool> states;
        auto& content = view.getContent();
        for (int i = 0; i < content.getSlotCount(); ++i)
            states.insert(states.end(), { content.getSwapButton(i).isVisible(), content.getRemoveButton(i).isVisible(),
                                          content.getSettingsArea(i).isVisible() });
        states.insert(states.end(), { view.getLoadButton().isVisible(), view.getSaveButton().isVisible() });
        return states;
    };
    // Per slot: swap, remove, settings area; then Load and Save.
    const auto expected = [](int n, bool unlocked) {
        // The settings areas stay visible whatever the lock says; the swap, remove, Load and Save
        // buttons follow it.
        std::vector<bool> states;
        for (int i = 0; i < n; ++i)
            states.insert(states.end(), { unlocked, unlocked, true });
        states.insert(states.end(), { unlocked, unlocked });
        return states;
    };
    EXPECT_TRUE(stomps.getContent().isSlotEditingLocked());
    EXPECT_EQ(shown(stomps), expected(4, false)) << "shipped locked";
    EXPECT_EQ(shown(rack), expected(3, false)) << "shipped locked";
    // Unlocks, locks and unlocks again, so the change is seen in both directions and not just from
    // the initial state.
    for (const bool locked : { false, true, false })
    {
        SCOPED_TRACE(locked);
        stomps.setSlotEditingLocked(locked);
        rack.setSlotEditingLocked(locked);
        EXPECT_EQ(stomps.getContent().isSlotEditingLocked(), locked);
        EXPECT_EQ(shown(stomps), expected(4, ! locked));
        EXPECT_EQ(shown(rack), expected(3, ! locked));
        stomps.onIdle();
        EXPECT_FALSE(stomps.getPreviousButton().isVisible()) << "the lock leaves the arrows alone";
        EXPECT_FALSE(stomps.getNextButton().isVisible());
    }
}

TEST_F(SlotViewTest, ARefreshHostsExactlyTheFilledSlotsAndLetsAnEmptiedOneGo)
{
    // Sets all four slots, the empty ones too, so the result does not depend on what the
    // application starts with.
    setSlot(app(), Slot::Stompbox1, Model::Zuza);
    setSlot(app(), Slot::Stompbox2, std::nullopt);
    setSlot(app(), Slot::Stompbox3, Model::Scream);
    setSlot(app(), Slot::Stompbox4, std::nullopt);
    StompboxesComponent& view = stompboxView();
    auto& content = view.getContent();
    auto* first = editorOf(app(), Slot::Stompbox1);
    auto* third = editorOf(app(), Slot::Stompbox3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    // The list is by position: an empty slot leaves a null entry and does not move the later
    // editors up.
    EXPECT_EQ(hostedEditors(content), std::vector<PraxelModuleEditor*>({ first, nullptr, third, nullptr }));
    EXPECT_EQ(first->getParentComponent(), &content);
    EXPECT_EQ(third->getParentComponent(), &content);
    EXPECT_EQ(content.getNumModuleEditorsListenedTo(), 2);

    // Shown, so the tick reaches the content.
    view.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    view.setVisible(true);
    view.onIdle();
    EXPECT_EQ(content.getSlotNameButton(0).getButtonText(), "Zuza");
    EXPECT_EQ(content.getSlotNameButton(1).getButtonText(), "Select...");
    EXPECT_TRUE(content.getRemoveButton(2).isEnabled());
    EXPECT_FLOAT_EQ(content.getRemoveButton(2).getAlpha(), 1.0f);
    // A button without a model to act on is both disabled and dimmed to 0.4, whereas an enabled
    // one is fully opaque.
    EXPECT_FALSE(content.getSwapButton(1).isEnabled()) << "an empty slot has nothing to swap";
    EXPECT_FLOAT_EQ(content.getSwapButton(1).getAlpha(), 0.4f);

    // Tells after the refresh whether the editor still exists; the raw pointer could not be
    // checked for that.
    juce::Component::SafePointer<juce::Component> alive(third);
    // Emptying the slot changes the controller; the refresh that follows makes the view let the
    // editor go and stop listening to it.
    setSlot(app(), Slot::Stompbox3, std::nullopt);
    view.refreshModuleEditors();
    EXPECT_EQ(hostedEditors(content), std::vector<PraxelModuleEditor*>({ first, nullptr, nullptr, nullptr }));
    ASSERT_NE(alive.getComponent(), nullptr) << "the module's editor is not the view's to delete";
    EXPECT_EQ(third->getParentComponent(), nullptr);
    EXPECT_EQ(content.getNumModuleEditorsListenedTo(), 1);
    view.onIdle();
    EXPECT_EQ(content.getSlotNameButton(2).getButtonText(), "Select...");
    EXPECT_FALSE(content.getRemoveButton(2).isEnabled());
    EXPECT_FLOAT_EQ(content.getRemoveButton(2).getAlpha(), 0.4f);
    view.removeFromDesktop();
}

TEST_F(SlotViewTest, InTheRackTheSlotButtonsStayInFrontOfANewlyAttachedEditor)
{
    // Starts with the slot empty so that its editor is attached after the buttons. JUCE puts a
    // newly added child in front by default, which would cover them unless the content restores
    // the order.
    setSlot(app(), Slot::Effect2, std::nullopt);
    EffectsComponent& view = effectsView();
    auto& content = view.getContent();
    ASSERT_EQ(content.getHostedEditor(1), nullptr);
    setSlot(app(), Slot::Effect2, Model::Reverb);
    view.refreshModuleEditors();
    auto* editor = content.getHostedEditor(1);
    ASSERT_NE(editor, nullptr);
    // The lock hides these buttons, and a hidden component is skipped when a point is looked up.
    view.setSlotEditingLocked(false);
    for (juce::Component* button : { static_cast<juce::Component*>(&content.getSwapButton(1)),
                                     static_cast<juce::Component*>(&content.getRemoveButton(1)) })
    {
        EXPECT_GT(content.getIndexOfChildComponent(button), content.getIndexOfChildComponent(editor));
        // What a click at the button's centre reaches.
        const auto centre = button->getBounds().getCentre();
        EXPECT_EQ(content.getComponentAt(centre), button);
    }
}

TEST_F(SlotViewTest, TheShippedViewsNeverScrollSoNeitherArrowShows)
{
    fillEverySlot(app());
    // The content scales along with the view, so it must fit at a small and at a large size as
    // well, without a rounding pixel that could be scrolled.
    for (const double s : { 1.0, 0.55, 2.0 })
    {
        SCOPED_TRACE(s);
        StompboxesComponent& stomps = stompboxView();
        EffectsComponent& rack = effectsView();
        stomps.setSize(px(1440, s), px(900, s));
        rack.setSize(px(1240, s), px(700, s));
        stomps.onIdle();
        rack.onIdle();
        EXPECT_FALSE(stomps.getPreviousButton().isVisible());
        EXPECT_FALSE(stomps.getNextButton().isVisible());
        EXPECT_FALSE(rack.getUpButton().isVisible());
        EXPECT_FALSE(rack.getDownButton().isVisible());
        EXPECT_FALSE(stomps.getViewport().canScrollHorizontally());
        EXPECT_FALSE(rack.getViewport().canScrollVertically());
    }
}

// A pedalboard twice as wide as its view: the arrows tell where more lies and
// step there.
TEST_F(SlotViewTest, ArrowsOfAWidePedalboardShowWhereMoreLiesAndStepThere)
{
    if (! juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        GTEST_SKIP() << "needs a display";
    fillEverySlot(app());
    BasePedalboardComponent view(app(), Slot::Type::Stompbox, 4,
                                 ModelSelectorLayout::make(4, ModelSelectorLayout::stompboxCategories), "WideView");
    // At the view's base size the scale is 1, so 1440 of the 2880 pixels are out of sight to the
    // right.
    view.setContentBaseSize(2880, 900);
    view.setBaseSize(1440, 900);
    view.refreshModuleEditors();
    view.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    view.setVisible(true);
    auto& viewport = view.getViewport();
    const int step = static_cast<int>(view.getScrollingBar().getSingleStepSize());
    // With a step of zero the comparisons with three steps below would hold without any scrolling.
    ASSERT_GT(step, 0);

    view.onIdle();
    EXPECT_FALSE(view.getPreviousButton().isVisible()) << "at the start";
    EXPECT_TRUE(view.getNextButton().isVisible());
    EXPECT_FLOAT_EQ(view.getNextButton().getAlpha(), 0.6f);

    // The click actions themselves: a triggered click would leave the button
    // flashing, which stops its repeat below.
    view.getNextButton().onClick();
    dispatchPendingMessages();
    EXPECT_EQ(viewport.getViewPositionX(), step) << "one click, one step";
    view.onIdle();
    EXPECT_TRUE(view.getPreviousButton().isVisible());
    EXPECT_TRUE(view.getNextButton().isVisible());
    // One step back returns to 0, so the held press below starts from the left edge.
    view.getPreviousButton().onClick();
    dispatchPendingMessages();
    EXPECT_EQ(viewport.getViewPositionX(), 0);

    // Held, the arrow repeats: the display server's own button, kept down a while.
    holdLeftButton(view.getNextButton(), [&] { return viewport.getViewPositionX() >= 3 * step; });

    dispatchPendingMessages();
    // Needed as a check of its own, because the wait inside the helper also ends when its time
    // runs out.
    EXPECT_GE(viewport.getViewPositionX(), 3 * step) << "a held arrow keeps scrolling";

    // With the model selector open both arrows hide, whatever the position.
    view.getContent().getSlotNameButton(0).triggerClick();
    dispatchPendingMessages();
    view.onIdle();
    EXPECT_FALSE(view.getPreviousButton().isVisible());
    EXPECT_FALSE(view.getNextButton().isVisible());
    view.getContent().getModelSelector().close();
    dispatchPendingMessages();
    view.onIdle();
    // The scroll position has survived the selector, so the arrow back comes into view again on
    // the next tick.
    EXPECT_TRUE(view.getPreviousButton().isVisible());
    view.removeFromDesktop();
}

TEST_F(SlotViewTest, TheModelSelectorOpensOverTheViewAndItsClosingHostsTheEditorsAgain)
{
    if (! juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        GTEST_SKIP() << "needs a display";
    fillEverySlot(app());
    BasePedalboardComponent view(app(), Slot::Type::Stompbox, 4,
                                 ModelSelectorLayout::make(4, ModelSelectorLayout::stompboxCategories), "WideView");
    view.setContentBaseSize(2880, 900);
    view.setBaseSize(1440, 900);
    view.refreshModuleEditors();
    // Three quarters of the base size, which gives the scale 0.75 used for the selector's position
    // below.
    view.setSize(1080, 675);
    view.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    view.setVisible(true);
    auto& content = view.getContent();
    auto& selector = content.getModelSelector();
    auto& viewport = view.getViewport();
    // An offset that is no whole number of design units at this scale, so the rounding of the
    // selector's position is put to use.
    viewport.setViewPosition(301, 0);
    ASSERT_EQ(viewport.getViewPositionX(), 301);

    content.getSlotNameButton(2).triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE(selector.isVisible());
    EXPECT_TRUE(selector.isCurrentlyModal());
    // 301 / 0.75 is 401.33: the design unit it lands on, scaled back.
    EXPECT_EQ(selector.getX(), px(401, 0.75));
    EXPECT_EQ(selector.getY(), 0);
    EXPECT_EQ(content.getIndexOfChildComponent(&selector), content.getNumChildComponents() - 1) << "in front";
    // With the selector open neither the scroll bar nor a drag may move the content, or the
    // selector would slide away with it.
    EXPECT_FALSE(viewport.isHorizontalScrollBarShown());
    EXPECT_EQ(viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);

    const int refreshes = content.getModuleEditorRefreshes();
    selector.close();
    dispatchPendingMessages();
    EXPECT_FALSE(selector.isVisible());
    // Closing refreshes the hosted editors exactly once, so a second notification for the same
    // closing would show up here.
    EXPECT_EQ(content.getModuleEditorRefreshes(), refreshes + 1);
    EXPECT_EQ(content.getHostedEditor(2), editorOf(app(), Slot::Stompbox3));
    // Closing restores the scroll bar in the one direction this board scrolls, and drag scrolling
    // with it.
    EXPECT_TRUE(viewport.isHorizontalScrollBarShown());
    EXPECT_FALSE(viewport.isVerticalScrollBarShown());
    EXPECT_FALSE(viewport.isHorizontalScrollbarAtBottom());
    EXPECT_EQ(viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);

    // Another broadcaster's message is no closing.
    juce::ChangeBroadcaster other;
    // The callback is called directly with a broadcaster that is not the selector, so the content
    // has to check who sent the message before it refreshes.
    content.changeListenerCallback(&other);
    EXPECT_EQ(content.getModuleEditorRefreshes(), refreshes + 1);
    view.removeFromDesktop();
}
