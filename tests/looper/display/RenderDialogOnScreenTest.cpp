#include "looper/LooperTestSupport.h"
#include "looper/ui/RenderOptionsComponent.h"
#include "support/UiPainting.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <gtest/gtest.h>

// Last: Xlib defines names (Bool) that other headers use.
#include "support/TestDisplay.h"
#undef KeyPress

namespace
{
class OnScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "the real dialog needs a display";
        LooperTest::ensureMessageManager();
    }

    PraxelLookAndFeelImpl lookAndFeel;
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
};

juce::Component* findOnDesktop(const std::function<bool(juce::Component&)>& test)
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent(i); c != nullptr && test(*c))
            return c;
    return nullptr;
}

using LooperTest::pumpFor;
using LooperTest::pumpUntil;
} // namespace

// Shown in a window, the dialog is modal with the dimmer right behind it;
// the close button hides both and ends the modal state.
TEST_F(OnScreenTest, TheDialogIsModalOverItsDimmerUntilClosed)
{
    auto engine = LooperTest::makeEngine();
    juce::Component window;
    window.setSize(800, 500);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    RenderOptionsComponent dialog(*engine);
    window.addChildComponent(dialog);
    dialog.setCentrePosition(400, 250);

    dialog.setVisible(true);
    EXPECT_TRUE(dialog.isCurrentlyModal(false));
    ASSERT_EQ(window.getNumChildComponents(), 2);
    EXPECT_EQ(window.getIndexOfChildComponent(&dialog), 1);
    auto* dimmer = window.getChildComponent(0);
    EXPECT_NE(dynamic_cast<VorloUI::BackgroundDimmer*>(dimmer), nullptr);
    EXPECT_EQ(dimmer->getBounds(), window.getLocalBounds());

    VorloUI::ButtonClose* close = nullptr;
    for (auto* c : dialog.getChildren())
        if (auto* b = dynamic_cast<VorloUI::ButtonClose*>(c))
            close = b;
    ASSERT_NE(close, nullptr);
    close->triggerClick();
    pumpFor(50);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isCurrentlyModal(false));
    EXPECT_EQ(window.getNumChildComponents(), 1);

    // Shown again and hidden by Escape, the close button's shortcut.
    dialog.setVisible(true);
    EXPECT_TRUE(dialog.isCurrentlyModal(false));
    EXPECT_TRUE(close->isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::escapeKey)));
    dialog.setVisible(false);
    EXPECT_EQ(window.getNumChildComponents(), 1);
    window.removeChildComponent(&dialog);
}

// The real alert and the real folder chooser open on the display.
TEST_F(OnScreenTest, TheNativeAlertAndChooserOpen)
{
    VorloUI::Alerts::getNative().showMessage(juce::MessageBoxIconType::WarningIcon, "Error",
                                             "Invalid render time selection", "Close", nullptr);
    const auto findAlert = [] {
        return findOnDesktop([](juce::Component& c) { return dynamic_cast<juce::AlertWindow*>(&c) != nullptr; });
    };
    EXPECT_TRUE(pumpUntil([&] { return findAlert() != nullptr && findAlert()->isShowing(); }));
    auto* alert = findAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isShowing());
    auto shots = Corvane::test::saveSnapshots(*alert, "looper", "native-alert");
    EXPECT_TRUE(shots.saved);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpFor(100);

    {
        auto chooser = VorloUI::FolderChooser::createNative();
        bool called = false;
        chooser->chooseFolder("Selecte render folder...", juce::File::getSpecialLocation(juce::File::tempDirectory),
                              "*.vrp", [&called](const juce::File&) { called = true; });
        pumpFor(300);
        // Without zenity or kdialog, JUCE shows its own browser in a window of the desktop.
        auto* browser = findOnDesktop([](juce::Component& c) { return c.isShowing() && dynamic_cast<juce::AlertWindow*>(&c) == nullptr; });
        if (browser != nullptr)
            Corvane::test::saveSnapshots(*browser, "looper", "native-folder-chooser");
        EXPECT_FALSE(called);
    }
    // Deleting the chooser closes it, having chosen nothing.
    pumpFor(100);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpFor(50);
}
