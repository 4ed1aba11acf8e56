/*
 * Pins down what StandaloneSettingsFile accepts before JUCE reads a settings file, and where it
 * moves a file that is damaged. The fixture produces a real settings file through JUCE, and the
 * first test sets it beside hand-built byte strings. Each string goes to disk, through check(),
 * and, when it should pass, on to JUCE's own reader. The second test damages the same file twice
 * and follows both copies. All paths lie in the fixture's temporary folder.
 */
#include "standalone/StandaloneSettingsFile.h"
#include "support/TempFolder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class SettingsFileCheck : public testing::Test
{
protected:
    // Only builds the path. The file need not exist, which the absent case below relies on.
    juce::File file(const std::string& name) const { return juce::File(juce::String(folder / name)); }

    // A settings file as JUCE's properties file writes it, with each kind of value the program keeps.
    std::string writtenByJuce()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // The format is named outright, because the cases below are XML text and the sample has to
        // be of the same kind.
        const juce::File target = file("written.settings");
        {
            // The inner scope ends the properties file before the bytes are read back, so nothing
            // can still write to the file at that point.
            juce::PropertiesFile settings(target, options);
            settings.setValue("windowX", 120);
            settings.setValue("shouldMuteInput", false);
            juce::XmlElement setup("DEVICESETUP");
            // The ampersand, angle brackets and quotes are characters XML has to escape, so the
            // sample also covers escaped text.
            setup.setAttribute("deviceType", "ALSA & <friends>");
            setup.createNewChildElement("MIDIINPUT")->setAttribute("name", "Pedal \"board\"");
            settings.setValue("audioSetup", &setup);
            // The text has 16 characters. The 17th byte is its terminating zero, so the encoded
            // block ends in one.
            juce::MemoryBlock state("{\"Program\": \"x\"}", 17);
            settings.setValue("filterState", state.toBase64Encoding());
            EXPECT_TRUE(settings.save());
        }
        return folder.read("written.settings");
    }

    Corvane::test::TempFolder folder;
};
} // namespace

TEST_F(SettingsFileCheck, PassesWhatJuceWritesAndRefusesWhatCouldEndAStart)
{
    const std::string good = writtenByJuce();
    // Without a device setup in the sample, the first case would pass without covering a value
    // that holds XML.
    ASSERT_NE(good.find("DEVICESETUP"), std::string::npos);

    // The tags are never closed. A reader that recurses once per element would go 200,000 calls
    // down before it reached the end of the text.
    std::string deep = header + "<PROPERTIES>\n";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    // Here the file itself is only two levels deep. Each "&lt;a&gt;" becomes "<a>" once the
    // attribute is decoded, so the depth shows only when the value is parsed as XML in its turn.
    std::string deepValue = header + "<PROPERTIES><VALUE name=\"audioSetup\" val=\"";
    for (int i = 0; i < 200000; ++i)
        deepValue += "&lt;a&gt;";
    deepValue += "\"/></PROPERTIES>";
    // Gives exactly `count` values under distinct names, key0 up to key(count - 1), so the two
    // cases built from it sit on either side of the limit.
    auto withValues = [](int count) {
        std::string s = header + "<PROPERTIES>\n";
        for (int i = 0; i < count; ++i)
            s += "  <VALUE name=\"key" + std::to_string(i) + "\" val=\"" + std::to_string(i) + "\"/>\n";
        return s + "</PROPERTIES>\n";
    };
    // As 7919 is odd, the products run through all 256 byte values before they repeat: 0, 239, 222
    // and so on. The 4096 bytes hold each value 16 times and are the same on every run.
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    // JUCE's binary form: its magic number, then a count it would loop over.
    const std::string jucesBinary = std::string("PROP", 4) + std::string("\xff\xff\xff\x7f", 4);

    const struct
    {
        const char* name;
        // A std::string keeps its length, so cases with a zero byte inside are not cut short
        // there.
        std::string bytes;
        bool passes;
    } cases[] = {
        { "written by JUCE", good, true },
        { "written by JUCE after a byte-order mark", "\xef\xbb\xbf" + good, true },
        { "a value holding shallow XML", header + "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP/&gt;\"/></PROPERTIES>", true },
        { "a value with a lone bracket and no XML", header + "<PROPERTIES><VALUE name=\"note\" val=\"1 &gt; 0\"/></PROPERTIES>", true },
        { "as many values as allowed", withValues(StandaloneSettingsFile::maximumValues), true },
        { "more values than allowed", withValues(StandaloneSettingsFile::maximumValues + 1), false },
        { "200,000 levels deep", deep, false },
        { "a value 200,000 levels deep", deepValue, false },
        { "a value that is broken XML", header + "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;a&gt;&lt;b&gt;\"/></PROPERTIES>", false },
        { "truncated", good.substr(0, good.size() / 2), false },
        { "binary", binary, false },
        { "JUCE's binary form", jucesBinary, false },
        { "not UTF-8", header + "<PROPERTIES><VALUE name=\"x\" val=\"\xff\xfe\"/></PROPERTIES>", false },
        { "a zero byte inside", header + "<PROPERTIES>" + std::string(1, '\0') + "</PROPERTIES>", false },
        { "empty", "", false },
        { "an entity that holds itself",
          header + "<!DOCTYPE PROPERTIES [<!ENTITY e \"&#60;a&#62;&e;\">]><PROPERTIES><VALUE name=\"x\">&e;</VALUE></PROPERTIES>", false },
        { "another root", header + "<SETTINGS/>", false },
    };
    for (const auto& c : cases)
    {
        // Names the case in a failure message, since all cases share the expectations below.
        SCOPED_TRACE(c.name);
        folder.write("case.settings", c.bytes);
        const juce::Result r = StandaloneSettingsFile::check(file("case.settings"));
        EXPECT_EQ(r.wasOk(), c.passes) << r.getErrorMessage();
        if (c.passes)
        {
            // JUCE's reader then takes it, values holding XML included.
            juce::PropertiesFile settings(file("case.settings"), juce::PropertiesFile::Options());
            // The values returned are not compared. Parsing each one has to come to an end, which
            // is what a start of the program needs.
            for (const juce::String& key : settings.getAllProperties().getAllKeys())
                settings.getXmlValue(key);
        }
        else
        {
            // A refusal has to come with a reason.
            EXPECT_TRUE(r.getErrorMessage().isNotEmpty());
        }
    }

    // No file at all is fine, so a start without stored settings is not refused. A folder under
    // the file's name is refused.
    EXPECT_TRUE(StandaloneSettingsFile::check(file("absent.settings")).wasOk());
    ASSERT_TRUE(file("a folder.settings").createDirectory().wasOk());
    EXPECT_TRUE(StandaloneSettingsFile::check(file("a folder.settings")).failed());
}

// Both rounds start from the same name. The first copy takes ".damaged", so the second has to move
// on to ".damaged-2".
TEST_F(SettingsFileCheck, ADamagedFileIsKeptAsideUnderANameNotTaken)
{
    const std::string bytes[] = { "first damaged", "second damaged" };
    const char* names[] = { "Brelanza Tollan OD.settings.damaged", "Brelanza Tollan OD.settings.damaged-2" };
    for (int i = 0; i < 2; ++i)
    {
        folder.write("Brelanza Tollan OD.settings", bytes[i]);
        const juce::File aside = StandaloneSettingsFile::keepAside(file("Brelanza Tollan OD.settings"));
        EXPECT_EQ(aside, file(names[i]));
        // The original name has to be free afterwards, or the next round would not start from a
        // clean place.
        EXPECT_FALSE(file("Brelanza Tollan OD.settings").exists());
    }
    // Read only after both rounds, so a second copy written over the first would show here.
    EXPECT_EQ(folder.read(names[0]), bytes[0]);
    EXPECT_EQ(folder.read(names[1]), bytes[1]);
}
