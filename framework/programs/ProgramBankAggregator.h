#pragma once

#include "core/containers/Set.h"
#include "core/values/JSON.h"
#include "framework/programs/ProgramBank.h"

namespace Corvane
{
// The set of all banks of an application with the selected bank. Bank names are
// unique ignoring case.
class ProgramBankAggregator : public JSON::Convertible
{
public:
    explicit ProgramBankAggregator(const ApplicationDescriptor* descriptor);
    virtual void toJSON(Variant& object) const;
    virtual Result fromJSON(const Variant& json);
    ~ProgramBankAggregator() override;

    void writeTo(Variant& object) const override { toJSON(object); }
    Result readFrom(const Variant& value) override { return fromJSON(value); }

    int getNumBanks() const noexcept { return banks.size(); }
    ProgramBank& getBank(int index);
    const ProgramBank& getBank(int index) const;
    int getCurrentBankIndex() const noexcept { return currentBankIndex; }
    void setCurrentBankIndex(int index) noexcept { currentBankIndex = index; }
    bool hasCurrentBank() const noexcept { return currentBankIndex >= 0 && currentBankIndex < banks.size(); }
    // Requires a valid current index.
    ProgramBank& getCurrentBank();
    const ProgramBank& getCurrentBank() const;
    const ApplicationDescriptor* getApplicationDescriptor() const noexcept { return descriptor; }

    // Overwrites the bank of the same name (ignoring case), or appends; the first bank
    // added becomes current.
    void addBank(const ProgramBank& bank, bool select);
    void removeBank(int index);
    // The current index is left as it was.
    void removeAllBanks();
    // Exchanges banks and selection; a set built away from its users is handed over in one step.
    void swapWith(ProgramBankAggregator& other) noexcept;
    int indexOfBank(const String& bankName) const;
    bool containsBank(const String& bankName) const;
    bool isCurrentProgram(int bankIndex, int programIndex) const;

private:
    Set<ProgramBank> banks;
    int32 currentBankIndex = -1;
    const ApplicationDescriptor* descriptor;
};
} // namespace Corvane
