/*
 * Stresses the adding and removing of listeners while other threads send notifications, and checks
 * the limits of the listener list. A checked listener marks itself dead in its destructor and
 * counts calls that arrive afterwards, so a removal that returns too early shows up as a count
 * above zero. The remaining cases cover a full list, duplicates, and a listener that removes
 * itself during its own call.
 */
#include "framework/components/ProgrammableComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Corvane;

namespace
{
// Poisoned on destruction: a call after that is a notification that outlived
// the removal (and, under the address sanitizer, a use after free).
class CheckedListener : public ProgrammableComponent::ParameterChangeListener
{
public:
    explicit CheckedListener(std::atomic<long>& lateCalls) : late(lateCalls) {}
    ~CheckedListener() override { alive.store(false); }

    void onParameterValueChanged(ProgrammableComponent&, int, float) override { check(); }
    void onMetadataValueChanged(ProgrammableComponent&, const String&, const Variant&) override { check(); }

private:
    void check()
    {
        if (!alive.load())
            late.fetch_add(1);
        calls.fetch_add(1);
    }

    std::atomic<bool> alive { true };
    std::atomic<long> calls { 0 };
    // Refers to a counter owned by the test, because the count must still be readable when the
    // listener is gone.
    std::atomic<long>& late;
};

TEST(ListenerRegistration, RemovedListenerIsNeverCalledAfterRemovalReturns)
{
    ProgrammableComponent component("Component", 4);
    std::atomic<long> late { 0 };
    std::atomic<bool> stop { false };

    // A listener that stays, so notifications always walk a populated list.
    CheckedListener resident(late);
    ASSERT_TRUE(component.addParameterChangeListener(&resident));

    std::vector<std::thread> notifiers;
    // Each thread sets a parameter of its own, so notifications can overlap with one another as
    // well as with the registrations below.
    for (int t = 0; t < 2; ++t)
        notifiers.emplace_back([&, t] {
            int i = 0;
            while (!stop.load())
            {
                component.setParameterValue(t, static_cast<float>(i % 100) * 0.01f);
                ++i;
            }
        });

    for (int round = 0; round < 3000; ++round)
    {
        auto listener = std::make_unique<CheckedListener>(late);
        ASSERT_TRUE(component.addParameterChangeListener(listener.get()));
        component.removeParameterChangeListener(listener.get());
        // Destroyed straight after the removal, so removeParameterChangeListener must not return
        // while a notification is still using this listener.
        listener.reset();
    }
    stop.store(true);
    // Joined before the count is read, so no notification is still on its way. The one listener
    // left is the resident.
    for (auto& t : notifiers)
        t.join();

    EXPECT_EQ(late.load(), 0);
    EXPECT_EQ(component.getNumParameterChangeListeners(), 1);
}

TEST(ListenerRegistration, CapacityIsBoundedAndDuplicatesAreIgnored)
{
    ProgrammableComponent component("Component", 1);
    std::atomic<long> late { 0 };
    std::vector<std::unique_ptr<CheckedListener>> listeners;
    for (int i = 0; i < ProgrammableComponent::maxListeners; ++i)
    {
        listeners.push_back(std::make_unique<CheckedListener>(late));
        EXPECT_TRUE(component.addParameterChangeListener(listeners.back().get()));
    }
    // The list is full at this point, so a duplicate has to be recognised before the capacity is
    // tested. It reports success and takes no second place.
    EXPECT_TRUE(component.addParameterChangeListener(listeners.front().get()));
    CheckedListener oneTooMany(late);
    EXPECT_FALSE(component.addParameterChangeListener(&oneTooMany));
    EXPECT_FALSE(component.addParameterChangeListener(nullptr));
    EXPECT_EQ(component.getNumParameterChangeListeners(), ProgrammableComponent::maxListeners);

    // A freed place is taken again.
    component.removeParameterChangeListener(listeners[3].get());
    EXPECT_TRUE(component.addParameterChangeListener(&oneTooMany));
    component.removeParameterChangeListener(&oneTooMany);
    // The listener at index 3 was removed above, so this loop also removes one that is no longer
    // registered, which must change nothing.
    for (auto& l : listeners)
        component.removeParameterChangeListener(l.get());
    EXPECT_EQ(component.getNumParameterChangeListeners(), 0);
}

// Removing itself from within its own notification must not wait for itself.
class SelfRemovingListener : public ProgrammableComponent::ParameterChangeListener
{
public:
    void onParameterValueChanged(ProgrammableComponent& source, int, float) override
    {
        ++calls;
        source.removeParameterChangeListener(this);
    }
    void onMetadataValueChanged(ProgrammableComponent&, const String&, const Variant&) override {}
    int calls = 0;
};

TEST(ListenerRegistration, ListenerMayRemoveItselfWhileNotified)
{
    ProgrammableComponent component("Component", 1);
    SelfRemovingListener listener;
    component.addParameterChangeListener(&listener);
    component.setParameterValue(0, 0.2f);
    component.setParameterValue(0, 0.3f);
    // The first change reaches the listener, which takes itself off the list during the call; the
    // second finds nobody, so the count stays at 1.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(component.getNumParameterChangeListeners(), 0);
}
} // namespace
