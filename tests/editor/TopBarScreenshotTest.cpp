#include "TopBarFixture.h"

#include "support/UiPainting.h"

#include <typeinfo>
#include <vector>

using namespace EditorTest;

namespace
{
// The popup menu windows on the desktop, newest last.
std::vector<juce::Component*> menuWindows(const juce::Component& besides)
{
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component* c = desktop.getComponent(i); c != &besides && c->isVisible()
            && juce::String(typeid(*c).name()).contains("MenuWindow"))
            windows.push_back(c);
    return windows;
}

// The newest menu window at 1x and 2x (the snapshot's scale factor 2). The
// window is taken before any message is dispatched where it is already up: a
// menu's timer dismisses it once the X server reports the process unfocused,
// which under load can happen between its opening and the picture.
juce::Image saveMenu(const juce::Component& editor, const juce::String& name)
{
    std::vector<juce::Component*> windows = menuWindows(editor);
    if (windows.empty())
    {
        dispatchPendingMessages();
        windows = menuWindows(editor);
    }
    if (windows.empty())
        return {};
    juce::Component& menu = *windows.back();
    const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(menu, "editor", name.toStdString());
    EXPECT_TRUE(shots.saved) << name;
    EXPECT_EQ(shots.twoX.getWidth(), 2 * shots.oneX.getWidth()) << name;
    return shots.oneX;
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchPendingMessages();
}
} // namespace

// The preset list and the settings menu as they open over the editor.
TEST_F(TopBarTest, ThePresetMenuAndTheSettingsMenuOnScreen)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "menus open on a display";
    addBank("Factory", 3, true);
    addBank("One", 1, false);
    addBank("Twenty", 20, false);
    addBank("TwentyOne", 21, false);
    select(3, 2);
    Editor& e = openTopBar();
    e.setSize(1600, 900);
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    e.onIdle();

    e.getPresetSelector().showPopup();
    const juce::Image root = saveMenu(e, "preset-menu");
    ASSERT_TRUE(root.isValid()) << "the preset menu opened";
    EXPECT_GT(root.getHeight(), 60);
    closeMenus();

    // A bank's list in two columns, as its sub-menu shows it.
    const juce::PopupMenu menu = e.getTopBar().getPresetMenu().build();
    const juce::PopupMenu::Item* user = findItem(menu, "My Presets");
    ASSERT_NE(user, nullptr);
    const juce::PopupMenu::Item* bank = findItem(*user->subMenu, "TwentyOne");
    ASSERT_NE(bank, nullptr);
    bank->subMenu->showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&e.getPresetSelector()));
    const juce::Image rows = saveMenu(e, "preset-menu-bank");
    ASSERT_TRUE(rows.isValid());
    EXPECT_GT(rows.getWidth(), rows.getHeight() / 2) << "two columns";
    closeMenus();

    {
        StandaloneScope standalone;
        e.getTopBar()
            .buildSettingsMenu(true, true)
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&e.getSettingsButton()).withMinimumWidth(128));
        const juce::Image settings = saveMenu(e, "settings-menu");
        ASSERT_TRUE(settings.isValid()) << "the settings menu opened";
        EXPECT_GE(settings.getWidth(), 128);
        closeMenus();
    }
    e.removeFromDesktop();
}

// The top bar at both editor scales, with the routing locked and a preset
// that was never saved (its arrow red).
TEST_F(TopBarTest, TheTopBarLockedOverATemporaryPreset)
{
    addBank("Mine", 2, false);
    addTemporary(0, "Never saved");
    select(0, 2);
    for (const double scale : { 1.0, 2.0 })
    {
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        setSession(Text::routingLocked, Corvane::Variant("MONO"));
        Editor& e = openTopBar();
        e.onIdle();
        ASSERT_TRUE(e.getRoutingLockButton().getToggleState());
        const int barHeight = static_cast<int>(80 * scale);
        const juce::Image bar = e.createComponentSnapshot({ 0, 0, e.getWidth(), barHeight }, true, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(bar, Corvane::test::testArtefactsFolder().getChildFile("editor").getChildFile(
                                                    "topbar-locked-temporary-" + juce::String(scale) + ".png")));
        // The look-and-feel draws the arrow, where it has one, in this colour.
        EXPECT_EQ(e.getPresetSelector().findColour(juce::ComboBox::arrowColourId), juce::Colours::red);
        EXPECT_EQ(e.getPresetSelector().getText(), "Never saved");
    }
    setSession(Text::routingLocked, Corvane::Variant());
}

// The standalone top bar with no device and one output: the tempo box shows
// the program's tempo, the routing box the one routing the output allows.
TEST_F(MainEditorTest, TheStandaloneTopBarWithoutADevice)
{
    StandaloneScope standalone;
    application.reset();
    app().setPlayConfigDetails(1, 1, 44100.0, 512);
    ASSERT_TRUE(app().setProgramMetadata(Text::routing, Corvane::Variant("STEREO")).ok);
    ASSERT_TRUE(app().setProgramMetadata(Text::presetBpm, Corvane::Variant(97.26)).ok);
    setSession(Text::guiScalingFactor, Corvane::Variant(1.0));
    Editor& e = openEditor();
    e.onIdle();
    ASSERT_EQ(e.getTempoField().getText(), "97.3");
    ASSERT_EQ(e.getRoutingSelector().getText(), "MONO");
    const juce::Rectangle<int> bar(0, 0, e.getWidth(), 80);
    const juce::File folder = Corvane::test::testArtefactsFolder().getChildFile("editor");
    for (const float scale : { 1.0f, 2.0f })
    {
        const juce::Image image = e.createComponentSnapshot(bar, true, scale);
        EXPECT_EQ(image.getWidth(), static_cast<int>(static_cast<float>(bar.getWidth()) * scale));
        EXPECT_TRUE(Corvane::test::writePng(image, folder.getChildFile("topbar-standalone-no-device-"
                                                                       + juce::String(static_cast<int>(scale)) + "x.png")));
    }
}
