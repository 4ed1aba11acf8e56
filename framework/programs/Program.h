#pragma once

#include "core/Result.h"
#include "framework/components/ParametricComponent.h"

#include <atomic>

namespace Corvane
{
class ProgramBackwardCompatibilityHandler;

// One complete setting of a component: parameter values and metadata with a name,
// model, author, bank and version, and the flags the preset machinery needs.
// Presets, bank prototypes, a component's current and default settings are programs.
class Program : public ParametricComponent
{
public:
    // The deepest a metadata value may nest: within a bank file it sits five
    // levels down, and a bank must read back whatever a program took in.
    static constexpr int maximumMetadataNesting = 240;

    Program(const String& name, int numParameters, const String& model, const String& author);
    // A copy is never modified.
    Program(const Program& other);
    Program& operator=(const Program& other);
    ~Program() override;

    using ParametricComponent::setParameterSavedValue;
    using ParametricComponent::setParameterValue;

    void setParameterValue(int index, float value) override;
    void setParameterSavedValue(int index, float value) override;
    void setMetadataValue(const String& key, const Variant& value) override;
    void setMetadataSavedValue(const String& key, const Variant& value) override;
    void revertToSaved(bool notify) override;
    void markAsSaved() override;

    const String& getName() const noexcept { return name; }
    const String& getModel() const noexcept { return model; }
    const String& getAuthor() const noexcept { return author; }
    bool isModified() const noexcept { return modified; }
    void setModified() noexcept { modified = true; }
    bool isReadOnly() const noexcept { return readOnly; }
    void setReadOnly(bool shouldBeReadOnly) noexcept { readOnly = shouldBeReadOnly; }
    bool isTemporary() const noexcept { return temporary; }
    void setTemporary(bool shouldBeTemporary) noexcept { temporary = shouldBeTemporary; }
    bool isCopyable() const noexcept { return copyable; }
    const String& getBank() const noexcept { return bank; }
    int getVersion() const noexcept { return version; }

    // Ignored when read-only.
    void setName(const String& newName);
    void setBank(const String& bankName, int bankVersion);

    // Takes the values of other by parameter name and metadata key; names missing here are ignored.
    void applyValuesFrom(const Program& other);

    // The save-as copy: writable, not temporary, its values saved.
    static Program createCopyNamed(const String& newName, const Program& source);
    static Program createCopyNamed(const String& newName, const Program& source, const String& bankName,
                                   int bankVersion);

    void toJSON(Variant& object) const;
    // Reads into this program, whose parameters and metadata keys are already declared.
    Result fromJSON(const Variant& json, ProgramBackwardCompatibilityHandler* handler);
    // Declares parameters and metadata from the document itself; "Error" with no
    // parameters when the document is not a program.
    static Program createFromJSON(const Variant& json);

private:
    void applyAttributes(const Variant& attributes);

    String model;
    String name;
    String author;
    // A crossfader's audio thread and a parameter thread may both mark one program.
    std::atomic<bool> modified { false };
    bool readOnly = false;
    bool temporary = false;
    bool copyable = true;
    String bank;
    int32 version = 0;
};
} // namespace Corvane
