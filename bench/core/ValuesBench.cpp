/*
 * Times writing and parsing a large JSON document, measures the heap a parsed document holds, and
 * times ConcurrentObject on a single thread. The write and parse benchmarks share the document
 * from makeBank, which is built before timing starts. The memory benchmark makes its own text from
 * one tiny element repeated, and reads the allocator's figures before and after the parse.
 */
#include "core/threads/ConcurrentObject.h"
#include "core/values/JSON.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <string>

namespace
{

// A bank-sized document: 64 programs of 1000 parameters each with some metadata.
Corvane::Variant makeBank()
{
    using Corvane::String;
    using Corvane::Variant;
    Variant programs(Variant::Type::Array);
    for (int p = 0; p < 64; ++p)
    {
        Variant program(Variant::Type::Object);
        auto& members = program.getObjectMembers();
        Corvane::setMember(members, String("Name"), Variant(String(("Preset " + std::to_string(p)).c_str())));
        Variant parameters(Variant::Type::Array);
        for (int i = 0; i < 1000; ++i)
        {
            // Each parameter is an object with a single member, so the bank holds 64000 small
            // objects.
            Variant parameter(Variant::Type::Object);
            Corvane::setMember(parameter.getObjectMembers(), String(("P" + std::to_string(i)).c_str()),
                               Variant(double(float(i % 97) / 97.0f)));
            parameters.getArrayElements().add(parameter);
        }
        Corvane::setMember(members, String("Parameters"), parameters);
        Variant metadata(Variant::Type::Object);
        Corvane::setMember(metadata.getObjectMembers(), String("Routing"), Variant("MONO/STEREO"));
        // The backslash and the line break have to be escaped, so writing and parsing both go
        // through that path.
        Corvane::setMember(metadata.getObjectMembers(), String("IR"), Variant("/home/user/IR\\new\nfile.wav"));
        Corvane::setMember(members, String("Metadata"), metadata);
        programs.getArrayElements().add(program);
    }
    Variant bank(Variant::Type::Object);
    Corvane::setMember(bank.getObjectMembers(), String("Programs"), programs);
    return bank;
}

void JSONWriteBank(benchmark::State& state)
{
    const Corvane::Variant bank = makeBank();
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        const Corvane::String text = Corvane::JSON::toString(bank);
        // Adds up the size of the text actually produced, for the byte rate.
        bytes += text.getSizeInBytes(false);
        benchmark::DoNotOptimize(text.toUTF8());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(JSONWriteBank)->Unit(benchmark::kMillisecond);

void JSONParseBank(benchmark::State& state)
{
    // Written once before timing, so the loop measures parsing alone.
    const Corvane::String text = Corvane::JSON::toString(makeBank());
    for (auto _ : state)
    {
        Corvane::Variant output(Corvane::Variant::Type::Object);
        const Corvane::Result result = Corvane::JSON::parse(text, output);
        benchmark::DoNotOptimize(result.ok);
    }
    state.SetBytesProcessed(state.iterations() * text.getSizeInBytes(false));
}
BENCHMARK(JSONParseBank)->Unit(benchmark::kMillisecond);

// Heap held by a parsed document of 16 MB of one small element repeated: what a
// hostile file costs before any loader can look at it. Reported per input byte.
void JSONParseHostileMemory(benchmark::State& state, const char* element)
{
    std::string text = "[";
    const std::size_t target = std::size_t(16) << 20;
    // Leaves room for a last element without a comma and the closing bracket, so the text is a
    // valid array. With "[]" it comes to exactly 16777216 bytes and about 5.6 million elements.
    while (text.size() + std::strlen(element) + 2 < target)
        (text += element) += ",";
    text += std::string(element) + "]";
    const Corvane::String document(text.c_str());
    // Small blocks plus the mapped ones large arrays live in.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    double heldPerByte = 0.0;
    for (auto _ : state)
    {
        // The text already exists at this point, so the difference leaves it out. output is still
        // alive at the second reading, so what it holds is counted.
        const std::size_t before = heapInUse();
        Corvane::Variant output;
        const Corvane::Result result = Corvane::JSON::parse(document, output);
        const std::size_t after = heapInUse();
        benchmark::DoNotOptimize(result.ok);
        heldPerByte = double(after - before) / double(text.size());
    }
    state.counters["heap_bytes_per_input_byte"] = heldPerByte;
    // The factor of 1 << 20 makes this mebibytes: 4 bytes held per input byte over 16 MiB would
    // report 64.
    state.counters["heap_MB"] = heldPerByte * double(text.size()) / double(1 << 20);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
// One iteration, since the heap figure comes from a single parse and not from an average.
BENCHMARK_CAPTURE(JSONParseHostileMemory, empty_arrays, "[]")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(JSONParseHostileMemory, empty_objects, "{}")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(JSONParseHostileMemory, empty_strings, "\"\"")->Unit(benchmark::kMillisecond)->Iterations(1);

struct ParameterChange
{
    int parameterIndex;
    float value;
};

void ConcurrentObjectPublishTake(benchmark::State& state)
{
    Corvane::ConcurrentObject<ParameterChange> slot({ 0, -1.0f });
    float v = 0.0f;
    for (auto _ : state)
    {
        // Publishing and taking happen on the same thread, so this is the cost without contention.
        // v changes each pass, so a new value goes through each time.
        slot.publish({ 3, v });
        v += 1.0f;
        benchmark::DoNotOptimize(slot.take());
        benchmark::DoNotOptimize(slot.get().value);
    }
}
BENCHMARK(ConcurrentObjectPublishTake);

void ConcurrentObjectTakeNothingPending(benchmark::State& state)
{
    // Nothing is ever published here, so take is timed on the path where no change is waiting.
    Corvane::ConcurrentObject<ParameterChange> slot({ 0, -1.0f });
    for (auto _ : state)
        benchmark::DoNotOptimize(slot.take());
}
BENCHMARK(ConcurrentObjectTakeNothingPending);

} // namespace
