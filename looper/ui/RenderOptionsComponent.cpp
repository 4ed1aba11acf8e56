/*
 * Collects the settings of a mixdown in a modal dialog and passes them to the processor's
 * renderProject(). Becoming visible on screen makes the dialog modal, puts the dimmer behind it
 * and refreshes rate and file name; hiding it undoes the first two. A click on Render goes through
 * validateInputs(), a question if the target file exists, and a queued call to render(). Callbacks
 * that may arrive late hold a SafePointer, since the dialog can be gone by then. The folder last
 * picked is shared by all dialogs of the process.
 */
#include "looper/ui/RenderOptionsComponent.h"

#include "core/files/File.h"
#include "framework/juce_ext/JuceConversions.h"
#include "looper/VorloAudioProcessor.h"

namespace
{
// The codes are Corvane::File's own constants, so the lookup goes through that class and only the
// result is turned into a juce::File.
juce::File specialFolder(int code)
{
    return Corvane::juce_ext::toJuce(Corvane::File::getSpecialLocation(code));
}

// Shared by every dialog; made on first use, so it follows the folder root the process runs with.
juce::File& lastRenderFolder()
{
    static juce::File folder = specialFolder(Corvane::File::userDocumentsDirectory);
    return folder;
}

std::unique_ptr<juce::Label> makeLabel(const juce::String& name, const juce::String& text, const juce::String& tooltip,
                                       float height, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label>(name, TRANS(text));
    label->setFont(juce::Font(height, juce::Font::bold));
    label->setJustificationType(justification);
    label->setEditable(false, false, false);
    if (tooltip.isNotEmpty())
        label->setTooltip(TRANS(tooltip));
    return label;
}

// Item IDs start at 1 because JUCE keeps 0 for "nothing selected". Item texts pass through TRANS,
// and for the sample rates they must stay plain digits: render() parses the text and
// visibilityChanged() compares it.
std::unique_ptr<juce::ComboBox> makeComboBox(const juce::String& name, const juce::StringArray& items,
                                             const juce::String& tooltip)
{
    auto box = std::make_unique<juce::ComboBox>(name);
    box->setEditableText(false);
    box->setJustificationType(juce::Justification::centredLeft);
    box->setTextWhenNothingSelected(TRANS("Select..."));
    box->setTextWhenNoChoicesAvailable(TRANS("(no choices)"));
    for (int i = 0; i < items.size(); ++i)
        box->addItem(TRANS(items[i]), i + 1);
    box->setSelectedItemIndex(0, juce::dontSendNotification);
    box->setTooltip(TRANS(tooltip));
    return box;
}

// Read-only state, caret and popup menu follow the one flag, so a field that is not editable does
// not look as if it could be typed in.
std::unique_ptr<juce::TextEditor> makeTextEditor(const juce::String& name, bool editable)
{
    auto editor = std::make_unique<juce::TextEditor>(name);
    editor->setMultiLine(false);
    editor->setReturnKeyStartsNewLine(false);
    editor->setReadOnly(!editable);
    editor->setScrollbarsShown(false);
    editor->setCaretVisible(editable);
    editor->setPopupMenuEnabled(editable);
    return editor;
}
} // namespace

namespace VorloUI
{
BackgroundDimmer::BackgroundDimmer()
{
    // Without clipping to this component, fillAll() fills the parent's clip region. That fits
    // because visibilityChanged() gives the dimmer the parent's full bounds.
    setPaintingIsUnclipped(true);
}

void BackgroundDimmer::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.5f));
}
} // namespace VorloUI

// The layout is fixed and set once here, in a dialog of 480 by 330. The size comes first because
// the close button is placed from getWidth().
RenderOptionsComponent::RenderOptionsComponent(VorloAudioProcessor& p)
    : processor(p), fileChooser(VorloUI::FolderChooser::createNative())
{
    setSize(480, 330);

    labelTitle = makeLabel("labelTitle", "Render Project", {}, 20.4f, juce::Justification::centred);
    labelTitle->setBounds(8, 0, 464, 40);
    labelFolder = makeLabel("labelFolder", "Project Folder", "Project folder", 15.0f, juce::Justification::centredLeft);
    labelFolder->setBounds(24, 56, 150, 24);
    textEditorFolder = makeTextEditor("textEditorFolder", false);
    // The folder shown belongs to this dialog and starts at the music directory.
    // lastRenderFolder() only decides where the chooser opens.
    textEditorFolder->setText(specialFolder(Corvane::File::userMusicDirectory).getFullPathName(), false);
    textEditorFolder->setBounds(24, 80, 376, 32);
    buttonOpenFolder = std::make_unique<juce::TextButton>("buttonOpenFolder");
    buttonOpenFolder->setButtonText(TRANS("Open"));
    buttonOpenFolder->addListener(this);
    buttonOpenFolder->setBounds(408, 80, 48, 32);
    labelFile = makeLabel("labelFile", "Render file name", "Render file name", 15.0f, juce::Justification::centredLeft);
    labelFile->setBounds(23, 125, 150, 24);
    textEditorFile = makeTextEditor("textEditorFile", true);
    textEditorFile->setText(processor.getProjectName(), false);
    textEditorFile->setBounds(23, 149, 377, 32);
    // A mark from a failed attempt goes as soon as the field is usable.
    textEditorFile->onTextChange = [this] { markInputs(true); };
    // This also runs after a pick in the chooser, whose callback calls setText() with notification
    // on.
    textEditorFolder->onTextChange = [this] { markInputs(true); };
    labelExtension = makeLabel("labelExtension", ".wav", {}, 15.0f, juce::Justification::centredLeft);
    labelExtension->setBounds(408, 153, 64, 24);
    labelSampleRate = makeLabel("labelSampleRate", "Sample Rate", "Sample Rate", 15.0f, juce::Justification::centredLeft);
    labelSampleRate->setBounds(24, 192, 150, 24);
    comboBoxSamplingRate = makeComboBox("comboBoxSamplingRate", { "44100", "48000", "88200", "96000" }, "Sample Rate");
    comboBoxSamplingRate->addListener(this);
    comboBoxSamplingRate->setBounds(24, 216, 200, 32);
    labelRegion = makeLabel("labelRegion", "Exported Region", "Render region", 15.0f, juce::Justification::centredLeft);
    labelRegion->setBounds(256, 192, 150, 24);
    comboBoxExportRegion = makeComboBox("comboBoxExportRegion", { "Entire Project", "Time Selection" }, "Export Region");
    comboBoxExportRegion->addListener(this);
    comboBoxExportRegion->setBounds(256, 216, 200, 32);
    buttonRender = std::make_unique<juce::TextButton>("buttonRender");
    buttonRender->setButtonText(TRANS("Render"));
    buttonRender->addListener(this);
    buttonRender->setBounds(160, 272, 150, 40);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             labelTitle.get(), labelFolder.get(), textEditorFolder.get(), buttonOpenFolder.get(), labelFile.get(),
             textEditorFile.get(), labelExtension.get(), labelSampleRate.get(), comboBoxSamplingRate.get(),
             labelRegion.get(), comboBoxExportRegion.get(), buttonRender.get() })
        addAndMakeVisible(c);

    closeButton.setSize(28, 28);
    // The centre lands at (460, 20): 20 in from the right edge of 480 and halfway down the title's
    // height of 40.
    closeButton.setCentrePosition(getWidth() - 20, labelTitle->getBounds().getCentreY());
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    // Escape and a click both end here. Hiding is enough, as visibilityChanged() then leaves the
    // modal state and removes the dimmer; the dialog itself stays alive for the next use.
    closeButton.onClick = [this] { setVisible(false); };
    addAndMakeVisible(closeButton);
}

RenderOptionsComponent::~RenderOptionsComponent()
{
    // The dimmer is a child of the dialog's parent, not of the dialog, so it has to be taken out
    // of that parent's list.
    if (auto* parent = backgroundDimmer.getParentComponent())
        parent->removeChildComponent(&backgroundDimmer);
    if (isCurrentlyModal(false))
        exitModalState(0);
}

void RenderOptionsComponent::setFolderChooser(std::unique_ptr<VorloUI::FolderChooser> chooser)
{
    // A null chooser leaves the current one in place, because buttonClicked() calls through
    // fileChooser without a check.
    if (chooser != nullptr)
        fileChooser = std::move(chooser);
}

juce::File RenderOptionsComponent::getLastRenderFolder()
{
    return lastRenderFolder();
}

bool RenderOptionsComponent::isValidFileName(const juce::String& name)
{
    // The limit counts UTF-8 bytes, not characters, and leaves room for the extension: 250 plus
    // the 4 of ".wav" makes 254. A name of 130 two-byte letters is 260 bytes and is refused.
    if (name.isEmpty() || name.containsAnyOf("/\\") || name.containsOnly(".") || name.getNumBytesAsUTF8() > 250)
        return false;
    // Control characters such as tab (9) and newline (10) are refused.
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 32)
            return false;
    return true;
}

// The rounded corners stay unpainted, so whatever is behind the dialog shows there.
void RenderOptionsComponent::paint(juce::Graphics& g)
{
    g.setColour(findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 8.0f);
}

// isShowing() also needs every parent to be visible and on screen, while isVisible() is just this
// component's flag. Add the dialog to a parent on screen before making it visible; otherwise the
// fields are filled but it becomes neither modal nor dimmed.
void RenderOptionsComponent::visibilityChanged()
{
    if (isShowing())
    {
        enterModalState(true, nullptr, false);
        if (auto* parent = getParentComponent())
        {
            parent->addAndMakeVisible(backgroundDimmer);
            backgroundDimmer.setBounds(parent->getLocalBounds());
            // addAndMakeVisible() puts the dimmer in front of its siblings, this dialog included,
            // so it must be moved back behind.
            backgroundDimmer.toBehind(this);
        }
    }
    else
    {
        if (auto* parent = backgroundDimmer.getParentComponent())
            parent->removeChildComponent(&backgroundDimmer);
        if (isCurrentlyModal(false))
            exitModalState(0);
    }

    if (isVisible())
    {
        // The cast drops the decimals so that 44100.0 matches the item "44100". A rate that is not
        // in the list leaves the selection as it was.
        const juce::String rate(static_cast<int>(processor.getSampleRate()));
        for (int i = 0; i < comboBoxSamplingRate->getNumItems(); ++i)
            if (comboBoxSamplingRate->getItemText(i) == rate)
            {
                comboBoxSamplingRate->setSelectedItemIndex(i, juce::dontSendNotification);
                break;
            }
        // The name goes back to the project's on each showing, while folder and region keep their
        // last values.
        textEditorFile->setText(processor.getProjectName(), true);
        textEditorFile->grabKeyboardFocus();
    }
}

void RenderOptionsComponent::buttonClicked(juce::Button* button)
{
    if (button == buttonOpenFolder.get())
    {
        juce::Component::SafePointer<RenderOptionsComponent> safe(this);
        // The pick is stored for later dialogs even if this one has been deleted meanwhile; only
        // the text field needs the dialog alive.
        fileChooser->chooseFolder(TRANS("Selecte render folder..."), lastRenderFolder(), "*.vrp",
                                  [safe](const juce::File& folder) {
                                      lastRenderFolder() = folder;
                                      if (safe != nullptr)
                                          safe->textEditorFolder->setText(folder.getFullPathName(), true);
                                  });
        return;
    }
    // The order matters: inputs are checked, and marked red, only for a click on Render.
    if (button != buttonRender.get() || !validateInputs())
        return;

    // The extension is added here, so "take 1" becomes "take 1.wav" in the chosen folder.
    const juce::File target =
        juce::File(textEditorFolder->getText()).getChildFile(textEditorFile->getText() + ".wav");
    juce::Component::SafePointer<RenderOptionsComponent> safe(this);
    // Both paths below share this. Queueing lets the click or the alert's callback return before
    // rendering starts on the message thread.
    auto post = [safe, target] {
        juce::MessageManager::callAsync([safe, target] {
            if (safe != nullptr)
                safe->render(target);
        });
    };
    // Only result 1 goes on to render; with any other answer the existing file is left alone and
    // the dialog stays as it is.
    if (target.existsAsFile())
        alerts->askOkCancel(juce::MessageBoxIconType::QuestionIcon, TRANS("Warning"),
                            TRANS("A file named '") + target.getFileName()
                                + TRANS("' already exists, do you wish to overwrite it?"),
                            TRANS("Overwrite"), TRANS("Cancel"), getParentComponent(), [post](int result) {
                                if (result == 1)
                                    post();
                            });
    else
        post();
}

void RenderOptionsComponent::comboBoxChanged(juce::ComboBox*)
{
    // Read only at "Render"; a choice just clears its mark.
    markInputs(true);
}

void RenderOptionsComponent::render(const juce::File& target)
{
    const float rate = comboBoxSamplingRate->getText().getFloatValue();
    const bool entireProject = comboBoxExportRegion->getSelectedItemIndex() == 0;
    // The whole project is passed as 0 to -1, a time selection as the processor's loop start and
    // end indices, read at this moment.
    const int first = entireProject ? 0 : processor.getLoopStartIndex();
    const int last = entireProject ? -1 : processor.getLoopEndIndex();
    const juce::Result result = processor.renderProject(target, first, last, rate);
    if (result.wasOk())
        return;
    juce::Component::SafePointer<RenderOptionsComponent> safe(this);
    // The pointer and the message are copied into the queued call, so the error is still reported
    // if the dialog has gone. The Alerts object must therefore outlive that call.
    VorloUI::Alerts* shown = alerts;
    juce::MessageManager::callAsync([safe, shown, message = result.getErrorMessage()] {
        shown->showMessage(juce::MessageBoxIconType::WarningIcon, TRANS("Error"), message, TRANS("Close"), safe.getComponent());
    });
}

bool RenderOptionsComponent::validateInputs()
{
    return markInputs(false);
}

// Each input is tested before any is marked, so one click on Render shows all the unusable ones
// together. The return value is the same in both modes.
bool RenderOptionsComponent::markInputs(bool clearOnly)
{
    const bool folderOk = textEditorFolder->getText().isNotEmpty();
    // One file in the chosen folder: a name with separators or only dots would write elsewhere.
    const bool fileOk = isValidFileName(textEditorFile->getText());
    const bool rateOk = comboBoxSamplingRate->getSelectedItemIndex() != -1;
    const bool regionOk = comboBoxExportRegion->getSelectedItemIndex() != -1;

    // An unusable input with clearOnly set keeps the colour it has: a red empty name turns normal
    // at "a" and stays normal at "a/" until the next Render. The normal colour is looked up on the
    // dialog, since the input itself would return the red set on it.
    auto mark = [this, clearOnly](juce::Component& c, int id, bool ok) {
        if (!ok && !clearOnly)
            c.setColour(id, juce::Colours::red);
        else if (ok)
            c.setColour(id, findColour(id, false));
    };
    mark(*textEditorFolder, juce::TextEditor::outlineColourId, folderOk);
    mark(*textEditorFile, juce::TextEditor::outlineColourId, fileOk);
    // A focused editor draws its outline in this second colour, and the name field takes the focus
    // when the dialog is shown, so both must be marked.
    mark(*textEditorFile, juce::TextEditor::focusedOutlineColourId, fileOk);
    mark(*comboBoxSamplingRate, juce::ComboBox::outlineColourId, rateOk);
    mark(*comboBoxExportRegion, juce::ComboBox::outlineColourId, regionOk);
    repaint();
    return folderOk && fileOk && rateOk && regionOk;
}
