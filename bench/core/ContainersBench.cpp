/*
 * Times appending to an Array and filling and reading back the two map types with String keys. The
 * map benchmark is one template, so both maps do the same work.
 */
#include "core/containers/Array.h"
#include "core/containers/HashMap.h"
#include "core/containers/LinkedHashMap.h"
#include "core/text/String.h"

#include <benchmark/benchmark.h>

namespace Corvane
{
namespace
{
void arrayAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new array each pass, so growth from empty is part of the time.
        Array<int> a;
        for (int i = 0; i < state.range(0); ++i)
            a.add(i);
        benchmark::DoNotOptimize(a.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(arrayAppend)->Arg(1000);

template <typename Map>
void mapOfNames(benchmark::State& state)
{
    // The keys are built before timing, so formatting them is not measured.
    Array<String> keys;
    for (int i = 0; i < state.range(0); ++i)
        keys.add(String(i, "Parameter %d"));
    for (auto _ : state)
    {
        Map map;
        for (int i = 0; i < keys.size(); ++i)
            map.set(keys[i], i);
        int sum = 0;
        for (int i = 0; i < keys.size(); ++i)
            sum += map.get(keys[i]);
        benchmark::DoNotOptimize(sum);
    }
    // Counts one item per name, covering its set and its get.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_TEMPLATE(mapOfNames, HashMap<String, int>)->Arg(992);
BENCHMARK_TEMPLATE(mapOfNames, LinkedHashMap<String, int>)->Arg(992);
} // namespace
} // namespace Corvane
