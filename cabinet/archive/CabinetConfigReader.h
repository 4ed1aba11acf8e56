#pragma once

#include "core/Result.h"
#include "core/containers/Array.h"
#include "core/values/Variant.h"

namespace Corvane
{
// Reads typed values from one object of a cabinet's "Config.json". A
// missing key reads as 0 (false); a key of the wrong JSON type, or a number
// that is not finite, makes the reader fail and keeps its first message.
class CabinetConfigReader
{
public:
    explicit CabinetConfigReader(const Array<NamedVariant>& members) : members(members) {}

    int32 readInteger(const char* key);
    double readNumber(const char* key);
    bool readBool(const char* key);

    const Result& getResult() const noexcept { return result; }

private:
    void wrongType(const char* key);

    const Array<NamedVariant>& members;
    Result result { true, "OK" };
};
} // namespace Corvane
