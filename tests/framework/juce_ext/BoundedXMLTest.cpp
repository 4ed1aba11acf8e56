/*
 * Runs documents through BoundedXML::check and, where they should pass, through JUCE's own reader
 * as well, so that each pass is held against what that reader then makes of the text. The refusals
 * are judged by the check alone, since some of those texts would keep JUCE's reader from
 * returning. The later tests look at names beyond ASCII, at the callback that sees each attribute,
 * and at surrogates carried through a full round of reading and writing.
 */
#include "framework/juce_ext/BoundedXML.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Corvane::juce_ext::BoundedXML;

// Puts the given text in the innermost of depth elements: nested(2, "x") gives <e><e>x</e></e>.
// Each level takes 3 bytes to open and 4 to close, and the never-closed case below counts on that
// when it cuts the text.
std::string nested(int depth, const std::string& inside = "")
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<e>";
    s += inside;
    for (int i = 0; i < depth; ++i)
        s += "</e>";
    return s;
}

// The size goes along with the bytes, so the end of the text doesn't depend on a terminator. A
// null root asks for the verdict only.
juce::Result check(const std::string& s, juce::String* root = nullptr)
{
    return BoundedXML::check(juce::String::fromUTF8(s.data(), static_cast<int>(s.size())), root);
}
} // namespace

// What JUCE writes passes, and JUCE's reader reads it as written.
TEST(BoundedXML, PassesWhatJuceWritesAndPlainDocuments)
{
    juce::XmlElement written("PROPERTIES");
    // The parent element owns its children, so these pointers are only for filling them in and
    // must not be deleted.
    auto* value = written.createNewChildElement("VALUE");
    value->setAttribute("name", "audioSetup");
    auto* setup = value->createNewChildElement("DEVICESETUP");
    // The attribute and text values hold what a writer has to escape: an ampersand, angle
    // brackets, both quotes, a tab and a newline, besides a letter beyond ASCII.
    setup->setAttribute("deviceType", "ALSA & <JACK> \"quoted\" 'single' caf\xc3\xa9");
    setup->createNewChildElement("MIDIINPUT")->setAttribute("name", "Pedal\tboard\n");
    written.createNewChildElement("VALUE")->addTextElement("text with <brackets> & \"quotes\"");
    for (const bool oneLine : { false, true })
    {
        // The one-line form also leaves out the XML declaration, so the check has to manage with
        // and without one.
        const juce::String text =
            oneLine ? written.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()) : written.toString();
        juce::String root;
        const juce::Result r = BoundedXML::check(text, &root);
        EXPECT_TRUE(r.wasOk()) << r.getErrorMessage() << "\n" << text;
        EXPECT_EQ(root, "PROPERTIES");
    }

    // The last document is the near neighbour of the endless-loop cases further down: its
    // processing instructions are followed by blanks, a comment, a tag or a CDATA section, but
    // never by bare text before the next tag. The document type in the fourth names an outside
    // file and declares nothing itself, which is why it may pass.
    const char* documents[] = {
        "<a/>",
        "\n<?xml version=\"1.0\"?>\n<a b='1' c = \"2\" ><!-- note --><b>text &amp; &#65;&#x42;</b><![CDATA[<not/><an/><element>]]><?pi x?></a>\n<!-- after -->\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ns:a xml:lang=\"en\"><b.c-d/></ns:a>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE BWFXML SYSTEM \"bwfxml.dtd\">\n<BWFXML><IXML_VERSION>1.5</IXML_VERSION></BWFXML>",
        "<a>x<?p?> <!-- c --><?q?>\n<b/>y<?r?><![CDATA[z]]></a>",
    };
    for (const char* d : documents)
    {
        const juce::Result r = check(d);
        EXPECT_TRUE(r.wasOk()) << d << ": " << r.getErrorMessage();
        // parseXML returns null when it can't read a text, so this catches a check that is looser
        // than the reader it guards.
        EXPECT_NE(juce::parseXML(d), nullptr) << d;
    }
}

TEST(BoundedXML, RefusesWhatJucesReaderCouldRecurseOrExpandOn)
{
    // Opening tags fill the first 600,000 bytes (200,000 times 3), so the case that keeps just
    // those bytes has every level open and none closed.
    const std::string deep = nested(200000);
    std::string overlongNesting;
    // C0 BC carries the bits of 3C, which is '<', in one byte more than it needs. The literal is
    // split because a hex escape would otherwise take the following 'a' as another digit.
    for (int i = 0; i < 10000; ++i)
        overlongNesting += "\xc0\xbc" "a>";
    // Several cases sit right at a limit: 257 levels is one above the default bound, and 110000 is
    // one above the last Unicode code point, 10FFFF. C1 81 spells 41, the letter A, in two bytes.
    // F0 8D A3 8B spells D8CB in four bytes; the same half in its three-byte form, ED A3 8B, is
    // accepted by the surrogate test below.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "200,000 levels", deep },
        { "200,000 levels, never closed", std::string(deep.begin(), deep.begin() + 600000) },
        { "257 levels", nested(257) },
        { "a document type with an entity that holds itself",
          "<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><a>&e;</a>" },
        { "a document type with declarations after a comment", "<!-- x --><!DOCTYPE a [<!ELEMENT a ANY>]><a/>" },
        { "an unterminated document type", "<!DOCTYPE a" },
        { "an unknown entity", "<a>&e;</a>" },
        { "an unknown entity in an attribute", "<a b=\"&e;\"/>" },
        { "a character reference to zero", "<a>&#0;</a>" },
        { "a character reference past Unicode", "<a>&#x110000;</a>" },
        { "an unterminated reference", "<a>&amp</a>" },
        { "a closing tag that does not match", "<a><b></a></b>" },
        { "an element left open", "<a><b></b>" },
        { "text after the root", "<a/>text" },
        { "a second root", "<a/><b/>" },
        { "text only", "just some text" },
        { "nothing", "" },
        { "a space after '<'", "< a/>" },
        { "'<' in an attribute", "<a b=\"<c>\"/>" },
        { "an unquoted attribute", "<a b=1/>" },
        { "attributes without a space", "<a b=\"1\"c=\"2\"/>" },
        { "an unterminated comment", "<a><!-- x</a>" },
        { "a comment that only seems to close", "<!--><a/>" },
        { "a processing instruction that only seems to close", "<?><a/>" },
        { "an unterminated CDATA section", "<a><![CDATA[x</a>" },
        { "a declaration inside", "<a><!ELEMENT x></a>" },
        // JUCE's reader decodes these as '<', as nested elements.
        { "an overlong '<'", "<a>\xc0\xbc" "b></a>" },
        { "overlong '<'s, nested deep", "<a>" + overlongNesting + "</a>" },
        { "overlong '<'s, nested deep, with room after", "<a>" + overlongNesting + "</a>" + std::string(20000, ' ') },
        { "a '<' in three bytes, cut short", "<a>\xe0\xbc" "b></a>" },
        { "an overlong letter", "<a>\xc1\x81</a>" },
        { "a high half encoded in four bytes", "<a b=\"\xf0\x8d\xa3\x8b\"/>" },
        // JUCE's reader goes round for good on these.
        { "text after a processing instruction", "<a><?p?>x</a>" },
        { "text after text and a processing instruction", "<a>x<?p?>y</a>" },
        { "a reference after a processing instruction", "<a><?p?>&amp;</a>" },
        { "text after a processing instruction, a comment and another", "<a><?p?> <!-- c --><?q?>\nx</a>" },
        { "a tag name that is a number", "<1/>" },
    };
    // A failure prints the name and not the text, which can run to 1.4 million bytes.
    for (const auto& c : cases)
        EXPECT_TRUE(check(c.text).failed()) << c.name;

    // A run of instructions is looked through once, not once for each.
    std::string instructions;
    // Searching ahead afresh from each instruction would take about half a million million steps
    // for this run, so a check that did so would show up as a test that hardly ends.
    for (int i = 0; i < 1000000; ++i)
        instructions += "<?p?>";
    // The two texts differ only in what ends the run: a tag is fine, bare text is not.
    EXPECT_TRUE(check("<a>" + instructions + "<b/></a>").wasOk());
    EXPECT_TRUE(check("<a>" + instructions + "x</a>").failed());

    // With the 257 levels refused above, this fixes the default bound at exactly 256, the root
    // counting as the first level. The next two lines do the same for a bound of 3 given by the
    // caller, with an empty callback.
    EXPECT_TRUE(check(nested(256)).wasOk());
    EXPECT_TRUE(BoundedXML::check(nested(3).c_str(), nullptr, {}, 3).wasOk());
    EXPECT_TRUE(BoundedXML::check(nested(4).c_str(), nullptr, {}, 3).failed());
}

// JUCE's reader takes a character beyond ASCII in a name only where the C
// library calls it a letter or digit; what the check passes must read.
TEST(BoundedXML, NamesBeyondAsciiPassOnlyWhereJucesReaderTakesThem)
{
    // Which of these names count as letters is up to the C library, so the expected verdict isn't
    // written beside them.
    const char* documents[] = {
        "<\xc9\xb7t6666/>",                 // a name that starts with U+0277
        "<a\xc9\xb7/>",                     // ... that holds it
        "<a \xc9\xb7=\"1\"/>",               // an attribute named with it
        "<a><b\xe2\x82\xac></b\xe2\x82\xac></a>", // a euro sign, never a letter
        "<caf\xc3\xa9 na\xc3\xafve='1'/>",
        "<\xf0\x9d\x90\x80/>",                 // a mathematical letter, four bytes
    };
    for (const char* d : documents)
    {
        const juce::Result r = check(d);
        const bool read = juce::parseXML(juce::String::fromUTF8(d)) != nullptr;
        // Only one direction is required: the check may refuse a name that JUCE would take, but
        // must not pass one that JUCE refuses.
        EXPECT_TRUE(r.failed() || read) << d << " passes the check but JUCE's reader refuses it";
    }
    EXPECT_TRUE(check("<a\xe2\x82\xac/>").failed());
}

// The callback runs once for each attribute in document order, and an element without attributes,
// such as the second v, brings no call.
TEST(BoundedXML, AttributesAreSeenDecodedAtTheirDepthAndMayRefuse)
{
    struct Seen
    {
        int depth;
        juce::String element, attribute, value;
    };
    std::vector<Seen> seen;
    // Returning false makes the whole check fail. The attribute is recorded before the verdict, so
    // a refused one lands in the list too.
    auto record = [&seen](int depth, const juce::String& e, const juce::String& a, const juce::String& v) {
        seen.push_back({ depth, e, a, v });
        return v != "refuse";
    };
    ASSERT_TRUE(BoundedXML::check("<r x=\"1\"><v name='a &amp; b' val=\"&lt;e/&gt;\"/><v><w k=\"&#233;\"/></v></r>", nullptr,
                                  record)
                    .wasOk());
    // Fatal on purpose, since the lines below index up to seen[3]. The four calls are x on r, name
    // and val on the first v, and k on w.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].depth, 1);
    EXPECT_EQ(seen[0].element, "r");
    EXPECT_EQ(seen[1].depth, 2);
    EXPECT_EQ(seen[1].value, "a & b");
    EXPECT_EQ(seen[2].attribute, "val");
    EXPECT_EQ(seen[2].value, "<e/>");
    EXPECT_EQ(seen[3].depth, 3);
    EXPECT_EQ(seen[3].value, juce::String::fromUTF8("\xc3\xa9"));

    // This adds a fifth entry to seen, which is harmless only because the entries were looked at
    // before.
    EXPECT_TRUE(BoundedXML::check("<r><v val=\"refuse\"/></r>", nullptr, record).failed());
}

// Surrogates, encoded in UTF-8 or as references, in an attribute and in a
// text: what the check passes JUCE reads, writes with a reference for each
// half, and that passes and reads back as it was, written the same again.
// A settings file the program wrote is never set aside as damaged for one.
TEST(BoundedXML, SurrogatesPassAndReadBackAsTheyWereWritten)
{
    // Halves stay apart here, unlike in the JSON reader: the references D83D and DE00 read as the
    // six bytes ED A0 BD ED B8 80, not as one four-byte character. 55499 is D8CB in decimal, hence
    // ED A3 8B.
    const struct
    {
        const char* what;
        std::string text;
        std::string reads; // what JUCE's reader makes of it, in UTF-8
    } cases[] = {
        { "the first high half", "\xed\xa0\x80", "\xed\xa0\x80" },
        { "a high half", "\xed\xa3\x8b", "\xed\xa3\x8b" },
        { "the last low half", "\xed\xbf\xbf", "\xed\xbf\xbf" },
        { "a pair", "\xed\xa0\xbd\xed\xb8\x80", "\xed\xa0\xbd\xed\xb8\x80" },
        { "a low half before a high one", "\xed\xb8\x80\xed\xa0\xbd", "\xed\xb8\x80\xed\xa0\xbd" },
        { "a high half among text", "a\xed\xa0\xbd" "b", "a\xed\xa0\xbd" "b" },
        { "a reference to a high half", "&#55499;", "\xed\xa3\x8b" },
        { "references to a pair", "&#xD83D;&#xDE00;", "\xed\xa0\xbd\xed\xb8\x80" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same content goes in twice, as an attribute's value and as the element's text, so
        // both have to keep it.
        const std::string document = "<r a=\"" + c.text + "\">" + c.text + "</r>";
        const juce::Result r = check(document);
        ASSERT_TRUE(r.wasOk()) << r.getErrorMessage();
        const auto read = juce::parseXML(juce::String::fromUTF8(document.data(), static_cast<int>(document.size())));
        ASSERT_NE(read, nullptr);
        const juce::String reads = juce::String::fromUTF8(c.reads.data(), static_cast<int>(c.reads.size()));
        EXPECT_EQ(read->getStringAttribute("a"), reads);
        EXPECT_EQ(read->getAllSubText(), reads);

        const juce::String once = read->toString();
        const juce::Result again = BoundedXML::check(once);
        ASSERT_TRUE(again.wasOk()) << again.getErrorMessage() << "\n" << once;
        const auto back = juce::parseXML(once);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getStringAttribute("a"), reads);
        EXPECT_EQ(back->getAllSubText(), reads);
        EXPECT_EQ(back->toString(), once);
    }
}
