/*
 * Shows the outcome of a version check in a popup whose height and visible children depend on the
 * status. A check hides the content behind a progress bar; handleAsyncUpdate then stores the
 * status, shows the content again and calls refreshContent, which picks the changelog or the
 * summary page. Positions are kept in design units: refreshSummaryPage chooses the button centres
 * and then a height, and the centres must come first because setDesignHeight runs the layout.
 * resized turns design units into pixels by the scale of the parent editor.
 */
#include "views/update/SoftwareUpdateViewComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/platform/ExternalLauncher.h"

#include <cmath>

namespace
{
const char* const productName = "Brelanza Tollan OD";

juce::Font regularFont(float height)
{
    juce::Font font(height);
    font.setTypefaceStyle("Regular");
    return font;
}

juce::Font boldFont(float height)
{
    return Theme::getBoldFont().withHeight(height);
}

void setUpTextEditor(juce::TextEditor& editor)
{
    editor.setReadOnly(true);
    editor.setMultiLine(true, true);
    editor.setPopupMenuEnabled(false);
    editor.setCaretVisible(false);
    editor.setColour(juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}

void setUpVersionLabel(juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(justification);
    label.setColour(juce::Label::textColourId, Theme::getGreyColour());
}
} // namespace

SoftwareUpdateViewComponent::SoftwareUpdateViewComponent(PraxelAudioApplication& application,
                                                         const juce::String& name)
    : BasePopupComponent(application, name)
{
    progressBar.setTextToDisplay("Checking...");
    progressBar.setColour(juce::ProgressBar::foregroundColourId, Theme::getAccentColour());
    addChildComponent(progressBar);

    setUpCloseButton(closeButton);
    // The title label spans the full width and is added later, so without this it would lie over
    // the corner buttons and take their clicks.
    closeButton.setAlwaysOnTop(true);
    addAndMakeVisible(closeButton);

    backButton.addShortcut(juce::KeyPress(juce::KeyPress::backspaceKey));
    backButton.setTooltip("Back");
    backButton.setAlwaysOnTop(true);
    backButton.onClick = [this] {
        page = Page::summary;
        refreshContent();
    };
    addAndMakeVisible(backButton);

    titleLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(titleLabel);

    messageLabel.setJustificationType(juce::Justification::centredTop);
    addAndMakeVisible(messageLabel);

    whatsNewLabel.setText("What's new:", juce::dontSendNotification);
    whatsNewLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(whatsNewLabel);

    setUpTextEditor(summaryEditor);
    summaryEditor.setJustification(juce::Justification::centredTop);
    summaryEditor.setLineSpacing(1.5f);
    summaryEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(summaryEditor);

    // The address is asked for at the click, not at construction. The same handler serves "Update
    // for free" and "Downgrade"; only the button's text differs.
    updateButton.onClick = [this] { ExternalLauncher::launch(versionChecker->getDownloadUrl()); };
    addAndMakeVisible(updateButton);

    checkButton.setButtonText("Check For Updates");
    // popupShown runs this handler too. The close button is hidden along with the rest until
    // handleAsyncUpdate shows the content again.
    checkButton.onClick = [this] {
        setContentVisible(false);
        progressBar.setVisible(true);
        versionChecker->asyncRefresh();
    };
    addAndMakeVisible(checkButton);

    changelogLink.setButtonText("View the full changelog");
    changelogLink.setColour(juce::HyperlinkButton::textColourId, Theme::getTextColour());
    changelogLink.onClick = [this] {
        page = Page::changelog;
        refreshContent();
    };
    addAndMakeVisible(changelogLink);

    setUpTextEditor(changelogEditor);
    addAndMakeVisible(changelogEditor);

    setUpVersionLabel(installedCaptionLabel, "Installed version:", juce::Justification::centredRight);
    addAndMakeVisible(installedCaptionLabel);
    setUpVersionLabel(latestCaptionLabel, "Latest version:", juce::Justification::centredRight);
    addAndMakeVisible(latestCaptionLabel);
    setUpVersionLabel(installedVersionLabel, versionChecker->getInstalledVersion(), juce::Justification::centredLeft);
    addAndMakeVisible(installedVersionLabel);
    setUpVersionLabel(latestVersionLabel, {}, juce::Justification::centredLeft);
    addAndMakeVisible(latestVersionLabel);

    setLookAndFeel(&PraxelLookAndFeel::getInstance());
    setSize(designWidth, designHeight);
    // Registered last, so the children and their layout are in place before a result can arrive.
    versionChecker->addListener(this);
}

SoftwareUpdateViewComponent::~SoftwareUpdateViewComponent()
{
    // Unregister first: cancelling before that would leave room for another update to be posted to
    // a view that is being destroyed.
    versionChecker->removeListener(this);
    cancelPendingUpdate();
    setLookAndFeel(nullptr);
}

// Counts only an editor that is the direct parent; with another parent, none, or a height of zero
// on either side the scale is 1. An editor of base height 600 shown at 900 gives 1.5.
double SoftwareUpdateViewComponent::getScale() const
{
    const auto* editor = dynamic_cast<const Corvane::juce_ext::AudioApplicationEditor*>(getParentComponent());
    if (editor == nullptr || editor->getBaseHeight() <= 0 || editor->getHeight() <= 0)
        return 1.0;
    return static_cast<double>(editor->getHeight()) / editor->getBaseHeight();
}

// Turns a design length into pixels by the parent's height, not by this view's own size, so
// resized can compare its size against the result without chasing itself. With a base height of
// 600 and a height of 900, 530 becomes 795.
int SoftwareUpdateViewComponent::scaled(double designValue) const
{
    // The editor's own rounding, so the view's size matches what the editor gives it.
    const auto* editor = dynamic_cast<const Corvane::juce_ext::AudioApplicationEditor*>(getParentComponent());
    if (editor == nullptr || editor->getBaseHeight() <= 0 || editor->getHeight() <= 0)
        return static_cast<int>(std::trunc(designValue));
    return Corvane::juce_ext::ComponentResizeHelper::roundScaled(designValue * editor->getHeight()
                                                                 / editor->getBaseHeight());
}

void SoftwareUpdateViewComponent::place(juce::Component& child, int x, int y, int width, int height)
{
    child.setBounds(scaled(x), scaled(y), scaled(width), scaled(height));
}

void SoftwareUpdateViewComponent::resized()
{
    // The editor lays every popup out at its design size; this one keeps the
    // height of what it shows.
    const int width = scaled(designWidth), height = scaled(contentHeight);
    if (getWidth() != width || getHeight() != height)
    {
        // setSize calls resized again when the size changes. That inner call finds the size it
        // wants and lays out the children, so this outer one has nothing left to do.
        setSize(width, height);
        return;
    }

    const int w = designWidth, h = contentHeight;
    const auto placeCentred = [this](juce::Component& child, int cx, int cy, int cw, int ch) {
        place(child, cx - cw / 2, cy - ch / 2, cw, ch);
    };
    const auto placeTop = [this](juce::Component& child, int top, int cw, int ch) {
        place(child, w / 2 - cw / 2, top, cw, ch);
    };
    placeCentred(progressBar, w / 2, h / 2, 64, 64);
    placeCentred(closeButton, w - 20, 20, 28, 28);
    placeCentred(backButton, 20, 20, 28, 28);
    placeCentred(titleLabel, w / 2, 20, w, 40);
    // The label's 100 units reach down behind the buttons. Its text is held at the top, and the
    // buttons were added later, so they stay in front and clickable.
    placeTop(messageLabel, 56, w - 50, 100);
    placeTop(whatsNewLabel, 48, w, 40);
    // 120 units is the most room the summary gets; refreshSummaryPage makes the popup shorter when
    // the text needs less.
    placeTop(summaryEditor, 80, w - 100, 120);
    placeCentred(updateButton, updateButtonCentre.x, updateButtonCentre.y, 180, 40);
    placeCentred(checkButton, checkButtonCentre.x, checkButtonCentre.y, 180, 40);
    // The link and the version labels are measured from the bottom edge, so they follow the height
    // that each status picks.
    placeCentred(changelogLink, w / 2, h - 85, w - 50, 24);
    place(changelogEditor, 32, 60, w - 64, h - 92);
    place(installedCaptionLabel, w / 2 - 240, h - 60, 240, 24);
    place(latestCaptionLabel, w / 2 - 240, h - 40, 240, 24);
    place(installedVersionLabel, w / 2, h - 60, 240, 24);
    place(latestVersionLabel, w / 2, h - 40, 240, 24);

    const auto s = static_cast<float>(getScale());
    titleLabel.setFont(boldFont(19.0f * s));
    messageLabel.setFont(regularFont(13.0f * s));
    whatsNewLabel.setFont(boldFont(16.0f * s));
    for (juce::Label* label : { &installedCaptionLabel, &latestCaptionLabel, &installedVersionLabel,
                                &latestVersionLabel })
        label->setFont(regularFont(12.0f * s));
    juce::Font linkFont = regularFont(11.0f * s);
    linkFont.setUnderline(true);
    changelogLink.setFont(linkFont, false, juce::Justification::horizontallyCentred);
    summaryEditor.setFont(regularFont(13.0f * s));
    // setFont affects only text inserted afterwards, so text already in the editor has to be
    // restyled when the scale changes.
    summaryEditor.applyFontToAllText(regularFont(13.0f * s), true);
    changelogEditor.setFont(regularFont(11.0f * s));
    changelogEditor.applyFontToAllText(regularFont(11.0f * s), true);
}

void SoftwareUpdateViewComponent::paint(juce::Graphics& g)
{
    const juce::Colour background = findColour(juce::ResizableWindow::backgroundColourId);
    if (drawBackground)
    {
        g.setColour(background);
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 8.0f * static_cast<float>(getScale()));
    }
    // Set only when it differs: setting a colour repaints the editor.
    const juce::Colour changelogBackground = background.darker(0.4f);
    if (changelogEditor.findColour(juce::TextEditor::backgroundColourId) != changelogBackground)
        changelogEditor.setColour(juce::TextEditor::backgroundColourId, changelogBackground);
}

void SoftwareUpdateViewComponent::popupShown()
{
    // The click is delivered by a posted message, so the check starts after this call has
    // returned, by the same path as a press of the button.
    if (isVisible())
        checkButton.triggerClick();
}

void SoftwareUpdateViewComponent::handleAsyncUpdate()
{
    updateStatus = versionChecker->getUpdateStatus();
    // Everything is shown first, including the close button and the title, which
    // refreshSummaryPage leaves alone; refreshContent then hides what the page does not need. The
    // reverse order would leave all the children visible.
    setContentVisible(true);
    progressBar.setVisible(false);
    page = Page::summary;
    refreshContent();
}

void SoftwareUpdateViewComponent::setContentVisible(bool shouldBeVisible)
{
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &closeButton, &backButton, &titleLabel, &messageLabel, &whatsNewLabel, &summaryEditor, &updateButton,
             &checkButton, &changelogLink, &changelogEditor, &installedCaptionLabel, &latestCaptionLabel,
             &installedVersionLabel, &latestVersionLabel })
        child->setVisible(shouldBeVisible);
}

void SoftwareUpdateViewComponent::setDesignHeight(int height)
{
    contentHeight = height;
    setSize(scaled(designWidth), scaled(contentHeight));
    // setSize does not lay out again when the size is unchanged, yet the button centres may have
    // moved since the last layout, so it is run explicitly.
    resized();
    if (auto* parent = getParentComponent())
        setCentrePosition(parent->getWidth() / 2, parent->getHeight() / 2);
}

void SoftwareUpdateViewComponent::refreshContent()
{
    // The changelog sets no design height, so it keeps the height of the summary page it was
    // opened from.
    if (page == Page::changelog)
    {
        titleLabel.setText("Changelog", juce::dontSendNotification);
        backButton.setVisible(true);
        changelogEditor.setVisible(true);
        changelogEditor.setText(versionChecker->getChangelogContent(), false);
        for (juce::Component* child : std::initializer_list<juce::Component*> {
                 &messageLabel, &whatsNewLabel, &summaryEditor, &updateButton, &checkButton, &changelogLink,
                 &installedCaptionLabel, &latestCaptionLabel, &installedVersionLabel, &latestVersionLabel })
            child->setVisible(false);
        return;
    }
    // A hidden view skips this work; popupShown starts a check that rebuilds the page.
    if (isVisible())
        refreshSummaryPage();
}

void SoftwareUpdateViewComponent::refreshSummaryPage()
{
    // Clears what an earlier status or the changelog page left visible, so each case below has to
    // show only its own children.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &backButton, &changelogEditor, &messageLabel, &whatsNewLabel, &summaryEditor, &updateButton,
             &checkButton, &changelogLink })
        child->setVisible(false);
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &installedCaptionLabel, &latestCaptionLabel, &installedVersionLabel, &latestVersionLabel })
        child->setVisible(true);

    latestVersionLabel.setText(updateStatus == PluginVersionChecker::noLatestVersion
                                   ? juce::String("-")
                                   : versionChecker->getLatestVersion(),
                               juce::dontSendNotification);

    const juce::String product(productName);
    constexpr int w = designWidth;
    switch (updateStatus)
    {
        case PluginVersionChecker::upToDate:
        {
            constexpr int h = 252;
            // 252 - 136 = 116, so the 40-unit button covers 96 to 136, below the first line of the
            // message and above the link centred at 167.
            checkButtonCentre = { w / 2, h - 136 };
            setDesignHeight(h);
            titleLabel.setText("No new updates available", juce::dontSendNotification);
            messageLabel.setText("You already have the latest version of " + product + " installed.",
                                 juce::dontSendNotification);
            for (juce::Component* child : { static_cast<juce::Component*>(&messageLabel),
                                            static_cast<juce::Component*>(&checkButton),
                                            static_cast<juce::Component*>(&changelogLink) })
                child->setVisible(true);
            break;
        }
        case PluginVersionChecker::updateAvailable:
        {
            // The text must be in the editor before it can be measured; it wraps at the width and
            // font of the last layout.
            summaryEditor.setText(versionChecker->getUpdateSummary(), true);
            int extra = 0;
            if (! summaryEditor.isEmpty())
            {
                const int textHeight =
                    summaryEditor.getTextBounds({ 0, summaryEditor.getTotalNumChars() }).getBounds().getHeight();
                // Dividing pixels by the scale gives design units. At scale 1.5 a text 90 pixels
                // high adds 60, so h is 316 and the button's centre 180: its top at 160 is 20
                // units below the end of the text at 140. A longer text counts only up to the
                // editor's height and scrolls.
                extra = static_cast<int>(juce::jmin(textHeight, summaryEditor.getHeight()) / getScale());
            }
            const int h = 256 + extra;
            updateButtonCentre = { w / 2, h - 136 };
            setDesignHeight(h);
            titleLabel.setText("A new " + product + " is available", juce::dontSendNotification);
            updateButton.setButtonText("Update for free");
            for (juce::Component* child : { static_cast<juce::Component*>(&whatsNewLabel),
                                            static_cast<juce::Component*>(&summaryEditor),
                                            static_cast<juce::Component*>(&updateButton),
                                            static_cast<juce::Component*>(&changelogLink) })
                child->setVisible(true);
            break;
        }
        case PluginVersionChecker::newerThanLatest:
        {
            constexpr int h = 270;
            // 530 * 0.3 = 159 and 530 * 0.7 = 371, so the two 180-unit buttons cover 69 to 249 and
            // 281 to 461. Their centre at 270 - 136 = 134 is 18 units lower than in the up-to-date
            // case, which makes room for the two-line message.
            updateButtonCentre = { static_cast<int>(w * 0.3), h - 136 };
            checkButtonCentre = { static_cast<int>(w * 0.7), h - 136 };
            setDesignHeight(h);
            titleLabel.setText("Beta Version", juce::dontSendNotification);
            messageLabel.setText("You have a beta version of " + product
                                     + " installed.\nClick on \"Downgrade\" to get the latest release version.",
                                 juce::dontSendNotification);
            updateButton.setButtonText("Downgrade");
            for (juce::Component* child : { static_cast<juce::Component*>(&messageLabel),
                                            static_cast<juce::Component*>(&updateButton),
                                            static_cast<juce::Component*>(&checkButton),
                                            static_cast<juce::Component*>(&changelogLink) })
                child->setVisible(true);
            break;
        }
        case PluginVersionChecker::noLatestVersion:
        {
            constexpr int h = 234;
            // The changelog link is not shown here, so the 36 units reserved for it elsewhere are
            // dropped: 234 - 100 keeps the button at 134, as in the beta case.
            checkButtonCentre = { w / 2, h - 100 };
            setDesignHeight(h);
            titleLabel.setText("Connection Error", juce::dontSendNotification);
            messageLabel.setText("There is an error connecting to the update server.\n"
                                 "Please check your internet connection and try again.",
                                 juce::dontSendNotification);
            for (juce::Component* child : { static_cast<juce::Component*>(&messageLabel),
                                            static_cast<juce::Component*>(&checkButton) })
                child->setVisible(true);
            break;
        }
    }
}
