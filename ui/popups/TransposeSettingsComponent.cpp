/*
 * Lets the user choose the transposer's algorithm and modes, with the session metadata as the
 * shared state. A choice in a box runs its onChange, which writes the metadata; onIdle goes the
 * other way and brings the boxes in line with what is stored. That refresh selects quietly and
 * skips a box whose own change is still pending, so the two directions do not overwrite each
 * other.
 */
#include "ui/popups/TransposeSettingsComponent.h"

#include "dsp/transposer/Transposer.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/Theme.h"

#include <utility>

namespace
{
// The algorithm is stored as its display name, the other two entries as flags.
const char* const algorithmKey = "TransposerAlgorithm";
const char* const semitoneModeKey = "TransposerSemitoneMode";
const char* const positionKey = "TransposerPosition";

const char* const descriptionText =
    "Transpose algorithms are categorized by their quality and the delay introduced (latency).\n"
    "For real-time performance, low-latency algorithms are preferred, while higher-quality algorithms, which "
    "typically have more latency, yield the best results for rendering.\n\n"
    "HQ = High Quality\nMQ = Medium Quality\nLQ = Low Quality\n\n"
    "HL = High Latency\nML = Medium Latency\nLL = Low Latency\n\n";

juce::String algorithmName(int index)
{
    return Corvane::juce_ext::toJuce(Corvane::Transposer::getAlgorithmName(index));
}

// A plain combo box does not track changes and so never counts as pending.
bool isPending(const juce::ComboBox& comboBox)
{
    const auto* tracked = dynamic_cast<const ComboBoxWithClickCallback*>(&comboBox);
    return tracked != nullptr && tracked->isChangePending();
}

// True or false for a flag stored as bool or number; anything else (a damaged
// state) leaves the box as it is.
bool readFlag(const Corvane::Variant& value, bool& flag)
{
    if (value.isBool())
        flag = value.getBool();
    else if (value.isInt())
        flag = value.getInt() != 0;
    else if (value.isDouble())
        flag = value.getDouble() != 0.0;
    else
        return false;
    return true;
}

// True selects id 2 and false id 1, the reverse of what the onChange handlers store, so the ids
// and both places have to change together.
void selectFlag(ComboBoxWithClickCallback& comboBox, const Corvane::Variant& value)
{
    bool flag = false;
    // A pending choice has not reached the metadata yet; applying the older stored value would
    // undo it.
    if (comboBox.isChangePending() || ! readFlag(value, flag))
        return;
    comboBox.setSelectedIdQuietly(flag ? 2 : 1);
}
} // namespace

// Returns true when another item carries the text, even if a pending change kept it from being
// selected. Returns false when the text is already selected or no item has it, and then the box
// stays as it is. With force, a pending change is overridden.
bool selectComboItemByText(juce::ComboBox& comboBox, const juce::String& text, juce::NotificationType notification,
                           bool force)
{
    const int selectedIndex = comboBox.getSelectedItemIndex();
    const juce::String selectedText = selectedIndex >= 0 ? comboBox.getItemText(selectedIndex) : juce::String();
    if (selectedText == text)
        return false;
    // JUCE's item indexes leave out separators, so index 2 in the algorithm box is the item after
    // the separator.
    for (int index = 0; index < comboBox.getNumItems(); ++index)
    {
        if (comboBox.getItemText(index) != text)
            continue;
        if (! force && isPending(comboBox))
            return true;
        auto* tracked = dynamic_cast<ComboBoxWithClickCallback*>(&comboBox);
        // The quiet call exists only on the tracking box; a plain box, or a request to notify,
        // goes through JUCE's own selection.
        if (tracked != nullptr && notification == juce::dontSendNotification)
            tracked->setSelectedIdQuietly(comboBox.getItemId(index));
        else
            comboBox.setSelectedItemIndex(index, notification);
        return true;
    }
    return false;
}

TransposeSettingsComponent::TransposeSettingsComponent(Corvane::juce_ext::AudioApplication& application)
    : BasePopupComponent(application, "InputLevelListenerView"),
      closeButton(ImageHelper::getImage("IconClose.png"), 0.75f, {})
{
    const juce::Font captionFont = Theme::getRegularFont().withHeight(10.0f);
    const std::pair<juce::Label*, const char*> captions[] = { { &algorithmLabel, "ALGORITHM" },
                                                              { &positionLabel, "POSITION" },
                                                              { &shiftModeLabel, "SHIFT MODE" } };
    for (const auto& [label, text] : captions)
    {
        label->setText(text, juce::dontSendNotification);
        label->setFont(captionFont);
        label->setJustificationType(juce::Justification::centred);
    }

    // Of the four engines the longest-frame vocoder is offered first and the
    // shortest one not at all.
    algorithmComboBox.addItem(algorithmName(2), 3);
    // Ids are the engine index plus one, since JUCE reserves id 0 for no selection: engine 2 has
    // id 3, engine 1 has id 2.
    algorithmComboBox.addItem(algorithmName(1), 2);
    algorithmComboBox.addSeparator();
    algorithmComboBox.addItem(algorithmName(3), 4);
    positionComboBox.addItem("Shift Input", 1);
    positionComboBox.addItem("Shift Output", 2);
    shiftModeComboBox.addItem("Continuous", 1);
    shiftModeComboBox.addItem("Semitones", 2);
    algorithmComboBox.setSelectedIdQuietly(1);
    positionComboBox.setSelectedIdQuietly(2);
    shiftModeComboBox.setSelectedIdQuietly(2);

    // The handler needs this-> because the constructor's parameter hides the member of the same
    // name. The stored name has to equal an item's text for onIdle to find it again, so after
    // renaming an engine, states holding the old name no longer select it.
    algorithmComboBox.onChange = [this] {
        this->application.setSessionMetadata(algorithmKey, Corvane::juce_ext::fromJuce(algorithmComboBox.getText()));
    };
    positionComboBox.onChange = [this] {
        // Id 2, "Shift Output", is stored as true and id 1 as false.
        this->application.setSessionMetadata(positionKey, Corvane::Variant(positionComboBox.getSelectedId() == 2));
    };
    shiftModeComboBox.onChange = [this] {
        this->application.setSessionMetadata(semitoneModeKey,
                                             Corvane::Variant(shiftModeComboBox.getSelectedId() == 2));
    };

    descriptionLabel.setText(descriptionText, juce::dontSendNotification);
    descriptionLabel.setJustificationType(juce::Justification::topLeft);
    descriptionLabel.setFont(Theme::getRegularFont().withHeight(10.0f));

    setUpTitle(titleLabel, "Transpose Settings");

    setUpCloseButton(closeButton);

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &titleLabel, &closeButton, &descriptionLabel, &algorithmComboBox, &shiftModeComboBox, &algorithmLabel,
             &shiftModeLabel })
        addAndMakeVisible(child);

    setBaseSize(designWidth, designHeight);
}

TransposeSettingsComponent::~TransposeSettingsComponent() = default;

// The left column holds the settings, each caption centred 28 above its box and each row 90 below
// the last: captions at 68, 158 and 248, boxes at 96, 186 and 276. The boxes end at 199 + 130 =
// 329, clear of the description, which starts near 378.
void TransposeSettingsComponent::layout()
{
    constexpr int w = designWidth;
    placeLabelInDesign(titleLabel, w, 32, w / 2, 20, 19.0f);
    placeInDesign(closeButton, 28, 28, w - 20, 20);
    placeLabelInDesign(descriptionLabel, 399, 336, 578, 224, 16.0f);
    placeLabelInDesign(algorithmLabel, 200, 24, 199, 68, 11.0f);
    placeInDesign(algorithmComboBox, 260, 32, 199, 96);
    placeLabelInDesign(shiftModeLabel, 200, 24, 199, 158, 11.0f);
    placeInDesign(shiftModeComboBox, 260, 32, 199, 186);
    placeLabelInDesign(positionLabel, 200, 24, 199, 248, 11.0f);
    placeInDesign(positionComboBox, 260, 32, 199, 276);
}

void TransposeSettingsComponent::onIdle()
{
    const Corvane::Variant& algorithm = application.getSessionMetadata(algorithmKey);
    // Anything but a string becomes an empty text, which matches no item and leaves the selection
    // alone.
    const juce::String text = algorithm.isString() ? Corvane::juce_ext::toJuce(algorithm.getString()) : juce::String();
    // No notification is sent, as onChange would write the value just read back into the metadata.
    selectComboItemByText(algorithmComboBox, text, juce::dontSendNotification, false);
    selectFlag(positionComboBox, application.getSessionMetadata(positionKey));
    selectFlag(shiftModeComboBox, application.getSessionMetadata(semitoneModeKey));
}
