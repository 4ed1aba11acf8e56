/*
 * Tears down two card-grid selectors, one for models and one for pedalboard programs, while their
 * messages are still queued, and checks that nothing is delivered, stays modal or ticks on
 * afterwards. A kind struct supplies the popup, grid and card types, the constructor arguments and
 * the messages, so the same three tests run for both. SetUp empties the slots; a test then builds
 * a tracked object and hands it to the driver with a callback that queues the messages just before
 * the teardown. TearDown reads the slot once more, because a click that still landed would have
 * filled it.
 */
#include "../pedalboard/PedalboardFixture.h"

#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"
#include "views/selector/ModelSelectorTableItem.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
using namespace pedalboard_test;
using Corvane::test::LifetimeTracker;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownHostEditor;
using Corvane::test::TeardownUse;
using Corvane::test::TeardownWay;
using Corvane::test::Tracked;

// A popup whose idle ticks the test counts where it can read them after the
// popup has gone.
template <typename Popup>
class Ticking : public Popup
{
public:
    // The counter comes first and the rest goes to the popup. The reference is bound only after
    // the base is built, which is early enough: virtual calls made in the base constructor do not
    // reach the override below.
    template <typename... Args>
    explicit Ticking(int& ticksIn, Args&&... args) : Popup(std::forward<Args>(args)...), ticks(ticksIn)
    {
    }
    void onIdle() override
    {
        ++ticks;
        Popup::onIdle();
    }

private:
    int& ticks;
};

// The model selector over an effect slot, as the effects view opens it.
struct ModelSelectorKind
{
    using Popup = ModelSelectorComponent;
    using Grid = ModelSelectorTableListBox;
    using Card = ModelSelectorTableItem;
    static constexpr const char* name = "model-selector";
    static constexpr Slot::Value slot = Slot::Effect1;

    static void prepare() {}
    static Slot::Value target() { return slot; }
    static ModelSelectorLayout layout() { return effectLayout(); }
    // A search and the quick-pick list built from it.
    static void use(Popup& popup)
    {
        popup.getSearchBar().setText("e", true);
        popup.getQuickPickList().onClick();
    }
    static std::vector<juce::String> queuedByACard() { return { Card::makeClickMessage(0, 1) }; }
};

// The pedalboard selector of the stompbox section over two saved programs.
struct PedalboardSelectorKind
{
    using Popup = PedalboardProgramSelectorComponent;
    using Grid = PedalboardProgramSelectorTableListBox;
    using Card = PedalboardProgramSelectorTableItem;
    static constexpr const char* name = "pedalboard-selector";
    static constexpr Slot::Value slot = Slot::Stompbox1;

    static void prepare()
    {
        // The last test looks for Board.block in the stompbox folder, so this name and that check
        // must change together.
        writeProgram(SlotType::Stompbox, "Board", { "Comp", "Zuza" });
        writeProgram(SlotType::Stompbox, "Other", { "Scream" });
    }
    static SlotType::Value target() { return SlotType::Stompbox; }
    static ModelSelectorLayout layout() { return programLayout(); }
    static void use(Popup& popup) { popup.getSearchBar().setText("o", true); }
    // A click, and the update a rename or a delete sends.
    static std::vector<juce::String> queuedByACard() { return { Card::makeClickMessage(0, 1), Card::updatedEvent }; }
};

// The manager is shared by the whole process, so modal state left over from an earlier teardown is
// counted too.
int modalComponents() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

template <typename Kind>
class CardGridTeardownTest : public PedalboardTest
{
protected:
    using Popup = typename Kind::Popup;
    using Grid = typename Kind::Grid;

    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, which is why it asks for
        // the display again.
        if (! displayReady())
            GTEST_SKIP() << "teardown runs need a display";
        Kind::prepare();
        // Empty slots, so that any placement or load shows.
        putModels(SlotType::Stompbox, {});
        putModels(SlotType::Effect, {});
        // TearDown compares with the same text, so a model that was already in the slot would pass
        // for a click that landed.
        ASSERT_EQ(modelIn(Kind::slot), "(empty)");
    }
    void TearDown() override
    {
        EXPECT_EQ(tracker.lateCalls(), 0);
        // Without a display SetUp left before emptying the slots, so their content would prove
        // nothing.
        if (displayReady())
        {
            EXPECT_EQ(modelIn(Kind::slot), "(empty)") << "a click queued for a grid that went placed or loaded";
        }
    }

    // A card's messages and the grid's change message, all still queued.
    static void leaveMessagesPending(Grid& grid)
    {
        // The walk cannot be stopped from the callback, so this flag limits the sending to the
        // first card met: one message for the model selector, two for the pedalboard selector.
        bool sent = false;
        Corvane::test::forEachComponent(grid, [&](juce::Component& c) {
            if (auto* card = dynamic_cast<typename Kind::Card*>(&c); card != nullptr && ! sent)
            {
                // Action and change messages are posted and delivered later by the message loop,
                // so both are still waiting when this method returns.
                for (const auto& message : Kind::queuedByACard())
                    card->sendActionMessage(message);
                sent = true;
            }
        });
        EXPECT_TRUE(sent) << "the grid shows no card";
        grid.sendChangeMessage();
    }

    // A tracked grid or popup of the kind, its own arguments first where it takes any.
    template <typename T, typename... Lead>
    T* make(const std::string& as, Lead&&... lead)
    {
        // Tracked takes the tracker and the name, then come the lead arguments, then the popup's
        // or grid's own. make<Popup>(name, ticks) thus ends as T(tracker, name, ticks, app(),
        // target, layout), with ticks still a reference. The caller receives a bare pointer and
        // has to see that it is deleted.
        return new T(tracker, as, std::forward<Lead>(lead)..., app(), Kind::target(), Kind::layout());
    }

    // For the model selector, "-grid-" and 1 give "model-selector-grid-1". The tracker is read by
    // this name, so it has to differ for each teardown in a test.
    std::string nameOf(const char* what, int n) const { return std::string(Kind::name) + what + std::to_string(n); }

    // Declared before the driver, which is constructed from it and is destroyed first.
    LifetimeTracker tracker;
    TeardownDriver driver { tracker };
};

using Kinds = testing::Types<ModelSelectorKind, PedalboardSelectorKind>;

struct KindNames
{
    template <typename Kind>
    static std::string GetName(int)
    {
        // Whatever is not the model selector gets the second name, so a third kind needs a branch
        // of its own.
        return std::is_same_v<Kind, ModelSelectorKind> ? "ModelSelector" : "PedalboardSelector";
    }
};

TYPED_TEST_SUITE(CardGridTeardownTest, Kinds, KindNames);
} // namespace

TYPED_TEST(CardGridTeardownTest, TheGridGoesInEveryWayWithMessagesQueued)
{
    using Grid = Tracked<typename TestFixture::Grid>;
    // The same grid type is taken down directly, through five of its other types and by closing
    // its window.
    const std::vector<TeardownWay<Grid>> ways {
        TeardownWay<Grid>::direct(),
        TeardownWay<Grid>::template through<juce::TableListBox>("juce::TableListBox"),
        TeardownWay<Grid>::template through<juce::TableListBoxModel>("juce::TableListBoxModel"),
        TeardownWay<Grid>::template through<juce::ChangeBroadcaster>("juce::ChangeBroadcaster"),
        TeardownWay<Grid>::template through<juce::ActionListener>("juce::ActionListener"),
        TeardownWay<Grid>::template through<CardGridTableListBox>("CardGridTableListBox"),
        TeardownWay<Grid>::closingWindow(),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = this->nameOf("-grid-", ++n);
        auto* grid = this->template make<Grid>(name);
        ChangeCounter closes;
        grid->addChangeListener(&closes);
        TeardownUse use;
        // One picture is enough, so only the first way takes it.
        use.snapshot = n == 1;
        use.beforeTeardown = [&] { TestFixture::leaveMessagesPending(*grid); };
        this->driver.run(name, grid, way, use);
        // The grid is gone once run returns. From here on only the tracker and the listener may be
        // read, not the pointer.
        EXPECT_EQ(this->tracker[name].teardowns, 1);
        EXPECT_EQ(this->tracker[name].frees, 1);
        EXPECT_EQ(closes.changes, 0);
    }
}

// As its owner view shows it: a hidden child of an editor, made visible and
// modal, with its idle ticks running.
TYPED_TEST(CardGridTeardownTest, ThePopupGoesWhileShownAndModalInEveryWayLeavingNoModalStateTimerOrDimmer)
{
    using Popup = Tracked<Ticking<typename TestFixture::Popup>>;
    const std::vector<TeardownWay<Popup>> ways {
        TeardownWay<Popup>::direct(),
        TeardownWay<Popup>::template through<Corvane::juce_ext::AudioApplicationEditor>("AudioApplicationEditor"),
        TeardownWay<Popup>::template through<juce::ChangeListener>("juce::ChangeListener"),
        TeardownWay<Popup>::template through<juce::ChangeBroadcaster>("juce::ChangeBroadcaster"),
        TeardownWay<Popup>::template through<juce::KeyListener>("juce::KeyListener"),
        TeardownWay<Popup>::template through<juce::Timer>("juce::Timer"),
        TeardownWay<Popup>::template through<CardGridPopupComponent>("CardGridPopupComponent"),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = this->nameOf("-", ++n);
        // A new editor for each way, held outside the popup's teardown so that its children can be
        // counted afterwards.
        auto host = std::make_unique<TeardownHostEditor>(this->app(), 1600, 900);
        TeardownDriver::showOnDesktop(*host);
        this->driver.watch(*host);
        int ticks = 0;
        // Stays at -1 if the teardown hook is never called, which the check for more than 0 ticks
        // also catches.
        int ticksAtTeardown = -1;
        auto* popup = this->template make<Popup>(name, ticks);
        popup->atTeardown = [&](Popup&) { ticksAtTeardown = ticks; };
        ChangeCounter closes;
        popup->addChangeListener(&closes);
        host->addChildComponent(popup);
        // 80 + 820 = 900, so the popup fills the editor below a strip of 80.
        popup->setBounds(0, 80, 1600, 820);
        popup->setAlwaysOnTop(true);
        popup->setVisible(true);
        // The last argument keeps the modal manager from deleting the popup on dismissal; the
        // teardown way alone does that.
        popup->enterModalState(true, nullptr, false);
        popup->startTimer(10);
        // Without this the later check for no modal component could pass on a popup that never was
        // modal.
        ASSERT_GT(modalComponents(), 0);
        TeardownUse use;
        use.show = false;     // it is in its editor already
        use.idleTicks = 0;    // its ticks come from its timer alone
        // The tick proves that the timer runs, and the rows are needed because
        // leaveMessagesPending fails on a grid without cards.
        use.readyForTeardown = [&] { return ticks > 0 && popup->getGrid().getNumRows() > 0; };
        use.snapshot = n == 1;
        use.beforeTeardown = [&] {
            TypeParam::use(*popup);
            TestFixture::leaveMessagesPending(popup->getGrid());
            popup->sendChangeMessage();
            if (n == 1)
            {
                const std::string picture = std::string(TypeParam::name) + "-open-in-its-editor";
                EXPECT_TRUE(Corvane::test::saveSnapshots(*host, "views", picture).saved);
            }
        };
        this->driver.run(name, popup, way, use);
        EXPECT_EQ(this->tracker[name].teardowns, 1);
        EXPECT_EQ(this->tracker[name].frees, 1);
        // The change message queued just before the teardown must be dropped with its sender.
        EXPECT_EQ(closes.changes, 0);
        EXPECT_EQ(modalComponents(), 0) << "the modal state outlived the popup";
        EXPECT_EQ(host->getNumChildComponents(), 0) << "a dimmer or another child stayed in the editor";
        // A timer of 10 ms that survived would fire several times in 80 ms and move the count past
        // the value taken at teardown.
        Corvane::test::runMessageLoop(80);
        EXPECT_GT(ticksAtTeardown, 0) << "the popup's timer never ran while it showed";
        EXPECT_EQ(ticks, ticksAtTeardown) << "the timer ran on after the popup was gone";
    }
}

// Here the driver is given the editor, not the popup, so the popup's own teardown has to follow
// from its owner's.
TYPED_TEST(CardGridTeardownTest, AnEditorWindowClosedWithThePopupOpenTakesItAlong)
{
    using Popup = Tracked<typename TestFixture::Popup>;
    const std::string hostName = this->nameOf("-host-", 1);
    const std::string popupName = this->nameOf("-in-editor-window-", 1);
    auto* host = new Tracked<TeardownHostEditor>(this->tracker, hostName, this->app(), 1600, 900);
    std::unique_ptr<Popup> made(this->template make<Popup>(popupName));
    // The editor takes ownership, so this reference is valid only until the window is closed.
    auto& hosted = host->own(std::move(made), { 0, 80, 1600, 820 }, false);
    TeardownUse use;
    use.beforeTeardown = [&] {
        hosted.setAlwaysOnTop(true);
        hosted.setVisible(true);
        hosted.enterModalState(true, nullptr, false);
        TestFixture::leaveMessagesPending(hosted.getGrid());
    };
    // The run goes by the popup's name although the host is passed; the tracker counts each under
    // its own name.
    this->driver.run(popupName, host, TeardownWay<Tracked<TeardownHostEditor>>::closingWindow(), use);
    EXPECT_EQ(this->tracker[popupName].teardowns, 1);
    EXPECT_EQ(this->tracker[hostName].teardowns, 1);
    EXPECT_EQ(modalComponents(), 0);
    // Only this kind saved programs in prepare, and closing the editor must leave their file on
    // disk.
    if constexpr (std::is_same_v<TypeParam, PedalboardSelectorKind>)
    {
        EXPECT_TRUE(sectionFolder(SlotType::Stompbox).getChildFile("Board.block").existsAsFile());
    }
}
