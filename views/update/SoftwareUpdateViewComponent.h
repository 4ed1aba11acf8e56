#pragma once

#include "ui/controls/StockButtons.h"
#include "ui/popups/BasePopupComponent.h"
#include "views/update/PluginVersionChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PraxelAudioApplication;

/** The "Check For Updates" popup: the installed and the latest version, an
    update or a downgrade on offer, the latest release's summary and full
    changelog, and the download page. Every update view of the process shares
    one version checker; each showing starts a check or joins the running one.
    Its height follows what it shows; it scales with the editor it sits in. */
class SoftwareUpdateViewComponent : public BasePopupComponent,
                                    public juce::AsyncUpdater
{
public:
    static constexpr int designWidth = 530;
    static constexpr int designHeight = 360;

    enum class Page
    {
        summary = 0,
        changelog = 1
    };

    SoftwareUpdateViewComponent(PraxelAudioApplication& application, const juce::String& name);
    ~SoftwareUpdateViewComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void popupShown() override;
    void handleAsyncUpdate() override;

    Page getPage() const noexcept { return page; }
    PluginVersionChecker::UpdateStatus getUpdateStatus() const noexcept { return updateStatus; }
    PluginVersionChecker& getVersionChecker() noexcept { return *versionChecker; }

    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getBackButton() noexcept { return backButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getMessageLabel() noexcept { return messageLabel; }
    juce::Label& getWhatsNewLabel() noexcept { return whatsNewLabel; }
    juce::TextEditor& getSummaryEditor() noexcept { return summaryEditor; }
    juce::TextButton& getUpdateButton() noexcept { return updateButton; }
    juce::TextButton& getCheckButton() noexcept { return checkButton; }
    juce::HyperlinkButton& getChangelogLink() noexcept { return changelogLink; }
    juce::TextEditor& getChangelogEditor() noexcept { return changelogEditor; }
    juce::Label& getInstalledVersionLabel() noexcept { return installedVersionLabel; }
    juce::Label& getLatestVersionLabel() noexcept { return latestVersionLabel; }

private:
    void refreshContent();
    void refreshSummaryPage();
    void setContentVisible(bool shouldBeVisible);
    void setDesignHeight(int height);
    // The editor's scale when the view sits in one, else 1.
    double getScale() const;
    int scaled(double designValue) const;
    void place(juce::Component& child, int x, int y, int width, int height);

    Page page = Page::summary;
    juce::SharedResourcePointer<PluginVersionChecker> versionChecker;
    PluginVersionChecker::UpdateStatus updateStatus = PluginVersionChecker::upToDate;

    // Outside 0..1, so the bar animates endlessly.
    double progressValue = 100.0;
    juce::ProgressBar progressBar { progressValue };
    ButtonClose closeButton;
    ButtonPrev backButton;
    juce::Label titleLabel;
    juce::Label messageLabel;
    juce::Label whatsNewLabel;
    juce::TextEditor summaryEditor;
    juce::TextButton updateButton;
    juce::TextButton checkButton;
    juce::HyperlinkButton changelogLink;
    juce::TextEditor changelogEditor;
    juce::Label installedCaptionLabel;
    juce::Label latestCaptionLabel;
    juce::Label installedVersionLabel;
    juce::Label latestVersionLabel;

    bool drawBackground = true;

    // The height the current summary page asks for, and where its buttons sit,
    // in design units.
    int contentHeight = designHeight;
    juce::Point<int> updateButtonCentre;
    juce::Point<int> checkButtonCentre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SoftwareUpdateViewComponent)
};
