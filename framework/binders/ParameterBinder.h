#pragma once

#include "core/containers/HashMap.h"
#include "core/text/String.h"

namespace Corvane
{
// Two-way maps between the parameter indices, and the metadata keys, of two components
// (for example host parameters and the top processor's parameters). Bindings are made
// while the owner is built and only looked up afterwards, from any thread.
class ParameterBinder
{
public:
    ParameterBinder() = default;
    virtual ~ParameterBinder();

    virtual int getBoundIndex(int index, int defaultIndex) const;
    // The index must be bound.
    virtual int getBoundIndex(int index) const;
    virtual int getReverseBoundIndex(int index, int defaultIndex) const;
    // The index must be reverse-bound.
    virtual int getReverseBoundIndex(int index) const;
    virtual bool isBound(int index) const;
    virtual bool isReverseBound(int index) const;
    virtual String getBoundKey(const String& key, const String& defaultKey) const;
    virtual String getBoundKey(const String& key) const;
    virtual String getReverseBoundKey(const String& key, const String& defaultKey) const;
    virtual String getReverseBoundKey(const String& key) const;
    virtual bool isKeyBound(const String& key) const;
    virtual bool isReverseKeyBound(const String& key) const;
    // No consistency test: a rebind leaves the older reverse entry in place.
    virtual void bind(int a, int b);
    virtual void unbind(int a, int b);
    virtual int getNumBindings() const;
    virtual void bindKeys(const String& a, const String& b);
    // Returns whether b was reverse-bound.
    virtual bool unbindKeys(const String& a, const String& b);
    virtual int getNumKeyBindings() const;

private:
    static bool hasKey(const HashMap<String, String>& map, const String& key);

    HashMap<int, int> forward;
    HashMap<int, int> reverse;
    HashMap<String, String> forwardKeys;
    HashMap<String, String> reverseKeys;
};
} // namespace Corvane
