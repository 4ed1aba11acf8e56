#pragma once

#include "core/values/Variant.h"

// A metadata default as constant data, so that the key tables need no Variant
// built at load time.
struct PraxelDefaultValue
{
    enum Kind
    {
        nullValue,
        boolValue,
        numberValue,
        textValue
    };

    Kind kind = nullValue;
    double number = 0.0;
    const char* text = nullptr;

    static constexpr PraxelDefaultValue null() noexcept { return {}; }
    static constexpr PraxelDefaultValue boolean(bool b) noexcept { return {boolValue, b ? 1.0 : 0.0, nullptr}; }
    static constexpr PraxelDefaultValue real(double d) noexcept { return {numberValue, d, nullptr}; }
    static constexpr PraxelDefaultValue string(const char* t) noexcept { return {textValue, 0.0, t}; }

    Corvane::Variant toVariant() const
    {
        switch (kind)
        {
            case boolValue: return Corvane::Variant(number != 0.0);
            case numberValue: return Corvane::Variant(number);
            case textValue: return Corvane::Variant(text);
            case nullValue: break;
        }
        return Corvane::Variant();
    }
};

// One key of a metadata table with its default.
struct PraxelKeyDefault
{
    const char* key;
    PraxelDefaultValue value;
};
