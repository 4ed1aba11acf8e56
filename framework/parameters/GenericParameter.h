/*
 * Keeps one control position and converts it on demand: the position selects a slice, is scaled to
 * 0..1 within it, passes through the slice's taper and lands in the slice's value range. Typed
 * text goes the other way, through trimming and unit removal to a label match or a number, and
 * from there to a position. The value and text getters work from the stored position, and nothing
 * is cached. The slices must be in rising order, because the lookups treat the first and last as
 * the outer ends.
 */
#pragma once

#include "core/containers/Array.h"
#include "core/containers/OwnedPointersArray.h"
#include "framework/parameters/LabeledParameterRangeSlice.h"
#include "framework/parameters/NumericParameterRangeSlice.h"

namespace Corvane
{
// Turns a control position into a displayed value and text, and typed text back into
// a value or a position, through a list of range slices that cover 0..1 in order.
template <typename T>
class GenericParameter
{
public:
    // The value fields of a single numeric slice.
    struct ValueRange
    {
        // The two ends have no initialiser, unlike the other fields, so the caller must set both.
        T valueStart;
        T valueEnd;
        int32 curveType = 0;
        float curveParameter1 = 0.0f;
        float curveParameter2 = 0.0f;
        bool startValueIncluded = true;
        bool endValueIncluded = true;
    };

    GenericParameter(const String& name_, T value_, const ValueRange& range, const String& unit_,
                     const String& format)
        : name(name_), value(value_), defaultValue(value_), unit(unit_.isNull() ? String::empty : unit_)
    {
        slices.add(new NumericParameterRangeSlice<T>(T(0), T(1), range.valueStart, range.valueEnd, range.curveType,
                                                     range.curveParameter1, range.curveParameter2,
                                                     range.startValueIncluded, range.endValueIncluded, unit, format));
        slices.get(0)->endIncluded = true;
    }

    GenericParameter(const String& name_, T value_, const Array<String>& labels)
        : name(name_), value(value_), defaultValue(value_), unit(String::empty), labelMode(true)
    {
        const int n = labels.size();
        const T width = T(1) / T(n);
        for (int i = 0; i < n; ++i)
        {
            // The last end is written as exactly 1, since n times a rounded 1 / n may miss it.
            // Three labels give 0..1/3, 1/3..2/3 and 2/3..1.
            const T end = i == n - 1 ? T(1) : T(i + 1) * width;
            slices.add(new LabeledParameterRangeSlice<T>(T(i) * width, end, labels.get(i)));
        }
        markLastSlice();
    }

    // Takes ownership of the slices.
    GenericParameter(const String& name_, T value_, const Array<ParameterRangeSlice<T>*>& ownedSlices)
        : name(name_), value(value_), defaultValue(value_), unit(String::empty)
    {
        // Label mode stays off here, so even when every slice is a label, typed text is read as a
        // number.
        for (int i = 0; i < ownedSlices.size(); ++i)
            slices.add(ownedSlices.get(i));
        markLastSlice();
    }

    // Slices are held by pointer, so a copy has to go through the assignment, which clones them.
    GenericParameter(const GenericParameter&) = delete;

    // Takes the other's name, unit, label mode and a deep copy of its slices;
    // its default value becomes this one's default and current value.
    GenericParameter& operator=(const GenericParameter& other)
    {
        // Without this check, clearing the slices below would empty the source before it is
        // copied.
        if (this == &other)
            return *this;
        name = other.name;
        defaultValue = other.defaultValue;
        value = other.defaultValue;
        unit = other.unit;
        labelMode = other.labelMode;
        slices.clear();
        for (int i = 0; i < other.slices.size(); ++i)
            if (ParameterRangeSlice<T>* copy = copySlice(*other.slices.get(i)))
                slices.add(copy);
        return *this;
    }

    virtual ~GenericParameter() = default;

    virtual T getValue() const { return normalisedToValue(value); }
    virtual String getText() const { return normalisedToText(value); }
    // Uses the current position even when it lies outside the given slice; the index is not
    // checked here.
    virtual String getSliceText(int sliceIndex) const { return slices.get(sliceIndex)->toTextWithUnit(value); }

    // The typed number itself, when some slice holds it; no clamping.
    virtual bool textToValue(const String& text, T& out) const
    {
        T number;
        if (! readNumber(prepare(text), number))
            return false;
        if (findSliceForValue(number) == nullptr)
            return false;
        out = number;
        return true;
    }

    // The position of typed text: a label's slice centre in label mode, else the
    // position of the number, clamped to 0 or 1 beyond the ends.
    virtual bool textToNormalisedValue(const String& text, T& out) const
    {
        const String prepared(prepare(text));
        if (labelMode)
            return labelToPosition(prepared, out);

        T number;
        if (! readNumber(prepared, number) || slices.size() == 0)
            return false;

        if (const ParameterRangeSlice<T>* slice = findSliceForValue(number))
        {
            // Both ends are set directly, so they skip the taper, and a slice whose two values are
            // equal never reaches the division. With positions 0.5..1 and values 100..200, the
            // number 100 gives 0.5 and 200 gives 1; 150 gives 0.75 if the taper is linear.
            T m;
            if (number >= slice->valueEnd)
                m = T(1);
            else if (number <= slice->valueStart)
                m = T(0);
            else
                m = taperToNormalised((number - slice->valueStart) / (slice->valueEnd - slice->valueStart),
                                      slice->curveType, T(slice->curveParameter1), T(slice->curveParameter2));
            out = (slice->positionEnd - slice->positionStart) * m + slice->positionStart;
            return true;
        }
        // A number that no slice holds is clamped only beyond the outer ends; one in a gap between
        // slices fails and leaves out untouched.
        if (number < slices.get(0)->valueStart)
        {
            out = T(0);
            return true;
        }
        if (number > slices.get(slices.size() - 1)->valueEnd)
        {
            out = T(1);
            return true;
        }
        return false;
    }

    virtual String getTextWithUnit() const { return normalisedToTextWithUnit(value); }
    // Stored as given, without clamping; a position outside 0..1 is dealt with at each slice
    // lookup.
    virtual void setNormalisedValue(T position) { value = position; }

    virtual T normalisedToValue(T x) const
    {
        const ParameterRangeSlice<T>* slice = findSliceForPosition(x);
        if (slice == nullptr)
            return T(0);
        // With positions 0.5..1 and values 100..200, x = 0.75 gives t = 0.5, which a linear taper
        // turns into 150. The slice must have a width, or this divides by zero. A label slice has
        // values 0..1, so its result tells how far into the slice x lies, not which label it is.
        const T t = (x - slice->positionStart) / (slice->positionEnd - slice->positionStart);
        return taperFromNormalised(t, slice->curveType, T(slice->curveParameter1), T(slice->curveParameter2))
                   * (slice->valueEnd - slice->valueStart)
               + slice->valueStart;
    }

    virtual String normalisedToText(T x) const
    {
        const ParameterRangeSlice<T>* slice = findSliceForPosition(x);
        return slice != nullptr ? slice->toText(x) : String::empty;
    }

    virtual String normalisedToTextWithUnit(T x) const
    {
        const ParameterRangeSlice<T>* slice = findSliceForPosition(x);
        return slice != nullptr ? slice->toTextWithUnit(x) : String::empty;
    }

    int getNumSlices() const noexcept { return slices.size(); }
    const ParameterRangeSlice<T>& getSlice(int index) const { return *slices.get(index); }
    const String& getName() const noexcept { return name; }
    T getNormalisedValue() const noexcept { return value; }
    T getDefaultValue() const noexcept { return defaultValue; }

private:
    // Clones by concrete type, since the base reference alone does not tell what to construct. A
    // new kind of slice needs its own branch here: null makes the assignment leave that slice out,
    // and a class derived from one of these two would be copied as its parent.
    static ParameterRangeSlice<T>* copySlice(const ParameterRangeSlice<T>& slice)
    {
        if (const auto* numeric = dynamic_cast<const NumericParameterRangeSlice<T>*>(&slice))
            return new NumericParameterRangeSlice<T>(*numeric);
        if (const auto* labelled = dynamic_cast<const LabeledParameterRangeSlice<T>*>(&slice))
            return new LabeledParameterRangeSlice<T>(*labelled);
        return nullptr;
    }

    void markLastSlice()
    {
        // The top position has to belong to the last slice. If no slice held it,
        // findSliceForPosition would return the first one, because its comparison with the last
        // end is strict.
        if (slices.size() > 0)
            slices.get(slices.size() - 1)->endIncluded = true;
    }

    // Trimmed, lower-cased, and a trailing unit (in any case) cut off.
    String prepare(const String& text) const
    {
        if (text.isNull())
            return String::empty;
        String prepared(text.trim(' ').toLowerCase());
        const String lowerUnit(unit.toLowerCase());
        if (! lowerUnit.isEmpty() && prepared.endsWith(lowerUnit))
        {
            // A unit typed alone cuts to nothing, which readNumber then rejects.
            const int64 cut = prepared.indexOf(lowerUnit);
            prepared = prepared.substring(0, cut > 0 ? cut : 0).trim(' ');
        }
        return prepared;
    }

    static bool readNumber(const String& text, T& number)
    {
        if (text.isNullOrEmpty() || ! isNumber(text.toUTF8()))
            return false;
        number = static_cast<T>(text.getDoubleValue());
        return true;
    }

    bool labelToPosition(const String& prepared, T& out) const
    {
        for (int i = 0; i < slices.size(); ++i)
        {
            const auto* labelled = dynamic_cast<const LabeledParameterRangeSlice<T>*>(slices.get(i));
            if (labelled == nullptr || labelled->label.isNull())
                continue;
            // Both sides are trimmed and lower-cased, so case does not matter, and of two equal
            // labels the first wins. With four labels the second covers 0.25..0.5 and gives 0.375.
            if (labelled->label.trim(' ').toLowerCase() == prepared)
            {
                out = labelled->positionStart + (labelled->positionEnd - labelled->positionStart) * T(0.5);
                return true;
            }
        }
        return false;
    }

    // Positions that no slice holds (outside 0..1, NaN) fall to the nearest end slice.
    const ParameterRangeSlice<T>* findSliceForPosition(T x) const
    {
        const int n = slices.size();
        if (n == 0)
            return nullptr;
        // The first match wins, so where two neighbours both hold a shared edge, the earlier slice
        // is used.
        for (int i = 0; i < n; ++i)
            if (slices.get(i)->holdsPosition(x))
                return slices.get(i);
        // NaN fails the comparison and so ends up in the first slice.
        return x > slices.get(n - 1)->positionEnd ? slices.get(n - 1) : slices.get(0);
    }

    const ParameterRangeSlice<T>* findSliceForValue(T number) const
    {
        for (int i = 0; i < slices.size(); ++i)
            if (slices.get(i)->holdsValue(number))
                return slices.get(i);
        return nullptr;
    }

    String name;
    // A control position, not a displayed value: the result of textToNormalisedValue can be stored
    // here, that of textToValue cannot.
    T value;
    T defaultValue;
    String unit;
    OwnedPointersArray<ParameterRangeSlice<T>> slices;
    bool labelMode = false;
};
} // namespace Corvane
