#pragma once

#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "framework/binders/ParameterBinder.h"

namespace Corvane
{
// The binder that binds nothing, handed to editors that are not connected to the
// application, so that their binder is never null. Bindings made on it are stored
// and counted but never found.
class FalseParameterBinder : public ParameterBinder,
                             public Singleton<FalseParameterBinder>,
                             private Uncopyable
{
public:
    int getBoundIndex(int index, int defaultIndex) const override { return defaultIndex; }
    int getBoundIndex(int index) const override { return -1; }
    int getReverseBoundIndex(int index, int defaultIndex) const override { return defaultIndex; }
    int getReverseBoundIndex(int index) const override { return -1; }
    bool isBound(int index) const override { return false; }
    bool isReverseBound(int index) const override { return false; }
    String getBoundKey(const String& key, const String& defaultKey) const override { return defaultKey; }
    String getBoundKey(const String& key) const override { return String(); }
    String getReverseBoundKey(const String& key, const String& defaultKey) const override { return defaultKey; }
    String getReverseBoundKey(const String& key) const override { return String(); }
    bool isKeyBound(const String& key) const override { return false; }
    bool isReverseKeyBound(const String& key) const override { return false; }

private:
    friend class Singleton<FalseParameterBinder>;
    FalseParameterBinder() = default;
};
} // namespace Corvane
