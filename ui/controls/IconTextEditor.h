#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A single-line text field with a leading vector icon, a placeholder that
// starts after the icon, and a clear button at the right end that empties it.
class IconTextEditor : public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    enum ColourIds
    {
        iconFocusedColourId = 1000,
        iconColourId = 1001,
        clearIconColourId = 1002,
    };

    IconTextEditor();
    ~IconTextEditor() override;

    // Shown while the field is empty and unfocused, moved past the icon.
    void setPlaceholderText(const juce::String& text, juce::Colour colour);
    const juce::String& getPlaceholderText() const noexcept { return placeholderText; }
    juce::Colour getPlaceholderColour() const noexcept { return placeholderColour; }

    // The first icon creates the clear button; null removes it again.
    void setClearIcon(const juce::Drawable* newClearIcon);

    // When false the clear button shows only while the field has focus.
    void setAlwaysShowClearButton(bool shouldAlwaysShow);

    // The text is 0.6 of the field's height, at most this many pixels; an owner
    // that scales the field scales the limit with it.
    void setMaximumFontHeight(float height);

    juce::Rectangle<float> getIconBounds() const noexcept { return iconBounds; }
    juce::DrawableButton* getClearButton() const noexcept { return clearButton.get(); }
    int getLeftIndent() const noexcept { return leftIndent; }
    int getRightIndent() const noexcept { return rightIndent; }

    std::function<void(juce::Component::FocusChangeType)> onFocusGained;
    std::function<void()> onClearButtonClicked;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void focusGained(juce::Component::FocusChangeType cause) override;
    void focusLost(juce::Component::FocusChangeType cause) override;
    void resized() override;

protected:
    void updateLayout();
    void updateClearButtonVisibility();

    std::unique_ptr<juce::Drawable> icon;
    int extraLeftIndent = 0, extraRightIndent = 0;

private:
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void clearText();

    std::unique_ptr<juce::Drawable> clearIcon;
    juce::Rectangle<float> iconBounds;
    std::unique_ptr<juce::DrawableButton> clearButton;
    int leftIndent = 0, rightIndent = 0;
    float iconScale = 0.5f;
    float clearButtonScale = 0.5f;
    float marginProportion = 0.025f;
    float maximumFontHeight = 18.0f;
    bool alwaysShowClearButton = true;
    bool updatingBorder = false;
    juce::String placeholderText;
    juce::Colour placeholderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconTextEditor)
};

// The search field of the model and pedalboard selectors.
class SearchBar : public IconTextEditor
{
public:
    SearchBar(const juce::Drawable* searchIcon, const juce::Drawable* clearIcon);
};

// The spaces that move a placeholder past a left border of the given width:
// none when a space has no width or the count is not finite, and never more
// than the border has pixels.
int placeholderSpaceCount(float borderLeft, float spaceWidth);
