/*
 * Checks which typeface the look-and-feel picks for a font. The default sans-serif family is
 * mapped to Rubik faces by style name, a named family from elsewhere gets JUCE's own lookup, and a
 * Rubik font with a changed style must still end on a Rubik face. Rubik results are compared by
 * typeface pointer, so the very object behind the Theme font is expected.
 */
#include "LookAndFeelFixture.h"

using lookandfeel_test::LookAndFeelTest;

TEST_F(LookAndFeelTest, DefaultFamilyStylesMapToRubikFacesByWholeWords)
{
    struct Row
    {
        const char* style;
        juce::Font face;
    };
    // Bold wins over italic, case does not matter, and a style with neither word gives regular. A
    // space or hyphen ends a word, so "Bold-Condensed" is bold, but "SemiBold" and "Bolder" are
    // not.
    const Row rows[] = {
        { "Bold Italic", Theme::getBoldFont() }, { "italic", Theme::getItalicFont() },
        { "SemiBold", Theme::getRegularFont() }, { "Semi Bold", Theme::getBoldFont() },
        { "Light", Theme::getRegularFont() },    { "Regular", Theme::getRegularFont() },
        { "Bold-Condensed", Theme::getBoldFont() }, { "Bolder", Theme::getRegularFont() },
        { "", Theme::getRegularFont() },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.style);
        const juce::Font font(juce::Font::getDefaultSansSerifFontName(), row.style, 12.0f);
        EXPECT_EQ(lookAndFeel.getTypefaceForFont(font), row.face.getTypefacePtr());
    }
    // Plain fonts of the default family, as widgets make them, draw in Rubik.
    EXPECT_TRUE(lookandfeel_test::sameFace(juce::Font(15.0f), Theme::getRegularFont()));
    // These fonts resolve their own typeface, for which JUCE asks the default look-and-feel,
    // instead of calling lookAndFeel directly.
    EXPECT_TRUE(lookandfeel_test::sameFace(juce::Font(15.0f, juce::Font::bold), Theme::getBoldFont()));
    EXPECT_TRUE(lookandfeel_test::sameFace(juce::Font(15.0f, juce::Font::italic), Theme::getItalicFont()));
}

TEST_F(LookAndFeelTest, NamedFamiliesKeepJuceLookupAndRestyledRubikStaysRubik)
{
    const juce::Font named("DejaVu Serif", 12.0f, juce::Font::plain);
    // The qualified call on the next line skips the override and gives JUCE's own answer to
    // compare with.
    EXPECT_EQ(lookAndFeel.getTypefaceForFont(named)->getName(),
              lookAndFeel.juce::LookAndFeel::getTypefaceForFont(named)->getName());
    EXPECT_FALSE(lookAndFeel.getTypefaceForFont(named)->getName().startsWith("Rubik"));

    // Changing bold or italic makes JUCE look the face up again by family
    // and style; the embedded faces answer for Rubik.
    struct Row
    {
        const char* name;
        juce::Font font;
        juce::Font face;
    };
    const Row rows[] = {
        { "regular made bold", Theme::getRegularFont().boldened(), Theme::getBoldFont() },
        { "bold made plain", Theme::getBoldFont().withStyle(juce::Font::plain), Theme::getRegularFont() },
        { "bold made italic too", Theme::getBoldFont().withStyle(juce::Font::bold | juce::Font::italic),
          Theme::getBoldFont() },
        { "regular made italic", Theme::getRegularFont().italicised(), Theme::getItalicFont() },
        { "semibold by family", juce::Font("Rubik SemiBold", "Regular", 12.0f), Theme::getSemiBoldFont() },
        { "light by family", juce::Font("Rubik Light", "Light", 12.0f), Theme::getLightFont() },
        { "semibold made bold", Theme::getSemiBoldFont().boldened(), Theme::getBoldFont() },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Only the typeface counts here, so a 12 high font can match a 14 high one.
        EXPECT_TRUE(lookandfeel_test::sameFace(row.font, row.face)) << lookandfeel_test::faceOf(row.font);
    }
}
