#pragma once

#include "core/text/String.h"
#include "framework/programs/Program.h"

// The program every preset is read against: the 992 host parameters and the 35
// program metadata keys, filled with the embedded factory program "Balanced Start".
class PraxelPrototypeProgram
{
public:
    static constexpr int numMetadataKeys = 35;

    PraxelPrototypeProgram() = delete;

    // "DEFAULT" with the declared defaults only.
    static Corvane::Program declare();

    // The declaration with the embedded factory program read into it.
    static Corvane::Program create();
    // The same with another text in place of the embedded one. Whatever of it
    // cannot be read keeps the declared value; name, bank and version are set
    // in every case.
    static Corvane::Program create(const Corvane::String& factoryProgramText);

    // The embedded JSON text of "Balanced Start".
    static Corvane::String getFactoryProgramText();

    // Metadata keys in the order of declaration; null outside 0..34.
    static const char* getMetadataKey(int index) noexcept;
    static Corvane::Variant getMetadataDefault(int index);

    static const char* getFactoryProgramName() noexcept { return "Balanced Start"; }
};
