#pragma once

#include "framework/components/ReaderGate.h"
#include "framework/programs/Program.h"

#include <atomic>
#include <mutex>

namespace Corvane
{
// The live settings of a processor: its current and default programs, changes applied
// through validation and hooks (validate, before-hook, store, after-hook, listeners),
// locks, and the listeners told about each applied change.
class ProgrammableComponent
{
public:
    // Told synchronously, on the changing thread, about every applied change.
    class ParameterChangeListener
    {
    public:
        virtual ~ParameterChangeListener() = default;
        virtual void onParameterValueChanged(ProgrammableComponent& source, int index, float value) = 0;
        virtual void onMetadataValueChanged(ProgrammableComponent& source, const String& key, const Variant& value) = 0;
    };

    ProgrammableComponent(const String& name, int numParameters);
    virtual ~ProgrammableComponent();

    virtual bool setParameterValue(int index, float value);
    virtual bool reapplyParameterValue(int index, bool force, bool notifyListeners);
    virtual bool setParameterRealValue(int index, float real);
    virtual bool setParameterDefaultValue(int index, float value);
    virtual void addParameterFlags(int index, uint64 flags);
    virtual Result setMetadataValue(const String& key, const Variant& value);
    virtual void addMetadataFlags(const String& key, uint64 flags);
    virtual String getParameterName(int index) const;
    virtual float getParameterDefaultValue(int index) const;
    virtual float getParameterValue(int index) const;
    virtual float getParameterRealValue(int index) const;
    virtual uint64 getParameterFlags(int index) const;
    virtual ParameterRange getParameterRange(int index) const;
    virtual const ParametricComponent::MetadataMap& getMetadata() const;
    virtual Variant getMetadataValue(const String& key) const;
    virtual uint64 getMetadataFlags(const String& key) const;
    virtual void storeCurrentAsDefault();
    virtual void applyAll();
    virtual void resetToDefault();
    virtual void loadProgram(const Program& source, bool notify);
    virtual void setParameterRange(int index, const ParameterRange& range);
    virtual void declareParameter(int index, const String& parameterName, float defaultValue,
                                  const ParameterRange& range);
    virtual void declareMetadata(const String& key, const Variant& value);

    int getNumParameters() const noexcept { return defaultProgram.getNumParameters(); }
    const Program& getProgram() const noexcept { return program; }
    const Program& getDefaultProgram() const noexcept { return defaultProgram; }
    const String& getName() const noexcept { return name; }

    /** Safe while another thread notifies (a parameter changed on the audio
        thread). Room for maxListeners; false when full. */
    bool addParameterChangeListener(ParameterChangeListener* listener);
    /** Returns once no notification that may have seen the listener still runs
        on another thread, so the caller may then delete it. */
    void removeParameterChangeListener(ParameterChangeListener* listener);
    int getNumParameterChangeListeners() const noexcept;

    static constexpr int maxListeners = 32;

    // Lets other code ask whether a metadata value would be accepted.
    Result validateMetadataValue(const String& key, const Variant& value);

    // Hooks, each empty or accepting by default; models override them.
    virtual bool validateParameter(int index, float value);
    virtual Result validateMetadata(const String& key, const Variant& value);
    virtual void parameterWillChange(int index, float value) {}
    virtual void parameterChanged(int index, float value) {}
    virtual void parameterDefaultChanged(int index, float value) {}
    virtual void parameterRangeChanged(int index, const ParameterRange& range) {}
    virtual void parameterFlagsChanged(int index, uint64 flags) {}
    virtual void defaultsStored() {}
    virtual void metadataWillChange(const String& key, const Variant& value) {}
    virtual void metadataChanged(const String& key, const Variant& value) {}
    virtual void metadataFlagsChanged(const String& key, uint64 flags) {}

private:
    bool isLocked(int index) const noexcept;
    void notifyParameterListeners(int index, float value);
    template <typename Call>
    void notifyListeners(Call&& call);

    String name;
    Program program;
    Program defaultProgram;
    // Notifiers walk the slots without a lock; a removal waits for those that may have seen it.
    std::atomic<ParameterChangeListener*> listeners[maxListeners] {};
    ReaderGate notifiers;
    std::mutex registrationLock;
};
} // namespace Corvane
