/*
 * Ends slot views and their contents in several ways and checks that the module editors they host
 * survive, without a parent. The fixture's tracker counts teardowns and late calls by name, and
 * the driver carries out each way of ending. Slots are filled first, then a view is created and
 * refreshed so that it hosts the editors, and the driver ends it. The last test works on the whole
 * editor window instead, reopening it and then using each hosted editor.
 */
#include "SlotViewsFixture.h"

#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"

using namespace EditorTest;
using namespace SlotViewsTest;

namespace
{
using Corvane::test::LifetimeTracker;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownUse;
using Corvane::test::TeardownWay;
using Corvane::test::Tracked;

class SlotViewsTeardown : public SlotViewTest
{
protected:
    // Runs after each test body while the tracker still exists, so it covers every object the test
    // has ended.
    void TearDown() override { EXPECT_EQ(tracker.lateCalls(), 0); }

    // The editors of the four stompbox slots come first and those of the three effect slots after
    // them. The reopening test splits the list at index 4, so the order matters; an empty slot
    // gives a null entry.
    std::vector<PraxelModuleEditor*> slotEditors()
    {
        std::vector<PraxelModuleEditor*> editors;
        for (const int slot : { 0, 1, 2, 3, 10, 11, 12 })
            editors.push_back(editorOf(app(), static_cast<Slot::Value>(slot)));
        return editors;
    }

    LifetimeTracker tracker;
    // Declared after the tracker it refers to, so it is built later and destroyed earlier.
    TeardownDriver driver { tracker };
};

// Every way a view ends, with its model selector open and the selector's
// closing message still queued: the slots' editors stay whole, unparented and
// heard by nothing.
template <typename View>
void endEveryWay(SlotViewsTeardown& test, TeardownDriver& driver, LifetimeTracker& tracker,
                 PraxelAudioApplication& app, const std::string& prefix, const std::vector<TeardownWay<View>>& ways)
{
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        // Each round gets its own name, such as "stompbox-view-1", because the tracker's counts
        // are looked up by name and exactly one teardown is expected under each.
        const std::string name = prefix + "-" + std::to_string(++n);
        // Held by a plain pointer because the driver ends the view in the way under test. Neither
        // the view nor its content may be touched after the run.
        auto* view = new View(tracker, name, app);
        view->refreshModuleEditors();
        auto& content = view->getContent();
        const int hosted = content.getNumModuleEditorsListenedTo();
        // Holds because the caller has filled all slots; with an empty slot fewer editors would be
        // listened to.
        EXPECT_EQ(hosted, content.getSlotCount());
        TeardownUse use;
        // The counter has already gone up, so this is true for the first way alone.
        use.snapshot = n == 1;
        // Opens the selector by the name button's own action. A JUCE change message is delivered
        // later by the message loop, so it is still waiting when the teardown begins.
        use.beforeTeardown = [&] {
            content.getSlotNameButton(0).onClick();
            content.getModelSelector().getGrid().sendChangeMessage();
        };
        driver.run(name, view, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        // The selector was open when the view ended; a modal entry left behind would block input
        // to other components.
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
    (void) test;
}
} // namespace

TEST_F(SlotViewsTeardown, TheSlotsEditorsOutliveTheirViewInEveryTeardown)
{
    fillEverySlot(app());
    // Safe pointers turn null when their component is deleted, so the check at the end can detect
    // a deleted editor without touching freed memory.
    std::vector<juce::Component::SafePointer<juce::Component>> alive;
    for (auto* editor : slotEditors())
    {
        ASSERT_NE(editor, nullptr);
        alive.emplace_back(editor);
        driver.watch(*editor);
    }
    endEveryWay<Tracked<StompboxesComponent>>(
        *this, driver, tracker, app(), "stompbox-view",
        { TeardownWay<Tracked<StompboxesComponent>>::direct(),
          TeardownWay<Tracked<StompboxesComponent>>::through<Corvane::juce_ext::AudioApplicationEditor>("AudioApplicationEditor"),
          TeardownWay<Tracked<StompboxesComponent>>::through<juce::Component>("juce::Component"),
          TeardownWay<Tracked<StompboxesComponent>>::closingWindow() });
    endEveryWay<Tracked<EffectsComponent>>(
        *this, driver, tracker, app(), "effects-view",
        { TeardownWay<Tracked<EffectsComponent>>::direct(),
          TeardownWay<Tracked<EffectsComponent>>::through<Corvane::juce_ext::AudioApplicationEditor>("AudioApplicationEditor"),
          TeardownWay<Tracked<EffectsComponent>>::through<juce::Component>("juce::Component"),
          TeardownWay<Tracked<EffectsComponent>>::closingWindow() });
    // Checked after both families have gone through all their ways, so each editor has been hosted
    // and released several times.
    for (size_t i = 0; i < alive.size(); ++i)
    {
        ASSERT_NE(alive[i].getComponent(), nullptr) << "a view deleted a module's editor " << i;
        EXPECT_EQ(alive[i]->getParentComponent(), nullptr) << i;
    }
}

// A content on its own, as the containers' tests of the harness make them.
TEST_F(SlotViewsTeardown, AContentAloneEndsEveryWayAndLetsItsEditorsGo)
{
    fillEverySlot(app());
    using Content = Tracked<BaseRackmountContentComponent>;
    const std::vector<TeardownWay<Content>> ways {
        TeardownWay<Content>::direct(),
        TeardownWay<Content>::through<ModuleEditorContainer>("ModuleEditorContainer"),
        TeardownWay<Content>::through<juce::ChangeListener>("juce::ChangeListener"),
        TeardownWay<Content>::through<juce::ComponentListener>("juce::ComponentListener"),
        TeardownWay<Content>::closingWindow(),
    };
    // Declared outside the loop, so it outlives each content that listens to it.
    juce::Viewport viewport;
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = "rack-content-" + std::to_string(++n);
        auto* content = new Content(tracker, name, app(), Slot::Type::Effect, 3,
                                    ModelSelectorLayout::make(4, ModelSelectorLayout::effectCategories), "EffectView");
        content->setBaseSize(1240, 700);
        // Hears a viewport that outlives it.
        content->setViewport(&viewport);
        content->refreshModuleEditors();
        EXPECT_EQ(content->getNumModuleEditorsListenedTo(), 3);
        driver.run(name, content, way);
        EXPECT_EQ(tracker[name].teardowns, 1);
        // The viewport's own changes reach no content that is gone.
        viewport.setVisible(false);
        viewport.setVisible(true);
        // The width differs in each round, 101, then 102 and so on, because JUCE reports no resize
        // when the size stays the same.
        viewport.setSize(100 + n, 100);
    }
    for (const int slot : { 10, 11, 12 })
        EXPECT_EQ(editorOf(app(), static_cast<Slot::Value>(slot))->getParentComponent(), nullptr);
}

// The editor closed and opened again three times, then each hosted editor
// pressed, dragged and released and the window resized: a view that left
// itself registered with a viewport, or a mouse registration with an editor
// it no longer shows, is caught here (under the address sanitizer for sure).
TEST_F(SlotViewsTeardown, ThreeReopeningsLeaveEveryHostedEditorWorking)
{
    if (! juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        GTEST_SKIP() << "needs a display";
    fillEverySlot(app());
    // The first three rounds open and close; the fourth keeps the editor open for the interaction
    // below.
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        SCOPED_TRACE(cycle);
        Editor& e = openEditor();
        e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        e.setVisible(true);
        const auto editors = slotEditors();
        // The same module editors must turn up in each newly opened window, in slot order: the
        // first four in the stompbox view, the rest in the effects view.
        EXPECT_EQ(hostedEditors(e.getStompboxesView().getContent()),
                  std::vector<PraxelModuleEditor*>(editors.begin(), editors.begin() + 4));
        EXPECT_EQ(hostedEditors(e.getEffectsView().getContent()),
                  std::vector<PraxelModuleEditor*>(editors.begin() + 4, editors.end()));
        if (cycle < 3)
        {
            closeEditor();
            continue;
        }
        for (const int view : { Editor::stompboxView, Editor::effectsView })
        {
            e.showView(view);
            e.onIdle();
            SlotContentComponent& content = view == Editor::stompboxView
                                                ? static_cast<SlotContentComponent&>(e.getStompboxesView().getContent())
                                                : static_cast<SlotContentComponent&>(e.getEffectsView().getContent());
            for (int i = 0; i < content.getSlotCount(); ++i)
            {
                auto* editor = content.getHostedEditor(i);
                ASSERT_NE(editor, nullptr);
                TeardownDriver::poke(*editor);
                TeardownDriver::dragSliders(*editor);
            }
            // Pressing and dragging must neither add nor drop a listener.
            EXPECT_EQ(content.getNumModuleEditorsListenedTo(), content.getSlotCount());
        }
        // Resizes to 0.55, 2 and 1 times 1600 by 900, so 2.0 gives 3200 by 1800. The idle call
        // after each lets the views react before the next size.
        for (const double scale : { 0.55, 2.0, 1.0 })
        {
            e.setSize(static_cast<int>(1600 * scale), static_cast<int>(900 * scale));
            e.onIdle();
        }
        e.removeFromDesktop();
    }
}
