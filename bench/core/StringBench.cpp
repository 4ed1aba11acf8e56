/*
 * Times common operations of String and StringBuilder: copying, building from UTF-8, joining,
 * comparing, formatting a number and appending. Sources are prepared outside the timed loops, so a
 * pass covers the operation and the release of its result.
 */
#include "core/text/String.h"
#include "core/text/StringBuilder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Corvane
{
namespace
{
void stringCopy(benchmark::State& state)
{
    const String source("Amp Gain");
    for (auto _ : state)
    {
        String copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(stringCopy);

void stringFromUtf8(benchmark::State& state)
{
    // Filled with 'x', so there is no zero byte inside to end the C string early.
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
    {
        String s(text.c_str());
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(stringFromUtf8)->Arg(16)->Arg(4096);

void stringConcatenate(benchmark::State& state)
{
    const String left("Cabinet "), right("Slot 1");
    for (auto _ : state)
    {
        String joined = left + right;
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(stringConcatenate);

void stringEqualsIgnoreCase(benchmark::State& state)
{
    // The texts differ only in case, so the result is true and no early mismatch can cut the
    // comparison short.
    const String a("Balanced Start"), b("BALANCED START");
    for (auto _ : state)
        benchmark::DoNotOptimize(a.equalsIgnoreCase(b));
}
BENCHMARK(stringEqualsIgnoreCase);

void stringNumberToText(benchmark::State& state)
{
    double value = 0.1234;
    for (auto _ : state)
    {
        String s(value, "%f");
        benchmark::DoNotOptimize(s);
        // Changes the number each pass, from 0.1234 to 1.1234 and on, so no conversion repeats the
        // last.
        value += 1.0;
    }
}
BENCHMARK(stringNumberToText);

void stringBuilderAppend(benchmark::State& state)
{
    const String piece("\"Gain\": 0.500000, ");
    for (auto _ : state)
    {
        // A new builder each pass, so its growth is timed along with the 1000 appends.
        StringBuilder builder;
        for (int64 i = 0; i < state.range(0); ++i)
            builder.append(piece);
        benchmark::DoNotOptimize(builder.getNumBytesUsed());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * piece.getSizeInBytes(false));
}
BENCHMARK(stringBuilderAppend)->Arg(1000);
} // namespace
} // namespace Corvane
