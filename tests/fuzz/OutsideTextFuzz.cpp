#include "framework/juce_ext/BoundedJSON.h"
#include "framework/juce_ext/BoundedXML.h"
#include "looper/TakeFormats.h"
#include "looper/project/ProjectFormat.h"
#include "views/update/UpdateAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Any bytes, as an update service's answer, as a looper project file, as a
// settings file and as a take, must be read or refused without crashing. What the JSON
// reader reads, JUCE writes as text that it reads again to the same text; what
// the XML check passes, JUCE's reader reads.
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
        const juce::String written = juce::JSON::toString(document, true, 15);
        juce::var again;
        if (Corvane::juce_ext::BoundedJSON::parse(written, again).failed())
            std::abort();
        if (juce::JSON::toString(again, true, 15) != written)
            std::abort();
    }

    if (Corvane::juce_ext::BoundedXML::check(text).wasOk() && juce::parseXML(text) == nullptr)
        std::abort();
    return 0;
}
