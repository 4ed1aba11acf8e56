/*
 * Owns the four coefficient arrays of a section and renders them as a printed fraction. The
 * constructor sizes the arrays by the order, after which they can be filled through the pointers
 * the getters return. Both text forms meet in transferFunctionText, which lays out the lines that
 * polynomialLine builds. A negative order makes an empty object: the pointers stay null, clearing
 * does nothing and the text is empty.
 */
#pragma once

#include "core/memory/AlignedMemory.h"
#include "core/misc/IntTypes.h"
#include "core/text/String.h"

#include <new>

namespace Corvane
{

/** The analog (s) and digital (z^-1) coefficients of one cascade section, ascending
    powers, with their text form for inspection. */
template <typename T>
class TFilterCoefficients
{
public:
    explicit TFilterCoefficients(int32 sectionOrder) : order(sectionOrder)
    {
        if (order < 0)
            return;
        // A polynomial of order N has N + 1 coefficients, the constant term included.
        const auto count = static_cast<std::size_t>(order + 1);
        analogDenominator = allocateAligned<T>(count);
        analogNumerator = allocateAligned<T>(count);
        digitalDenominator = allocateAligned<T>(count);
        digitalNumerator = allocateAligned<T>(count);
        if (!analogDenominator || !analogNumerator || !digitalDenominator || !digitalNumerator)
        {
            // Some of the four allocations may have succeeded, and this class's destructor does
            // not run after a throw from here.
            freeArrays();
            throw std::bad_alloc();
        }
    }

    virtual void clearCoefficients()
    {
        // The denominators become zero too. A first- or second-order section then puts out
        // silence, but its magnitude would divide by zero, so new coefficients must be stored
        // before that is asked for.
        for (int32 i = 0; i <= order; ++i)
            analogDenominator[i] = analogNumerator[i] = digitalDenominator[i] = digitalNumerator[i] = T(0);
    }

    virtual String digitalTransferFunctionToString() const
    {
        return transferFunctionText("Digital Filter TF = ", digitalNumerator, digitalDenominator, true, String());
    }

    virtual String analogTransferFunctionToString(const String& gainText) const
    {
        return transferFunctionText("Analog Filter TF = ", analogNumerator, analogDenominator, false, gainText);
    }

    // Empty gain text makes the layout leave the gain out; TBaseFilter overrides this to supply
    // the peak gain.
    virtual String analogTransferFunctionToString() const { return analogTransferFunctionToString(String()); }

    virtual ~TFilterCoefficients() { freeArrays(); }

    // A member-wise copy would leave two objects freeing the same arrays.
    TFilterCoefficients(const TFilterCoefficients&) = delete;
    TFilterCoefficients& operator=(const TFilterCoefficients&) = delete;

    int32 getOrder() const noexcept { return order; }
    // The pointers lead into the arrays owned here: they are valid while the object lives, indexed
    // from 0 to the order, and null for a negative order.
    T* getAnalogDenominator() noexcept { return analogDenominator; }
    T* getAnalogNumerator() noexcept { return analogNumerator; }
    T* getDigitalDenominator() noexcept { return digitalDenominator; }
    T* getDigitalNumerator() noexcept { return digitalNumerator; }
    const T* getAnalogDenominator() const noexcept { return analogDenominator; }
    const T* getAnalogNumerator() const noexcept { return analogNumerator; }
    const T* getDigitalDenominator() const noexcept { return digitalDenominator; }
    const T* getDigitalNumerator() const noexcept { return digitalNumerator; }

protected:
    // Bounds the loops over the arrays, so it must not grow once the constructor has sized them.
    int32 order;
    T* analogDenominator = nullptr;
    T* analogNumerator = nullptr;
    T* digitalDenominator = nullptr;
    T* digitalNumerator = nullptr;

private:
    void freeArrays() noexcept
    {
        freeAligned(analogDenominator);
        freeAligned(analogNumerator);
        freeAligned(digitalDenominator);
        freeAligned(digitalNumerator);
        // Nulled so that a further call cannot free the same memory twice.
        analogDenominator = analogNumerator = digitalDenominator = digitalNumerator = nullptr;
    }

    // For order 2 the digital form reads c0 + c1*z^-1 + c2*z^-2 and the analog form c0 + c1*s +
    // c2*s^2.
    String polynomialLine(const T* c, bool digital) const
    {
        String line;
        for (int32 i = 0; i <= order; ++i)
        {
            line += String(static_cast<double>(c[i]), "%f");
            if (i > 0)
            {
                if (digital)
                    line += String("*z^-") + String(static_cast<int>(i), "%d");
                else if (i == 1)
                    line += String("*s");
                else
                    line += String("*s^") + String(static_cast<int>(i), "%d");
            }
            if (i < order)
                line += String(" + ");
        }
        return line;
    }

    static String repeated(const char* piece, int64 count)
    {
        String text;
        for (int64 i = 0; i < count; ++i)
            text += String(piece);
        return text;
    }

    String transferFunctionText(const char* titleText, const T* numerator, const T* denominator, bool digital,
                                const String& gainText) const
    {
        if (order < 0)
            return String();
        const String title(titleText);
        const String numeratorLine = polynomialLine(numerator, digital);
        const String denominatorLine = polynomialLine(denominator, digital);
        // As wide as the title, which shares its line with the rule, so both polynomials start in
        // the column where the rule starts: 20 spaces for the digital title.
        const String indent = repeated(" ", title.length());
        // The rule spans the longer polynomial; lines of 40 and 60 characters get 60 dashes.
        const int64 ruleLength = numeratorLine.length() > denominatorLine.length() ? numeratorLine.length()
                                                                                     : denominatorLine.length();
        String text("\n");
        text += indent + numeratorLine + "\n";
        text += title + repeated("-", ruleLength);
        if (!digital && !gainText.isEmpty())
            text += String(" Gain = ") + gainText;
        text += String("\n");
        text += indent + denominatorLine + "\n";
        return text;
    }
};

} // namespace Corvane
