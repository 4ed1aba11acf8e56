#include "core/values/JSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Any bytes must parse without crashing; a document that parses must write text
// that parses again to the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Texts end at their first NUL byte.
    const auto* text = reinterpret_cast<const char*>(data);
    const auto* nul = static_cast<const char*>(std::memchr(text, 0, size));
    const std::size_t length = nul != nullptr ? std::size_t(nul - text) : size;

    const Corvane::String input(text, 0, static_cast<Corvane::int64>(length));
    Corvane::Variant document(Corvane::Variant::Type::Object);
    if (! Corvane::JSON::parse(input, document).ok || document.isNull())
        return 0;

    const Corvane::String written = Corvane::JSON::toString(document);
    Corvane::Variant again;
    if (! Corvane::JSON::parse(written, again).ok)
        std::abort();
    if (! (Corvane::JSON::toString(again) == written))
        std::abort();
    return 0;
}
