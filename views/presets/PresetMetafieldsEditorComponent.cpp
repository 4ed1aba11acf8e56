/*
 * Edits the descriptive tags of one preset and writes them back as a single metadata object.
 * showForPreset() fixes the bank and preset indices and shows the popup; popupShown() then fills
 * the fields from that preset. Save checks the mandatory fields, builds the object and stores it,
 * through the application for the current preset and straight into the bank for another. The
 * indices are range-checked again at load and at save, as the preset may go while the popup is
 * open. Red marks live in the fields' own colours, so there is no separate flag to keep in step.
 */
#include "views/presets/PresetMetafieldsEditorComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelText.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/popups/AlertHelper.h"

namespace
{
// Presets store these texts, not positions. A list can be reordered, but a reworded style,
// instrument or pickup no longer matches older presets, which then open with nothing chosen there.
const juce::StringArray genres { "Pop", "Metal", "Jazz", "Country", "Experimental", "Folk" };
const juce::StringArray styles { "Clean", "Low Gain", "Mid Gain", "High Gain" };
const juce::StringArray instruments { "Electric Guitar",     "Electric Bass",     "Acoustic Guitar", "Acoustic Bass",
                                      "Semiacoustic Guitar", "Semiacoustic Bass", "Synthesizer" };
const juce::StringArray pickups { "Humbucker (Act.)", "Humbucker (Pas.)", "Single Coil (Act.)",
                                  "Single Coil (Pas.)" };

// A member's text; "" for an absent member or one that is not a text.
juce::String textOf(const Corvane::Variant& metafields, const char* name)
{
    if (! metafields.isObject())
        return {};
    const Corvane::Variant* member = Corvane::getMember(metafields.getObjectMembers(), name);
    return member->isString() ? Corvane::juce_ext::toJuce(member->getStringReference()) : juce::String();
}

// A text that is never the null String, so it is written as "" rather than null.
Corvane::Variant textValue(const juce::String& text)
{
    return Corvane::Variant(text.isEmpty() ? Corvane::String("") : Corvane::juce_ext::fromJuce(text));
}

// Needs an exact match, case included; otherwise id 0 clears the box. No notification is sent, so
// the onChange handlers do not run while a preset is loaded.
void selectText(juce::ComboBox& comboBox, const juce::String& text)
{
    for (int i = 0; i < comboBox.getNumItems(); ++i)
        if (comboBox.getItemText(i) == text)
        {
            comboBox.setSelectedItemIndex(i, juce::dontSendNotification);
            return;
        }
    comboBox.setSelectedId(0, juce::dontSendNotification);
}

void setUpComboBox(juce::ComboBox& comboBox, const juce::StringArray& items, const juce::String& tooltip)
{
    // Item ids start at 1 because 0 is JUCE's id for no selection, which validateMandatoryFields()
    // and makeMetafields() test for.
    comboBox.addItemList(items, 1);
    comboBox.setEditableText(false);
    comboBox.setJustificationType(juce::Justification::centredLeft);
    comboBox.setTextWhenNothingSelected("Select...");
    comboBox.setTextWhenNoChoicesAvailable("(no choices)");
    comboBox.setTooltip(tooltip);
}

void setUpCaption(juce::Label& label, const juce::String& text, const juce::String& tooltip)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setEditable(false, false, false);
    label.setFont(Theme::getBoldFont());
    label.setTooltip(tooltip);
    label.setAccessible(false);
}

// Bounds by top left corner, while placeInDesign() is given centres: { 24, 224, 200, 32 } has its
// centre at 124, 240.
struct DesignBounds
{
    int x, y, width, height;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};
} // namespace

PresetMetafieldsEditorComponent::PresetMetafieldsEditorComponent(PraxelAudioApplication& application,
                                                                 PresetMetafieldsEditorComponentMode editorMode)
    : BasePopupComponent(application, senderName),
      praxelApplication(application),
      mode(editorMode),
      closeButton(ImageHelper::getImage("IconClose.png"), 0.75f, {}),
      genreList(3, "No items to show")
{
    // The Theme's colours come from the product's look-and-feel.
    PraxelLookAndFeel::getInstance();

    setUpCloseButton(closeButton);
    closeButton.setTitle("Close window");
    closeButton.setAlwaysOnTop(true);

    genreList.setItems(genres);
    genreList.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    genreList.setTooltip("Genre");
    genreList.onItemCheckedChanged = [this](juce::String text, bool checked) { genreChanged(text, checked); };

    setUpComboBox(instrumentComboBox, instruments, "Instrument");
    setUpComboBox(pickupComboBox, pickups, "Pickup");
    setUpComboBox(styleComboBox, styles, "Style");
    // Choosing a value clears the red outline at once. The pickup is optional and is never marked,
    // so it has no handler.
    styleComboBox.onChange = [this] { mark(styleComboBox, false); };
    instrumentComboBox.onChange = [this] { mark(instrumentComboBox, false); };

    notesEditor.setMultiLine(true, true);
    notesEditor.setReturnKeyStartsNewLine(true);
    notesEditor.setReadOnly(false);
    notesEditor.setScrollbarsShown(true);
    notesEditor.setCaretVisible(true);
    notesEditor.setPopupMenuEnabled(true);
    notesEditor.setTooltip("Notes");
    // Closing never saves.
    notesEditor.onEscapeKey = [this] { setVisible(false); };

    saveButton.setButtonText("Save");
    saveButton.addListener(this);

    setUpCaption(genreLabel, "Genre *", "Genre");
    setUpCaption(instrumentLabel, "Instrument *", "Instrument");
    setUpCaption(pickupLabel, "Pickup", "Pickup");
    setUpCaption(notesLabel, "Notes", "Notes");
    setUpCaption(styleLabel, "Style *", "Style");
    setUpTitle(titleLabel, "Preset Tags");
    mandatoryLabel.setText("* Mandatory field", juce::dontSendNotification);
    mandatoryLabel.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain)
                               .withTypefaceStyle("Regular"));

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &closeButton, &genreList, &instrumentComboBox, &pickupComboBox, &notesEditor, &saveButton, &genreLabel,
             &instrumentLabel, &pickupLabel, &notesLabel, &titleLabel, &styleComboBox, &styleLabel,
             &mandatoryLabel })
        addAndMakeVisible(child);

    setBaseSize(designWidth, designHeight);
}

PresetMetafieldsEditorComponent::~PresetMetafieldsEditorComponent()
{
    saveButton.removeListener(this);
}

// An open popup is left alone, so a second call cannot swap the preset under unsaved edits.
// Indices out of range and temporary presets are ignored without a message.
void PresetMetafieldsEditorComponent::showForPreset(int bankIndex, int presetIndex)
{
    if (isVisible())
        return;
    Corvane::ProgramBankAggregator& banks = praxelApplication.getProgramBankAggregator();
    // The order of the tests matters: getBank() may only be asked once bankIndex is known to be in
    // range. With 3 banks, 0 to 2 pass and 3 is refused.
    if (bankIndex < 0 || bankIndex >= banks.getNumBanks() || presetIndex < 0
        || presetIndex >= banks.getBank(bankIndex).getNumPrograms())
        return;
    // Its save would write it into the bank file while it stays temporary here.
    if (banks.getBank(bankIndex).getProgram(presetIndex).isTemporary())
        return;
    indices.bankIndex = bankIndex;
    indices.presetIndex = presetIndex;
    setVisible(true);
}

// Layout -------------------------------------------------------------------------------

void PresetMetafieldsEditorComponent::layout()
{
    placeInDesign(closeButton, 28, 28, designWidth - 20, 20);
    placeLabelInDesign(titleLabel, 464, 40, designWidth / 2, 20, 19.0f);

    // Each caption is 24 high and ends where its field in the second table begins, such as 200 +
    // 24 = 224 for the style. Move the two together.
    const std::pair<juce::Label*, DesignBounds> captions[] = {
        { &genreLabel, { 24, 48, 150, 24 } },      { &instrumentLabel, { 24, 272, 150, 24 } },
        { &pickupLabel, { 24, 344, 150, 24 } },    { &notesLabel, { 256, 200, 150, 24 } },
        { &styleLabel, { 24, 200, 150, 24 } },
    };
    for (const auto& [label, b] : captions)
        placeLabelInDesign(*label, b.width, b.height, b.centreX(), b.centreY(), 12.0f);
    // Its centre is at 24 + 64 = 88 and 432 + 12 = 444, level with the Save button, and its right
    // edge at 152 stays 8 short of that button.
    const DesignBounds mandatory { 24, 432, 128, 24 };
    placeLabelInDesign(mandatoryLabel, mandatory.width, mandatory.height, mandatory.centreX(), mandatory.centreY(),
                       10.0f);

    const std::pair<juce::Component*, DesignBounds> fields[] = {
        { &genreList, { 24, 72, 432, 96 } },          { &styleComboBox, { 24, 224, 200, 32 } },
        { &instrumentComboBox, { 24, 296, 200, 32 } }, { &pickupComboBox, { 24, 368, 200, 32 } },
        { &notesEditor, { 256, 224, 200, 176 } },     { &saveButton, { 160, 424, 150, 40 } },
    };
    for (const auto& [field, b] : fields)
        placeInDesign(*field, b.width, b.height, b.centreX(), b.centreY());
    genreList.setCornerSize(Theme::getCornerSize(genreList));
    if (resizeHelper != nullptr)
        resizeHelper->setTextEditorFontHeight(notesEditor, 14.0f);
}

// Marks --------------------------------------------------------------------------------

void PresetMetafieldsEditorComponent::mark(juce::ComboBox& comboBox, bool marked)
{
    // Both ids are set so that the mark shows with and without keyboard focus. Removing them,
    // rather than setting a normal colour, hands the outline back to the look-and-feel.
    for (const int id : { juce::ComboBox::outlineColourId, juce::ComboBox::focusedOutlineColourId })
    {
        if (marked)
            comboBox.setColour(id, juce::Colours::red);
        else
            comboBox.removeColour(id);
    }
}

void PresetMetafieldsEditorComponent::markGenres(bool marked)
{
    if (marked)
        genreList.setColour(juce::ToggleButton::tickDisabledColourId, juce::Colours::red);
    else
        genreList.removeColour(juce::ToggleButton::tickDisabledColourId);
}

bool PresetMetafieldsEditorComponent::isMarked(const juce::Component& field)
{
    const int id = dynamic_cast<const juce::ComboBox*>(&field) != nullptr
                       ? static_cast<int>(juce::ComboBox::outlineColourId)
                       : static_cast<int>(juce::ToggleButton::tickDisabledColourId);
    // findColour() falls back to the look-and-feel when the field has no colour of its own, so
    // isColourSpecified() is needed to tell a mark from a theme colour.
    return field.isColourSpecified(id) && field.findColour(id) == juce::Colours::red;
}

// The count already includes the item just checked, so the limit is noticed only after the fact
// and the item is unchecked again. With a limit of 3, a fourth check gives 4, is undone and brings
// up the alert.
void PresetMetafieldsEditorComponent::genreChanged(const juce::String& text, bool checked)
{
    // Any change lifts the mark, even one that leaves no genre checked; the next Save puts it back
    // if needed.
    markGenres(false);
    if (! checked || genreList.getNumCheckedItems() <= maximumGenres)
        return;
    genreList.setItemChecked(text, false, true);
    AlertHelper::showMessageAlert(juce::MessageBoxIconType::WarningIcon, "Error",
                                  "You can select up to 3 values for Genre", "Close",
                                  AlertHelper::findTopLevelEditor(this), nullptr, nullptr);
}

// Opening --------------------------------------------------------------------------------

void PresetMetafieldsEditorComponent::popupShown()
{
    // Showing the popup reads the preset again, so edits dropped by closing without saving do not
    // come back.
    if (isVisible())
        loadFromPreset();
}

void PresetMetafieldsEditorComponent::loadFromPreset()
{
    // Marks left by a refused save must be cleared by hand: the combo boxes are filled below
    // without notifications, so their onChange handlers will not do it.
    mark(styleComboBox, false);
    mark(instrumentComboBox, false);
    markGenres(false);

    // Keeps its default value when the indices no longer name a preset; the fields are then filled
    // as for a preset without tags.
    Corvane::Variant metafields;
    Corvane::ProgramBankAggregator& banks = praxelApplication.getProgramBankAggregator();
    if (indices.bankIndex >= 0 && indices.bankIndex < banks.getNumBanks() && indices.presetIndex >= 0
        && indices.presetIndex < banks.getBank(indices.bankIndex).getNumPrograms())
        metafields = banks.getBank(indices.bankIndex)
                         .getProgram(indices.presetIndex)
                         .getMetadataValue(Praxel::Text::metafields);

    // Older presets hold one genre as a plain text, and the styles "Hi Gain"
    // and "Lo Gain"; shapes that mean nothing show as nothing chosen.
    genreList.uncheckAll(true);
    if (metafields.isObject())
    {
        const Corvane::Variant* genre = Corvane::getMember(metafields.getObjectMembers(), Praxel::Text::genre);
        if (genre->isString())
            genreList.setItemChecked(Corvane::juce_ext::toJuce(genre->getStringReference()), true, true);
        else if (genre->isArray())
        {
            // Copied: an alert's answer must not find the preset's value half read.
            const Corvane::Array<Corvane::Variant> names(genre->getArrayElements());
            for (const Corvane::Variant& name : names)
                if (name.isString())
                    genreList.setItemChecked(Corvane::juce_ext::toJuce(name.getStringReference()), true, true);
        }
    }
    notesEditor.setText(textOf(metafields, Praxel::Text::notes), false);

    // The old names are in no list, so unmapped they would leave a mandatory field empty. "Hi
    // Gain" opens as "High Gain", and the next save stores it that way.
    juce::String style = textOf(metafields, Praxel::Text::style);
    if (style == "Hi Gain")
        style = "High Gain";
    else if (style == "Lo Gain")
        style = "Low Gain";
    selectText(styleComboBox, style);
    selectText(instrumentComboBox, textOf(metafields, Praxel::Text::instrument));
    selectText(pickupComboBox, textOf(metafields, Praxel::Text::pickup));

    saveButton.setButtonText("Save");
}

// Saving ---------------------------------------------------------------------------------

bool PresetMetafieldsEditorComponent::validateMandatoryFields()
{
    // All three are evaluated before returning, so that one press of Save marks all the missing
    // fields and not just the first.
    const bool styleMissing = styleComboBox.getSelectedId() == 0;
    const bool instrumentMissing = instrumentComboBox.getSelectedId() == 0;
    const bool genreMissing = genreList.getNumCheckedItems() == 0;
    if (styleMissing)
        mark(styleComboBox, true);
    if (instrumentMissing)
        mark(instrumentComboBox, true);
    if (genreMissing)
        markGenres(true);
    return ! (styleMissing || instrumentMissing || genreMissing);
}

Corvane::Variant PresetMetafieldsEditorComponent::makeMetafields() const
{
    // Saved as an array even for a single genre, which also converts a preset that held a plain
    // text.
    Corvane::Array<Corvane::Variant> checked;
    for (const MultiCheckboxList::Item& item : genreList.getItems())
        if (item.checked)
            checked.add(textValue(item.text));
    Corvane::Array<Corvane::NamedVariant> members;
    // The object is built from the fields alone, not merged with the stored one, so a new tag has
    // to be added both here and in loadFromPreset().
    members.add(Corvane::NamedVariant(Praxel::Text::genre, Corvane::Variant(checked)));
    members.add(Corvane::NamedVariant(Praxel::Text::style, textValue(styleComboBox.getText())));
    members.add(Corvane::NamedVariant(Praxel::Text::instrument, textValue(instrumentComboBox.getText())));
    // With no pickup chosen the text is written as "", never taken from the box; style and
    // instrument need no such test, as save() validates them first.
    members.add(Corvane::NamedVariant(Praxel::Text::pickup,
                                      textValue(pickupComboBox.getSelectedId() != 0 ? pickupComboBox.getText()
                                                                                    : juce::String())));
    members.add(Corvane::NamedVariant(Praxel::Text::notes, textValue(notesEditor.getText().trim())));
    return Corvane::Variant(members);
}

void PresetMetafieldsEditorComponent::buttonClicked(juce::Button* button)
{
    if (button == &saveButton)
        save();
}

void PresetMetafieldsEditorComponent::save()
{
    if (! validateMandatoryFields())
        return;
    Corvane::ProgramBankAggregator& banks = praxelApplication.getProgramBankAggregator();
    if (indices.bankIndex < 0 || indices.bankIndex >= banks.getNumBanks() || indices.presetIndex < 0
        || indices.presetIndex >= banks.getBank(indices.bankIndex).getNumPrograms())
    {
        // The preset went while the popup was open: there is nothing to write into.
        setVisible(false);
        return;
    }
    const Corvane::Variant metafields = makeMetafields();
    // The current preset takes it through the application, which records an undo step.
    if (banks.isCurrentProgram(indices.bankIndex, indices.presetIndex))
        praxelApplication.setProgramMetadata(Praxel::Text::metafields, metafields);
    else
        banks.getBank(indices.bankIndex)
            .getProgram(indices.presetIndex)
            .setMetadataValue(Praxel::Text::metafields, metafields);

    // The message points at a local copy of the indices that ends with this block, so a receiver
    // must copy what it wants to keep. Other modes store the tags without sending it.
    if (mode == PresetMetafieldsEditorComponentMode::preset)
    {
        const SaveMessage which = indices;
        sendMessage({ 0, senderName, &which });
    }
    setVisible(false);
}
