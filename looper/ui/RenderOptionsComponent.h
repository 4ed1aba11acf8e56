#pragma once

#include "looper/ui/VectorIconButtons.h"
#include "looper/ui/VorloAlerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VorloAudioProcessor;

namespace VorloUI
{
/** Darkens its parent behind a modal dialog. */
class BackgroundDimmer : public juce::Component
{
public:
    BackgroundDimmer();
    void paint(juce::Graphics& g) override;
};
} // namespace VorloUI

/** The looper's render dialog: folder, file name, sample rate and region of
    the mixdown. Modal while visible, with a dimmer behind it in its parent;
    it renders through the engine and shows the engine's failures. */
class RenderOptionsComponent : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    explicit RenderOptionsComponent(VorloAudioProcessor& processor);
    ~RenderOptionsComponent() override;

    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;

    /** For tests: where alerts and the folder chooser go (JUCE's own by default). */
    void setAlerts(VorloUI::Alerts& alerts) noexcept { this->alerts = &alerts; }
    void setFolderChooser(std::unique_ptr<VorloUI::FolderChooser> chooser);

    /** A name that makes one file in the chosen folder: no separators, not only dots. */
    static bool isValidFileName(const juce::String& name);
    /** Where the folder chooser starts: the documents folder, then the folder last picked in any dialog. */
    static juce::File getLastRenderFolder();

private:
    void render(const juce::File& target);
    bool validateInputs();
    // Marks the unusable inputs red, or with clearOnly only unmarks the usable ones; true when all are usable.
    bool markInputs(bool clearOnly);

    VorloUI::ButtonClose closeButton;
    VorloAudioProcessor& processor;
    std::unique_ptr<VorloUI::FolderChooser> fileChooser;
    VorloUI::BackgroundDimmer backgroundDimmer;
    std::unique_ptr<juce::TextButton> buttonRender;
    std::unique_ptr<juce::Label> labelTitle;
    std::unique_ptr<juce::ComboBox> comboBoxSamplingRate;
    std::unique_ptr<juce::Label> labelSampleRate;
    std::unique_ptr<juce::Label> labelRegion;
    std::unique_ptr<juce::ComboBox> comboBoxExportRegion;
    std::unique_ptr<juce::Label> labelFolder;
    std::unique_ptr<juce::TextEditor> textEditorFolder;
    std::unique_ptr<juce::TextButton> buttonOpenFolder;
    std::unique_ptr<juce::Label> labelFile;
    std::unique_ptr<juce::TextEditor> textEditorFile;
    std::unique_ptr<juce::Label> labelExtension;

    VorloUI::Alerts* alerts = &VorloUI::Alerts::getNative();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RenderOptionsComponent)
};
