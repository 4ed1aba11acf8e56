/*
 * Holds an application's banks together with the index of the selected one, and turns both into
 * JSON and back. Names act as keys ignoring case: addBank finds a bank to overwrite through
 * indexOfBank, and fromJSON leaves out a second bank of the same name, while getBank and
 * removeBank go by index. Adding, removing and loading adjust currentBankIndex to follow the list.
 * removeAllBanks leaves it alone, so hasCurrentBank has to hold before getCurrentBank is called.
 */
#include "framework/programs/ProgramBankAggregator.h"

#include "core/misc/Assert.h"

#include <utility>

namespace Corvane
{
ProgramBankAggregator::ProgramBankAggregator(const ApplicationDescriptor* bankDescriptor)
    : banks(16), descriptor(bankDescriptor)
{
}

ProgramBankAggregator::~ProgramBankAggregator() = default;

ProgramBank& ProgramBankAggregator::getBank(int index)
{
    CORVANE_ASSERT(index >= 0 && index < banks.size());
    return banks.get(index);
}

const ProgramBank& ProgramBankAggregator::getBank(int index) const
{
    CORVANE_ASSERT(index >= 0 && index < banks.size());
    return banks.get(index);
}

ProgramBank& ProgramBankAggregator::getCurrentBank()
{
    CORVANE_ASSERT(hasCurrentBank());
    return banks.get(currentBankIndex);
}

const ProgramBank& ProgramBankAggregator::getCurrentBank() const
{
    CORVANE_ASSERT(hasCurrentBank());
    return banks.get(currentBankIndex);
}

void ProgramBankAggregator::addBank(const ProgramBank& bank, bool select)
{
    const int index = indexOfBank(bank.getName());
    if (index >= 0)
    {
        // Overwriting in place keeps the order of the banks, so a selection on another bank stays
        // right.
        banks.get(index) = bank;
        if (select)
            currentBankIndex = index;
        return;
    }
    // After removeAllBanks the old index no longer meets a bank, which counts as no selection, so
    // the next bank added becomes current even without select.
    const bool noneCurrent = ! hasCurrentBank();
    if (banks.add(bank) && (select || noneCurrent))
        currentBankIndex = banks.size() - 1;
}

void ProgramBankAggregator::removeBank(int index)
{
    CORVANE_ASSERT(index >= 0 && index < banks.size());
    if (index < 0 || index >= banks.size())
        return;
    banks.remove(index);
    // Banks behind the removed one move down: with bank 3 current, removing bank 1 makes the index
    // 2 and the same bank stays selected. When the current bank itself goes, the index stays and
    // its successor becomes current.
    if (index < currentBankIndex)
        --currentBankIndex;
    // Removing the last bank while it was current would leave the selection past the end.
    if (currentBankIndex >= banks.size())
        currentBankIndex = banks.size() - 1;
}

void ProgramBankAggregator::removeAllBanks()
{
    banks.clear();
}

void ProgramBankAggregator::swapWith(ProgramBankAggregator& other) noexcept
{
    banks.swapWith(other.banks);
    std::swap(currentBankIndex, other.currentBankIndex);
    std::swap(descriptor, other.descriptor);
}

int ProgramBankAggregator::indexOfBank(const String& bankName) const
{
    if (bankName.isNull())
        return -1;
    for (int i = 0; i < banks.size(); ++i)
        if (banks.get(i).getName().equalsIgnoreCase(bankName))
            return i;
    return -1;
}

bool ProgramBankAggregator::containsBank(const String& bankName) const
{
    return indexOfBank(bankName) >= 0;
}

bool ProgramBankAggregator::isCurrentProgram(int bankIndex, int programIndex) const
{
    // The range check comes before banks.get, since the stored index may lie past the end after
    // removeAllBanks.
    return bankIndex == currentBankIndex && hasCurrentBank()
           && banks.get(bankIndex).getCurrentProgramIndex() == programIndex;
}

void ProgramBankAggregator::toJSON(Variant& object) const
{
    // A Variant that is an object already is written into as it stands; anything else is replaced
    // by a new object.
    if (! object.isObject())
        object = Variant(Variant::Type::Object);
    Variant bankArray(Variant::Type::Array);
    for (int i = 0; i < banks.size(); ++i)
    {
        Variant bankObject(Variant::Type::Object);
        banks.get(i).toJSON(bankObject);
        bankArray.getArrayElements().add(bankObject);
    }
    setMember(object.getObjectMembers(), "Program Banks", bankArray);
    setMember(object.getObjectMembers(), "Default Program Bank", Variant(static_cast<int>(currentBankIndex)));
}

Result ProgramBankAggregator::fromJSON(const Variant& json)
{
    if (! json.isObject())
        return Result(false, "JSON root is not an Object.");
    const Variant* bankArray = getMember(json.getObjectMembers(), "Program Banks");
    if (! bankArray->isArray())
        return Result(false, "Program Banks not found.");

    // The two checks above return with the old banks still in place; from here on they are gone.
    banks.clear();
    String skipped;
    // The banks together stay within what presets may take, as a folder's do.
    std::size_t taken = 0;
    const Array<Variant>& elements = bankArray->getArrayElements();
    for (int i = 0; i < elements.size(); ++i)
    {
        const Variant& element = elements.get(i);
        if (! element.isObject() || ! hasMember(element.getObjectMembers(), "Name"))
            continue;
        ProgramBank bank("Default", descriptor);
        // Each bank is offered what the banks kept so far have left over; skipped ones do not add
        // to taken.
        bank.setMemoryAllowance(ProgramBank::maximumBankSetBytes - taken);
        const Result read = bank.fromJSON(element, nullptr);
        if (! read.ok)
        {
            // Only a refusal for memory leaves a note; a bank that fails for another reason is
            // dropped silently.
            if (read.code == ProgramBank::memoryRefusalCode)
                skipped += String("Skipped a bank: ") + read.message + " ";
            continue;
        }
        // A bank without presets could become current and leave nothing to select.
        if (bank.getNumPrograms() == 0)
            skipped += String("Skipped empty bank \"") + bank.getName() + "\". ";
        else if (containsBank(bank.getName()))
            skipped += String("Skipped second bank named \"") + bank.getName() + "\". ";
        else
        {
            taken += bank.memoryFootprint();
            banks.add(bank);
        }
    }

    const Variant* current = getMember(json.getObjectMembers(), "Default Program Bank");
    const int wanted = current->isInt() ? current->getInt() : 0;
    // A stored value that is not an int counts as 0. With 3 banks kept, a wanted 7 becomes 2 and
    // -4 becomes 0.
    if (banks.size() == 0)
        currentBankIndex = -1;
    else
        currentBankIndex = wanted < 0 ? 0 : (wanted >= banks.size() ? banks.size() - 1 : wanted);

    return Result(true, skipped.isEmpty() ? String("OK") : skipped.trim(' '));
}
} // namespace Corvane
