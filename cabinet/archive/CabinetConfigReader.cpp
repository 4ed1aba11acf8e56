/*
 * Converts members of a parsed JSON object to plain values. A bad value gives 0 or false and marks
 * the shared result as failed without stopping, so a caller can read a whole group of keys and
 * check getResult() once.
 */
#include "cabinet/archive/CabinetConfigReader.h"

#include <cmath>

namespace Corvane
{
void CabinetConfigReader::wrongType(const char* key)
{
    // Later errors leave the first message in place.
    if (result.ok)
        result = Result(false, String("Cabinet config file has an invalid value for \"") + key + "\"");
}

int32 CabinetConfigReader::readInteger(const char* key)
{
    const Variant* value = getMember(members, key);
    if (value->isNull())
        return 0;
    if (! value->isInt())
    {
        wrongType(key);
        return 0;
    }
    return value->getInt();
}

double CabinetConfigReader::readNumber(const char* key)
{
    const Variant* value = getMember(members, key);
    // Texts, booleans and containers read as 0 by the file format's rule.
    if (! value->isNumber())
        return 0.0;
    const double number = value->toDouble();
    // NaN and infinity count as a wrong type, so neither reaches the caller.
    if (! std::isfinite(number))
    {
        wrongType(key);
        return 0.0;
    }
    return number;
}

bool CabinetConfigReader::readBool(const char* key)
{
    const Variant* value = getMember(members, key);
    if (value->isNull())
        return false;
    if (! value->isBool())
    {
        wrongType(key);
        return false;
    }
    return value->getBool();
}
} // namespace Corvane
