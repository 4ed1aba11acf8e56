#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The product's look-and-feel: JUCE's dark V4 look with the Theme palette and
// the Rubik faces, and the product's own drawing of the standard widgets.
class PraxelLookAndFeelImpl : public juce::LookAndFeel_V4
{
public:
    PraxelLookAndFeelImpl();
    ~PraxelLookAndFeelImpl() override;

    // Default-family fonts become the embedded Rubik faces.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    void drawLabel(juce::Graphics& g, juce::Label& label) override;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;

    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;

    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;

    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                         const juce::String& textToShow) override;

    // The device input meter of the Audio/MIDI settings dialog.
    void drawLevelMeter(juce::Graphics& g, int width, int height, float level) override;

    // The message an alert shows: its description less the "title. " that
    // JUCE puts in front.
    static juce::String getAlertMessage(const juce::AlertWindow& alert);
    // The width at which an alert's text is laid out.
    int getAlertWrapWidth(const juce::AlertWindow& alert, const juce::String& message);

protected:
    // Gives a font the style flags a widget asks for without losing the
    // embedded face it was made from: JUCE re-resolves the face whenever the
    // bold or italic flags change, so only then are the flags applied in full.
    static void applyStyleFlags(juce::Font& font, int styleFlags);

    // Pill corners when the button asks for them, else the corner rule.
    static float getButtonCornerSize(const juce::Button& button);

    // A rounded rectangle whose left or right corners are square where the
    // button is connected to a neighbour on that side.
    static juce::Path createButtonShape(const juce::Button& button, juce::Rectangle<float> bounds, float cornerSize);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PraxelLookAndFeelImpl)
};
