#include "framework/juce_ext/BoundedJSON.h"
#include "framework/juce_ext/BoundedXML.h"
#include "looper/TakeFormats.h"
#include "looper/project/ProjectFormat.h"
#include "views/update/UpdateAnswer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Equal values of one kind each, a double equal to the bit (the reader makes
// no NaN).
bool same(const juce::var& a, const juce::var& b)
{
    if (a.isDouble() || b.isDouble())
        return a.isDouble() && b.isDouble() && static_cast<double>(a) == static_cast<double>(b)
            && std::signbit(static_cast<double>(a)) == std::signbit(static_cast<double>(b));
    if (a.isString())
        return b.isString() && a.toString() == b.toString();
    if (a.isInt() || a.isInt64() || a.isBool() || a.isVoid())
        return a.hasSameTypeAs(b) && a == b;
    if (const juce::Array<juce::var>* x = a.getArray())
    {
        const juce::Array<juce::var>* y = b.getArray();
        if (y == nullptr || x->size() != y->size())
            return false;
        for (int i = 0; i < x->size(); ++i)
            if (! same(x->getReference(i), y->getReference(i)))
                return false;
        return true;
    }
    juce::DynamicObject* x = a.getDynamicObject();
    juce::DynamicObject* y = b.getDynamicObject();
    if (x == nullptr || y == nullptr)
        return false;
    const juce::NamedValueSet& m = x->getProperties();
    const juce::NamedValueSet& n = y->getProperties();
    if (m.size() != n.size())
        return false;
    for (int i = 0; i < m.size(); ++i)
        if (m.getName(i) != n.getName(i) || ! same(m.getValueAt(i), n.getValueAt(i)))
            return false;
    return true;
}

// Whether every character of the text is one JUCE's writer writes as itself:
// it stops a string at a zero (an overlong one gets this far) and writes a
// surrogate as an escape, which reads back as a replacement character.
bool writableAsItIs(const char* text, std::size_t length)
{
    juce::CharPointer_UTF8 c(text);
    while (c.getAddress() < text + length)
    {
        const juce::juce_wchar u = c.getAndAdvance();
        if (u == 0 || (u >= 0xd800 && u < 0xe000))
            return false;
    }
    return true;
}

juce::var writtenAndRead(const juce::var& value, juce::String& written)
{
    written = Corvane::juce_ext::BoundedJSON::toString(value, true);
    juce::var read;
    if (Corvane::juce_ext::BoundedJSON::parse(written, read).failed())
        std::abort();
    return read;
}
} // namespace

// Any bytes, as an update service's answer, as a looper project file, as a
// settings file and as a take, must be read or refused without crashing. What the JSON
// reader reads, the product's writer writes as text that reads back, each
// number as the same double, and stays the same written and read again; what
// the XML check passes, JUCE's reader reads, and what JUCE writes of it passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const juce::var answer = UpdateAnswer::parseObject(data, size);
    if (answer.isObject())
    {
        juce::String version;
        UpdateAnswer::readVersion(answer, version);
        UpdateAnswer::textOf(answer.getProperty("lastUpdateSummary", juce::var()));
        UpdateAnswer::textOf(answer.getProperty("content", juce::var()));
    }

    // A take: what the metadata check passes, JUCE's WAV reader opens.
    {
        juce::MemoryInputStream stream(data, size, false);
        if (wavMetadataIsReadable(stream))
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader(
                wav.createReaderFor(new juce::MemoryInputStream(data, size, false), true));
        }
    }

    // Project and settings texts end at their first zero byte.
    const auto* bytes = reinterpret_cast<const char*>(data);
    const auto* nul = static_cast<const char*>(std::memchr(bytes, 0, size));
    const std::size_t length = nul != nullptr ? std::size_t(nul - bytes) : size;
    if (! juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(length)))
        return 0;
    const juce::String text = juce::String::fromUTF8(bytes, static_cast<int>(length));

    VorloProject::Project project;
    VorloProject::parse(text, project);

    juce::var document;
    if (Corvane::juce_ext::BoundedJSON::parse(text, document).wasOk() && ! document.isVoid())
    {
        // What JUCE's writer can write as it is reads back the same, each
        // number as the same double; anything, once written and read, stays
        // the same written and read again.
        juce::String written;
        const juce::var once = writtenAndRead(document, written);
        juce::String writtenAgain;
        const juce::var twice = writtenAndRead(once, writtenAgain);
        if ((writableAsItIs(bytes, length) && ! same(document, once)) || ! same(once, twice)
            || writtenAgain != written)
            std::abort();
    }

    if (Corvane::juce_ext::BoundedXML::check(text).wasOk())
    {
        const std::unique_ptr<juce::XmlElement> read = juce::parseXML(text);
        if (read == nullptr)
            std::abort();
        // What JUCE then writes passes as well: a settings file the program
        // saved is never set aside as damaged.
        const juce::String written = read->toString();
        if (Corvane::juce_ext::BoundedXML::check(written).failed() || juce::parseXML(written) == nullptr)
            std::abort();
    }
    return 0;
}
