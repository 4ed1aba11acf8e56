/*
 * Saves, loads, lists, renames and deletes files that each hold the metadata entries of one
 * section's slots as a JSON object keyed by slot name. Each method that takes a preset name turns
 * it into a file through presetFile, so a refused section or name ends the call there. Saving has
 * the slots written into the program's metadata and copies those entries out; loading puts entries
 * back into the current program and lets loadSlotsFromProgram bring the slots in line. Operations
 * report failure as a Result with a message, while the const queries answer false or an empty
 * list.
 */
#include "app/controller/PraxelController.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/presets/PresetFileName.h"
#include "app/presets/PresetTextFile.h"
#include "core/containers/HeapBlock.h"
#include "core/streams/FileInputStream.h"
#include "core/streams/FileOutputStream.h"
#include "core/values/JSON.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"

// Block presets: the modules of a section's first slots, saved under a name as
// one ".block" file in the section's folder.

namespace
{
using Corvane::Result;
using Corvane::String;
using Corvane::Variant;

// Serves both ways: presetFile passes it on when it resolves a name, and getBlockPresetNames lists
// only entries that carry it.
const char* const extension = ".block";

Result fail(const String& message)
{
    return Result(false, message);
}

// The slots a section's block preset holds, in order; none outside the sections.
std::vector<int> sectionSlots(int section)
{
    using Slot = Praxel::Slot;
    // The list decides which entries a save stores and a load replaces. For Stompbox it ends at
    // the fourth, so a load leaves the program's entry for a fifth stompbox as it was.
    switch (section)
    {
        case Slot::Type::Stompbox: return {Slot::Stompbox1, Slot::Stompbox2, Slot::Stompbox3, Slot::Stompbox4};
        case Slot::Type::Amplifier: return {Slot::Amplifier};
        case Slot::Type::Cabinet: return {Slot::Cabinet};
        case Slot::Type::Effect: return {Slot::Effect1, Slot::Effect2, Slot::Effect3};
        default: return {};
    }
}

// Needs a valid section; presetFile and getBlockPresetNames check that before they call it.
Corvane::File sectionFolder(int section)
{
    return PluginProperties::getBlockPresetsFolder().getChildFile(Praxel::Slot::Type::getName(section));
}

// The preset's file, or why the section or the name gives none.
Result presetFile(int section, const String& name, Corvane::File& file)
{
    if (! Praxel::Slot::Type::isValid(section))
        return fail("KO");
    return PresetFileName::resolve(sectionFolder(section), name, extension, file);
}

// The root object of a preset file; false when it is missing, unreadable, not
// JSON or not an object.
bool readPresetObject(const Corvane::File& file, Variant& root)
{
    // The order of the tests matters: text is parsed only after a good read, and the final
    // isObject is what lets callers use getObjectMembers on the root.
    String text;
    return PresetTextFile::read(file, text).ok && Corvane::JSON::parse(text, root).ok && root.isObject();
}

Result ensureFolder(const Corvane::File& folder)
{
    return folder.isDirectory() ? Result(true, "OK") : folder.createDirectory();
}
} // namespace

Corvane::Result PraxelController::saveBlockPreset(Praxel::Slot::Type::Value section, const Corvane::String& name)
{
    // The amplifier section is turned down for saving only; the other methods just require a valid
    // section.
    if (section == Praxel::Slot::Type::Amplifier || ! Praxel::Slot::Type::isValid(section))
        return fail("KO");
    Corvane::File file;
    const Result resolved = presetFile(section, name, file);
    if (! resolved.ok)
        return resolved;
    if (application == nullptr)
        return fail("KO");

    // The program's entries can lag behind the slots, so they are brought up to date before the
    // loop reads them. Otherwise the file would get older settings.
    writeSlotsToProgramMetadata();
    Corvane::Array<Corvane::NamedVariant> members(4);
    for (const int slot : sectionSlots(section))
        Corvane::setMember(members, Praxel::Slot::getName(slot), application->getProgramMetadata(Praxel::Slot::getName(slot)));
    const String text = Corvane::JSON::toString(Variant(members));

    // The section's folder need not exist before the first save.
    const Result folder = ensureFolder(file.getParentDirectory());
    if (! folder.ok)
        return folder;
    return PresetTextFile::write(file, text);
}

// A refused name also gives false, so false does not mean that the name can be saved.
bool PraxelController::blockPresetExists(Praxel::Slot::Type::Value section, const Corvane::String& name) const
{
    Corvane::File file;
    return presetFile(section, name, file).ok && file.existsAsFile();
}

// All error returns come before the first setMetadataValue, so a failed load leaves the program
// and the slots as they were.
Corvane::Result PraxelController::loadBlockPreset(Praxel::Slot::Type::Value section, const Corvane::String& name)
{
    Corvane::File file;
    const Result resolved = presetFile(section, name, file);
    if (! resolved.ok)
        return resolved;
    if (! file.existsAsFile())
        return fail("File not found");
    Variant root;
    if (! readPresetObject(file, root))
        return fail("Error parsing file, data may be corrupted");
    if (application == nullptr)
        return fail("KO");
    Corvane::ProgramBankAggregator& banks = application->getProgramBankAggregator();
    if (! banks.hasCurrentBank() || ! banks.getCurrentBank().hasCurrentProgram())
        return fail("KO");

    // Straight into the program, as a preset switch would: no undo step.
    Corvane::Program& program = banks.getCurrentBank().getCurrentProgram();
    for (const int slot : sectionSlots(section))
    {
        const Variant* value = Corvane::getMember(root.getObjectMembers(), Praxel::Slot::getName(slot));
        // Only a module's program or an empty slot reaches the preset.
        program.setMetadataValue(Praxel::Slot::getName(slot), value->isObject() ? *value : Variant());
    }
    // Runs once, after all of the section's entries are in place, so the slots never follow a mix
    // of old and new entries.
    loadSlotsFromProgram();
    return Result(true, "OK");
}

Corvane::Result PraxelController::deleteBlockPreset(Praxel::Slot::Type::Value section, const Corvane::String& name)
{
    Corvane::File file;
    const Result resolved = presetFile(section, name, file);
    if (! resolved.ok)
        return resolved;
    if (! file.existsAsFile())
        return fail("The selected file does not exist, it may have been deleted by another instance.");
    if (! file.deleteFile().ok)
        return fail("An error has occurred while trying to remove the selected file.");
    return Result(true, "OK");
}

// Copies the bytes to the new file and then deletes the old one. Each failure before the delete
// returns early, so the old preset survives it. If only the delete fails, its result is returned
// although the new file is already complete.
Corvane::Result PraxelController::renameBlockPreset(Praxel::Slot::Type::Value section, const Corvane::String& oldName,
                                                    const Corvane::String& newName, bool overwrite)
{
    Corvane::File from;
    Corvane::File to;
    Result resolved = presetFile(section, oldName, from);
    if (resolved.ok)
        resolved = presetFile(section, newName, to);
    if (! resolved.ok)
        return resolved;
    if (! from.existsAsFile())
        return fail("File named " + oldName + " does not exist.");
    // Copying a file onto itself and deleting the "old" one would lose it.
    if (from == to)
        return Result(true, "OK");
    if (to.exists() && ! overwrite)
        return fail("File named " + newName + " already exists.");

    // The whole file is held in memory. The inner scope closes the input before the old file is
    // deleted, which Windows can refuse while a handle is open.
    Corvane::HeapBlock<char> bytes;
    {
        Corvane::FileInputStream input(from);
        if (! input.status.ok)
            return input.status;
        if (! input.readIntoMemoryBlock(bytes, 1024))
            return input.status.ok ? fail("Error reading file") : input.status;
    }
    Corvane::FileOutputStream output(to, 16384);
    if (! output.status.ok)
        return output.status;
    // With overwrite set, the target may already hold a longer preset: 300 new bytes over 500 old
    // ones must not leave 200 old bytes at the end.
    const Result cleared = output.clearContents();
    if (! cleared.ok)
        return cleared;
    // An empty source file needs no write and counts as written.
    const bool written = bytes.getSize() == 0 || output.write(bytes.getData(), bytes.getSize());
    // Closed before its status is read, so that an error while the last bytes go out still
    // prevents the delete below.
    output.close();
    if (! output.status.ok)
        return output.status;
    if (! written)
        return fail("Error writing file");
    // The old file goes only once the new one is whole.
    return from.deleteFile();
}

Corvane::Array<Corvane::String> PraxelController::getBlockPresetNames(Praxel::Slot::Type::Value section) const
{
    Corvane::Array<Corvane::String> names;
    if (! Praxel::Slot::Type::isValid(section))
        return names;
    const Corvane::File folder = sectionFolder(section);
    if (! folder.isDirectory())
        return names;
    for (Corvane::File::ChildIterator it(folder); it.hasNext();)
    {
        const Corvane::File entry = it.next();
        if (entry.isDotEntry() || ! entry.existsAsFile())
            continue;
        // Names are listed without the extension, the form in which the other methods take them.
        if (entry.getFileExtension(true).equalsIgnoreCase(extension))
            names.add(entry.getFileName(false));
    }
    // A folder's entries come in no dependable order, hence the sort.
    names.sort(Corvane::String::CaseInsensitiveComparator::getInstance());
    return names;
}

// Entries that give no model are skipped, so an index into the result is not a slot number: if the
// second of three entries is empty, the third one's model is at index 1.
Corvane::Array<Praxel::Model::Value> PraxelController::getBlockPresetModels(Praxel::Slot::Type::Value section,
                                                                           const Corvane::String& name) const
{
    Corvane::Array<Praxel::Model::Value> models(16);
    Corvane::File file;
    Variant root;
    if (! presetFile(section, name, file).ok || ! readPresetObject(file, root))
        return models;
    const Corvane::Array<Corvane::NamedVariant>& members = root.getObjectMembers();
    for (int i = 0; i < members.size(); ++i)
    {
        const Variant& value = Corvane::getMemberValue(members, i);
        if (! value.isObject() || ! isSlotName(Corvane::getMemberName(members, i)))
            continue;
        const Variant* model = Corvane::getMember(value.getObjectMembers(), "Model");
        // A name no model has (a damaged or newer file) shows nothing rather than
        // another model's picture.
        if (! model->isString())
            continue;
        if (const auto known = Praxel::Model::findByName(Corvane::juce_ext::toJuce(model->getStringReference())))
            models.add(*known);
    }
    return models;
}
