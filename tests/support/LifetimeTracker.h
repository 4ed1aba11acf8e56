#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
    #define CORVANE_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #define CORVANE_TEST_ADDRESS_SANITIZER 1
    #endif
#endif

namespace Corvane::test
{
// Follows objects of a test through their lives: construction, the start of
// their teardown, the moment their memory is given back, and any call that
// reaches them after their teardown began.
//
// Objects are followed as Tracked<T>, a test subclass of the class under test.
// Under the address sanitizer a tracked object's memory is freed at once, so a
// late call is a use-after-free the sanitizer reports with both stacks.
// Without it, the memory is kept until the tracker goes, and a probe is put
// where the object's mouse-listener and slider-listener sides were: a late
// call through a stale pointer of either kind lands there and is logged
// instead of running into freed memory.
class LifetimeTracker
{
public:
    struct Record
    {
        std::string name;
        int constructions = 0;
        int teardowns = 0;
        int frees = 0;
        std::vector<std::string> callsAfterTeardown;

        bool alive() const noexcept { return constructions > teardowns; }
    };

    LifetimeTracker() = default;
    ~LifetimeTracker()
    {
        for (auto it = registry().begin(); it != registry().end();)
            it = it->second.tracker == this ? registry().erase(it) : std::next(it);
        for (void* block : buried)
            ::operator delete(block);
    }

    LifetimeTracker(const LifetimeTracker&) = delete;
    LifetimeTracker& operator=(const LifetimeTracker&) = delete;

    const Record& operator[](const std::string& name) const
    {
        for (const auto& r : records)
            if (r->name == name)
                return *r;
        static const Record none;
        return none;
    }
    const Record& record(int id) const { return *records.at(static_cast<std::size_t>(id)); }

    // Every event in order: "construct NAME", "teardown NAME", "free NAME",
    // "late NAME CALL", and what tests log themselves.
    const std::vector<std::string>& events() const noexcept { return log; }
    void note(const std::string& event) { log.push_back(event); }

    // Events of one kind, in order: the names after "teardown " for example.
    std::vector<std::string> namesOf(const std::string& kind) const
    {
        std::vector<std::string> names;
        const std::string prefix = kind + " ";
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0)
                names.push_back(e.substr(prefix.size()));
        return names;
    }

    int lateCalls() const
    {
        int count = 0;
        for (const auto& r : records)
            count += static_cast<int>(r->callsAfterTeardown.size());
        return count;
    }

    // Used by Tracked.
    int constructed(const std::string& name, void* object)
    {
        records.push_back(std::make_unique<Record>());
        records.back()->name = name;
        records.back()->constructions = 1;
        const int id = static_cast<int>(records.size()) - 1;
        registry()[object] = { this, id };
        log.push_back("construct " + name);
        return id;
    }
    void tornDown(int id)
    {
        auto& r = *records.at(static_cast<std::size_t>(id));
        ++r.teardowns;
        log.push_back("teardown " + r.name);
    }
    void called(int id, const char* call)
    {
        auto& r = *records.at(static_cast<std::size_t>(id));
        if (! r.alive())
        {
            r.callsAfterTeardown.emplace_back(call);
            log.push_back("late " + r.name + " " + call);
        }
    }

    // The class-specific operator delete of Tracked ends here.
    static void release(void* block, std::size_t size, std::ptrdiff_t mouseSide, std::ptrdiff_t sliderSide)
    {
        auto found = registry().find(block);
        LifetimeTracker* tracker = found != registry().end() ? found->second.tracker : nullptr;
        const int id = found != registry().end() ? found->second.id : -1;
        if (found != registry().end())
            registry().erase(found);
        if (tracker != nullptr)
        {
            auto& r = *tracker->records.at(static_cast<std::size_t>(id));
            ++r.frees;
            tracker->log.push_back("free " + r.name);
        }
#if CORVANE_TEST_ADDRESS_SANITIZER
        juce::ignoreUnused(mouseSide, sliderSide, size);
        ::operator delete(block);
#else
        if (tracker == nullptr)
        {
            ::operator delete(block);
            return;
        }
        tracker->buried.push_back(block);
        auto* base = static_cast<char*>(block);
        if (mouseSide >= 0)
            registry()[new (base + mouseSide) MouseProbe()] = { tracker, id };
        if (sliderSide >= 0 && sliderSide != mouseSide)
            registry()[new (base + sliderSide) SliderProbe()] = { tracker, id };
        juce::ignoreUnused(size);
#endif
    }

private:
    struct Where
    {
        LifetimeTracker* tracker = nullptr;
        int id = -1;
    };

    // Message thread only, like the components it follows.
    static std::map<const void*, Where>& registry()
    {
        static std::map<const void*, Where> addresses;
        return addresses;
    }

    static void lateCall(const void* probe, const char* call)
    {
        auto found = registry().find(probe);
        if (found != registry().end() && found->second.tracker != nullptr)
            found->second.tracker->called(found->second.id, call);
    }

    struct MouseProbe : juce::MouseListener
    {
        void mouseMove(const juce::MouseEvent&) override { lateCall(this, "mouseMove"); }
        void mouseEnter(const juce::MouseEvent&) override { lateCall(this, "mouseEnter"); }
        void mouseExit(const juce::MouseEvent&) override { lateCall(this, "mouseExit"); }
        void mouseDown(const juce::MouseEvent&) override { lateCall(this, "mouseDown"); }
        void mouseDrag(const juce::MouseEvent&) override { lateCall(this, "mouseDrag"); }
        void mouseUp(const juce::MouseEvent&) override { lateCall(this, "mouseUp"); }
        void mouseDoubleClick(const juce::MouseEvent&) override { lateCall(this, "mouseDoubleClick"); }
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override
        {
            lateCall(this, "mouseWheelMove");
        }
    };

    struct SliderProbe : juce::Slider::Listener
    {
        void sliderValueChanged(juce::Slider*) override { lateCall(this, "sliderValueChanged"); }
        void sliderDragStarted(juce::Slider*) override { lateCall(this, "sliderDragStarted"); }
        void sliderDragEnded(juce::Slider*) override { lateCall(this, "sliderDragEnded"); }
    };

    std::vector<std::unique_ptr<Record>> records;
    std::vector<std::string> log;
    std::vector<void*> buried;
};

// The offset of a base within an object, or -1 when the object has no such
// base. A C-style cast reaches private bases, as JUCE's listener lists do
// through the pointers they were given.
template <typename Base, typename Object>
std::ptrdiff_t offsetOfBase(Object* object)
{
    if constexpr (std::is_base_of_v<Base, Object>)
        return reinterpret_cast<char*>((Base*) object) - reinterpret_cast<char*>(object);
    else
        return -1;
}

// A test subclass of T that its tracker follows: built with the tracker and a
// name, then T's own arguments. atTeardown runs first in its teardown, while
// the whole object is still there (already logged as torn down).
template <typename T>
class Tracked final : public T
{
public:
    template <typename... Args>
    Tracked(LifetimeTracker& tracker, std::string name, Args&&... args)
        : T(std::forward<Args>(args)...),
          tracker(tracker),
          id(tracker.constructed(name, static_cast<void*>(this)))
    {
        liveSides()[static_cast<void*>(this)] = { offsetOfBase<juce::MouseListener>(this),
                                                  offsetOfBase<juce::Slider::Listener>(this) };
    }

    ~Tracked() override
    {
        tracker.tornDown(id);
        if (atTeardown)
            atTeardown(*this);
    }

    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* block, std::size_t size)
    {
        const auto sides = liveSides()[block];
        liveSides().erase(block);
        LifetimeTracker::release(block, size, sides.first, sides.second);
    }

    int trackerId() const noexcept { return id; }
    const LifetimeTracker::Record& record() const { return tracker.record(id); }

    std::function<void(Tracked&)> atTeardown;

private:
    // The sides of an object are read before its teardown: the class-specific
    // delete receives only the raw block.
    static std::map<void*, std::pair<std::ptrdiff_t, std::ptrdiff_t>>& liveSides()
    {
        static std::map<void*, std::pair<std::ptrdiff_t, std::ptrdiff_t>> sides;
        return sides;
    }

    LifetimeTracker& tracker;
    const int id;
};

// A token whose copies a widget's callbacks and menu actions can capture: the
// number of holders tells whether the widget let go of them.
using Token = std::shared_ptr<int>;
inline Token makeToken() { return std::make_shared<int>(0); }
} // namespace Corvane::test
