/*
 * Keeps an ordered set of heap-allocated programs, the index of the selected one and a prototype,
 * and converts them to and from JSON. Programs come in as copies stamped with the bank's name and
 * version, and a rename or new version restamps them. The selection is a plain position, so
 * removing and sorting must adjust it. Reading checks the document's shape, preset count and
 * estimated memory first, then replaces the programs, each built on a copy of the prototype.
 */
#include "framework/programs/ProgramBank.h"

#include "core/misc/Assert.h"
#include "framework/components/MapIteration.h"
#include "framework/descriptors/ApplicationDescriptor.h"

#include <cstring>

namespace Corvane
{
namespace
{
const char* bytesOf(const String& text)
{
    // strcmp needs a valid pointer, so a null name is compared as an empty one.
    return text.isNull() ? "" : text.toUTF8();
}

int versionOf(const ApplicationDescriptor* descriptor)
{
    return descriptor != nullptr ? descriptor->getVersionNumber() : 0;
}

// Without a descriptor there are no parameters to declare, so the prototype has none.
Program defaultPrototype(const ApplicationDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return Program("Default", 0, String(), String());
    return Program("Default", descriptor->getNumParameters(), descriptor->getDisplayName(), String());
}
} // namespace

// Byte order is case-sensitive while equals is not: "Lead" and "lead" are equal there, yet compare
// gives -1 because 'L' (76) comes before 'l' (108). The sign of strcmp is reduced to -1, 0 or 1.
int ProgramBank::ProgramComparator::compare(Program* const& a, Program* const& b) const
{
    const int c = std::strcmp(bytesOf(a->getName()), bytesOf(b->getName()));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool ProgramBank::ProgramComparator::equals(Program* const& a, Program* const& b) const
{
    return a->getName().equalsIgnoreCase(b->getName());
}

ProgramBank::ProgramBank(const String& bankName, const Program& bankPrototype,
                         const ApplicationDescriptor* bankDescriptor)
    : name(bankName), version(versionOf(bankDescriptor)), programs(16), prototype(bankPrototype),
      descriptor(bankDescriptor)
{
    // A new bank holds one copy of the prototype, which the initial index 0 selects. The name and
    // version must be set by now, since makeMember stamps them.
    programs.add(makeMember(prototype));
}

ProgramBank::ProgramBank(const String& bankName, const ApplicationDescriptor* bankDescriptor)
    : ProgramBank(bankName, defaultPrototype(bankDescriptor), bankDescriptor)
{
}

ProgramBank::ProgramBank(const ProgramBank& other)
    : name(other.name), version(other.version), programs(16), prototype(other.prototype),
      currentProgramIndex(other.currentProgramIndex), metadata(other.metadata), descriptor(other.descriptor),
      readOnly(other.readOnly), file(other.file)
{
    copyProgramsFrom(other);
}

ProgramBank& ProgramBank::operator=(const ProgramBank& other)
{
    // Copying a bank onto itself would clear the very programs that copyProgramsFrom is about to
    // read.
    if (this == &other)
        return *this;
    name = other.name;
    version = other.version;
    prototype = other.prototype;
    currentProgramIndex = other.currentProgramIndex;
    // Cleared first, as putAll alone would leave behind keys that other lacks.
    metadata.clear();
    metadata.putAll(other.metadata);
    descriptor = other.descriptor;
    readOnly = other.readOnly;
    file = other.file;
    // Comes after the name and version are assigned, because the new copies are stamped with them.
    copyProgramsFrom(other);
    return *this;
}

ProgramBank::~ProgramBank() = default;

// Clones each program, so the two banks share none, and keeps their order, so a current index
// copied from other selects the matching program.
void ProgramBank::copyProgramsFrom(const ProgramBank& other)
{
    programs.clear();
    for (int i = 0; i < other.programs.size(); ++i)
        programs.addDistinct(makeMember(*other.programs.get(i)));
}

// The caller takes ownership of the new program and hands it to the programs set. The stamp
// replaces whatever bank and version the source carried.
Program* ProgramBank::makeMember(const Program& program) const
{
    auto* member = new Program(program);
    member->setBank(name, version);
    return member;
}

bool ProgramBank::operator==(const ProgramBank& other) const
{
    return name.equalsIgnoreCase(other.name);
}

Program& ProgramBank::getProgram(int index)
{
    CORVANE_ASSERT(index >= 0 && index < programs.size());
    return *programs.get(index);
}

const Program& ProgramBank::getProgram(int index) const
{
    CORVANE_ASSERT(index >= 0 && index < programs.size());
    return *programs.get(index);
}

bool ProgramBank::hasCurrentProgram() const noexcept
{
    // The index is stored unchecked by setCurrentProgramIndex and can be 0 in an empty bank or -1
    // when nothing is selected, so both ends are tested.
    return currentProgramIndex >= 0 && currentProgramIndex < programs.size();
}

// Without a valid selection the prototype answers, so that a caller never reads freed memory.
Program& ProgramBank::getCurrentProgram()
{
    CORVANE_ASSERT(hasCurrentProgram());
    return hasCurrentProgram() ? *programs.get(currentProgramIndex) : prototype;
}

const Program& ProgramBank::getCurrentProgram() const
{
    CORVANE_ASSERT(hasCurrentProgram());
    return hasCurrentProgram() ? *programs.get(currentProgramIndex) : prototype;
}

void ProgramBank::setName(const String& newName)
{
    if (readOnly)
        return;
    name = newName;
    // Each program holds its own copy of the bank's name, which would otherwise keep the old one.
    for (int i = 0; i < programs.size(); ++i)
        programs.get(i)->setBank(name, version);
}

void ProgramBank::setVersion(int newVersion)
{
    if (readOnly)
        return;
    version = newVersion;
    for (int i = 0; i < programs.size(); ++i)
        programs.get(i)->setBank(name, version);
}

int ProgramBank::indexOfProgram(const String& programName) const
{
    // A null name matches nothing, so addProgram appends a program without a name instead of
    // replacing one.
    if (programName.isNull())
        return -1;
    for (int i = 0; i < programs.size(); ++i)
        if (programs.get(i)->getName().equalsIgnoreCase(programName))
            return i;
    return -1;
}

bool ProgramBank::containsProgram(const String& programName) const
{
    return indexOfProgram(programName) >= 0;
}

void ProgramBank::addProgram(const Program& program, bool select)
{
    // Copied before the set is changed, since program may be a reference to a member of this bank
    // that is about to be replaced.
    Program* member = makeMember(program);
    int index = indexOfProgram(program.getName());
    if (index >= 0)
    {
        // Replacing in place shifts no other program, so the current index stays right even when
        // select is false.
        programs.set(index, member);
    }
    else
    {
        programs.add(member);
        index = programs.size() - 1;
    }
    if (select)
        currentProgramIndex = index;
}

int ProgramBank::removeProgram(int index)
{
    CORVANE_ASSERT(index >= 0 && index < programs.size());
    if (index < 0 || index >= programs.size())
        return currentProgramIndex;
    programs.remove(index);
    // Removing the selected program selects the one before it, or the next one when it was first.
    // Removing an earlier one moves the index along: with 3 selected, removing 1 gives 2, still
    // the same program. If the last program goes, the index stays 0 and hasCurrentProgram turns
    // false.
    if (index == currentProgramIndex)
    {
        if (currentProgramIndex > 0)
            --currentProgramIndex;
    }
    else if (index < currentProgramIndex)
    {
        --currentProgramIndex;
    }
    return currentProgramIndex;
}

void ProgramBank::removeCurrentProgram()
{
    if (! hasCurrentProgram())
        return;
    programs.remove(currentProgramIndex);
    // Same rule as in removeProgram: the preceding program is selected, or the new first one.
    if (currentProgramIndex > 0)
        --currentProgramIndex;
}

void ProgramBank::sortPrograms()
{
    // Sorting moves the programs to new positions, so the selected one is remembered by pointer
    // and looked up afterwards. With no valid selection the index becomes -1.
    Program* current = hasCurrentProgram() ? programs.get(currentProgramIndex) : nullptr;
    programs.sort(ProgramComparator::getInstance(), true);
    currentProgramIndex = current != nullptr ? programs.indexOf(current) : -1;
}

void ProgramBank::toJSON(Variant& object) const
{
    if (! object.isObject())
        object = Variant(Variant::Type::Object);
    Array<NamedVariant>& members = object.getObjectMembers();

    setMember(members, "Name", Variant(name));

    Variant application(Variant::Type::Object);
    Array<NamedVariant>& applicationMembers = application.getObjectMembers();
    setMember(applicationMembers, "Name", Variant(descriptor != nullptr ? descriptor->getDisplayName() : String()));
    setMember(applicationMembers, "Vendor", Variant(descriptor != nullptr ? descriptor->getCompany() : String()));
    setMember(applicationMembers, "Version",
              Variant(descriptor != nullptr ? descriptor->getVersionString(0) : String()));
    setMember(members, "Application", application);

    Variant attributes(Variant::Type::Object);
    setMember(attributes.getObjectMembers(), "Read Only", Variant(readOnly));
    setMember(attributes.getObjectMembers(), "Version", Variant(static_cast<int>(version)));
    setMember(members, "Attributes", attributes);

    if (metadata.size() > 0)
    {
        Variant metadataObject(Variant::Type::Object);
        Array<NamedVariant>& metadataMembers = metadataObject.getObjectMembers();
        // Visiting the keys in order makes the written sequence independent of how the hash map
        // stores them.
        forEachEntryInKeyOrder(metadata, [&metadataMembers](const String& key, const Variant& value) {
            metadataMembers.add(NamedVariant(key, value));
        });
        setMember(members, "Metadata", metadataObject);
    }

    Variant programArray(Variant::Type::Array);
    Array<Variant>& elements = programArray.getArrayElements();
    for (int i = 0; i < programs.size(); ++i)
    {
        Variant programObject(Variant::Type::Object);
        programs.get(i)->toJSON(programObject);
        elements.add(programObject);
    }
    setMember(members, "Programs", programArray);
    // Written as it stands, even when it is -1; fromJSON brings it into range.
    setMember(members, "Default Program", Variant(static_cast<int>(currentProgramIndex)));
}

// Adds up the same terms as fromJSON does for each preset, so the result can be set against a
// memory allowance.
std::size_t ProgramBank::memoryFootprint() const
{
    std::size_t bytes = 0;
    for (int i = 0; i < programs.size(); ++i)
        bytes += sizeof(Program) + programs.get(i)->memoryFootprint();
    return bytes;
}

namespace
{
String memoryText(std::size_t bytes)
{
    // Both units round up: 1025 bytes read as 2 kB, and one byte over 512 MB reads as 513 MB.
    if (bytes < (std::size_t(1) << 20))
        return String(static_cast<int>((bytes + 1023) >> 10), "%d") + " kB";
    return String(static_cast<int>((bytes + (std::size_t(1) << 20) - 1) >> 20), "%d") + " MB";
}

Result tooLarge(std::size_t needed, std::size_t allowed)
{
    return Result(false,
                  "The bank's presets need " + memoryText(needed) + " of memory, more than the " + memoryText(allowed)
                      + " left for presets.",
                  ProgramBank::memoryRefusalCode);
}
} // namespace

Result ProgramBank::fromJSON(const Variant& json, ProgramBackwardCompatibilityHandler* handler)
{
    if (! json.isObject())
        return Result(false, "JSON root is not an Object.");
    const Array<NamedVariant>& members = json.getObjectMembers();

    const Variant* nameValue = getMember(members, "Name");
    if (! nameValue->isString())
        return Result(false, "Program Bank Name not valid.");

    const Variant* application = getMember(members, "Application");
    if (! application->isObject())
        return Result(false, "Application object not present.");
    const Variant* applicationName = getMember(application->getObjectMembers(), "Name");
    if (! applicationName->isString())
        return Result(false, "Application name not valid.");
    // A bank without a descriptor has no application to compare with and can't read any document.
    if (descriptor == nullptr || ! (applicationName->getStringReference() == descriptor->getDisplayName()))
        return Result(false, "Application name doesn't match.");

    // Stays 0 when the attributes or an integer version are missing.
    int32 versionRead = 0;
    const Variant* attributes = getMember(members, "Attributes");
    if (attributes->isObject())
    {
        const Variant* readOnlyValue = getMember(attributes->getObjectMembers(), "Read Only");
        if (readOnlyValue->isBool())
            readOnly = readOnlyValue->getBool();
        const Variant* versionValue = getMember(attributes->getObjectMembers(), "Version");
        if (versionValue->isInt())
            versionRead = versionValue->getInt();
    }

    const Variant* metadataValue = getMember(members, "Metadata");
    // Absent metadata is fine, but a value of another type refuses the bank.
    if (! metadataValue->isNull())
    {
        if (! metadataValue->isObject())
            return Result(false, "Metadata object not valid.");
        const Array<NamedVariant>& metadataMembers = metadataValue->getObjectMembers();
        for (int i = 0; i < metadataMembers.size(); ++i)
            if (! metadataMembers.get(i).name.isNull())
                metadata.set(metadataMembers.get(i).name, metadataMembers.get(i).value);
    }

    const Variant* programArray = getMember(members, "Programs");
    if (! programArray->isNull() && ! programArray->isArray())
        return Result(false, "Error parsing programs array.");

    if (programArray->isArray() && programArray->getArrayElements().size() > maximumPrograms)
        return Result(false, String("The bank holds more than ") + String(maximumPrograms, "%d") + " presets.");

    // Every preset starts as a copy of the prototype: refused before any is made
    // when their number alone passes the allowance.
    if (programArray->isArray())
    {
        std::size_t presets = 0;
        const Array<Variant>& elements = programArray->getArrayElements();
        // Counts just the elements that the reading loop below will copy the prototype for; it
        // skips the others by the same test.
        for (int i = 0; i < elements.size(); ++i)
            if (elements.get(i).isObject() && hasMember(elements.get(i).getObjectMembers(), "Name"))
                ++presets;
        // With a prototype costing 100 kB, 6000 presets need 600000 kB and are refused under an
        // allowance of 512 MB (524288 kB), while 5000 pass.
        const std::size_t needed = presets * (sizeof(Program) + prototype.memoryFootprint());
        if (needed > memoryAllowance)
            return tooLarge(needed, memoryAllowance);
    }

    // A refusal before this point leaves the name, version and programs as they were. Both values
    // must be set before the loop, which stamps them on each preset.
    name = nameValue->getString();
    version = versionRead;
    programs.clear();

    if (programArray->isNull() || programArray->getArrayElements().size() == 0)
    {
        currentProgramIndex = -1;
        return Result(true, "OK");
    }

    prototype.prepareNameIndex();
    const Array<Variant>& elements = programArray->getArrayElements();
    std::size_t taken = 0;
    for (int i = 0; i < elements.size(); ++i)
    {
        const Variant& element = elements.get(i);
        if (! element.isObject() || ! hasMember(element.getObjectMembers(), "Name"))
            continue;
        // The copy supplies the declared parameters and metadata keys that Program::fromJSON
        // relies on, and its values stand for whatever the file omits.
        auto* program = new Program(prototype);
        if (program->fromJSON(element, handler).ok)
        {
            // Metadata read with a preset adds to what its prototype costs.
            taken += sizeof(Program) + program->memoryFootprint();
            if (taken > memoryAllowance)
            {
                // This preset isn't in the set yet, so it is deleted separately; the ones already
                // read are dropped too, leaving an empty bank with no selection.
                delete program;
                programs.clear();
                currentProgramIndex = -1;
                return tooLarge(taken, memoryAllowance);
            }
            program->setBank(name, version);
            programs.addDistinct(program);
        }
        else
        {
            // A preset that can't be read is left out without failing the bank.
            delete program;
        }
    }

    // A selection outside the programs read would make the bank unusable.
    const Variant* defaultProgram = getMember(members, "Default Program");
    // A missing or non-integer selection counts as 0. With three programs read, 7 becomes 2 and -1
    // becomes 0.
    const int wanted = defaultProgram->isInt() ? defaultProgram->getInt() : 0;
    if (programs.size() == 0)
        currentProgramIndex = -1;
    else
        currentProgramIndex = wanted < 0 ? 0 : (wanted >= programs.size() ? programs.size() - 1 : wanted);
    return Result(true, "OK");
}
} // namespace Corvane
