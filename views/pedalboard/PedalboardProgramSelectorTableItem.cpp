/*
 * Draws one saved program as a card and carries its rename and delete through to the saved
 * program. The constructor fills in the name, buttons and model pictures, and its final resize
 * places them in design coordinates. A click goes out as an action message naming the row and
 * column. The two buttons open dialogs whose answers can outlive the card: they hold the section
 * and the program's name by value, act through BlockPresetCalls and then tell the grid directly to
 * refresh. Pictures come from one cache shared by the cards and used on the message thread.
 */
#include "views/pedalboard/PedalboardProgramSelectorTableItem.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/popups/AlertHelper.h"
#include "views/cardgrid/CardGridTableListBox.h"
#include "views/pedalboard/BlockPresetCalls.h"
#include "views/pedalboard/PedalboardProgramAlerts.h"
#include "views/pedalboard/PedalboardProgramSelectorTableListBox.h"

#include <array>

namespace
{
constexpr float nameFontHeight = 19.0f;

// One picture per model, gone with JUCE's other images at shut-down.
class CardImageCache : public juce::DeletedAtShutdown
{
public:
    // Clearing the pointer keeps get() from returning a deleted cache; a call after that would
    // build a new one.
    ~CardImageCache() override { instance = nullptr; }

    static CardImageCache& get()
    {
        if (instance == nullptr)
            instance = new CardImageCache();
        return *instance;
    }

    std::array<juce::Image, Praxel::Model::numModels> images;

private:
    static inline CardImageCache* instance = nullptr;
};

juce::String toJuce(const Corvane::String& text)
{
    return Corvane::juce_ext::toJuce(text);
}

// What a dialog's answer needs: the program it opened for, and weak
// references to the editor it shows over and to the grid that lists the
// program. When either has gone, the answer does nothing.
struct ProgramDialogTarget
{
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> grid;
    Praxel::Slot::Type::Value slotType;
    juce::String name;

    PedalboardProgramSelectorTableListBox* liveGrid() const
    {
        if (editor == nullptr || grid == nullptr)
            return nullptr;
        return dynamic_cast<PedalboardProgramSelectorTableListBox*>(grid.getComponent());
    }
};

class DeleteAnswer : public juce::ModalComponentManager::Callback
{
public:
    explicit DeleteAnswer(ProgramDialogTarget target) : target(std::move(target)) {}

    void modalStateFinished(int result) override
    {
        auto* grid = target.liveGrid();
        if (result != 1 || grid == nullptr)
            return;
        const Corvane::Result done =
            BlockPresetCalls(grid->getApplication().controller).remove(target.slotType, target.name);
        if (! done.ok)
            PedalboardProgramAlerts::showError(target.editor, toJuce(done.message));
        // Sent after a failure too, so the cards are rebuilt from what is saved now. It goes
        // straight to the grid because the card that asked may be gone.
        grid->actionListenerCallback(PedalboardProgramSelectorTableItem::updatedEvent);
    }

private:
    const ProgramDialogTarget target;
};

class RenameAnswer : public juce::ModalComponentManager::Callback
{
public:
    RenameAnswer(ProgramDialogTarget target, juce::TextEditor& field) : target(std::move(target)), field(&field) {}

    void modalStateFinished(int result) override
    {
        auto* grid = target.liveGrid();
        // The typed name can only be read while the alert's field still exists, so a vanished
        // field ends the answer like a cancel.
        if (result != 1 || grid == nullptr || field == nullptr)
            return;
        // Only the emptiness test trims: a leading blank is part of the name.
        const juce::String text = field->getText();
        juce::Component* editor = target.editor;
        if (text.trim().isEmpty())
        {
            PedalboardProgramAlerts::showError(editor, "Preset name cannot be empty.");
            return;
        }
        // The name is checked before exists() or rename() is given it. Each refusal returns with
        // the old name in place, and the form has finished by then, so another try starts from the
        // card's button.
        const Corvane::Result checked = BlockPresetCalls::checkName(text);
        if (! checked.ok)
        {
            PedalboardProgramAlerts::showError(editor, toJuce(checked.message));
            return;
        }
        BlockPresetCalls calls(grid->getApplication().controller);
        if (calls.exists(target.slotType, text))
        {
            PedalboardProgramAlerts::showWarning(editor, "Preset already exists",
                                                 "A preset named '" + text + "' already exists for the "
                                                     + BlockPresetCalls::getSectionName(target.slotType)
                                                     + " section.\nPlease enter a different name.");
            return;
        }
        const Corvane::Result done = calls.rename(target.slotType, target.name, text, false);
        if (! done.ok)
            PedalboardProgramAlerts::showError(editor, toJuce(done.message));
        grid->actionListenerCallback(PedalboardProgramSelectorTableItem::updatedEvent);
    }

private:
    const ProgramDialogTarget target;
    // The alert owns the field and deletes it only after this answer.
    juce::Component::SafePointer<juce::TextEditor> field;
};
} // namespace

// The design size is at least 1 by 1, so resizeHelper is never built on a zero or negative size.
// The name and models are held by the card itself, which keeps it independent of the grid's list
// when that is rebuilt.
PedalboardProgramSelectorTableItem::PedalboardProgramSelectorTableItem(
    int rowToUse, int columnToUse, PraxelAudioApplication& applicationToUse, Praxel::Slot::Type::Value slotTypeToUse,
    Corvane::Array<Praxel::Model::Value> modelsToUse, const juce::String& nameToUse, int width, int height)
    : application(applicationToUse),
      row(rowToUse),
      column(columnToUse),
      designWidth(juce::jmax(1, width)),
      designHeight(juce::jmax(1, height)),
      slotType(slotTypeToUse),
      models(std::move(modelsToUse)),
      name(nameToUse),
      resizeHelper(*this, designWidth, designHeight)
{
    nameLabel.setText(name, juce::dontSendNotification);
    nameLabel.setFont(Theme::getBoldFont().withHeight(nameFontHeight));
    nameLabel.setJustificationType(juce::Justification::centredLeft);
    nameLabel.setSize(static_cast<int>(0.85 * designWidth), 18);
    // The name and the pictures let clicks through to the card, so a press on them still ends in
    // the card's mouseUp; the two buttons keep theirs.
    nameLabel.setInterceptsMouseClicks(false, false);
    nameLabel.setColour(juce::Label::textColourId, Theme::getTextColour());

    // The titles are for accessibility: with the name in them a screen reader can tell one card's
    // buttons from another's.
    renameButton.setTitle("Rename " + name);
    deleteButton.setTitle("Delete " + name);
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(renameButton);
    addAndMakeVisible(deleteButton);
    deleteButton.onClick = [this] { showDeleteDialog(); };
    renameButton.onClick = [this] { showRenameDialog(); };

    for (int i = 0; i < models.size(); ++i)
    {
        // A model without a picture still gets a component with an invalid image, so images[i]
        // stands for models[i] and its place in the layout stays empty.
        auto* image = images.add(new juce::ImageComponent(juce::String()));
        image->setImage(getCardImage(models[i]));
        image->setInterceptsMouseClicks(false, false);
        image->setSize(imageSize, imageSize);
        addAndMakeVisible(*image);
    }
    // Last, because the size change calls resized(), which places children that must exist by now.
    setSize(designWidth, designHeight);
}

PedalboardProgramSelectorTableItem::~PedalboardProgramSelectorTableItem() = default;

juce::String PedalboardProgramSelectorTableItem::makeClickMessage(int row, int column)
{
    return CardGridTableListBox::makeClickMessage(clickedEvent, row, column);
}

juce::Image PedalboardProgramSelectorTableItem::getCardImage(Praxel::Model::Value model)
{
    const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(model);
    if (descriptor == nullptr)
        return {};
    // Every keystroke in the search field makes the cards anew; the rescale
    // was most of that time. Cards only read the shared picture.
    JUCE_ASSERT_MESSAGE_THREAD
    juce::Image& cached = CardImageCache::get().images[static_cast<size_t>(model)];
    if (cached.isValid())
        return cached;
    const auto factory = descriptor->getSelectorImageFactory();
    const juce::Image picture = factory ? factory() : juce::Image();
    if (picture.isValid())
        cached = picture.rescaled(imageSize, imageSize, juce::Graphics::highResamplingQuality);
    return cached;
}

void PedalboardProgramSelectorTableItem::mouseEnter(const juce::MouseEvent&)
{
    nameLabel.setColour(juce::Label::textColourId, Theme::getAccentColour());
    repaint();
}

void PedalboardProgramSelectorTableItem::mouseExit(const juce::MouseEvent&)
{
    nameLabel.setColour(juce::Label::textColourId, Theme::getTextColour());
    repaint();
}

void PedalboardProgramSelectorTableItem::mouseUp(const juce::MouseEvent&)
{
    // Action messages are posted and arrive later, so the grid can rebuild its cards without doing
    // so inside this handler.
    sendActionMessage(makeClickMessage(row, column));
}

void PedalboardProgramSelectorTableItem::paint(juce::Graphics& g)
{
    // The second test includes the child buttons, so the card still counts as hovered while the
    // pointer rests on one of them.
    const bool hovered = getLocalBounds().contains(getMouseXYRelative()) && isMouseOver(true);
    g.setColour(hovered ? Theme::getSurfaceColour() : Theme::getBackgroundColour());
    // The plate is inset by 5 percent on each side: a card of 200 by 100 gets insets of 10 and 5
    // and a plate of 180 by 90.
    const int dx = static_cast<int>(0.05 * getWidth());
    const int dy = static_cast<int>(0.05 * getHeight());
    const int w = juce::jmax(0, getWidth() - 2 * dx);
    const int h = juce::jmax(0, getHeight() - 2 * dy);
    g.fillRoundedRectangle(juce::Rectangle<int>(dx, dy, w, h).toFloat(), 8.0f);
}

void PedalboardProgramSelectorTableItem::resized()
{
    const double w = designWidth;
    const double h = designHeight;
    const int labelY = static_cast<int>(0.87 * h);
    resizeHelper.setCentrePosition(nameLabel, static_cast<int>(0.5 * w), labelY);
    resizeHelper.setLabelFontHeight(nameLabel, 14.0f);
    renameButton.setSize(28, 28);
    deleteButton.setSize(28, 28);
    resizeHelper.setCentrePosition(renameButton, static_cast<int>(0.895 * w - 32), labelY);
    resizeHelper.setCentrePosition(deleteButton, static_cast<int>(0.895 * w), labelY);

    // The inner 90 percent of the width is split into four columns. At width 400 the step is 90
    // and the margin 20, so the centres fall at 65, 155, 245 and 335.
    const double step = 0.9 * w * 0.25;
    const double margin = 0.05 * w;
    const int count = images.size();
    for (int i = 0; i < count; ++i)
    {
        // Up to four pictures share one row at half height. With more, the first four go 50 above
        // it and the rest 34 below: of six pictures, index 5 gets place 1 in the lower row. Rows
        // 84 apart leave 4 between pictures 80 high.
        const int place = count <= 4 ? i : i % 4;
        const int x = static_cast<int>(place * step + margin + step / 2);
        int y = designHeight / 2;
        if (count > 4)
            y = i < 4 ? designHeight / 2 - 50 : designHeight / 2 + 34;
        resizeHelper.setCentrePosition(*images[i], x, y);
    }
}

void PedalboardProgramSelectorTableItem::showDeleteDialog()
{
    // The target is filled now, while the card is still in the grid; a card without such a parent
    // yields an answer that does nothing.
    juce::Component* editor = application.getActiveEditor();
    ProgramDialogTarget target { editor, findParentComponentOfClass<PedalboardProgramSelectorTableListBox>(),
                                 slotType, name };
    AlertHelper::showOkCancelAlert(juce::MessageBoxIconType::QuestionIcon, "Delete preset",
                                   "Preset named '" + name + "' will be deleted.\nDo you wish to continue?",
                                   "Delete", "Cancel", editor, new DeleteAnswer(std::move(target)),
                                   PedalboardProgramAlerts::lookAndFeelOf(editor));
}

void PedalboardProgramSelectorTableItem::showRenameDialog()
{
    juce::Component* editor = application.getActiveEditor();
    auto field = PedalboardProgramAlerts::makeNameField(name);
    // Taken before release() empties the pointer, as the answer has to read the field after
    // ownership has moved on.
    juce::TextEditor& fieldRef = *field;
    auto* fields = new AlertHelper::CustomComponentsContainer();
    fields->addCustomComponent(field.release(), "Preset name", true);
    ProgramDialogTarget target { editor, findParentComponentOfClass<PedalboardProgramSelectorTableListBox>(),
                                 slotType, name };
    AlertHelper::showOkCancelAlertWithComponents(juce::MessageBoxIconType::QuestionIcon, "Rename Preset", {},
                                                 "Rename", "Cancel", fields, editor,
                                                 new RenameAnswer(std::move(target), fieldRef),
                                                 PedalboardProgramAlerts::lookAndFeelOf(editor));
}
