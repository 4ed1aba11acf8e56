/*
 * Tests a control's configuration menu: which press opens it, how entries are added and refreshed,
 * and what a chosen MIDI learn item sends. Most tests need no window. They fill the menu of a bare
 * control, flatten it with entries or texts to compare it with an expected list, or run an item
 * through choose and read the calls a recording listener kept. The status checker tests refresh
 * the menu before reading its flags. The last two tests press a real slider, and the steps that
 * open a menu run only where there is a display.
 */
#include "ControlsFixture.h"

#include "support/RunTogether.h"
#include "ui/controls/MidiConfigurableControl.h"
#include "ui/controls/SliderMidiAware.h"

#include <array>
#include <mutex>
#include <set>
#include <vector>

// Last: Xlib defines names (Bool) that other headers use.
#include "support/TestDisplay.h"

using namespace controls_test;

namespace
{
// Reaches the menu directly, to add entries the kit's interface cannot make.
class TestControl : public MidiConfigurableControl
{
public:
    juce::PopupMenu& menu() { return configurationMenu; }
};

// Keeps a copy of each request in order of arrival, so a test can count the calls and read the
// contents afterwards.
struct RecordingListener : MidiLearnListener
{
    struct Call
    {
        Corvane::int32 scope;
        MidiLearnRequest request;
    };
    void onMidiLearnRequest(Corvane::int32 scope, const MidiLearnRequest& request) override
    {
        calls.push_back({ scope, request });
    }
    std::vector<Call> calls;
};

// The parts of a menu entry the tests compare. Item ids and actions are left out, so two entries
// that differ only in those count as equal.
struct Entry
{
    juce::String text; // "-" for a separator
    bool enabled, ticked;
    bool operator==(const Entry& other) const
    {
        return text == other.text && enabled == other.enabled && ticked == other.ticked;
    }
};

// GoogleTest uses this to print entries when a comparison fails, for example {Save enabled ticked}
// or {Delete disabled}.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.text << (e.enabled ? " enabled" : " disabled") << (e.ticked ? " ticked}" : "}");
}

// Lists the top level only, as the iterator does not enter sub-menus unless told to. A sub-menu
// appears as one entry with its own text.
std::vector<Entry> entries(const juce::PopupMenu& menu)
{
    std::vector<Entry> result;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        result.push_back({ item.isSeparator ? juce::String("-") : item.text, item.isEnabled, item.isTicked });
    }
    return result;
}

std::vector<juce::String> texts(const juce::PopupMenu& menu)
{
    std::vector<juce::String> result;
    for (const auto& e : entries(menu))
        result.push_back(e.text);
    return result;
}

// Sets only the target index; the other fields keep their defaults.
MidiLearnRequest target(Corvane::int32 index)
{
    MidiLearnRequest t;
    t.target = index;
    return t;
}

using Checker = ConfigurableControl::ConfigurationMenuItemStatusChecker;
} // namespace

TEST(ConfigurationMenu, TriggerNeedsTheExactFlagsAndAnItem)
{
    enum class Menu
    {
        empty,
        learnItems,
        subMenuOnly
    };
    // The pressed flags must equal the configured ones exactly, so one extra key or button is
    // enough to refuse. The first seven rows use the default trigger. The last two replace it with
    // left and ctrl, after which a plain right press no longer works.
    const struct
    {
        int modifiers; // 0: the default
        int pressed;
        Menu menu;
        bool trigger;
    } rows[] = {
        { 0, flags::right, Menu::learnItems, true },
        { 0, flags::right | flags::ctrl, Menu::learnItems, false }, // the sliders' value editor
        { 0, flags::right | flags::shift, Menu::learnItems, false },
        { 0, flags::right | flags::left, Menu::learnItems, false },
        { 0, flags::left, Menu::learnItems, false },
        { 0, flags::right, Menu::empty, false },
        { 0, flags::right, Menu::subMenuOnly, true },
        { flags::left | flags::ctrl, flags::left | flags::ctrl, Menu::learnItems, true },
        { flags::left | flags::ctrl, flags::right, Menu::learnItems, false },
    };
    RecordingListener listener;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "pressed " << row.pressed << " menu " << static_cast<int>(row.menu));
        // A fresh control per row, so neither the modifiers nor the menu of one row reach the
        // next.
        TestControl control;
        EXPECT_EQ(control.getConfigurationMenuModifiers(), 32);
        if (row.modifiers != 0)
            control.setConfigurationMenuModifiers(juce::ModifierKeys(row.modifiers));
        // Menu::empty matches neither branch, which leaves the menu without entries, so even the
        // right press is refused.
        if (row.menu == Menu::learnItems)
            control.setMidiLearnRequest(&listener, target(3), nullptr);
        else if (row.menu == Menu::subMenuOnly)
        {
            juce::PopupMenu sub;
            sub.addItem(1, "Inside");
            control.addConfigurationSubMenu("More", sub, true);
        }
        EXPECT_EQ(control.isConfigurationMenuTrigger(juce::ModifierKeys(row.pressed)), row.trigger);
    }
}

TEST(ConfigurationMenu, SeparatorsAreNeverLeadingOrDoubled)
{
    TestControl control;
    // With nothing above it the separator is dropped, so the menu stays empty and the right press
    // finds nothing to open.
    control.addConfigurationMenuSeparator();
    EXPECT_TRUE(texts(control.getConfigurationMenu()).empty());
    EXPECT_FALSE(control.isConfigurationMenuTrigger(juce::ModifierKeys(flags::right)));
    control.addConfigurationMenuItem("Copy", [] {});
    control.addConfigurationMenuSeparator();
    control.addConfigurationMenuSeparator();
    // The second separator in a row is dropped, but one at the end stays, ready for the next item.
    EXPECT_EQ(texts(control.getConfigurationMenu()), (std::vector<juce::String> { "Copy", "-" }));
    control.clearConfigurationMenu();
    EXPECT_TRUE(texts(control.getConfigurationMenu()).empty());
}

TEST(MidiLearnRequest, FirstRequestFillsTheMenuAndLaterOnesKeepIt)
{
    RecordingListener listener;
    TestControl control;
    control.setMidiLearnRequest(&listener, target(4), nullptr);
    EXPECT_EQ(texts(control.getConfigurationMenu()),
              (std::vector<juce::String> { "MIDI Learn - Preset", "MIDI Learn - Global", "-" }));

    control.addConfigurationMenuItem("Rename", [] {});
    // A listener is already set, so the menu is not rebuilt: "Rename" stays and the learn items
    // are not added twice.
    control.setMidiLearnRequest(&listener, target(9), nullptr);
    EXPECT_EQ(texts(control.getConfigurationMenu()),
              (std::vector<juce::String> { "MIDI Learn - Preset", "MIDI Learn - Global", "-", "Rename" }));

    ASSERT_TRUE(choose(control.getConfigurationMenu(), "MIDI Learn - Global"));
    ASSERT_EQ(listener.calls.size(), 1u);
    // The items were made while the target was 4, yet 9 arrives. An item must therefore look up
    // the target when it is chosen, not when it is added.
    EXPECT_EQ(listener.calls[0].request.target, 9);
}

TEST(MidiLearnRequest, EachItemSendsItsScopeWithTheTarget)
{
    const struct
    {
        const char* item;
        Corvane::int32 scope;
    } rows[] = { { "MIDI Learn - Preset", 0 }, { "MIDI Learn - Global", 1 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.item);
        RecordingListener listener;
        TestControl control;
        // Wider than 16 bits on purpose: a target cut to 16 bits on the way would arrive as 2.
        MidiLearnRequest t = target(0x10002);
        t.min = 0.25f;
        t.max = 0.75f;
        t.tap = true;
        control.setMidiLearnRequest(&listener, t, nullptr);
        ASSERT_TRUE(choose(control.getConfigurationMenu(), row.item));
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0].scope, row.scope);
        EXPECT_EQ(listener.calls[0].request.target, 0x10002);
        EXPECT_EQ(listener.calls[0].request.min, 0.25f);
        EXPECT_EQ(listener.calls[0].request.max, 0.75f);
        EXPECT_TRUE(listener.calls[0].request.tap);
        // No preparer was given, so the payload stays empty.
        EXPECT_TRUE(listener.calls[0].request.data.isNull());
    }
}

TEST(MidiLearnRequest, PreparerFillsTheSentPayloadOnly)
{
    RecordingListener listener;
    TestControl control;
    // Runs on the request about to be sent. It is handed over by address, so it is kept alive
    // until the item has been chosen.
    const MidiConfigurableControl::RequestPreparer preparer = [](MidiLearnRequest& r) {
        r.data = Corvane::Variant(Corvane::int32(42));
    };
    control.setMidiLearnRequest(&listener, target(2), &preparer);
    ASSERT_TRUE(choose(control.getConfigurationMenu(), "MIDI Learn - Preset"));
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_FALSE(listener.calls[0].request.data.isNull());
    EXPECT_EQ(listener.calls[0].request.data, Corvane::Variant(Corvane::int32(42)));
    // The preparer must work on a copy. If it wrote to the stored target, the payload of one
    // choice would still be there at the next.
    EXPECT_TRUE(control.getMidiLearnTarget().data.isNull());
}

TEST(MidiLearnRequest, WithoutListenerOrControlAChosenItemDoesNothing)
{
    RecordingListener listener;
    {
        TestControl control;
        control.setMidiLearnRequest(nullptr, target(5), nullptr);
        EXPECT_EQ(texts(control.getConfigurationMenu()).size(), 3u);
        // True means the item was found and run; without a listener its action has nobody to send
        // to.
        EXPECT_TRUE(choose(control.getConfigurationMenu(), "MIDI Learn - Preset"));

        // A call after one without a listener builds the menu afresh.
        control.addConfigurationMenuItem("Extra", [] {});
        control.setMidiLearnRequest(&listener, target(5), nullptr);
        // Three entries again, so "Extra" is gone. This is the opposite of a repeated request with
        // a listener in place, which keeps the added items.
        EXPECT_EQ(texts(control.getConfigurationMenu()).size(), 3u);
    }
    EXPECT_TRUE(listener.calls.empty());

    // A menu on screen holds copies of the actions; the control may go first.
    juce::PopupMenu shown;
    {
        TestControl control;
        control.setMidiLearnRequest(&listener, target(6), nullptr);
        // Copying a PopupMenu copies its items with their actions, so this menu can still be used
        // after the control is destroyed at the end of the block.
        shown = control.getConfigurationMenu();
    }
    EXPECT_TRUE(choose(shown, "MIDI Learn - Global"));
    // The item was found and run, but its control no longer exists. The action has to notice that
    // and send nothing, even though the listener itself is still alive.
    EXPECT_TRUE(listener.calls.empty());
}

TEST(StatusChecker, WithoutCheckerEntriesKeepTheirFlags)
{
    TestControl control;
    // Ticked from the start, so a refresh that cleared flags without a checker would show up in
    // the comparison.
    control.menu().addItem(5, "Ticked", true, true);
    control.addConfigurationSubMenu("Locked", juce::PopupMenu(), false);
    const auto before = entries(control.getConfigurationMenu());
    control.refreshConfigurationMenuItems();
    EXPECT_EQ(entries(control.getConfigurationMenu()), before);
}

TEST(StatusChecker, TwoEmptyTestsEnableAndUntickEveryTopLevelEntry)
{
    TestControl control;
    // Starts disabled and ticked, the reverse of what the refresh must leave.
    control.menu().addItem(5, "Ticked", false, true);
    control.addConfigurationMenuSeparator();
    control.addConfigurationSubMenu("Locked", juce::PopupMenu(), false);
    // A missing enabled test means enabled and a missing ticked test means not ticked; neither
    // means "leave as it is". The checker is passed by address and stays alive through the
    // refresh.
    const Checker checker({}, {});
    control.setConfigurationMenuItemStatusChecker(&checker);
    control.refreshConfigurationMenuItems();
    EXPECT_EQ(entries(control.getConfigurationMenu()),
              (std::vector<Entry> { { "Ticked", true, false }, { "-", true, false }, { "Locked", true, false } }));
}

TEST(StatusChecker, GlobalOnlyCheckerDisablesExactlyThePresetBinding)
{
    RecordingListener listener;
    TestControl control;
    control.setMidiLearnRequest(&listener, target(1), nullptr);
    // Near misses: other case, a trailing space, a shorter text and an unrelated one. All must
    // stay enabled, so the match is on the whole text and is case-sensitive.
    for (const char* text : { "midi learn - preset", "MIDI Learn - Preset ", "MIDI Learn", "Rename" })
        control.addConfigurationMenuItem(text, [] {});
    // Loses its tick in the refresh, because this checker has no ticked test.
    control.menu().addItem(7, "Was ticked", true, true);
    control.setConfigurationMenuItemStatusChecker(&MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker());
    control.refreshConfigurationMenuItems();
    EXPECT_EQ(entries(control.getConfigurationMenu()), (std::vector<Entry> {
                                                           { "MIDI Learn - Preset", false, false },
                                                           { "MIDI Learn - Global", true, false },
                                                           { "-", true, false },
                                                           { "midi learn - preset", true, false },
                                                           { "MIDI Learn - Preset ", true, false },
                                                           { "MIDI Learn", true, false },
                                                           { "Rename", true, false },
                                                           { "Was ticked", true, false },
                                                       }));
}

TEST(StatusChecker, SubMenuEntriesAreNotVisited)
{
    TestControl control;
    juce::PopupMenu sub;
    sub.addItem(1, "MIDI Learn - Preset", true, true);
    sub.addItem(2, "Off", false, false);
    control.addConfigurationSubMenu("More", sub, true);
    std::vector<juce::String> asked;
    // Answers disabled and ticked for whatever it is asked. Either sub-menu entry would change if
    // it were visited: the first would lose its enabled flag and the second would gain a tick.
    const Checker checker(
        [&](int, const juce::String& text) {
            asked.push_back(text);
            return false;
        },
        [](int, const juce::String&) { return true; });
    control.setConfigurationMenuItemStatusChecker(&checker);
    control.refreshConfigurationMenuItems();
    // One question for the whole menu: the sub-menu's own entry is asked about, its contents are
    // not.
    EXPECT_EQ(asked, (std::vector<juce::String> { "More" }));
    juce::PopupMenu::MenuItemIterator top(control.getConfigurationMenu());
    ASSERT_TRUE(top.next());
    ASSERT_NE(top.getItem().subMenu, nullptr);
    EXPECT_EQ(entries(*top.getItem().subMenu),
              (std::vector<Entry> { { "MIDI Learn - Preset", true, true }, { "Off", false, false } }));
}

TEST(StatusChecker, RemovingTheCheckerKeepsTheLastRefresh)
{
    TestControl control;
    control.addConfigurationMenuItem("Save", [] {});
    control.addConfigurationMenuItem("Delete", [] {});
    // Gives the two items opposite flags, both unlike the enabled and unticked state they were
    // added with, so a later reset of either would be seen.
    const Checker checker([](int, const juce::String& text) { return text != "Delete"; },
                          [](int, const juce::String& text) { return text == "Save"; });
    control.setConfigurationMenuItemStatusChecker(&checker);
    control.refreshConfigurationMenuItems();
    const std::vector<Entry> refreshed { { "Save", true, true }, { "Delete", false, false } };
    EXPECT_EQ(entries(control.getConfigurationMenu()), refreshed);
    // Without a checker a refresh changes nothing, so the flags from the last one remain; they do
    // not go back to how the items were added.
    control.setConfigurationMenuItemStatusChecker(nullptr);
    control.refreshConfigurationMenuItems();
    EXPECT_EQ(entries(control.getConfigurationMenu()), refreshed);
}

TEST(StatusChecker, SharedCheckerAnswersAlikeAndReflectsTheMomentOfShowing)
{
    bool locked = false;
    // Reads locked by reference at each refresh. While it is true "Save" is disabled and "Load"
    // stays enabled; the missing ticked test leaves both unticked.
    const Checker checker([&](int, const juce::String& text) { return ! (locked && text == "Save"); }, {});
    TestControl a, b;
    for (auto* control : { &a, &b })
    {
        control->addConfigurationMenuItem("Save", [] {});
        control->addConfigurationMenuItem("Load", [] {});
        control->setConfigurationMenuItemStatusChecker(&checker);
    }
    // The return to false shows that a disabled item is enabled again by the next refresh.
    for (bool state : { false, true, false })
    {
        SCOPED_TRACE(state);
        locked = state;
        a.refreshConfigurationMenuItems();
        b.refreshConfigurationMenuItems();
        EXPECT_EQ(entries(a.getConfigurationMenu()), entries(b.getConfigurationMenu()));
        EXPECT_EQ(entries(a.getConfigurationMenu())[0].enabled, ! state);
    }
}

TEST(StatusChecker, GlobalOnlyCheckerIsOneObjectFromConcurrentFirstCalls)
{
    // One slot per thread, so the threads share no element and need no lock. The size must match
    // the thread count passed below.
    std::array<const Checker*, 8> seen {};
    Corvane::test::runTogether(8, [&](int t) {
        seen[static_cast<size_t>(t)] = &MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker();
    });
    // Compares addresses, so equal checkers built separately would still fail.
    for (const auto* checker : seen)
        EXPECT_EQ(checker, seen[0]);
    ASSERT_TRUE(seen[0]->isItemEnabled);
    EXPECT_FALSE(seen[0]->isItemTicked);
}

TEST_F(ControlsTest, RightPressDragAndReleaseNeverMoveTheControl)
{
    RecordingListener listener;
    // Tries a rotary and a linear slider, as the right button must leave both alone.
    for (auto style : { juce::Slider::RotaryVerticalDrag, juce::Slider::LinearVertical })
    {
        SliderMidiAware slider(style, "knob");
        slider.setSize(60, 60);
        // Fills the menu, since a right press on an empty one is not a trigger and the test would
        // miss the case it is about.
        slider.setMidiLearnRequest(&listener, target(1), nullptr);
        // Set before the callbacks are attached and without notification, so both counters start
        // from zero.
        slider.setValue(0.3, juce::dontSendNotification);
        int drags = 0, changes = 0;
        slider.onDragStart = [&] { ++drags; };
        slider.onValueChange = [&] { ++changes; };
        const auto start = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown(mouseEvent(slider, start, flags::right, start));
        // From the centre at (30, 30) up to (30, -10), beyond the slider's top edge, with the
        // right button still held.
        slider.mouseDrag(mouseEvent(slider, start.translated(0.0f, -40.0f), flags::right, start, 1, true));
        // The release opens the menu, which needs a display.
        if (Corvane::test::displayReadyForWindows)
        {
            slider.mouseUp(mouseEvent(slider, start.translated(0.0f, -40.0f), flags::right, start, 1, true));
            // Closes this pass's menu and lets its messages run, so it is not still open when the
            // next slider is pressed.
            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessages();
        }
        EXPECT_EQ(slider.getValue(), 0.3);
        EXPECT_EQ(drags, 0);
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(ControlsTest, RightReleaseOpensTheMenu)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "opening a menu needs a display";
    RecordingListener listener;
    SliderMidiAware slider(juce::Slider::RotaryVerticalDrag, "knob");
    slider.setSize(60, 60);
    slider.setMidiLearnRequest(&listener, target(1), nullptr);
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Starting from zero makes sure that a modal component counted after the release comes from
    // this menu.
    EXPECT_EQ(modal.getNumModalComponents(), 0);
    // No movement between press and release, so this is a plain right click.
    pressDragRelease(slider, flags::right, 0.0f, 0.0f);
    // The menu is modal from the moment it opens. On a display without a
    // window manager its own timer may close it again while messages run.
    EXPECT_GT(modal.getNumModalComponents(), 0);
    pumpMessages();
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu goes away through messages, so the test runs them until the count is back to zero.
    EXPECT_TRUE(pumpUntil([&] { return modal.getNumModalComponents() == 0; }));
    // Dismissing the menu is not a choice, so no learn request may have been sent.
    EXPECT_TRUE(listener.calls.empty());
}
