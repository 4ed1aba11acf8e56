#pragma once

#include "framework/juce_ext/editors/AudioApplicationEditor.h"
#include "support/LifetimeTracker.h"
#include "support/MessageLoop.h"
#include "support/UiPainting.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::test
{
// Every component below (and with) the root, depth first.
inline void forEachComponent(juce::Component& root, const std::function<void(juce::Component&)>& visit)
{
    visit(root);
    for (auto* child : root.getChildren())
        forEachComponent(*child, visit);
}

class TeardownDriver;

// One way of ending an owner: directly, through one of its polymorphic bases,
// or by closing the window whose content it is.
template <typename Owner>
struct TeardownWay
{
    std::string name;
    std::function<void(Owner*, TeardownDriver&)> destroy;
    bool inWindow = false;

    static TeardownWay direct()
    {
        return { "directly", [](Owner* owner, TeardownDriver&) { delete owner; } };
    }

    // The C-style cast reaches private bases too, as the listener lists and
    // models that hand these pointers around do.
    template <typename Base>
    static TeardownWay through(const std::string& baseName)
    {
        static_assert(std::has_virtual_destructor_v<Base>, "deleting through a base needs its virtual destructor");
        return { "through " + baseName, [](Owner* owner, TeardownDriver&) { delete (Base*) owner; } };
    }

    static TeardownWay closingWindow();
};

// What an owner goes through before it is torn down.
struct TeardownUse
{
    bool show = true;      // on the desktop, visible
    bool dragKnobs = true; // every slider below it pressed, dragged and released
    int idleTicks = 3;     // forced idle ticks of every application editor below it
    int runMs = 40;        // message loop before the teardown: timers, vertical blanks
    bool snapshot = true;  // test-artefacts/ui/teardown-NAME-1x.png and -2x.png
    int afterMs = 40;      // message loop after the teardown, around the pokes
    // Awaited (message loop running, deadline of seconds) after runMs: what
    // must have happened before the teardown, such as a timer's first tick.
    std::function<bool()> readyForTeardown;
    // Last, just before the snapshot: e.g. leave a change message pending.
    std::function<void()> beforeTeardown;
};

// Builds nothing itself: the test makes the owner, the driver uses it, saves
// it as test-artefacts/ui/teardown-NAME-1x.png and -2x.png, tears it down in
// the chosen way, then keeps the message loop running and sends mouse events
// to every component it was asked to watch that still exists.
class TeardownDriver
{
public:
    explicit TeardownDriver(LifetimeTracker& tracker) : tracker(tracker) {}
    ~TeardownDriver() { window.reset(); }

    // A component that must outlive the owner: poked after the teardown.
    void watch(juce::Component& survivor) { survivors.emplace_back(&survivor); }

    template <typename Owner>
    void run(const std::string& name, Owner* owner, const TeardownWay<Owner>& way, const TeardownUse& use = {})
    {
        juce::Component& component = *owner;
        if (component.getWidth() <= 0 || component.getHeight() <= 0)
            component.setSize(juce::jmax(component.getWidth(), 120), juce::jmax(component.getHeight(), 60));
        if (way.inWindow)
            putInWindow(component);
        else if (use.show)
            showOnDesktop(component);
        if (use.dragKnobs)
            dragSliders(component);
        for (int i = 0; i < use.idleTicks; ++i)
            forEachComponent(component, [](juce::Component& c) {
                if (auto* editor = dynamic_cast<Corvane::juce_ext::AudioApplicationEditor*>(&c))
                    editor->handleIdleTick(true);
            });
        if (use.runMs > 0)
            runMessageLoop(use.runMs);
        if (use.readyForTeardown)
        {
            EXPECT_TRUE(runMessageLoopUntil(use.readyForTeardown)) << name << " was never ready for its teardown";
        }
        if (use.beforeTeardown)
            use.beforeTeardown();
        if (use.snapshot)
            snapshots = saveSnapshots(component, "ui", "teardown-" + name);
        tracker.note("destroying " + name + " " + way.name);
        way.destroy(owner, *this);
        tracker.note("destroyed " + name);
        afterTeardown(use.afterMs);
    }

    // The message loop keeps running and every watched survivor gets mouse
    // events, through a window of its own when it has none.
    void afterTeardown(int milliseconds = 40)
    {
        runMessageLoop(milliseconds);
        for (auto& survivor : survivors)
            if (auto* c = survivor.getComponent())
                poke(*c);
        runMessageLoop(milliseconds / 2);
    }

    static void poke(juce::Component& target)
    {
        if (target.getWidth() <= 0 || target.getHeight() <= 0)
            return;
        auto* top = target.getTopLevelComponent();
        const bool wasOnDesktop = top->isOnDesktop();
        if (! wasOnDesktop)
        {
            top->addToDesktop(juce::ComponentPeer::windowIsTemporary);
            top->setVisible(true);
        }
        if (auto* peer = top->getPeer())
        {
            const auto centre = top->getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
            juce::Desktop::setMousePosition(top->localPointToGlobal(centre).roundToInt());
            const auto send = [&](juce::Point<float> at, juce::ModifierKeys mods) {
                peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            };
            const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
            send(centre, {});
            send(centre, left);
            send(centre + juce::Point<float>(3.0f, 2.0f), left);
            send(centre, {});
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = 0.2f;
            peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, centre,
                                   juce::Time::currentTimeMillis(), wheel);
            send(centre + juce::Point<float>(1000.0f, 1000.0f), {});
        }
        if (! wasOnDesktop && top->isOnDesktop())
            top->removeFromDesktop();
    }

    // Presses every slider below the root, drags it up and releases it.
    static void dragSliders(juce::Component& root)
    {
        forEachComponent(root, [](juce::Component& c) {
            auto* slider = dynamic_cast<juce::Slider*>(&c);
            if (slider == nullptr || slider->getWidth() <= 0 || slider->getHeight() <= 0)
                return;
            const auto start = slider->getLocalBounds().getCentre().toFloat();
            const auto stamp = juce::Time::getCurrentTime();
            const auto event = [&](juce::Point<float> at, int flags, bool dragged) {
                return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                        juce::ModifierKeys(flags), juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                        juce::MouseInputSource::defaultTiltY, slider, slider, stamp, start, stamp, 1,
                                        dragged);
            };
            const int left = juce::ModifierKeys::leftButtonModifier;
            slider->mouseDown(event(start, left, false));
            slider->mouseDrag(event(start + juce::Point<float>(0.0f, -20.0f), left, true));
            slider->mouseUp(event(start + juce::Point<float>(0.0f, -20.0f), left, true));
        });
    }

    static void showOnDesktop(juce::Component& component)
    {
        component.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        component.setVisible(true);
    }

    // The owner becomes the owned content of a window on the desktop.
    void putInWindow(juce::Component& content)
    {
        window = std::make_unique<juce::DocumentWindow>("teardown", juce::Colours::black,
                                                        juce::DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar(false);
        window->setContentOwned(&content, true);
        window->setVisible(true);
    }

    void closeWindow() { window.reset(); }
    juce::DocumentWindow* getWindow() const noexcept { return window.get(); }

    // The pictures taken just before the last teardown.
    const Snapshots& lastSnapshots() const noexcept { return snapshots; }

private:
    LifetimeTracker& tracker;
    std::vector<juce::Component::SafePointer<juce::Component>> survivors;
    std::unique_ptr<juce::DocumentWindow> window;
    Snapshots snapshots;
};

// An editor of the harness's own on an application: it owns what the test
// gives it and shows it where the test puts it, so that a popup or a view can
// be opened inside an editor window and closed with it.
class TeardownHostEditor : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    TeardownHostEditor(Corvane::juce_ext::AudioApplication& application, int width, int height)
        : AudioApplicationEditor(application, "teardown host")
    {
        setBaseSize(width, height);
    }

    // Owned from now on; children are deleted last given, first.
    template <typename Child>
    Child& own(std::unique_ptr<Child> child, juce::Rectangle<int> bounds, bool visible = true)
    {
        Child& added = *child;
        added.setBounds(bounds);
        addChildComponent(added);
        children.add(child.release());
        added.setVisible(visible);
        return added;
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff181818)); }

private:
    juce::OwnedArray<juce::Component> children;
};

template <typename Owner>
TeardownWay<Owner> TeardownWay<Owner>::closingWindow()
{
    return { "closing its window", [](Owner*, TeardownDriver& driver) { driver.closeWindow(); }, true };
}
} // namespace Corvane::test
