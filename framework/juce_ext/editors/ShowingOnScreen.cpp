/*
 * Decides whether a component is on screen by walking the visible flags up to its topmost parent
 * and then looking up that window's minimised state. The states sit in one map shared by all
 * callers, without a lock. An entry is made at the first query and dropped by the window's
 * listener callbacks, which makes the next query ask the peer again.
 */
#include "framework/juce_ext/editors/ShowingOnScreen.h"

#include <map>

namespace Corvane::juce_ext
{
namespace
{
// The minimised state of each window asked about, until the window's
// component says that it changed, got another peer, or goes.
class MinimisedStates : private juce::ComponentListener
{
public:
    static MinimisedStates& get()
    {
        static MinimisedStates states;
        return states;
    }

    bool isMinimised(juce::Component& window, juce::ComponentPeer& peer)
    {
        auto found = states.find(&window);
        if (found == states.end())
        {
            // The listener is added only together with a new entry, and forget takes both away, so
            // a window never holds it twice.
            window.addComponentListener(this);
            found = states.emplace(&window, State {&peer, peer.isMinimised()}).first;
        }
        else if (found->second.peer != &peer)
            found->second = State {&peer, peer.isMinimised()};
        return found->second.minimised;
    }

private:
    struct State
    {
        const juce::ComponentPeer* peer;
        bool minimised;
    };

    void forget(juce::Component& window)
    {
        window.removeComponentListener(this);
        states.erase(&window);
    }

    void componentVisibilityChanged(juce::Component& window) override { forget(window); }
    void componentParentHierarchyChanged(juce::Component& window) override { forget(window); }
    void componentBeingDeleted(juce::Component& window) override { forget(window); }

    std::map<const juce::Component*, State> states;
};
} // namespace

bool isShowingOnScreen(const juce::Component& component)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::Component* at = &component;
    for (; at != nullptr; at = at->getParentComponent())
    {
        if (! at->isVisible())
            return false;
        // Stopping here leaves the pointer on the topmost component, whose peer is needed below,
        // instead of on null.
        if (at->getParentComponent() == nullptr)
            break;
    }
    juce::ComponentPeer* peer = at->getPeer();
    if (peer == nullptr)
        return false;
    return ! MinimisedStates::get().isMinimised(const_cast<juce::Component&>(*at), *peer);
}
} // namespace Corvane::juce_ext
