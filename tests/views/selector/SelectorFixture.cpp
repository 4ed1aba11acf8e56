/*
 * Builds the ground the selector tests stand on, in layers: one environment for the whole run sets
 * folders, resources and JUCE, each test gets its own application, and on-screen tests add a host
 * window. The layers come down in reverse, view before application and JUCE before the folder.
 * Pending messages are run in between, while the application still exists.
 */
#include "SelectorFixture.h"

#include "framework/juce_ext/JuceConversions.h"
#include "support/GeneratedResources.h"
#include "ui/lookandfeel/Theme.h"

// Last: Xlib defines names that other headers use.
#include "support/DisplayInput.h"

namespace
{
// The product's folders under one temporary root with the build's archives,
// fixed before anything resolves a folder.
class SelectorEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<Corvane::test::TempFolder>();
        ASSERT_TRUE(Corvane::test::useGeneratedResources(*root, BRELANZA_GENERATED_RESOURCES_DIR));
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        gui.reset();
        root.reset();
    }

private:
    std::unique_ptr<Corvane::test::TempFolder> root;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// googletest owns and deletes the environment; registering it at static initialisation gets it in
// before the tests are run.
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new SelectorEnvironment);
} // namespace

namespace selector_test
{

// These wrappers keep DisplayInput.h, and the Xlib names it brings, out of the shared header.
bool displayReady()
{
    return Corvane::test::displayReadyForWindows;
}

void clickThroughPeer(juce::Component& component, juce::Point<int> localPosition)
{
    Corvane::test::clickThroughPeer(component, localPosition);
}

void strikeEscapeThroughDisplay(juce::Component& component)
{
    Corvane::test::strikeEscapeThroughDisplay(component);
}

SelectorTest::SelectorTest()
{
    // The cache is shared by the whole process, so settings left by an earlier test could
    // otherwise reach this one.
    PraxelController::DefaultModelSettingsCache::getInstance().clear();
    application = std::make_unique<PraxelAudioApplication>();
}

SelectorTest::~SelectorTest()
{
    dispatchPending();
    application.reset();
}

juce::String SelectorTest::modelIn(Praxel::Slot::Value slot)
{
    auto* instance = controller().getSlotInstance(slot);
    if (instance == nullptr)
        return "(empty)";
    return Praxel::Model::getDescriptor(instance->getModel())->getName();
}

HostView::HostView(PraxelAudioApplication& application, Praxel::Slot::Value slot, const ModelSelectorLayout& layout)
    : AudioApplicationEditor(application, Corvane::String("SelectorHost")), selector(application, slot, layout)
{
    addChildComponent(selector);
    selector.addChangeListener(&closes);
    setBaseSize(1600, 900);
}

HostView::~HostView()
{
    // closes is declared after selector and so is destroyed before it.
    selector.removeChangeListener(&closes);
}

void HostView::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getBackgroundColour());
}

void HostView::layout()
{
    if (auto* helper = getResizeHelper())
        helper->setTopLeftPosition(selector, 0, 80);
}

void HostView::open()
{
    selector.setAlwaysOnTop(true);
    selector.setVisible(true);
    // Comes after setVisible, as a hidden component cannot take the focus; the last false keeps
    // JUCE from deleting selector, which is a member.
    selector.enterModalState(true, nullptr, false);
}

void OnScreenSelectorTest::SetUp()
{
    if (! displayReady())
        GTEST_SKIP() << "needs a display";
}

void OnScreenSelectorTest::TearDown()
{
    // Still null when SetUp skipped the test, since TearDown runs then too.
    if (view != nullptr)
    {
        if (view->selector.isCurrentlyModal())
            view->selector.exitModalState(0);
        view.reset();
    }
    dispatchPending();
}

HostView& OnScreenSelectorTest::host(Praxel::Slot::Value slot, const ModelSelectorLayout& layout)
{
    view = std::make_unique<HostView>(app(), slot, layout);
    view->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    view->setVisible(true);
    pump();
    return *view;
}
} // namespace selector_test
