#pragma once

#include "core/Result.h"
#include "core/files/File.h"
#include "framework/midi/MidiBindingChangeBroadcaster.h"
#include "framework/midi/MidiBindingMap.h"
#include "framework/midi/MidiBindingSnapshot.h"
#include "framework/midi/MidiMessageId.h"
#include "framework/midi/SnapshotPublisher.h"
#include "framework/programs/Program.h"

#include <atomic>
#include <functional>

namespace Corvane
{
// The preset and global MIDI bindings of an application, the armed learn
// request, and the bindings format of the global file and of a program's
// bindings value.
//
// Everything here runs on the message thread. The audio thread reads only
// isLearning and the published snapshot of the maps (getSnapshot), which is
// replaced after every change.
class MidiLearnHandler : public MidiBindingChangeBroadcaster
{
public:
    MidiLearnHandler(const Program& prototype, const File& globalBindingsFile, const String& presetBindingsKey);
    ~MidiLearnHandler() override;

    Result loadGlobalBindings(const File& file);
    Result readBindings(const Variant& bindings, bool presetScope);
    Result loadPresetBindings(const Variant& bindings);
    void clearPresetBindings();
    void writeBindings(Variant& object, bool presetScope) const;
    Result saveGlobalBindings();
    Result saveGlobalBindingsToFile(const File& file) const;
    bool storePresetBindings(Program& program) const;

    // With no message to replace, pass null.
    void startLearning(const MidiBinding& request, const MidiMessageId* toReplace);
    // The learned binding, or the empty one when nothing was armed.
    MidiBinding completeLearning(const MidiMessageId& message, bool stopAfterLearning);
    bool isLearning() const noexcept { return learning.load(); }
    void cancelLearning() noexcept { learning.store(false); }

    bool hasCCBindings(uint8 number) const;
    const Set<MidiBinding>& getCCBindings(uint8 number) const;
    bool hasPCBindings(uint8 number) const;
    const Set<MidiBinding>& getPCBindings(uint8 number) const;
    MidiBinding findBinding(int32 global, int32 type, int32 target, uint8 number) const;

    void setPresetBindingMinimum(int32 target, float value);
    void setPresetBindingMaximum(int32 target, float value);
    void setGlobalBindingMinimum(int32 target, float value);
    void setGlobalBindingMaximum(int32 target, float value);
    // The range of the one binding of that scope (global 1, preset 0), kind,
    // target and message number, where one target may answer several messages.
    // False when no such binding exists.
    bool setBindingMinimum(int32 global, int32 type, int32 target, uint8 number, float value);
    bool setBindingMaximum(int32 global, int32 type, int32 target, uint8 number, float value);
    // Every binding of one scope (global 1, preset 0) and kind (CC or PC), by message number.
    const MidiBindingMap& getBindings(int32 global, int32 type) const noexcept;

    MidiBinding removePresetBinding(int32 target, const MidiMessageId& message);
    MidiBinding removeBinding(int32 target, const MidiMessageId& message, bool presetScope);
    MidiBinding removeGlobalBinding(int32 target, const MidiMessageId& message);

    const String& getPresetBindingsKey() const noexcept { return presetBindingsKey; }
    const File& getGlobalBindingsFile() const noexcept { return globalBindingsFile; }
    const Program& getPrototype() const noexcept { return prototype; }

    // Saves made on the handler's own initiative (after a learn, an edit or a
    // removal) report a failure here instead of being lost.
    void setAutomaticSaveFailureCallback(std::function<void(const Result&)> callback);

    // What the audio thread dispatches from: hold the Reader only for one message.
    const SnapshotPublisher<MidiBindingSnapshot>& getSnapshot() const noexcept { return snapshot; }

private:
    MidiBindingMap& map(bool presetScope, int32 type) noexcept;
    const MidiBindingMap& map(bool presetScope, int32 type) const noexcept;
    Result readArray(const Variant& array, bool presetScope, int32 type, MidiBindingMap& into) const;
    void writeArray(const MidiBindingMap& source, Array<Variant>& into) const;
    String targetName(int32 target) const;
    int32 targetFromName(const String& name) const;
    void setBindingLimit(int32 target, float value, bool presetScope, bool maximum);
    bool setBindingLimit(int32 global, int32 type, int32 target, uint8 number, float value, bool maximum);
    void bindingLimitChanged(const MidiBinding& binding, bool presetScope, bool maximum);
    void saveAutomatically();
    void publish();

    Program prototype;
    File globalBindingsFile;
    String presetBindingsKey;
    std::atomic<bool> learning { false };
    MidiBinding request;
    int32 replacedTarget = -1;
    int32 replacedType = MidiMessageType::None;
    int32 replacedNumber = -1;
    MidiBindingMap presetCC, presetPC, globalCC, globalPC;
    std::function<void(const Result&)> saveFailureCallback;
    SnapshotPublisher<MidiBindingSnapshot> snapshot;
};
} // namespace Corvane
