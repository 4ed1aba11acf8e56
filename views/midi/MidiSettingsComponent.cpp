/*
 * Shows the global and preset MIDI bindings in one popup with two tabs and moves the global ones
 * to and from files. The tabs' toggle states record which page is active, and the two select
 * methods switch the tables, the note and the menu button together. The menu button leads through
 * an asynchronous menu and then a file chooser to the import or export method, which passes the
 * file to the application's MidiLearnHandler. The tables hold their own rows, so a change made
 * through the handler must be followed by refreshTables() to be seen.
 */
#include "views/midi/MidiSettingsComponent.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/midi/MidiLearnHandler.h"
#include "ui/images/ImageHelper.h"
#include "ui/lookandfeel/PopupLookAndFeel.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/platform/FileChooserService.h"
#include "ui/popups/AlertHelper.h"

namespace
{
// The ids start at 1 because JUCE reports 0 for a menu that was dismissed without a choice.
enum MenuItem
{
    importItem = 1,
    exportItem = 2
};

// Made by the first popup, gone at exit; both tabs are drawn with it.
PopupLookAndFeel& tabLookAndFeel()
{
    return PopupLookAndFeel::getInstance();
}

juce::String bindingsPattern()
{
    // The dot is added here, so the extension has to come without one: "abc" would give "*.abc".
    return "*." + Corvane::juce_ext::toJuce(PluginProperties::getMidiBindingsFileExtension());
}
} // namespace

MidiSettingsComponent::MidiSettingsComponent(PraxelAudioApplication& application)
    : BasePopupComponent(application, "MidiSettingsView"),
      praxelApplication(application),
      closeButton(ImageHelper::getImage("IconClose.png"), 0.75f, {}),
      globalTab("Global Bindings"),
      presetTab("Preset Bindings"),
      globalTable(application, true, 860, 320),
      presetTable(application, false, 860, 620),
      specialTable(application, true, 860, 280)
{
    // The Theme's colours come from the product's look-and-feel.
    PraxelLookAndFeel::getInstance();
    // From here on the constructor builds the state of a selected global tab by hand, as
    // selectGlobalTab() would return early once the tab's toggle is set.
    setUpTitle(title, "MIDI ASSIGNMENTS");
    setUpCloseButton(closeButton);
    closeButton.setTitle("Close window");

    for (juce::TextButton* tab : { &globalTab, &presetTab })
        tab->setLookAndFeel(&tabLookAndFeel());
    globalTab.onClick = [this] { selectGlobalTab(); };
    presetTab.onClick = [this] { selectPresetTab(); };

    // A click opens the menu and must leave no toggled state behind on the button.
    bindingsMenuButton.setClickingTogglesState(false);
    bindingsMenuButton.setColour(juce::TextButton::buttonColourId, Theme::getPopupBackgroundColour());
    bindingsMenuButton.setTooltip("Import or export the global MIDI bindings");
    bindingsMenuButton.onClick = [this] { showBindingsMenu(); };

    note.setText("* Save the current Preset to persist the MIDI Bindings", juce::dontSendNotification);

    // The list's type is spelled out because the pointers are of different classes, from which no
    // common element type could be deduced.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &title, &closeButton, &globalTab, &presetTab, &bindingsMenuButton, &globalTable, &specialTable })
        addAndMakeVisible(child);
    // The preset table and the note belong to the other tab, so they are added without being made
    // visible.
    addChildComponent(presetTable);
    addChildComponent(note);
    // Over the global tab's right end, so it stays clickable above it.
    bindingsMenuButton.toFront(false);

    globalTab.setToggleState(true, juce::dontSendNotification);
    // The selected tab lets clicks through, so it can't be pressed again. The second argument
    // concerns its children, which still take theirs.
    globalTab.setInterceptsMouseClicks(false, true);

    setBaseSize(designWidth, designHeight);
}

MidiSettingsComponent::~MidiSettingsComponent()
{
    // The tabs are destroyed after this body has run. They let go of the shared look-and-feel
    // first, so they don't refer to it any longer than needed.
    for (juce::TextButton* tab : { &globalTab, &presetTab })
        tab->setLookAndFeel(nullptr);
}

// Tabs -----------------------------------------------------------------------------

void MidiSettingsComponent::selectGlobalTab()
{
    // The tab's own toggle state is the record of the active page, so a repeated call changes
    // nothing.
    if (globalTab.getToggleState())
        return;
    // The click handling swaps with the selection: the chosen tab goes deaf and the other one
    // becomes clickable. Leaving out either line would leave a tab that can't be reached or one
    // that can be pressed while active.
    globalTab.setInterceptsMouseClicks(false, true);
    presetTab.setInterceptsMouseClicks(true, true);
    // Set without notification, as this method makes all the changes that go with the new state
    // itself.
    globalTab.setToggleState(true, juce::dontSendNotification);
    presetTab.setToggleState(false, juce::dontSendNotification);
    // Import and export concern the global bindings alone, so their button works on this tab and
    // is disabled and dimmed on the other.
    bindingsMenuButton.setEnabled(true);
    bindingsMenuButton.setAlpha(1.0f);
    presetTable.setVisible(false);
    globalTable.setVisible(true);
    specialTable.setVisible(true);
    note.setVisible(false);
}

void MidiSettingsComponent::selectPresetTab()
{
    // Mirrors selectGlobalTab(): a control added to one page has to be shown and hidden in both
    // methods.
    if (presetTab.getToggleState())
        return;
    presetTab.setInterceptsMouseClicks(false, true);
    globalTab.setInterceptsMouseClicks(true, true);
    presetTab.setToggleState(true, juce::dontSendNotification);
    globalTab.setToggleState(false, juce::dontSendNotification);
    bindingsMenuButton.setEnabled(false);
    bindingsMenuButton.setAlpha(0.4f);
    presetTable.setVisible(true);
    note.setVisible(true);
    globalTable.setVisible(false);
    specialTable.setVisible(false);
}

// Painting and layout ---------------------------------------------------------------

void MidiSettingsComponent::paint(juce::Graphics& g)
{
    BasePopupComponent::paint(g);
    // Without a resize helper the band is drawn at design size.
    const double s = resizeHelper != nullptr ? resizeHelper->getScale() : 1.0;
    const double w = getWidth();
    // One pill around both tabs.
    const juce::Rectangle<float> band(static_cast<float>(juce::roundToInt(w / 2.0 - 420.0 * s)),
                                      static_cast<float>(juce::roundToInt(74.0 * s - 24.0 * s)),
                                      static_cast<float>(juce::roundToInt(840.0 * s)),
                                      static_cast<float>(juce::roundToInt(48.0 * s)));
    // At scale 1 and a width of 900 the band runs from x = 450 - 420 = 30 to 870 and from y = 50
    // to 98. The corner radius of 24 is half the height of 48, which gives round ends. The numbers
    // must follow the tabs' places in layout().
    g.setColour(Theme::getDimmedTextColour().darker(0.6f));
    g.drawRoundedRectangle(band, static_cast<float>(juce::jmin(420.0 * s, 24.0 * s)), 0.5f);
}

void MidiSettingsComponent::layout()
{
    constexpr int W = designWidth;
    constexpr int H = designHeight;
    placeLabelInDesign(title, 798, 32, W / 2, 20, 19.0f);
    placeInDesign(closeButton, 28, 28, W - 20, 20);
    // Two tabs of 420 around x = 240 and x = 900 - 240 = 660 meet at 450, the middle of the popup,
    // and fill the band that paint() draws.
    placeInDesign(globalTab, 420, 48, 240, 74);
    placeInDesign(presetTab, 420, 48, W - 240, 74);
    placeInDesign(bindingsMenuButton, 24, 24, 418, 74);
    // The special table is centred on 780 / 3 = 260 and, 280 high, spans 120 to 400. The global
    // table is centred on 2 * 260 + 60 = 580 and, 320 high, spans 420 to 740, which leaves a gap
    // of 20.
    placeInDesign(specialTable, specialTable.getBaseWidth(), specialTable.getBaseHeight(), W / 2, H / 3);
    placeInDesign(globalTable, globalTable.getBaseWidth(), globalTable.getBaseHeight(), W / 2, 2 * (H / 3) + 60);
    // Centred on 390 + 40 = 430 with a height of 620, this table spans 120 to 740, the same area
    // as the two global tables together.
    placeInDesign(presetTable, presetTable.getBaseWidth(), presetTable.getBaseHeight(), W / 2, H / 2 + 40);
    placeLabelInDesign(note, 868, 36, W / 2, 760, 11.0f);
}

// Refreshing ------------------------------------------------------------------------

void MidiSettingsComponent::popupShown()
{
    // Nothing is reloaded when the call comes while the popup is hidden.
    if (isVisible())
        refreshTables();
}

void MidiSettingsComponent::refreshTables()
{
    // Counts the calls of this method, not the rebuilds the tables make on their own.
    ++tableRefreshes;
    globalTable.refreshTable();
    specialTable.refreshTable();
    presetTable.refreshTable();
}

// The bindings menu -----------------------------------------------------------------

juce::PopupMenu MidiSettingsComponent::makeBindingsMenu()
{
    juce::PopupMenu menu;
    menu.addItem(importItem, "Import...");
    menu.addItem(exportItem, "Export...");
    return menu;
}

void MidiSettingsComponent::showBindingsMenu()
{
    // Menu sizes follow the popup's scale: at 1.5 the menu is at least 192 wide and its items are
    // 54 high.
    const double s = resizeHelper != nullptr ? resizeHelper->getScale() : 1.0;
    const auto options = juce::PopupMenu::Options()
                             .withMousePosition()
                             .withItemThatMustBeVisible(0)
                             .withMinimumWidth(static_cast<int>(128.0 * s))
                             .withStandardItemHeight(static_cast<int>(36.0 * s))
                             .withMaximumNumColumns(28);
    // The menu answers later, when the popup may already be deleted. The safe pointer is then null
    // and the choice is dropped.
    juce::Component::SafePointer<MidiSettingsComponent> self(this);
    makeBindingsMenu().showMenuAsync(options, [self](int result) {
        if (self == nullptr)
            return;
        if (result == importItem)
            self->importGlobalBindings();
        else if (result == exportItem)
            self->exportGlobalBindings();
    });
}

juce::File MidiSettingsComponent::getBindingsFolder() const
{
    return Corvane::juce_ext::toJuce(PluginProperties::getGlobalMidiBindingsFile()).getParentDirectory();
}

void MidiSettingsComponent::importGlobalBindings()
{
    juce::Component::SafePointer<MidiSettingsComponent> self(this);
    FileChooserService::choose({ "Select a Global MIDI Bindings file to import...", getBindingsFolder(),
                                 bindingsPattern(), FileChooserService::Mode::open },
                               [self](const juce::File& chosen) {
                                   // An empty file means that nothing was chosen, and the popup
                                   // may be gone by the time the chooser answers.
                                   if (self != nullptr && chosen != juce::File())
                                       self->importGlobalBindingsFrom(chosen);
                               });
}

void MidiSettingsComponent::exportGlobalBindings()
{
    juce::Component::SafePointer<MidiSettingsComponent> self(this);
    FileChooserService::choose({ "Save Global MIDI Bindings to file...", getBindingsFolder(), bindingsPattern(),
                                 FileChooserService::Mode::save },
                               [self](const juce::File& chosen) {
                                   if (self != nullptr && chosen != juce::File())
                                       self->exportGlobalBindingsTo(chosen);
                               });
}

void MidiSettingsComponent::importGlobalBindingsFrom(const juce::File& file)
{
    Corvane::MidiLearnHandler* handler = praxelApplication.getMidiLearnHandler();
    if (handler == nullptr)
        return;
    const Corvane::Result loaded = handler->loadGlobalBindings(Corvane::juce_ext::fromJuce(file));
    // A failed load ends here, before the save, so the stored global bindings aren't overwritten
    // after an error.
    if (! loaded.ok)
    {
        showError(Corvane::juce_ext::toJuce(loaded.message));
        return;
    }
    // Written at once, so the imported bindings are the ones the next start reads.
    const Corvane::Result saved = handler->saveGlobalBindings();
    // The tables are reloaded even if the save failed, because the handler has already loaded the
    // new bindings. The error follows afterwards.
    refreshTables();
    if (! saved.ok)
        showError(Corvane::juce_ext::toJuce(saved.message));
}

void MidiSettingsComponent::exportGlobalBindingsTo(const juce::File& file)
{
    const Corvane::MidiLearnHandler* handler = praxelApplication.getMidiLearnHandler();
    if (handler == nullptr)
        return;
    // Exporting leaves the bindings as they are, so the tables need no reload and only a failure
    // is reported.
    const Corvane::Result saved = handler->saveGlobalBindingsToFile(Corvane::juce_ext::fromJuce(file));
    if (! saved.ok)
        showError(Corvane::juce_ext::toJuce(saved.message));
}

void MidiSettingsComponent::showError(const juce::String& message)
{
    AlertHelper::showMessageAlert(juce::MessageBoxIconType::WarningIcon, "Error", message, "OK",
                                  AlertHelper::findTopLevelEditor(this), nullptr, nullptr);
}
