// Its own executable: it replaces the global allocation functions to count
// what stays allocated.
#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>

namespace
{
// Blocks handed out by the operators below and not yet returned. Relaxed order is enough, as only
// the number matters and no other data is published through it.
std::atomic<long> liveBlocks {0};

void* allocate(std::size_t size, std::size_t alignment)
{
    // Plain operators pass alignment 0 and so take the malloc branch, where a size of 0 becomes 1
    // because malloc(0) may return null. The other branch rounds the size up to a multiple of the
    // alignment: 100 bytes at 32 become 128.
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size == 0 ? 1 : size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    // Counted only once the allocation has succeeded, so a bad_alloc leaves the number unchanged.
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void release(void* p) noexcept
{
    // Deleting null is legal and was never counted, so it must not lower the number.
    if (p == nullptr)
        return;
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}
} // namespace

// All these forms go through the same pair of functions, so a block counted by one operator is
// uncounted by whichever delete matches it.
void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form must report failure as null; an exception leaving a noexcept function would
    // end the program.
    try { return allocate(size, 0); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size, 0); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace
{
// A type of its own, so the handler below catches only the injected failure and any other
// exception fails the test.
struct ConstructionFailure : std::runtime_error
{
    ConstructionFailure() : std::runtime_error("construction failed") {}
};

// Fails the factory at each of its construction steps in turn (editor, each
// processor, each crossfader): the failure reaches the caller and everything
// made before it is gone.
TEST(PraxelModelFactoryFailure, AFailedStepLeavesNoInstanceAndNothingAllocated)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (int m = 0; m < Praxel::Model::numModels; ++m)
    {
        const auto model = Praxel::Model::fromIndex(m);
        const Corvane::String name = PraxelModelProcessors::getModelName(model);
        SCOPED_TRACE(name.toStdString());
        const PraxelModule::Factory factory = PraxelModelFactories::getFactory(model);
        // Whatever is made once per process (model tables, fonts) is made here.
        delete factory(name);

        int failAt = 0;
        // Pass n lets n steps succeed and throws at the next. The loop ends with the first pass in
        // which nothing throws, when failAt equals the number of steps: with three steps, passes 0
        // to 2 fail and pass 3 is complete.
        for (bool failed = true; failed; ++failAt)
        {
            int step = 0;
            PraxelModelProcessors::setConstructionHook([&step, failAt] {
                if (step++ == failAt)
                    throw ConstructionFailure();
            });
            // Read after the hook is set, so memory the hook itself may hold is part of the
            // baseline.
            const long before = liveBlocks.load();
            PraxelModule::Instance* instance = nullptr;
            failed = false;
            try
            {
                instance = factory(name);
            }
            catch (const ConstructionFailure&)
            {
                failed = true;
            }
            // Checked outside the handler, when the exception object and its message are already
            // destroyed and cannot distort the count.
            if (failed)
            {
                EXPECT_EQ(instance, nullptr);
                EXPECT_EQ(liveBlocks.load(), before) << "failing step " << failAt;
            }
            else
            {
                ASSERT_NE(instance, nullptr);
                delete instance;
                EXPECT_EQ(liveBlocks.load(), before);
                EXPECT_GE(failAt, 3); // editor and at least two processors
            }
            // The hook refers to this pass's local step counter, so it is removed before that goes
            // out of scope.
            PraxelModelProcessors::setConstructionHook({});
        }
    }
}
} // namespace
