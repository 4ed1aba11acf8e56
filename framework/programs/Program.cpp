/*
 * Holds a preset's current and saved values and converts it to and from JSON. Edits through the
 * setters change current values and raise the modified flag; saving, reverting and loading clear
 * it. Read-only protects the name and the saved values, while current values can still be edited.
 * Loading comes in two forms: fromJSON fills the parameters a program already has, matching by
 * name, and createFromJSON builds a program whose parameters come from the document.
 */
#include "framework/programs/Program.h"

#include "framework/components/MapIteration.h"
#include "framework/programs/ProgramBackwardCompatibilityHandler.h"

#include <cmath>

namespace Corvane
{
namespace
{
// An exact comparison without tolerance: 0.5 and 0.5000001 differ. NaN on either side counts as
// different.
bool differs(float a, float b) noexcept
{
    return a != b || std::isnan(a) || std::isnan(b);
}

// A "Parameters" element counts when it is an object whose first member has a
// name and a number.
const NamedVariant* parameterElement(const Variant& element)
{
    if (! element.isObject() || element.getObjectMembers().size() < 1)
        return nullptr;
    const NamedVariant& first = element.getObjectMembers().get(0);
    if (first.name.isNull() || ! first.value.isNumber())
        return nullptr;
    // Points into the element, so it is valid only while that Variant exists unchanged.
    return &first;
}
// Variants never find two nulls equal (nor objects or arrays holding one);
// for a program's metadata they are the same value, and setting one again
// must not mark the program modified.
bool sameValue(const Variant& a, const Variant& b)
{
    // Values of different types never match, so the string "1" and the number 1 differ. Past this
    // check both sides have the same type, and testing a alone is enough.
    if (a.getType() != b.getType())
        return false;
    if (a.isNull())
        return true;
    if (a.isObject())
    {
        const Array<NamedVariant>& mine = a.getObjectMembers();
        const Array<NamedVariant>& theirs = b.getObjectMembers();
        if (mine.size() != theirs.size())
            return false;
        // Members are compared by position, so the same members in another order count as a
        // different object.
        for (int i = 0; i < mine.size(); ++i)
            if (! (mine.get(i).name == theirs.get(i).name) || ! sameValue(mine.get(i).value, theirs.get(i).value))
                return false;
        return true;
    }
    if (a.isArray())
    {
        const Array<Variant>& mine = a.getArrayElements();
        const Array<Variant>& theirs = b.getArrayElements();
        if (mine.size() != theirs.size())
            return false;
        for (int i = 0; i < mine.size(); ++i)
            if (! sameValue(mine.get(i), theirs.get(i)))
                return false;
        return true;
    }
    return a == b;
}
} // namespace

Program::Program(const String& programName, int numParameters, const String& programModel,
                 const String& programAuthor)
    : model(programModel), name(programName), author(programAuthor)
{
    // Reserves one slot per index, which declareParameter can fill later.
    appendPlaceholderParameters(numParameters);
}

Program::Program(const Program& other)
    : ParametricComponent(other),
      model(other.model),
      name(other.name),
      author(other.author),
      readOnly(other.readOnly),
      temporary(other.temporary),
      copyable(other.copyable),
      bank(other.bank),
      version(other.version)
{
}

// Replaces everything, even in a read-only target, and leaves the program unmodified. The self
// check matters because assigning a program to itself would otherwise clear its modified flag.
Program& Program::operator=(const Program& other)
{
    if (this == &other)
        return *this;
    ParametricComponent::operator=(other);
    model = other.model;
    name = other.name;
    author = other.author;
    modified = false;
    readOnly = other.readOnly;
    temporary = other.temporary;
    copyable = other.copyable;
    bank = other.bank;
    version = other.version;
    return *this;
}

Program::~Program() = default;

void Program::setParameterValue(int index, float value)
{
    Parameter* p = getParameterRecord(index);
    if (p == nullptr)
        return;
    // The comparison uses the sanitised value, so input that comes out as the current value does
    // not mark the program modified.
    const float stored = sanitiseNormalised(value, p->savedValue);
    if (differs(stored, p->value))
    {
        p->value = stored;
        modified = true;
    }
}

void Program::setParameterSavedValue(int index, float value)
{
    if (! readOnly)
        ParametricComponent::setParameterSavedValue(index, value);
}

void Program::setMetadataValue(const String& key, const Variant& value)
{
    Metadata* m = findMetadataRecord(key);
    // An unknown key, an equal value and a value nested too deeply are all ignored without notice.
    // The null test must stay first, since the next one reads through m.
    if (m == nullptr || sameValue(m->value, value) || isNestedDeeperThan(value, maximumMetadataNesting))
        return;
    m->value = value;
    modified = true;
}

void Program::setMetadataSavedValue(const String& key, const Variant& value)
{
    if (! readOnly && ! isNestedDeeperThan(value, maximumMetadataNesting))
        ParametricComponent::setMetadataSavedValue(key, value);
}

void Program::revertToSaved(bool notify)
{
    ParametricComponent::revertToSaved(notify);
    modified = false;
}

void Program::markAsSaved()
{
    // A read-only program keeps its saved values, and its modified flag stays as it was.
    if (readOnly)
        return;
    ParametricComponent::markAsSaved();
    modified = false;
}

void Program::setName(const String& newName)
{
    if (! readOnly)
        name = newName;
}

// Works on read-only programs too, unlike setName, so a program can be given a new bank or version
// without lifting the flag.
void Program::setBank(const String& bankName, int bankVersion)
{
    bank = bankName;
    version = bankVersion;
}

void Program::applyValuesFrom(const Program& other)
{
    for (int i = 0; i < other.getNumParameters(); ++i)
    {
        const Parameter& source = other.getParameter(i);
        // Matched by name, since the two programs may order their parameters differently: "Gain"
        // at index 3 there may be index 0 here. Names missing on either side are skipped, and this
        // program's own values stay. Going through the setters marks the program modified only if
        // something really changes.
        const int index = indexOfParameter(source.name);
        if (index >= 0)
            setParameterValue(index, source.value);
    }
    forEachEntry(other.getMetadata(), [this](const String& key, const Metadata& entry) {
        if (hasMetadata(key))
            setMetadataValue(key, entry.value);
    });
}

Program Program::createCopyNamed(const String& newName, const Program& source)
{
    Program copy(source);
    // Must come before markAsSaved, which would return early on a copy of a read-only program. The
    // source's current values, unsaved edits included, then become the copy's saved ones. The bank
    // name and version stay those of the source.
    copy.readOnly = false;
    copy.temporary = false;
    copy.copyable = true;
    copy.name = newName;
    copy.markAsSaved();
    copy.modified = false;
    return copy;
}

Program Program::createCopyNamed(const String& newName, const Program& source, const String& bankName,
                                 int bankVersion)
{
    Program copy(createCopyNamed(newName, source));
    copy.setBank(bankName, bankVersion);
    return copy;
}

// Fills the object passed in, or replaces any other kind of value with an empty object first.
// Current values are written, not saved ones, and the temporary flag is left out.
void Program::toJSON(Variant& object) const
{
    if (! object.isObject())
        object = Variant(Variant::Type::Object);
    Array<NamedVariant>& members = object.getObjectMembers();

    setMember(members, "Model", Variant(model));
    setMember(members, "Name", Variant(name));
    setMember(members, "Author", Variant(author));

    Variant attributes(Variant::Type::Object);
    Array<NamedVariant>& attributeMembers = attributes.getObjectMembers();
    setMember(attributeMembers, "Read Only", Variant(readOnly));
    setMember(attributeMembers, "Copyable", Variant(copyable));
    setMember(attributeMembers, "Bank", Variant(bank));
    setMember(attributeMembers, "Version", Variant(static_cast<int>(version)));
    setMember(members, "Attributes", attributes);

    Variant parameterArray(Variant::Type::Array);
    Array<Variant>& elements = parameterArray.getArrayElements();
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const Parameter& p = getParameter(i);
        if ((p.flags & Flag::NotSaved) != 0)
            continue;
        Variant element(Variant::Type::Object);
        // Each parameter becomes an object with a single member, such as {"Gain": 0.5}, the shape
        // parameterElement expects on loading. Widening a float to double loses nothing.
        element.getObjectMembers().add(NamedVariant(p.name, Variant(static_cast<double>(p.value))));
        elements.add(element);
    }
    setMember(members, "Parameters", parameterArray);

    if (metadata.size() > 0)
    {
        Variant metadataObject(Variant::Type::Object);
        Array<NamedVariant>& metadataMembers = metadataObject.getObjectMembers();
        // Key order makes the output independent of how the map stores its entries. If every entry
        // is marked NotSaved, an empty object is written, which fromJSON accepts.
        forEachEntryInKeyOrder(metadata, [&metadataMembers](const String& key, const Metadata& entry) {
            if ((entry.flags & Flag::NotSaved) == 0)
                metadataMembers.add(NamedVariant(key, entry.value));
        });
        setMember(members, "Metadata", metadataObject);
    }
}

// Without an object, all four attributes stay as they are. With one, a missing or wrongly typed
// member gives not read-only, copyable and version 0, while the bank name is kept.
void Program::applyAttributes(const Variant& attributes)
{
    if (! attributes.isObject())
        return;
    const Array<NamedVariant>& members = attributes.getObjectMembers();
    const Variant* readOnlyValue = getMember(members, "Read Only");
    const Variant* copyableValue = getMember(members, "Copyable");
    const Variant* bankValue = getMember(members, "Bank");
    const Variant* versionValue = getMember(members, "Version");
    readOnly = readOnlyValue->isBool() ? readOnlyValue->getBool() : false;
    copyable = copyableValue->isBool() ? copyableValue->getBool() : true;
    if (bankValue->isString())
        bank = bankValue->getString();
    version = versionValue->isInt() ? versionValue->getInt() : 0;
}

// Parameters and metadata that the document does not mention keep their present values. Undeclared
// ones go to the handler, or are dropped when there is none.
Result Program::fromJSON(const Variant& json, ProgramBackwardCompatibilityHandler* handler)
{
    if (! json.isObject())
        return Result(false, "JSON root is not an Object.");
    const Array<NamedVariant>& members = json.getObjectMembers();

    const Variant* nameValue = getMember(members, "Name");
    if (! nameValue->isString())
        return Result(false, "Program Name not valid.");
    // Held back until the Parameters array has proved valid, so a failure there leaves the old
    // name. Model, author and attributes have been taken by then.
    const String newName(nameValue->getString());

    const Variant* modelValue = getMember(members, "Model");
    if (modelValue->isString())
        model = modelValue->getString();
    const Variant* authorValue = getMember(members, "Author");
    if (authorValue->isString())
        author = authorValue->getString();
    applyAttributes(*getMember(members, "Attributes"));

    const Variant* parameterArray = getMember(members, "Parameters");
    if (! parameterArray->isArray())
        return Result(false, "Parameters array not valid.");
    name = newName;

    const Array<Variant>& elements = parameterArray->getArrayElements();
    for (int i = 0; i < elements.size(); ++i)
    {
        const NamedVariant* element = parameterElement(elements.get(i));
        if (element == nullptr)
            continue;
        const float x = static_cast<float>(element->value.toDouble());
        const int index = indexOfParameter(element->name);
        if (index >= 0)
        {
            Parameter& p = *getParameterRecord(index);
            // Written straight to the record, because the attributes may just have made the
            // program read-only and setParameterSavedValue would then do nothing.
            p.value = p.savedValue = sanitiseNormalised(x, p.value);
        }
        else if (handler != nullptr)
        {
            Parameter undeclared;
            undeclared.name = element->name;
            // The handler gets the number as read, not sanitised. It is called in the middle of
            // loading, when later parameters and all metadata are still to come.
            undeclared.value = undeclared.savedValue = x;
            handler->handleUndeclaredParameter(*this, undeclared);
        }
    }

    const Variant* metadataValue = getMember(members, "Metadata");
    // Null stands for a missing member, which is valid because toJSON omits it for a program
    // without metadata. Any other non-object is an error, found after the parameters have been
    // taken.
    if (! metadataValue->isNull())
    {
        if (! metadataValue->isObject())
            return Result(false, "Metadata object not valid.");
        const Array<NamedVariant>& metadataMembers = metadataValue->getObjectMembers();
        for (int i = 0; i < metadataMembers.size(); ++i)
        {
            const NamedVariant& member = metadataMembers.get(i);
            // Kept out, so that the bank this program is saved into reads back.
            if (isNestedDeeperThan(member.value, maximumMetadataNesting))
                continue;
            if (Metadata* m = findMetadataRecord(member.name))
            {
                m->value = member.value;
                m->savedValue = member.value;
            }
            else if (handler != nullptr && ! member.name.isNull())
            {
                Metadata undeclared;
                undeclared.name = member.name;
                undeclared.value = member.value;
                undeclared.savedValue = member.value;
                handler->handleUndeclaredMetadata(*this, undeclared);
            }
        }
    }

    // Cleared last, since the handler may have used setters that raise the flag.
    modified = false;
    return Result(true, "OK");
}

Program Program::createFromJSON(const Variant& json)
{
    // Failure is reported as a program named "Error" without parameters, so the caller has to
    // recognise it.
    const Program error("Error", 0, String(), String());
    if (! json.isObject())
        return error;
    const Array<NamedVariant>& members = json.getObjectMembers();
    const Variant* nameValue = getMember(members, "Name");
    const Variant* parameterArray = getMember(members, "Parameters");
    if (! nameValue->isString() || ! parameterArray->isArray())
        return error;

    const Variant* modelValue = getMember(members, "Model");
    const Variant* authorValue = getMember(members, "Author");
    const Array<Variant>& elements = parameterArray->getArrayElements();
    // One slot per array element, usable or not. From [{"A": 0.2}, 5, {"B": 0.7}], A gets index 0,
    // index 1 stays a placeholder and B gets index 2, so positions match the document.
    Program program(nameValue->getString(), elements.size(), modelValue->isString() ? modelValue->getString() : String(),
                    authorValue->isString() ? authorValue->getString() : String());
    program.applyAttributes(*getMember(members, "Attributes"));

    for (int i = 0; i < elements.size(); ++i)
        if (const NamedVariant* element = parameterElement(elements.get(i)))
            program.declareParameter(i, element->name, static_cast<float>(element->value.toDouble()), ParameterRange());

    const Variant* metadataValue = getMember(members, "Metadata");
    if (metadataValue->isObject())
    {
        const Array<NamedVariant>& metadataMembers = metadataValue->getObjectMembers();
        for (int i = 0; i < metadataMembers.size(); ++i)
            program.declareMetadata(metadataMembers.get(i).name, metadataMembers.get(i).value);
    }
    program.modified = false;
    return program;
}
} // namespace Corvane
