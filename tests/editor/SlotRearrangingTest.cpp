/*
 * Drives slot rearranging and removal through the real views and checks the outcome in the
 * controller's slots. Most tests first call the fixture's `pedalboard()`, which fills four
 * stompbox slots and then builds an unlocked view over them; the helpers that press, drag and
 * release need that view to exist. Mouse events go straight to the content's handlers, and swap
 * and remove actions are called on the buttons, so no window is needed. Clicks and drags share one
 * table of moves, so both routes must agree. The rack test builds its own view and checks the
 * vertical direction.
 */
#include "SlotViewsFixture.h"

#include "ui/lookandfeel/Theme.h"
#include "views/slots/BasePedalboardComponent.h"
#include "views/slots/BaseRackmountComponent.h"

#include <string>
#include <vector>

namespace
{
using namespace SlotViewsTest;
using Models = std::vector<std::optional<Model::Value>>;

// Four different models, so each order of the slots can be told from every other.
const Model::Value A = Model::Zuza, B = Model::Comp, C = Model::Scream, D = Model::Rattus;
const std::optional<Model::Value> none;

// A mouse event of the content as the hosted editors and settings areas pass
// it on: at a point of the content, reported by the component under it.
juce::MouseEvent mouseAt(juce::Component& content, juce::Component& origin, juce::Point<int> inContent,
                         bool leftDown = true)
{
    // The target point is given in content coordinates but an event carries coordinates of its
    // origin. Converting at the origin's present position keeps the content point right even after
    // a drag has moved the editor.
    const juce::Point<float> local = origin.getLocalPoint(&content, inContent).toFloat();
    const juce::ModifierKeys mods = leftDown ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                             : juce::ModifierKeys();
    const juce::Time now = juce::Time::getCurrentTime();
    // Each event names its own position as the mouse-down position and says the mouse has not
    // moved. A handler that asked the event for its drag offset would get zero, so the start of a
    // drag has to come from the earlier press.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &origin, &origin, now,
                            local, now, 1, false);
}

class SlotRearrangingTest : public SlotViewTest
{
protected:
    // The view goes before the base destructor clears the clipboards and the rest of the fixture
    // is taken down.
    ~SlotRearrangingTest() override { view.reset(); }

    // A stompbox pedalboard with slot editing unlocked, four slots over a
    // content of that width, the stompbox view's viewport.
    BasePedalboardComponent& pedalboard(const Models& models, int contentWidth = 1440)
    {
        // Slots are filled before the view exists, and an empty entry empties its slot, so nothing
        // from an earlier case stays behind. The list must hold at least four entries.
        for (int i = 0; i < 4; ++i)
            setSlot(app(), static_cast<Slot::Value>(Slot::Stompbox1 + i), models[(size_t) i]);
        // On a repeated call the new view is constructed while the old one still lives, and the
        // assignment then destroys the old one. Hosting waits for the refresh below, when just the
        // new view is left to take the editors.
        view = std::make_unique<BasePedalboardComponent>(app(), Slot::Type::Stompbox, 4,
                                                         ModelSelectorLayout::make(4, {}), "UnlockedView");
        // The view has its base size, so the scale is 1 and content pixels equal design units. The
        // default width of 1440 fits the view exactly; 2880 gives twice the width and something to
        // scroll.
        view->setContentBaseSize(contentWidth, 900);
        view->setBaseSize(1440, 900);
        view->setSlotEditingLocked(false);
        view->setSize(1440, 900);
        view->refreshModuleEditors();
        return *view;
    }

    // Valid after `pedalboard()` has run. A reference kept from here dangles once `pedalboard()`
    // is called again, as that replaces the view.
    SlotContentComponent& content() { return view->getContent(); }

    Models slots()
    {
        // Reads the controller and not the view, so a preview that just shifts editors and names
        // on screen does not count as a move.
        Models now;
        for (int i = 0; i < 4; ++i)
        {
            auto* instance = app().controller.getSlotInstance(static_cast<Slot::Value>(Slot::Stompbox1 + i));
            now.push_back(instance != nullptr ? std::optional<Model::Value>(instance->getModel()) : none);
        }
        return now;
    }

    juce::Point<int> slotCentre(int position) { return content().getSlotBounds(position).getCentre(); }

    // Press on the position's editor, move to the point, as the user drags.
    void pressOn(int position)
    {
        // A failed assertion returns from this helper alone; the calling test goes on without a
        // press.
        auto* editor = content().getHostedEditor(position);
        ASSERT_NE(editor, nullptr);
        content().mouseDown(mouseAt(content(), *editor, editor->getBounds().getCentre()));
    }
    void dragTo(int position, juce::Point<int> to)
    {
        // A slot emptied during the drag has no editor any more. The content then stands in as the
        // origin, so the event still arrives at the same content point.
        juce::Component* origin = content().getHostedEditor(position);
        content().mouseDrag(mouseAt(content(), origin != nullptr ? *origin : content(), to));
    }
    void releaseAt(int position, juce::Point<int> at)
    {
        // Same fallback as in `dragTo()`; the release of a drag whose slot was emptied takes this
        // path.
        juce::Component* origin = content().getHostedEditor(position);
        content().mouseUp(mouseAt(content(), origin != nullptr ? *origin : content(), at, false));
    }

    // Owned by the fixture and rebuilt by each call of `pedalboard()`.
    std::unique_ptr<BasePedalboardComponent> view;
};

// One move: the slots before it, the source and target positions counted from 0, and the slots
// expected after it.
struct MoveCase
{
    const char* name;
    Models before;
    int from, to;
    Models after;
};

// The moved model lands on the target and the slots between shift one place towards the source.
// From 0 to 2, A leaves, B and C each go one left, and A takes position 2: B, C, A, D. With a gap
// at 1 and a move from 0 to 3, C and D go one left, C fills the gap and position 0 ends up empty.
const std::vector<MoveCase> moveCases {
    { "first to third", { A, B, C, D }, 0, 2, { B, C, A, D } },
    { "third to first", { A, B, C, D }, 2, 0, { C, A, B, D } },
    { "neighbours exchange", { A, B, C, D }, 0, 1, { B, A, C, D } },
    { "the gap absorbs the shift", { A, none, C, D }, 0, 3, { none, C, D, A } },
    { "onto an empty slot", { A, none, C, D }, 0, 1, { none, A, C, D } },
};
} // namespace

TEST_F(SlotRearrangingTest, TwoSwapClicksMoveByTheMoveRule)
{
    for (const auto& c : moveCases)
    {
        SCOPED_TRACE(c.name);
        pedalboard(c.before);
        // The first click marks the source and moves nothing; the second, on another slot, carries
        // out the move and clears the mark.
        content().getSwapButton(c.from).onClick();
        EXPECT_EQ(content().getSwapSourceSlot(), c.from);
        content().getSwapButton(c.to).onClick();
        EXPECT_EQ(slots(), c.after);
        EXPECT_EQ(content().getSwapSourceSlot(), -1);
        // The hosted editors must have followed the move: an editor at each filled position and
        // none at an empty one.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(content().getHostedEditor(i) != nullptr, c.after[(size_t) i].has_value()) << "slot " << i;
    }
}

TEST_F(SlotRearrangingTest, DraggingAnEditorOntoASlotMovesByTheMoveRule)
{
    for (const auto& c : moveCases)
    {
        SCOPED_TRACE(c.name);
        pedalboard(c.before);
        pressOn(c.from);
        EXPECT_EQ(content().getDragSlot(), c.from);
        // Drag scrolling is off while an editor is held, as the viewport would otherwise pan under
        // the same gesture. The release has to turn it on again, which the last check of the loop
        // covers.
        EXPECT_EQ(view->getViewport().getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);
        dragTo(c.from, slotCentre(c.to));
        // The drop slot is known during the drag, before the release commits anything.
        EXPECT_EQ(content().getDropSlot(), c.to);
        releaseAt(c.from, slotCentre(c.to));
        EXPECT_EQ(slots(), c.after);
        EXPECT_EQ(content().getDragSlot(), -1);
        EXPECT_EQ(view->getViewport().getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);
    }
}

TEST_F(SlotRearrangingTest, ASecondClickOnTheSourceCancelsWithoutAMove)
{
    pedalboard({ A, B, C, D });
    // The slots alone could not show a needless move, since moving position 1 onto itself leaves
    // the order as it was. The refresh count tells the two apart.
    const int refreshes = content().getModuleEditorRefreshes();
    content().getSwapButton(1).onClick();
    content().getSwapButton(1).onClick();
    EXPECT_EQ(content().getSwapSourceSlot(), -1);
    EXPECT_EQ(content().getModuleEditorRefreshes(), refreshes) << "the controller was asked to move";
    EXPECT_EQ(slots(), (Models { A, B, C, D }));
}

TEST_F(SlotRearrangingTest, OnlyTheViewportShowingOrHidingCancelsAPendingSwap)
{
    auto& v = pedalboard({ A, B, C, D });
    content().getSwapButton(2).onClick();
    // This changes the visible flag of the outer view; the viewport inside keeps its own flag and
    // so sees no change of visibility.
    v.setVisible(false);
    v.setVisible(true);
    EXPECT_EQ(content().getSwapSourceSlot(), 2) << "hiding the whole view keeps the swap";
    v.getViewport().setVisible(false);
    EXPECT_EQ(content().getSwapSourceSlot(), -1);
    v.getViewport().setVisible(true);
    // Marks position 0, which hiding the viewport must forget. If it stayed pending, the click on
    // 3 below would complete a move from 0 to 3 and give B, C, D, A; instead that click merely
    // marks a new source.
    content().getSwapButton(0).onClick();
    v.getViewport().setVisible(false);
    EXPECT_EQ(content().getSwapSourceSlot(), -1);
    v.getViewport().setVisible(true);
    content().getSwapButton(3).onClick();
    EXPECT_EQ(slots(), (Models { A, B, C, D })) << "a cancelled swap moves nothing later";
}

TEST_F(SlotRearrangingTest, RemoveEmptiesTheSlotAndParksItsInstance)
{
    pedalboard({ A, B, C, D });
    // Taken before the removal, as afterwards the slot no longer leads to the instance.
    auto* instance = app().controller.getSlotInstance(Slot::Stompbox2);
    ASSERT_NE(instance, nullptr);
    const int pooled = app().controller.getNumPooledInstances();
    content().getRemoveButton(1).onClick();
    EXPECT_EQ(slots(), (Models { A, none, C, D }));
    EXPECT_EQ(content().getHostedEditor(1), nullptr);
    ASSERT_EQ(app().controller.getNumPooledInstances(), pooled + 1);
    // Searches the whole pool, so the test does not depend on where the instance is put.
    bool parked = false;
    for (int i = 0; i < app().controller.getNumPooledInstances(); ++i)
        parked = parked || app().controller.getPooledInstance(i) == instance;
    EXPECT_TRUE(parked);
}

TEST_F(SlotRearrangingTest, TheDraggedEditorStaysInsideTheContentAndThePreviewFollowsTheMoveRule)
{
    pedalboard({ A, B, C, D });
    auto* dragged = content().getHostedEditor(0);
    ASSERT_NE(dragged, nullptr);
    const int y = dragged->getBounds().getCentreY();
    pressOn(0);
    // Half a thousand pixels past either side must leave the editor flush with the content's edge.
    // The height of the pointer stays the same, so the vertical centre must not change either.
    dragTo(0, { -500, y });
    EXPECT_EQ(dragged->getX(), 0);
    dragTo(0, { content().getWidth() + 500, y });
    EXPECT_EQ(dragged->getRight(), content().getWidth());
    EXPECT_EQ(dragged->getBounds().getCentreY(), y);

    dragTo(0, slotCentre(2));
    EXPECT_EQ(content().getDropSlot(), 2);
    // The preview of a move from 0 to 2: Zuza leaves, Comp and Scream go one left, Zuza shows at 2
    // and Rattus stays.
    const juce::StringArray expected { "Comp", "Scream", "Zuza", "Rattus" };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(content().getSlotNameButton(i).getButtonText(), expected[i]);
        const juce::Colour colour = content().getSlotNameButton(i).findColour(juce::TextButton::buttonColourId);
        // Just the drop slot's name carries the accent colour at a quarter of its opacity.
        if (i == 2)
            EXPECT_EQ(colour, Theme::getAccentColour().withAlpha(0.25f));
        else
            EXPECT_NE(colour, Theme::getAccentColour().withAlpha(0.25f));
    }
    // The editors that make room stand in their new slots already.
    EXPECT_EQ(app().controller.getSlotInstance(Slot::Stompbox2)->getEditor()->getBounds().getCentreX(),
              slotCentre(0).x);
    // The controller still holds these models in their old slots; during the drag just their
    // editors have moved.
    EXPECT_EQ(app().controller.getSlotInstance(Slot::Stompbox3)->getEditor()->getBounds().getCentreX(),
              slotCentre(1).x);
    // An idle tick while dragging leaves the names to the preview.
    content().handleIdleTick(true);
    // Names taken from the controller at this point would put "Zuza" back here.
    EXPECT_EQ(content().getSlotNameButton(0).getButtonText(), "Comp");

    // Released outside every slot: nothing moves, every editor goes home.
    releaseAt(0, { slotCentre(2).x, content().getHeight() - 2 });
    EXPECT_EQ(slots(), (Models { A, B, C, D }));
    EXPECT_EQ(dragged->getBounds().getCentreX(), slotCentre(0).x);
    EXPECT_EQ(content().getSlotNameButton(2).findColour(juce::TextButton::buttonColourId),
              content().findColour(juce::TextButton::buttonColourId));
}

TEST_F(SlotRearrangingTest, AWideContentAutoScrollsAtMostFivePixelsPerStep)
{
    auto& v = pedalboard({ A, B, C, D }, 2880);
    ASSERT_GT(content().getWidth(), v.getViewport().getWidth());
    pressOn(0);
    const int y = content().getHostedEditor(0)->getBounds().getCentreY();
    int moved = 0;
    for (int step = 0; step < 6; ++step)
    {
        const int before = v.getViewport().getViewPositionX();
        // Four pixels inside the visible right edge. The point is in content coordinates, so it
        // has to be worked out anew from the position each step has scrolled to.
        dragTo(0, { before + v.getViewport().getWidth() - 4, y });
        const int delta = v.getViewport().getViewPositionX() - before;
        EXPECT_GE(delta, 0);
        EXPECT_LE(delta, 5) << "step " << step;
        // A single step may stand still, so the sum over the steps has to show that scrolling
        // happened at all. Six steps can add up to 30 pixels at most.
        moved += delta;
    }
    EXPECT_GT(moved, 0) << "no auto-scroll near the edge";
    releaseAt(0, slotCentre(0));
}

TEST_F(SlotRearrangingTest, ASlotEmptiedDuringADragLeavesNoDragBehind)
{
    pedalboard({ A, B, C, D });
    pressOn(0);
    dragTo(0, slotCentre(1));
    ASSERT_EQ(content().getDragSlot(), 0);
    // Empties the source behind the view's back; the refresh then lets the held editor go, and the
    // release below comes from the content itself. Drag slot, drop slot and scroll mode must be
    // reset all the same.
    setSlot(app(), Slot::Stompbox1, none);
    content().refreshModuleEditors();
    releaseAt(0, slotCentre(1));
    EXPECT_EQ(content().getDragSlot(), -1);
    EXPECT_EQ(content().getDropSlot(), -1);
    EXPECT_EQ(view->getViewport().getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);
    // A later press on another editor starts its own drag.
    pressOn(2);
    EXPECT_EQ(content().getDragSlot(), 2);
    releaseAt(2, slotCentre(2));
}

TEST_F(SlotRearrangingTest, WithTheLockOnPressesAndDragsDoNothing)
{
    auto& v = pedalboard({ A, B, C, D });
    // `pedalboard()` unlocks the view, so the lock is set again before the press.
    v.setSlotEditingLocked(true);
    auto* editor = content().getHostedEditor(0);
    const auto bounds = editor->getBounds();
    pressOn(0);
    EXPECT_EQ(content().getDragSlot(), -1);
    dragTo(0, slotCentre(2));
    releaseAt(0, slotCentre(2));
    EXPECT_EQ(editor->getBounds(), bounds);
    EXPECT_EQ(slots(), (Models { A, B, C, D }));
    EXPECT_FALSE(content().getSwapButton(0).isVisible());
    EXPECT_FALSE(content().getRemoveButton(0).isVisible());
}

TEST_F(SlotRearrangingTest, ARackDragsAlongItsRows)
{
    // Fills the three effect slots in the order DualDelay, Chorus, Reverb, which the final checks
    // rely on.
    for (int i = 0; i < 3; ++i)
        setSlot(app(), static_cast<Slot::Value>(Slot::Effect1 + i),
                std::vector<Model::Value> { Model::DualDelay, Model::Chorus, Model::Reverb }[(size_t) i]);
    // The mouse helpers work on the fixture's pedalboard, so this test builds its events for the
    // local rack itself.
    BaseRackmountComponent rack(app(), Slot::Type::Effect, 3, ModelSelectorLayout::make(4, {}), "UnlockedRack");
    rack.setContentBaseSize(1240, 700);
    rack.setBaseSize(1240, 700);
    rack.setSlotEditingLocked(false);
    rack.setSize(1240, 700);
    rack.refreshModuleEditors();
    auto& c = rack.getContent();
    auto* dragged = c.getHostedEditor(0);
    ASSERT_NE(dragged, nullptr);
    const int x = dragged->getBounds().getCentreX();
    c.mouseDown(mouseAt(c, *dragged, dragged->getBounds().getCentre()));
    // Pulled 300 pixels sideways and 400 below the content. The rack follows the vertical part
    // alone and stops at the bottom edge, so the horizontal centre stays where it was.
    c.mouseDrag(mouseAt(c, *dragged, { x + 300, c.getHeight() + 400 }));
    EXPECT_EQ(dragged->getBottom(), c.getHeight());
    EXPECT_EQ(dragged->getBounds().getCentreX(), x);
    const auto target = c.getSlotBounds(2).getCentre();
    c.mouseDrag(mouseAt(c, *dragged, target));
    c.mouseUp(mouseAt(c, *dragged, target, false));
    // The same move rule from 0 to 2: Chorus and Reverb go one up and DualDelay takes the last
    // place.
    EXPECT_EQ(app().controller.getSlotInstance(Slot::Effect3)->getModel(), Model::DualDelay);
    EXPECT_EQ(app().controller.getSlotInstance(Slot::Effect1)->getModel(), Model::Chorus);
    EXPECT_EQ(app().controller.getSlotInstance(Slot::Effect2)->getModel(), Model::Reverb);
}
