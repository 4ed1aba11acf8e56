/*
 * Builds two identical but separate all-pass trees, one for left and one for right, and forwards
 * rate changes and resets to them. In each, an outer all-pass wraps a series of two inner ones.
 */
#include "effects/reverb/NestedAllPassFilterChain.h"

namespace Corvane
{
NestedAllPassFilterChain<double>::NestedAllPassFilterChain(float sampleRate)
{
    build(leftElements, sampleRate, leftOuter, leftFirst, leftSecond);
    build(rightElements, sampleRate, rightOuter, rightFirst, rightSecond);
    setSampleRate(sampleRate);
}

// Returns the outer and inner all-passes through the reference parameters, while the element lists
// hold the nodes. first and second are not added to elements; they hang from the series.
void NestedAllPassFilterChain<double>::build(OwnedPointersArray<Element>& elements, float rate,
                                             AllPassElement*& outer, AllPassElement*& first,
                                             AllPassElement*& second)
{
    auto* series = new SeriesElement();
    auto* firstInner = new DummyElement();
    auto* secondInner = new DummyElement();
    series->ownedInners.add(firstInner);
    series->ownedInners.add(secondInner);
    first = new AllPassElement(rate, 366, 0.7, firstInner);
    second = new AllPassElement(rate, 970, 0.5, secondInner);
    series->children.add(first);
    series->children.add(second);
    outer = new AllPassElement(rate, 1543, 0.3, series);
    elements.add(outer);
    elements.add(series);
    elements.add(new DummyElement());
}

// Calls only the listed elements directly, so the inner all-passes are reachable only through the
// tree.
void NestedAllPassFilterChain<double>::setSampleRate(float sampleRate)
{
    for (int32 i = 0; i < leftElements.size(); ++i)
        leftElements[i]->setSampleRate(sampleRate);
    for (int32 i = 0; i < rightElements.size(); ++i)
        rightElements[i]->setSampleRate(sampleRate);
}

void NestedAllPassFilterChain<double>::reset()
{
    for (int32 i = 0; i < leftElements.size(); ++i)
        leftElements[i]->reset();
    for (int32 i = 0; i < rightElements.size(); ++i)
        rightElements[i]->reset();
}
} // namespace Corvane
