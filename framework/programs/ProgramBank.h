#pragma once

#include "core/containers/AbstractComparator.h"
#include "core/containers/OwnedPointersSet.h"
#include "core/files/File.h"
#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "framework/programs/Program.h"

#include <cstddef>

namespace Corvane
{
class ApplicationDescriptor;

// A named, ordered list of presets with a prototype that every preset read from a file
// starts from, the selected preset and free metadata. Programs are matched by name
// ignoring case; every program in a bank carries the bank's name and version.
class ProgramBank
{
public:
    // More presets than any real bank holds; a file with more is refused, since
    // each preset costs a full copy of the prototype.
    static constexpr int maximumPrograms = 10000;
    // The most memory the presets of all banks together may take. A preset costs
    // what its prototype does whatever little its file says, so a small file of
    // empty presets can ask for gigabytes; the bank that would pass this is refused.
    static constexpr std::size_t maximumBankSetBytes = std::size_t(512) << 20;
    // The code of fromJSON's Result when the presets would pass the allowance.
    static constexpr int32 memoryRefusalCode = 1;

    // Orders programs by the bytes of their names; equal when the names match ignoring case.
    class ProgramComparator : public AbstractComparator<Program*>,
                              public Singleton<ProgramComparator>,
                              private Uncopyable
    {
    public:
        int compare(Program* const& a, Program* const& b) const override;
        bool equals(Program* const& a, Program* const& b) const override;

    private:
        friend class Singleton<ProgramComparator>;
        ProgramComparator() = default;
    };

    ProgramBank(const String& name, const Program& prototype, const ApplicationDescriptor* descriptor);
    ProgramBank(const String& name, const ApplicationDescriptor* descriptor);
    ProgramBank(const ProgramBank& other);
    ProgramBank& operator=(const ProgramBank& other);
    virtual ~ProgramBank();

    // Names equal ignoring case.
    bool operator==(const ProgramBank& other) const;

    const String& getName() const noexcept { return name; }
    int getVersion() const noexcept { return version; }
    int getNumPrograms() const noexcept { return programs.size(); }
    Program& getProgram(int index);
    const Program& getProgram(int index) const;
    const Program& getPrototype() const noexcept { return prototype; }
    const ApplicationDescriptor* getApplicationDescriptor() const noexcept { return descriptor; }
    int getCurrentProgramIndex() const noexcept { return currentProgramIndex; }
    void setCurrentProgramIndex(int index) noexcept { currentProgramIndex = index; }
    bool hasCurrentProgram() const noexcept;
    // Requires a valid current index.
    Program& getCurrentProgram();
    const Program& getCurrentProgram() const;
    bool isReadOnly() const noexcept { return readOnly; }
    void setReadOnly(bool shouldBeReadOnly) noexcept { readOnly = shouldBeReadOnly; }

    // The file the bank was read from or last written to, whatever it is
    // called; the null File for a bank that has none yet. Not part of the
    // bank format: saves go back to where the bank came from.
    const File& getFile() const noexcept { return file; }
    void setFile(const File& bankFile) { file = bankFile; }

    const HashMap<String, Variant>& getMetadata() const noexcept { return metadata; }
    HashMap<String, Variant>& getMetadata() noexcept { return metadata; }

    // Both ignored when read-only; every program takes the bank's name and version.
    void setName(const String& newName);
    void setVersion(int newVersion);

    int indexOfProgram(const String& programName) const;
    bool containsProgram(const String& programName) const;
    // Replaces the program of the same name (ignoring case) in place, or appends.
    void addProgram(const Program& program, bool select);
    // Returns the adjusted current index.
    int removeProgram(int index);
    void removeCurrentProgram();
    // Keeps the current program selected at its new place.
    void sortPrograms();

    void toJSON(Variant& object) const;
    // Reads the bank format into a bank freshly made from the application's prototype.
    // A bank whose presets would take more than the memory allowance is refused.
    Result fromJSON(const Variant& json, ProgramBackwardCompatibilityHandler* handler);

    // What the presets read by fromJSON may take: the bank set's bound less what
    // the banks already loaded take. Not copied with the bank.
    void setMemoryAllowance(std::size_t bytes) noexcept { memoryAllowance = bytes; }
    std::size_t getMemoryAllowance() const noexcept { return memoryAllowance; }
    // What the bank's presets take, as ParametricComponent::memoryFootprint reckons it.
    std::size_t memoryFootprint() const;

private:
    void copyProgramsFrom(const ProgramBank& other);
    Program* makeMember(const Program& program) const;

    String name;
    int32 version = 0;
    OwnedPointersSet<Program> programs;
    Program prototype;
    int32 currentProgramIndex = 0;
    HashMap<String, Variant> metadata;
    const ApplicationDescriptor* descriptor = nullptr;
    bool readOnly = false;
    File file;
    std::size_t memoryAllowance = maximumBankSetBytes;
};
} // namespace Corvane
