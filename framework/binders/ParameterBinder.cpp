/*
 * Keeps bindings between integers and between strings as pairs of maps, one for each direction.
 * Binding writes both maps of a pair, while a lookup reads one. The lookups without a default
 * assert that the binding exists and then call the form with a default. No lock is taken, so
 * binding has to be finished before several threads look things up.
 */
#include "framework/binders/ParameterBinder.h"

#include "core/misc/Assert.h"

namespace Corvane
{
ParameterBinder::~ParameterBinder() = default;

// A null key never matches, and the maps cannot hash one.
bool ParameterBinder::hasKey(const HashMap<String, String>& map, const String& key)
{
    return ! key.isNull() && map.containsKey(key);
}

int ParameterBinder::getBoundIndex(int index, int defaultIndex) const
{
    return forward.containsKey(index) ? forward.get(index) : defaultIndex;
}

int ParameterBinder::getBoundIndex(int index) const
{
    CORVANE_ASSERT(forward.containsKey(index));
    // If execution goes on past the assert, an unbound index gives -1.
    return getBoundIndex(index, -1);
}

int ParameterBinder::getReverseBoundIndex(int index, int defaultIndex) const
{
    return reverse.containsKey(index) ? reverse.get(index) : defaultIndex;
}

int ParameterBinder::getReverseBoundIndex(int index) const
{
    CORVANE_ASSERT(reverse.containsKey(index));
    return getReverseBoundIndex(index, -1);
}

bool ParameterBinder::isBound(int index) const
{
    return forward.containsKey(index);
}

bool ParameterBinder::isReverseBound(int index) const
{
    return reverse.containsKey(index);
}

String ParameterBinder::getBoundKey(const String& key, const String& defaultKey) const
{
    return hasKey(forwardKeys, key) ? forwardKeys.get(key) : defaultKey;
}

String ParameterBinder::getBoundKey(const String& key) const
{
    CORVANE_ASSERT(hasKey(forwardKeys, key));
    return getBoundKey(key, String());
}

String ParameterBinder::getReverseBoundKey(const String& key, const String& defaultKey) const
{
    return hasKey(reverseKeys, key) ? reverseKeys.get(key) : defaultKey;
}

String ParameterBinder::getReverseBoundKey(const String& key) const
{
    CORVANE_ASSERT(hasKey(reverseKeys, key));
    return getReverseBoundKey(key, String());
}

bool ParameterBinder::isKeyBound(const String& key) const
{
    return hasKey(forwardKeys, key);
}

bool ParameterBinder::isReverseKeyBound(const String& key) const
{
    return hasKey(reverseKeys, key);
}

void ParameterBinder::bind(int a, int b)
{
    // After bind(1, 5) and bind(1, 6), forward holds 1 to 6, while reverse holds both 5 to 1 and 6
    // to 1.
    forward.set(a, b);
    reverse.set(b, a);
}

void ParameterBinder::unbind(int a, int b)
{
    // Each side is removed by its own key with no check that the two belong together, so pass a
    // pair that was bound together.
    forward.remove(a);
    reverse.remove(b);
}

int ParameterBinder::getNumBindings() const
{
    // Counts forward entries: two indices bound to the same target count as two.
    return forward.size();
}

void ParameterBinder::bindKeys(const String& a, const String& b)
{
    // A null on either side drops the whole pair, so the two maps stay in step.
    if (a.isNull() || b.isNull())
        return;
    forwardKeys.set(a, b);
    reverseKeys.set(b, a);
}

bool ParameterBinder::unbindKeys(const String& a, const String& b)
{
    // The forward entry is removed whatever b is; the result speaks for the reverse entry alone.
    if (! a.isNull())
        forwardKeys.remove(a);
    return ! b.isNull() && reverseKeys.remove(b);
}

int ParameterBinder::getNumKeyBindings() const
{
    return forwardKeys.size();
}
} // namespace Corvane
