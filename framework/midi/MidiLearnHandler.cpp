/*
 * Keeps the MIDI bindings of the preset and global scopes in four maps, split by CC and PC, and
 * converts them to and from JSON. startLearning stores a request, completeLearning ties it to an
 * incoming message, and the limit and remove methods edit the same maps. After an edit a new
 * snapshot of all four maps is published, then the global file is saved if that scope changed, and
 * only then are listeners told. Loading replaces a whole scope and tells no listener.
 */
#include "framework/midi/MidiLearnHandler.h"

#include "core/streams/FileInputStream.h"
#include "framework/components/MapIteration.h"
#include "core/streams/FileOutputStream.h"
#include "core/values/JSON.h"
#include "framework/midi/MidiSpecialFunction.h"

#include <cerrno>

namespace Corvane
{
namespace
{
// Binding files are a few kilobytes; anything far larger is not one.
constexpr int64 maximumBindingsFileSize = 16 * 1024 * 1024;

// On failure: "Error writing file: PATH", the system's reason on the next line
// and, for an export the user chose, advice that fits that reason only.
Result writeText(const File& file, const String& text, bool withAdvice)
{
    FileOutputStream output(file, 16384);
    // Clearing first keeps the end of a longer old text from staying behind the new one.
    bool ok = output.status.ok && output.clearContents().ok;
    ok = ok && output.writeString(text);
    // Closed before the status is read again, so that an error which only shows up while closing
    // is reported too.
    output.close();
    if (ok && output.status.ok)
        return Result(true, "OK");
    String message = "Error writing file: " + file.getFullPathName();
    if (! output.getFailureReason().empty())
        message += String("\n") + String(output.getFailureReason().c_str());
    if (withAdvice)
    {
        const int error = output.getFailureError();
        if (error == EACCES || error == EPERM || error == EROFS)
            message += "\nCheck your user permission for the selected folder.";
        else if (error == ENOSPC || error == EDQUOT || error == EFBIG)
            message += "\nCheck the available drive space.";
    }
    return Result(false, message);
}

void removeTarget(Set<MidiBinding>& set, int32 target)
{
    // Walking backwards keeps the indices still to be visited valid after a removal.
    for (int32 i = set.size(); --i >= 0;)
        if (set[i].target == target)
            set.remove(i);
}

template <typename Predicate>
bool removeIf(MidiBindingMap& map, Predicate&& predicate)
{
    // Sets that become empty stay in the map under their number, which is why lookups test the
    // size as well as the key.
    bool removed = false;
    for (auto& entry : map)
        for (int32 i = entry.value.size(); --i >= 0;)
            if (predicate(entry.value[i]))
            {
                entry.value.remove(i);
                removed = true;
            }
    return removed;
}

void insert(MidiBindingMap& map, const MidiBinding& binding)
{
    // The number must already fit a byte: the default of -1 would turn into key 255.
    const uint8 number = static_cast<uint8>(binding.number);
    if (map.containsKey(number))
    {
        map.get(number).push(binding);
        return;
    }
    Set<MidiBinding> set;
    set.push(binding);
    map.set(number, set);
}

bool isPlainSpecial(int32 target)
{
    // PresetUserSelected is kept apart because it may be bound once for each program held in the
    // binding's data, while other special functions keep one message in a scope.
    return MidiSpecialFunction::isSpecial(target) && target != MidiSpecialFunction::PresetUserSelected;
}
} // namespace

MidiLearnHandler::MidiLearnHandler(const Program& prototype, const File& globalBindingsFile,
                                   const String& presetBindingsKey)
    : prototype(prototype), globalBindingsFile(globalBindingsFile), presetBindingsKey(presetBindingsKey)
{
    // The result is ignored on purpose of order: a missing or invalid file leaves the global maps
    // empty, and since a failed load publishes nothing, the publish below provides the first
    // snapshot.
    loadGlobalBindings(globalBindingsFile);
    publish();
}

MidiLearnHandler::~MidiLearnHandler() = default;

MidiBindingMap& MidiLearnHandler::map(bool presetScope, int32 type) noexcept
{
    // Every type other than CC lands on a PC map, so a method that has to refuse other types tests
    // them before calling.
    const bool cc = type == MidiMessageType::CC;
    return presetScope ? (cc ? presetCC : presetPC) : (cc ? globalCC : globalPC);
}

const MidiBindingMap& MidiLearnHandler::map(bool presetScope, int32 type) const noexcept
{
    const bool cc = type == MidiMessageType::CC;
    return presetScope ? (cc ? presetCC : presetPC) : (cc ? globalCC : globalPC);
}

Result MidiLearnHandler::loadGlobalBindings(const File& file)
{
    if (! file.existsAsFile())
        return Result(false, "File does not exist: " + file.getFullPathName());

    const Result invalid(false, "The selected file doesn't contain valid MIDI bindings data");
    // Checked before reading, so that a huge file is never pulled into memory.
    if (file.getSize() > maximumBindingsFileSize)
        return invalid;
    FileInputStream input(file);
    if (! input.status.ok)
        return invalid;
    const String text(input.readEntireStreamAsString());
    if (! input.status.ok)
        return invalid;
    Variant json;
    if (! JSON::parse(text, json).ok || ! readBindings(json, false).ok)
        return invalid;
    return Result(true, "OK");
}

String MidiLearnHandler::targetName(int32 target) const
{
    // Parameters and special functions share one range of target numbers, and a valid parameter
    // index is taken as a parameter first.
    if (prototype.isValidIndex(target))
        return prototype.getParameter(target).name;
    return MidiSpecialFunction::getName(target);
}

int32 MidiLearnHandler::targetFromName(const String& name) const
{
    const int32 index = prototype.indexOfParameter(name);
    // A parameter wins over a special function of the same name, in line with targetName.
    return index >= 0 ? index : MidiSpecialFunction::fromName(name);
}

Result MidiLearnHandler::readArray(const Variant& array, bool presetScope, int32 type, MidiBindingMap& into) const
{
    // An element looks like {"74": "Cutoff", "Min": 0.2, "Max": 1.0}: its first member carries
    // both the message number as key and the target name as value, so the member order matters. An
    // element that fails a test is skipped and the others still load, which is why the result is
    // OK even when nothing was usable.
    for (const Variant& element : array.getArrayElements())
    {
        if (! element.isObject() || element.getObjectMembers().size() == 0)
            continue;
        const Array<NamedVariant>& members = element.getObjectMembers();
        const String& numberText = getMemberName(members, 0);
        if (numberText.isNullOrEmpty() || ! isNumber(numberText.toUTF8()))
            continue;
        const int32 number = numberText.getIntValue();
        if (number < 0 || number > 127)
            continue;
        const Variant& name = getMemberValue(members, 0);
        if (! name.isString())
            continue;
        const int32 target = targetFromName(name.getStringReference());
        if (target < 0)
            continue;
        const Variant* min = getMember(members, "Min");
        const Variant* max = getMember(members, "Max");
        if (! min->isNumber() || ! max->isNumber())
            continue;
        const Variant* tap = getMember(members, "Tap");
        const bool isTap = tap->isBool() && tap->getBool();
        float low = static_cast<float>(min->toDouble());
        float high = static_cast<float>(max->toDouble());
        // Tap bindings keep their limits as read, others are clamped to 0..1, so -0.5 becomes 0
        // and 1.5 becomes 1. The two are not swapped when Min is above Max, which preserves an
        // inverted range.
        if (! isTap)
        {
            low = low < 0.0f ? 0.0f : (low > 1.0f ? 1.0f : low);
            high = high < 0.0f ? 0.0f : (high > 1.0f ? 1.0f : high);
        }
        // The scope comes from the caller and not from the JSON, so preset data can't create
        // global bindings.
        insert(into, MidiBinding(presetScope ? 0 : 1, target, type, number, low, high, *getMember(members, "Data"),
                                 isTap));
    }
    return Result(true, "OK");
}

Result MidiLearnHandler::readBindings(const Variant& bindings, bool presetScope)
{
    if (! bindings.isObject())
        return Result(false, "JSON root is not an Object.");
    const Array<NamedVariant>& members = bindings.getObjectMembers();
    const Variant* cc = getMember(members, "CC");
    const Variant* pc = getMember(members, "PC");
    if (cc->isNull() && pc->isNull())
        return Result(false, "JSON does not contain any CC or PC binding");

    // Both arrays are read into local maps first, so an invalid PC entry leaves the scope's
    // present bindings untouched even if CC was fine.
    MidiBindingMap ccMap, pcMap;
    if (! cc->isNull())
    {
        if (! cc->isArray())
            return Result(false, "CC array not valid.");
        readArray(*cc, presetScope, MidiMessageType::CC, ccMap);
    }
    if (! pc->isNull())
    {
        if (! pc->isArray())
            return Result(false, "PC array not valid.");
        readArray(*pc, presetScope, MidiMessageType::PC, pcMap);
    }
    // Both maps are replaced together: an object that has only a CC array also empties the PC map
    // of the scope.
    map(presetScope, MidiMessageType::CC) = ccMap;
    map(presetScope, MidiMessageType::PC) = pcMap;
    publish();
    return Result(true, "OK");
}

Result MidiLearnHandler::loadPresetBindings(const Variant& bindings)
{
    return readBindings(bindings, true);
}

void MidiLearnHandler::clearPresetBindings()
{
    presetCC.clear();
    presetPC.clear();
    publish();
}

void MidiLearnHandler::writeArray(const MidiBindingMap& source, Array<Variant>& into) const
{
    // By message number, so that an unchanged set of bindings saves the same bytes.
    forEachEntryInKeyOrder(source, [&](uint8 number, const Set<MidiBinding>& bindings) {
        for (const MidiBinding& binding : bindings)
        {
            // A target that has no name can't be found again on loading, so its binding is left
            // out.
            const String name(targetName(binding.target));
            if (name.isNull())
                continue;
            Array<NamedVariant> members;
            // This member has to be added first, because readArray takes the number and the target
            // from position 0.
            members.add(NamedVariant(String(static_cast<unsigned int>(number), "%u"), Variant(name)));
            members.add(NamedVariant("Min", Variant(static_cast<double>(binding.min))));
            members.add(NamedVariant("Max", Variant(static_cast<double>(binding.max))));
            members.add(NamedVariant("Data", binding.data));
            members.add(NamedVariant("Tap", Variant(binding.tap)));
            into.add(Variant(members));
        }
    });
}

void MidiLearnHandler::writeBindings(Variant& object, bool presetScope) const
{
    Array<NamedVariant>& members = object.getObjectMembers();
    const MidiBindingMap& cc = map(presetScope, MidiMessageType::CC);
    const MidiBindingMap& pc = map(presetScope, MidiMessageType::PC);
    // The size counts message numbers, including those whose set has become empty, so the array
    // written here can have no elements.
    if (cc.size() > 0)
    {
        Array<Variant> elements;
        writeArray(cc, elements);
        setMember(members, "CC", Variant(elements));
    }
    if (pc.size() > 0)
    {
        Array<Variant> elements;
        writeArray(pc, elements);
        setMember(members, "PC", Variant(elements));
    }
}

Result MidiLearnHandler::saveGlobalBindings()
{
    Variant object(Variant::Type::Object);
    writeBindings(object, false);
    return writeText(globalBindingsFile, JSON::toString(object), false);
}

Result MidiLearnHandler::saveGlobalBindingsToFile(const File& file) const
{
    Variant object(Variant::Type::Object);
    writeBindings(object, false);
    return writeText(file, JSON::toString(object), true);
}

bool MidiLearnHandler::storePresetBindings(Program& program) const
{
    // Only a program that already carries the key receives the bindings; any other is left
    // unchanged and false is returned.
    if (! program.hasMetadata(presetBindingsKey))
        return false;
    Variant object(Variant::Type::Object);
    writeBindings(object, true);
    program.setMetadataValue(presetBindingsKey, object);
    return true;
}

void MidiLearnHandler::startLearning(const MidiBinding& binding, const MidiMessageId* toReplace)
{
    request = binding;
    // Tap tempo is forced to be a tap binding, whatever the caller filled in.
    if (request.target == MidiSpecialFunction::TapTempo)
        request.tap = true;
    if (toReplace != nullptr)
    {
        replacedTarget = request.target;
        replacedType = toReplace->type;
        replacedNumber = toReplace->number;
    }
    else
    {
        // Reset so that a replacement left over from an earlier request isn't applied to this one.
        replacedTarget = -1;
        replacedType = MidiMessageType::None;
        replacedNumber = -1;
    }
    // Raised last, once the request and the replacement fields are complete, because
    // completeLearning tests this flag before it uses them.
    learning.store(true);
}

// Binds the stored request to the message in a fixed order: conflicts on the message in the global
// scope are removed, then older bindings of the same target as its kind demands, and only then is
// the new one inserted. Inserting earlier would let the clean-up steps remove the new binding as
// well. If nothing is being learned, or the message is neither CC nor PC, an empty binding is
// returned and nothing changes.
MidiBinding MidiLearnHandler::completeLearning(const MidiMessageId& message, bool stopAfterLearning)
{
    if (! learning.load() || (message.type != MidiMessageType::CC && message.type != MidiMessageType::PC))
        return MidiBinding();

    request.type = message.type;
    request.number = message.number;
    const int32 target = request.target;
    const bool special = MidiSpecialFunction::isSpecial(target);
    bool globalChanged = false;

    // A special function owns its message in the global scope, whatever the
    // request's scope; the file is saved so the removal survives a restart.
    if (special)
        globalChanged = map(false, message.type).remove(message.number);

    const bool presetScope = request.global == 0;
    // The reverse of the rule above: a global parameter learned on CC 20 pushes special functions
    // off CC 20, while other parameters bound there stay.
    if (! presetScope && ! special && map(false, message.type).containsKey(message.number))
    {
        Set<MidiBinding>& set = map(false, message.type).get(message.number);
        for (int32 i = set.size(); --i >= 0;)
            if (MidiSpecialFunction::isSpecial(set[i].target))
            {
                set.remove(i);
                globalChanged = true;
            }
    }

    MidiBindingMap& scopeCC = map(presetScope, MidiMessageType::CC);
    MidiBindingMap& scopePC = map(presetScope, MidiMessageType::PC);
    // Such a function keeps one message per scope across both types, so learning it on PC 5 drops
    // its earlier CC 20.
    if (isPlainSpecial(target))
    {
        removeIf(scopeCC, [target](const MidiBinding& b) { return b.target == target; });
        removeIf(scopePC, [target](const MidiBinding& b) { return b.target == target; });
    }
    else if (replacedNumber >= 0)
    {
        // Only the replaced message loses the target: moving a parameter from CC 7 to CC 10 leaves
        // its binding on CC 11 alone. With no replacement given, a parameter keeps its older
        // bindings and gains one more.
        MidiBindingMap& replacedMap = map(presetScope, replacedType);
        const uint8 number = static_cast<uint8>(replacedNumber);
        // The type is tested because map would hand out the PC map for None too.
        if ((replacedType == MidiMessageType::CC || replacedType == MidiMessageType::PC)
            && replacedMap.containsKey(number))
            removeTarget(replacedMap.get(number), target);
    }
    else if (target == MidiSpecialFunction::PresetUserSelected)
    {
        // Target and data together identify the binding, so only the older message for the same
        // program is dropped and other programs keep theirs.
        const Variant data(request.data);
        auto sameProgram = [&data](const MidiBinding& b)
        { return b.target == MidiSpecialFunction::PresetUserSelected && b.data == data; };
        removeIf(scopeCC, sameProgram);
        removeIf(scopePC, sameProgram);
    }

    insert(map(presetScope, message.type), request);
    publish();
    // A special function learned in the preset scope may still have removed a global entry, so the
    // scope alone doesn't decide whether to save.
    if (! presetScope || globalChanged)
        saveAutomatically();

    // Copied because a listener may call startLearning, which overwrites the request.
    const MidiBinding learned(request);
    notify(learned, MidiBindingChangeType::Added);
    // Without the stop the request stays armed, and the next CC or PC message is bound to it as
    // well.
    if (stopAfterLearning)
        learning.store(false);
    return learned;
}

bool MidiLearnHandler::hasCCBindings(uint8 number) const
{
    // Preset bindings come before global ones here, the same order that MidiBindingSnapshot uses.
    if (presetCC.containsKey(number) && presetCC.get(number).size() > 0)
        return true;
    return globalCC.containsKey(number) && globalCC.get(number).size() > 0;
}

const Set<MidiBinding>& MidiLearnHandler::getCCBindings(uint8 number) const
{
    if (presetCC.containsKey(number) && presetCC.get(number).size() > 0)
        return presetCC.get(number);
    // The key is not tested here, so ask hasCCBindings first and call this only when it returns
    // true.
    return globalCC.get(number);
}

bool MidiLearnHandler::hasPCBindings(uint8 number) const
{
    if (presetPC.containsKey(number) && presetPC.get(number).size() > 0)
        return true;
    return globalPC.containsKey(number) && globalPC.get(number).size() > 0;
}

const Set<MidiBinding>& MidiLearnHandler::getPCBindings(uint8 number) const
{
    if (presetPC.containsKey(number) && presetPC.get(number).size() > 0)
        return presetPC.get(number);
    // As with CC, hasPCBindings must have returned true for this number.
    return globalPC.get(number);
}

MidiBinding MidiLearnHandler::findBinding(int32 global, int32 type, int32 target, uint8 number) const
{
    // Each failed lookup returns a default binding, whose target of -1 makes isEmpty true.
    if ((global != 0 && global != 1) || (type != MidiMessageType::CC && type != MidiMessageType::PC))
        return MidiBinding();
    const MidiBindingMap& source = map(global == 0, type);
    if (! source.containsKey(number))
        return MidiBinding();
    for (const MidiBinding& binding : source.get(number))
        if (binding.target == target)
            return binding;
    return MidiBinding();
}

void MidiLearnHandler::setBindingLimit(int32 target, float value, bool presetScope, bool maximum)
{
    // CC is searched before PC and only the first match changes: a target bound to both CC 7 and
    // PC 3 gets its new limit on CC 7 alone.
    for (int32 type : { int32(MidiMessageType::CC), int32(MidiMessageType::PC) })
        for (auto& entry : map(presetScope, type))
            for (MidiBinding& binding : entry.value)
                if (binding.target == target)
                {
                    (maximum ? binding.max : binding.min) = value;
                    bindingLimitChanged(binding, presetScope, maximum);
                    // Leaving at once matters, since a listener told by the call above may have
                    // changed the maps these loops walk.
                    return;
                }
}

bool MidiLearnHandler::setBindingLimit(int32 global, int32 type, int32 target, uint8 number, float value,
                                       bool maximum)
{
    if ((global != 0 && global != 1) || (type != MidiMessageType::CC && type != MidiMessageType::PC))
        return false;
    const bool presetScope = global == 0;
    MidiBindingMap& source = map(presetScope, type);
    if (! source.containsKey(number))
        return false;
    // Unlike the overload without a number, this one reaches one exact binding, even when the
    // target is bound to several messages.
    for (MidiBinding& binding : source.get(number))
        if (binding.target == target)
        {
            (maximum ? binding.max : binding.min) = value;
            bindingLimitChanged(binding, presetScope, maximum);
            return true;
        }
    return false;
}

void MidiLearnHandler::bindingLimitChanged(const MidiBinding& binding, bool presetScope, bool maximum)
{
    // The reference points into a live map that a listener may edit, so listeners are handed a
    // copy.
    const MidiBinding changed(binding);
    // Published before listeners are told, so that the new limit is already in the snapshot when
    // they react.
    publish();
    if (! presetScope)
        saveAutomatically();
    notify(changed, maximum ? MidiBindingChangeType::MaximumChanged : MidiBindingChangeType::MinimumChanged);
}

bool MidiLearnHandler::setBindingMinimum(int32 global, int32 type, int32 target, uint8 number, float value)
{
    return setBindingLimit(global, type, target, number, value, false);
}

bool MidiLearnHandler::setBindingMaximum(int32 global, int32 type, int32 target, uint8 number, float value)
{
    return setBindingLimit(global, type, target, number, value, true);
}

const MidiBindingMap& MidiLearnHandler::getBindings(int32 global, int32 type) const noexcept
{
    // Any scope value other than 0 selects the global maps; nothing is refused here.
    return map(global == 0, type);
}

void MidiLearnHandler::setPresetBindingMinimum(int32 target, float value) { setBindingLimit(target, value, true, false); }
void MidiLearnHandler::setPresetBindingMaximum(int32 target, float value) { setBindingLimit(target, value, true, true); }
void MidiLearnHandler::setGlobalBindingMinimum(int32 target, float value) { setBindingLimit(target, value, false, false); }
void MidiLearnHandler::setGlobalBindingMaximum(int32 target, float value) { setBindingLimit(target, value, false, true); }

MidiBinding MidiLearnHandler::removeBinding(int32 target, const MidiMessageId& message, bool presetScope)
{
    MidiBindingMap& source = map(presetScope, message.type == MidiMessageType::CC ? MidiMessageType::CC
                                                                                  : MidiMessageType::PC);
    if (! source.containsKey(message.number))
        return MidiBinding();
    Set<MidiBinding>& set = source.get(message.number);
    for (int32 i = set.size(); --i >= 0;)
        if (set[i].target == target)
        {
            // Copied out of the set, because the binding is still needed for the caller's
            // notification once it is gone from the map.
            const MidiBinding removed(set.remove(i));
            publish();
            if (! presetScope)
                saveAutomatically();
            return removed;
        }
    return MidiBinding();
}

MidiBinding MidiLearnHandler::removePresetBinding(int32 target, const MidiMessageId& message)
{
    const MidiBinding removed(removeBinding(target, message, true));
    // An empty result means that nothing matched, and listeners hear nothing. The notification
    // sits here because removeBinding only edits, publishes and saves.
    if (! removed.isEmpty())
        notify(removed, MidiBindingChangeType::Removed);
    return removed;
}

MidiBinding MidiLearnHandler::removeGlobalBinding(int32 target, const MidiMessageId& message)
{
    const MidiBinding removed(removeBinding(target, message, false));
    // By this point the shorter global file has already been written, or its failure passed to the
    // callback.
    if (! removed.isEmpty())
        notify(removed, MidiBindingChangeType::Removed);
    return removed;
}

void MidiLearnHandler::setAutomaticSaveFailureCallback(std::function<void(const Result&)> callback)
{
    saveFailureCallback = std::move(callback);
}

void MidiLearnHandler::saveAutomatically()
{
    const Result saved = saveGlobalBindings();
    // A failed write doesn't undo the edit: the binding stays active in memory and the callback is
    // the only report of the error.
    if (! saved.ok && saveFailureCallback)
        saveFailureCallback(saved);
}

void MidiLearnHandler::publish()
{
    // A new object is built for each change instead of updating the last one, so a lookup in an
    // older snapshot never sees a half-edited map. All four maps are copied each time, even for a
    // single limit.
    snapshot.publish(new MidiBindingSnapshot(presetCC, presetPC, globalCC, globalPC));
}
} // namespace Corvane
