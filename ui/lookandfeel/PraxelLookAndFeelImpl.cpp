/*
 * Sets up what the widget drawing relies on: the palette, the choice of typeface and the shared
 * button geometry. The constructor maps Theme colours to JUCE colour ids, and the drawing methods
 * look them up again by id, so a component can override a single one. Fonts reach
 * getTypefaceForFont by name and style, and the style words are matched whole to pick an embedded
 * face. The protected helpers give button drawing its corners, its outline path and a way to apply
 * style flags.
 */
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/Theme.h"

namespace
{
// A match of the word in the text, ignoring case, that no letter or digit
// touches on either side.
bool containsWholeWord(const juce::String& text, const juce::String& word)
{
    // Each search resumes one character after the last match, so a rejected match does not hide a
    // later one. In "SemiBold" the match for "Bold" at 4 has an "i" before it and no other
    // follows, so the answer is false; in "Semi Bold" the match at 5 follows a space and counts.
    for (int start = text.indexOfIgnoreCase(word); start >= 0; start = text.indexOfIgnoreCase(start + 1, word))
    {
        const int end = start + word.length();
        const bool freeBefore = start == 0 || ! juce::CharacterFunctions::isLetterOrDigit(text[start - 1]);
        const bool freeAfter = end >= text.length() || ! juce::CharacterFunctions::isLetterOrDigit(text[end]);
        if (freeBefore && freeAfter)
            return true;
    }
    return false;
}

juce::Typeface::Ptr faceForStyle(const juce::String& style)
{
    // Bold is tested first, so a style of "Bold Italic" gets the bold face, not the italic one.
    if (containsWholeWord(style, "Bold"))
        return Theme::getBoldFont().getTypefacePtr();
    if (containsWholeWord(style, "Italic"))
        return Theme::getItalicFont().getTypefacePtr();
    return Theme::getRegularFont().getTypefacePtr();
}
} // namespace

PraxelLookAndFeelImpl::PraxelLookAndFeelImpl()
{
    // This changes the scheme entry alone. The base constructor has already derived the colour ids
    // from the scheme, so they do not follow and are set one by one below. Code that reads the
    // scheme itself, such as the title-bar button, sees the new value.
    getCurrentColourScheme().setUIColour(ColourScheme::widgetBackground, juce::Colour(31, 31, 31));

    const auto transparent = juce::Colours::transparentBlack;
    const auto& text = Theme::getTextColour();
    const auto& accent = Theme::getAccentColour();
    const auto& grey = Theme::getGreyColour();
    const auto& widget = Theme::getWidgetBackgroundColour();

    setColour(juce::ResizableWindow::backgroundColourId, Theme::getPopupBackgroundColour());
    setColour(juce::Label::backgroundColourId, transparent);
    setColour(juce::Label::textColourId, text);
    setColour(juce::Label::textWhenEditingColourId, text);
    setColour(juce::Label::outlineWhenEditingColourId, accent);
    setColour(juce::ListBox::backgroundColourId, Theme::getPopupBackgroundColour().darker(0.5f));
    setColour(juce::ListBox::outlineColourId, widget);
    setColour(juce::ListBox::textColourId, text);
    setColour(juce::TableHeaderComponent::textColourId, text);
    setColour(juce::TableHeaderComponent::backgroundColourId, Theme::getRaisedSurfaceColour());
    setColour(juce::TableHeaderComponent::outlineColourId, widget);
    setColour(juce::ComboBox::backgroundColourId, widget);
    // Button backgrounds are outlined with this id as well, so changing it also changes the edge
    // of every button that has no outline colour of its own.
    setColour(juce::ComboBox::outlineColourId, transparent);
    setColour(juce::ComboBox::buttonColourId, Theme::getBackgroundColour().overlaidWith(accent.withAlpha(0.5f)));
    setColour(juce::ComboBox::textColourId, text);
    setColour(juce::PopupMenu::backgroundColourId, Theme::getBackgroundColour().brighter(0.085f));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha(0.5f));
    setColour(juce::PopupMenu::textColourId, text);
    setColour(juce::CaretComponent::caretColourId, Theme::getDimmedTextColour());
    setColour(juce::TextButton::buttonColourId, widget);
    setColour(juce::TextButton::buttonOnColourId, accent.withAlpha(0.5f));
    setColour(juce::TextButton::textColourOffId, Theme::getDimmedTextColour());
    setColour(juce::TextButton::textColourOnId, text);
    // Background and track share one grey, so a plain linear slider shows its value by the thumb
    // alone. A bar slider fills its value part with the thumb colour instead.
    setColour(juce::Slider::backgroundColourId, grey);
    setColour(juce::Slider::thumbColourId, accent);
    setColour(juce::Slider::trackColourId, grey);
    setColour(juce::Slider::textBoxTextColourId, text);
    setColour(juce::Slider::textBoxBackgroundColourId, widget);
    setColour(juce::Slider::textBoxHighlightColourId, accent);
    setColour(juce::Slider::textBoxOutlineColourId, transparent);
    setColour(juce::TooltipWindow::backgroundColourId, Theme::getBackgroundColour().withLightness(0.1f));
    setColour(juce::TooltipWindow::textColourId, text);
    setColour(juce::TooltipWindow::outlineColourId, Theme::getBackgroundColour().withLightness(0.2f));
    setColour(juce::AlertWindow::backgroundColourId, Theme::getSurfaceColour().brighter(0.0975f));
    setColour(juce::AlertWindow::textColourId, text);
    setColour(juce::AlertWindow::outlineColourId, transparent);
    setColour(juce::TextEditor::backgroundColourId, widget);
    setColour(juce::TextEditor::textColourId, text);
    setColour(juce::TextEditor::highlightColourId, grey.withAlpha(0.4f));
    setColour(juce::TextEditor::outlineColourId, transparent);
    setColour(juce::TextEditor::focusedOutlineColourId, transparent);
    setColour(juce::ScrollBar::thumbColourId, grey);
    setColour(juce::ProgressBar::backgroundColourId, grey);
    setColour(juce::ProgressBar::foregroundColourId, accent);
    setColour(juce::HyperlinkButton::textColourId, grey);
}

PraxelLookAndFeelImpl::~PraxelLookAndFeelImpl() = default;

juce::Typeface::Ptr PraxelLookAndFeelImpl::getTypefaceForFont(const juce::Font& font)
{
    const juce::String name = font.getTypefaceName();
    if (name == juce::Font::getDefaultSansSerifFontName())
        return faceForStyle(font.getTypefaceStyle());

    // A Rubik font whose style was changed has lost its face; JUCE would look
    // for Rubik among the installed fonts, where it is not, and draw a
    // stand-in face. The embedded families answer for themselves.
    for (const auto& plainFace : { Theme::getRegularFont(), Theme::getSemiBoldFont(), Theme::getLightFont() })
        if (name == plainFace.getTypefaceName())
        {
            // The style is checked before the plain face is handed back. With "SemiBold" neither
            // word stands alone, so the font keeps the face whose name matched, while "Bold" on
            // any of these families leads to the one bold face. The first matching name wins, so
            // the order of the list matters if two faces report the same name.
            const juce::String style = font.getTypefaceStyle();
            if (containsWholeWord(style, "Bold") || containsWholeWord(style, "Italic"))
                return faceForStyle(style);
            return plainFace.getTypefacePtr();
        }

    // Other families are not embedded here and take JUCE's usual route.
    return juce::LookAndFeel::getTypefaceForFont(font);
}

void PraxelLookAndFeelImpl::applyStyleFlags(juce::Font& font, int styleFlags)
{
    // Flags 5, bold and underlined, go through in full. Flags 4 only switch the underline on, and
    // 0 only switches it off, so a font made from the bold face stays bold when a widget asks for
    // a plain style.
    if ((styleFlags & (juce::Font::bold | juce::Font::italic)) != 0)
        font.setStyleFlags(styleFlags);
    else
        font.setUnderline((styleFlags & juce::Font::underlined) != 0);
}

float PraxelLookAndFeelImpl::getButtonCornerSize(const juce::Button& button)
{
    // Only the key's presence counts, whatever its value.
    if (button.getProperties().contains(LookAndFeelProperties::buttonsFullyRounded))
        return Theme::getFullyRoundedCornerSize(button.getWidth(), button.getHeight());
    return Theme::getCornerSize(button);
}

juce::Path PraxelLookAndFeelImpl::createButtonShape(const juce::Button& button, juce::Rectangle<float> bounds,
                                                   float cornerSize)
{
    // The four flags below stand for top left, top right, bottom left and bottom right, so each
    // side's value appears twice. A button connected on both sides becomes a plain rectangle
    // whatever the corner size.
    const bool squareLeft = button.isConnectedOnLeft();
    const bool squareRight = button.isConnectedOnRight();
    juce::Path shape;
    shape.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize,
                              cornerSize, ! squareLeft, ! squareRight, ! squareLeft, ! squareRight);
    return shape;
}
