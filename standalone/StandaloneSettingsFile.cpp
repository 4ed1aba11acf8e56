#include "standalone/StandaloneSettingsFile.h"

#include "framework/juce_ext/BoundedXML.h"

#include <climits>
#include <cstring>

namespace StandaloneSettingsFile
{
juce::Result check(const juce::File& file)
{
    using Corvane::juce_ext::BoundedXML;
    if (! file.exists())
        return juce::Result::ok();
    if (file.isDirectory())
        return juce::Result::fail("it is a folder");
    if (file.getSize() > maximumBytes)
        return juce::Result::fail("it is too large");

    juce::FileInputStream in(file);
    if (! in.openedOk())
        return juce::Result::fail("it cannot be opened");
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes, static_cast<ssize_t>(maximumBytes + 1));
    if (static_cast<juce::int64>(bytes.getSize()) > maximumBytes)
        return juce::Result::fail("it is too large");
    const char* data = static_cast<const char*>(bytes.getData());
    size_t size = bytes.getSize();
    if (size >= 3 && std::memcmp(data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
    // JUCE reads text only up to a zero byte; its binary form is not this program's.
    if (size == 0 || std::memchr(data, 0, size) != nullptr || size > static_cast<size_t>(INT_MAX)
        || ! juce::CharPointer_UTF8::isValidString(data, static_cast<int>(size)))
        return juce::Result::fail("it is not text");

    // JUCE reads each value that holds XML again, when a setting is asked
    // for and when the file is saved: such values must pass the same check.
    // JUCE also looks each name up among those read before: a file of
    // millions would take hours.
    bool valuesReadable = true;
    int names = 0;
    auto valueCheck = [&valuesReadable, &names](int depth, const juce::String&, const juce::String& attribute,
                                                const juce::String& value) {
        if (depth != 2)
            return true;
        if (attribute == "name")
            ++names;
        if (attribute == "val" && value.containsChar('<') && BoundedXML::check(value).failed())
            valuesReadable = false;
        return valuesReadable && names <= maximumValues;
    };
    juce::String root;
    const juce::Result r = BoundedXML::check(juce::String::fromUTF8(data, static_cast<int>(size)), &root, valueCheck);
    if (! valuesReadable)
        return juce::Result::fail("a value in it is not readable");
    if (names > maximumValues)
        return juce::Result::fail("it holds too many values");
    if (r.failed())
        return juce::Result::fail("it is not readable XML (" + r.getErrorMessage() + ")");
    if (root != "PROPERTIES")
        return juce::Result::fail("it holds no settings");
    return juce::Result::ok();
}

juce::File keepAside(const juce::File& file)
{
    const juce::File folder = file.getParentDirectory();
    for (int n = 1; n < 1000; ++n)
    {
        const juce::String suffix = n == 1 ? juce::String(".damaged") : ".damaged-" + juce::String(n);
        const juce::File aside = folder.getChildFile(file.getFileName() + suffix);
        if (aside.exists())
            continue;
        return file.moveFileTo(aside) ? aside : juce::File();
    }
    return {};
}
} // namespace StandaloneSettingsFile
