/*
 * Connects the top bar's controls to the application, the preset manager and the platform.
 * install() hooks up the callbacks, while buttonClicked() and comboBoxChanged() handle what
 * arrives as listener calls. Preset choices go through presetMenu; previous and next first let the
 * manager evaluate the change. Routing and tempo are written as program metadata, with the routing
 * lock kept in session metadata. The tap history and tap clock are static, so all editors in the
 * process share them.
 */
#include "editor/topbar/TopBarActions.h"

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelText.h"
#include "dsp/tempo/TapTempo.h"
#include "editor/PraxelAudioApplicationEditor.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/lookandfeel/Theme.h"
#include "ui/platform/ExternalLauncher.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace Text = Praxel::Text;

namespace
{
// One tap history for every editor of the process.
Corvane::TapTempo& sharedTapTempo()
{
    static Corvane::TapTempo tapTempo(3, 3000, TopBarActions::minimumTempo, TopBarActions::maximumTempo);
    return tapTempo;
}

TopBarActions::Clock& tapClock()
{
    static TopBarActions::Clock clock;
    return clock;
}

juce::String textOf(const Corvane::Variant& value)
{
    return value.isString() ? Corvane::juce_ext::toJuce(value.getString()) : juce::String();
}
} // namespace

TopBarActions::TopBarActions(PraxelAudioApplicationEditor& owner)
    : editor(owner), presetMenu(owner.getPraxelApplication(), owner.getPraxelPresetManager())
{
}

void TopBarActions::install()
{
    PraxelAudioApplicationEditor& e = editor;
    PraxelPresetManager& manager = e.getPraxelPresetManager();
    PraxelAudioApplication& app = e.getPraxelApplication();

    // The callbacks capture this, or references to the editor, manager and application, so those
    // objects must outlive the controls' use of them.
    e.getSettingsButton().onClick = [this]
    {
        // Built at each click, so the standalone check and the red mute dot reflect the state at
        // that moment.
        buildSettingsMenu(StandaloneWindowAccess::isStandaloneProgram(), isStandaloneInputMuted())
            .showMenuAsync(settingsMenuOptions(juce::Desktop::getMousePosition()));
    };
    e.getLogoButton().onClick = [&e] { openWebsite(&e); };
    e.getResizeButton().onClick = [this] { zoomToNextStep(); };
    e.getTapButton().onClick = [this] { tap(); };
    e.getTempoField().onTextChange = [this] { enterTempo(editor.getTempoField().getText()); };
    e.getRoutingSelector().onClick = [this] { prepareRoutingSelector(); };

    // Items are matched by their exact text. One not named here stays enabled, so a "Save" entry
    // given another text would no longer be disabled for a read-only preset.
    e.getPresetItemStatusChecker().isItemEnabled = [&manager](int, const juce::String& text)
    {
        if (text == "Save" || text == "Rename" || text == "Delete" || text == "Edit Tags")
            return ! manager.isCurrentPresetReadOnly();
        if (text == "Save as new Preset in current Bank")
            return ! manager.isCurrentBankReadOnly();
        if (text == "Revert")
            return manager.isCurrentPresetModified();
        if (text == "Paste settings from clipboard")
            return false;
        return text != MidiConfigurableControl::presetLearnItemText;
    };
    e.getPresetLearnCompletion() = [&app](MidiLearnRequest& request)
    {
        const Corvane::ProgramBankAggregator& banks = app.getProgramBankAggregator();
        Corvane::String bankName, presetName;
        if (banks.getCurrentBankIndex() >= 0 && banks.getCurrentBankIndex() < banks.getNumBanks())
        {
            const Corvane::ProgramBank& bank = banks.getCurrentBank();
            bankName = bank.getName();
            if (bank.getCurrentProgramIndex() >= 0 && bank.getCurrentProgramIndex() < bank.getNumPrograms())
                presetName = bank.getCurrentProgram().getName();
        }
        // A missing bank or preset leaves its default-constructed string, and both members are
        // still added, so the request's data has the same shape in each case.
        Corvane::Array<Corvane::NamedVariant> members;
        members.add(Corvane::NamedVariant("Bank", Corvane::Variant(bankName)));
        members.add(Corvane::NamedVariant("Preset", Corvane::Variant(presetName)));
        request.data = Corvane::Variant(members);
    };
}

// Clicks ---------------------------------------------------------------------------

void TopBarActions::buttonClicked(juce::Button* button)
{
    PraxelAudioApplicationEditor& e = editor;
    if (button == &e.getPreviousButton())
        stepPreset(-1);
    else if (button == &e.getNextButton())
        stepPreset(1);
    else if (button == &e.getSaveButton())
        e.getPraxelPresetManager().saveCurrentPresetWithConfirmDialog(false);
    else if (button == &e.getRoutingLockButton())
        routingLockChanged(e.getRoutingLockButton().getToggleState());
    else if (button == &e.getMidiButton())
        e.getMidiSettingsPopup().setVisible(! e.getMidiSettingsPopup().isVisible());
    else if (button == &e.getTunerButton())
        e.toggleTunerVisibility();
}

void TopBarActions::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &editor.getPresetSelector())
    {
        // choose() must read the selected id before the refresh, which may replace it with that of
        // the preset in force.
        presetMenu.choose(editor.getPresetSelector());
        editor.refreshPresetSelector(true);
    }
    else if (box == &editor.getRoutingSelector())
        routingChosen();
}

// Preset selector ------------------------------------------------------------------

void TopBarActions::refreshPresetSelector(bool textOnly)
{
    ComboBoxWithClickCallback& selector = editor.getPresetSelector();
    // A preset just picked is read by the change handler before anything overwrites it.
    if (selector.isChangePending())
        return;
    if (textOnly)
        presetMenu.refreshText(selector);
    else
        presetMenu.rebuild(selector);
}

// Previous and next ----------------------------------------------------------------

void TopBarActions::stepPreset(int direction)
{
    PraxelAudioApplication& app = editor.getPraxelApplication();
    Corvane::ProgramBankAggregator& banks = app.getProgramBankAggregator();
    const int b = banks.getCurrentBankIndex();
    // Without a valid bank n is 0, which makes c -1 and ends the step below.
    const int n = b >= 0 && b < banks.getNumBanks() ? banks.getBank(b).getNumPrograms() : 0;
    const int c = n > 0 ? banks.getBank(b).getCurrentProgramIndex() : -1;
    if (c < 0 || c >= n)
        return;
    // Wraps at both ends: with n = 5, stepping back from c = 0 gives 4 and stepping forward from c
    // = 4 gives 0.
    const int t = direction < 0 ? (c >= 1 ? c - 1 : n - 1) : (c < n - 1 ? c + 1 : 0);
    // Alone in its bank, the preset is its own target: stepping must neither
    // ask nor remove it.
    if (t == c)
        return;
    // Captured so the callback can tell whether the preset's temporary state has changed since the
    // question, as that state decides between reverting and removing.
    const bool outgoingTemporary = banks.getBank(b).getProgram(c).isTemporary();

    // The callback holds the application and plain values, not the editor, so a late answer does
    // not touch an editor already closed.
    PraxelAudioApplication* application = &app;
    editor.getPraxelPresetManager().evaluatePresetChange(
        b, t,
        [application, b, c, t, outgoingTemporary]
        {
            // The answer may come after the banks changed: act only on the state asked about.
            Corvane::ProgramBankAggregator& aggregator = application->getProgramBankAggregator();
            if (aggregator.getCurrentBankIndex() != b || b >= aggregator.getNumBanks())
                return;
            Corvane::ProgramBank& bank = aggregator.getBank(b);
            if (bank.getCurrentProgramIndex() != c || t >= bank.getNumPrograms()
                || bank.getProgram(c).isTemporary() != outgoingTemporary)
                return;
            // A temporary program is not reverted, since it is removed below; any other goes back
            // to its saved state before the switch.
            if (! outgoingTemporary)
                bank.getProgram(c).revertToSaved(true);
            application->setCurrentProgram(t, false);
            // Removed only after the switch: t was worked out with the program at c still in the
            // bank.
            if (outgoingTemporary)
                bank.removeProgram(c);
        },
        nullptr);
    editor.refreshPresetSelector(true);
}

// Routing --------------------------------------------------------------------------

void TopBarActions::routingLockChanged(bool locked)
{
    PraxelAudioApplication& app = editor.getPraxelApplication();
    if (locked)
    {
        // Only a routing name can be kept; anything else locks nothing.
        const Corvane::Variant routing = app.getProgramMetadata(Text::routing);
        // The lock stores the routing itself, not a flag, so unlocking can hand it back to the
        // program.
        if (routing.isString())
            app.setSessionMetadata(Text::routingLocked, routing);
        return;
    }
    // The lock goes first: while it is set the program's routing is refused.
    const Corvane::Variant kept = app.getSessionMetadata(Text::routingLocked);
    app.setSessionMetadata(Text::routingLocked, Corvane::Variant());
    if (kept.isString())
        app.setProgramMetadata(Text::routing, kept);
}

void TopBarActions::prepareRoutingSelector()
{
    PraxelAudioApplication& app = editor.getPraxelApplication();
    ComboBoxWithClickCallback& selector = editor.getRoutingSelector();
    // Ids 2 and 3 need at least two outputs. With exactly one, the first item is selected and the
    // stored routing is not consulted.
    const bool stereo = app.getTotalNumOutputChannels() >= 2;
    selector.setItemEnabled(2, stereo);
    selector.setItemEnabled(3, stereo);
    if (app.getTotalNumOutputChannels() == 1)
    {
        selector.setSelectedIdQuietly(selector.getItemId(0));
        return;
    }
    const Corvane::Variant routing = app.getProgramMetadata(Text::routing);
    if (! routing.isString())
        return;
    const juce::String text = textOf(routing);
    for (int i = 0; i < selector.getNumItems(); ++i)
        if (selector.getItemText(i) == text)
        {
            // If this changes the selection, JUCE notifies later and comboBoxChanged leads to
            // routingChosen, which writes the same name back. A routing that matches no item
            // leaves the selection as it was.
            selector.setSelectedItemIndex(i, juce::sendNotificationAsync);
            return;
        }
}

void TopBarActions::routingChosen()
{
    ComboBoxWithClickCallback& selector = editor.getRoutingSelector();
    // JUCE returns -1 when no item is selected; the program then keeps its routing.
    const int index = selector.getSelectedItemIndex();
    if (index < 0)
        return;
    editor.getPraxelApplication().setProgramMetadata(
        Text::routing, Corvane::Variant(Corvane::juce_ext::fromJuce(selector.getItemText(index))));
}

// Settings menu and addresses ------------------------------------------------------

juce::PopupMenu TopBarActions::buildSettingsMenu(bool standalone, bool inputMuted) const
{
    juce::PopupMenu menu;
    if (standalone)
    {
        juce::PopupMenu::Item item("Audio/MIDI Settings");
        item.itemID = 1;
        item.action = [] { showStandaloneAudioSettingsDialog(); };
        if (inputMuted)
            item.image = std::make_unique<juce::DrawablePath>(Theme::createCircleIcon(8.0f, juce::Colours::red));
        menu.addItem(std::move(item));
        menu.addSeparator();
    }
    juce::PopupMenu::Item manual("User Manual");
    manual.itemID = 2;
    // The menu is asynchronous and can outlast the editor; the SafePointer then gives null instead
    // of dangling.
    manual.action = [parent = juce::Component::SafePointer<juce::Component>(&editor)] { openUserManual(parent); };
    menu.addItem(std::move(manual));
    return menu;
}

juce::PopupMenu::Options TopBarActions::settingsMenuOptions(juce::Point<int> mouse)
{
    return juce::PopupMenu::Options()
        .withTargetScreenArea(juce::Rectangle<int>().withPosition(mouse))
        .withItemThatMustBeVisible(0)
        .withMinimumWidth(128)
        .withMaximumNumColumns(28);
}

void TopBarActions::showStandaloneAudioSettingsDialog()
{
    if (StandaloneWindowAccess* window = StandaloneWindowAccess::find())
        window->showAudioSettingsDialog();
}

void TopBarActions::openWebsite(juce::Component* parent)
{
    ExternalLauncher::openWebAddress(
        juce::URL(Corvane::juce_ext::toJuce(PluginProperties::getInstance().getWebsite())).toString(true), parent);
}

void TopBarActions::openUserManual(juce::Component* parent)
{
    ExternalLauncher::openWebAddress(
        juce::URL(Corvane::juce_ext::toJuce(PluginProperties::getUserManualUrl())).toString(true), parent);
}

// Zoom -----------------------------------------------------------------------------

double TopBarActions::nextZoomStep(double scale, const std::function<bool(int, int)>& fits)
{
    constexpr int numSteps = static_cast<int>(std::size(zoomSteps));
    // The margin makes a scale just under a step count as that step: 0.9995 becomes 1.0005, so a
    // step of 1.0 is skipped and the next larger one tried. The scan needs zoomSteps in rising
    // order.
    const double s = scale + 0.001;
    int first = 0;
    while (first < numSteps && zoomSteps[first] <= s)
        ++first;
    if (first == numSteps)
        first = 0;
    for (int k = 0; k < numSteps; ++k)
    {
        // Tries each step once, wrapping round: with four steps and first = 2 the order is 2, 3,
        // 0, 1. Smaller steps thus get their turn when the larger ones do not fit.
        const double step = zoomSteps[(first + k) % numSteps];
        if (fits(static_cast<int>(PraxelAudioApplicationEditor::designWidth * step),
                 static_cast<int>(PraxelAudioApplicationEditor::designHeight * step)))
            return step;
    }
    // No step fits; the result is still one of the steps, so the caller can size the editor
    // without a special case.
    return zoomSteps[first];
}

void TopBarActions::zoomToNextStep()
{
    const double scale = editor.getResizeHelper() != nullptr ? editor.getResizeHelper()->getScale() : 1.0;
    // The standalone window's title bar and notification bar need room on the screen too.
    const juce::Point<int> extra = ScreenAwareComponentBoundsConstrainer::getWindowExtra(editor);
    const juce::Rectangle<int> where = editor.getTopLevelComponent()->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(where);
    const double step = nextZoomStep(scale, [display, extra](int width, int height)
    {
        // An editor 1000 wide with 16 extra needs 1016 in the user area. Without a known display
        // every size is accepted, so the next step in the cycle is taken.
        return display == nullptr
            || (width + extra.x <= display->userArea.getWidth() && height + extra.y <= display->userArea.getHeight());
    });
    editor.setSize(static_cast<int>(PraxelAudioApplicationEditor::designWidth * step),
                   static_cast<int>(PraxelAudioApplicationEditor::designHeight * step));
}

// Tempo ----------------------------------------------------------------------------

TopBarActions::Clock TopBarActions::setTapClock(Clock clock)
{
    // The old clock is handed back so that the caller can restore it later.
    Clock previous = std::move(tapClock());
    tapClock() = std::move(clock);
    return previous;
}

void TopBarActions::tap()
{
    const Corvane::int64 now = tapClock() ? tapClock()() : Corvane::TapTempo::nowMs();
    Corvane::TapTempo& tapTempo = sharedTapTempo();
    // Taps made in different editors count towards one series; when tapAt returns true, the tempo
    // goes to the application of the editor tapped last.
    if (tapTempo.tapAt(now))
        editor.getPraxelApplication().setProgramMetadata(Text::presetBpm, Corvane::Variant(tapTempo.getBpm()));
}

std::optional<double> TopBarActions::parseTempo(const juce::String& text)
{
    std::istringstream in(text.toStdString());
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // fail() has to come before peek(), which sets the fail bit itself once the number has reached
    // the end of the text. Anything left over is refused: "120.5" passes, while "120,5" stops at
    // the comma and "120 bpm" at the space.
    if (in.fail() || in.peek() != std::char_traits<char>::eof() || ! std::isfinite(value))
        return std::nullopt;
    // A finite number out of range is limited, not refused, so it does not fall back to the
    // default tempo.
    return juce::jlimit(minimumTempo, maximumTempo, value);
}

juce::String TopBarActions::formatTempo(double bpm)
{
    std::ostringstream out;
    // The classic locale writes a decimal point, which parseTempo can read back: 98.76 becomes
    // "98.8" and 120 becomes "120.0".
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(1);
    out << bpm;
    return juce::String(out.str());
}

void TopBarActions::enterTempo(const juce::String& text)
{
    PraxelAudioApplication& app = editor.getPraxelApplication();
    if (const std::optional<double> value = parseTempo(text))
        app.setProgramMetadata(Text::presetBpm, Corvane::Variant(*value));
    else
    {
        app.setProgramMetadata(Text::presetBpm, Corvane::Variant(defaultTempo));
        // Unreadable text, an empty field included, is replaced by the default. No notification is
        // sent, as onTextChange would lead back here.
        editor.getTempoField().setText(formatTempo(defaultTempo), juce::dontSendNotification);
    }
    // Whatever was typed, the next tick shows the tempo in force, which a
    // lock may have kept.
    editor.forgetShownTempo();
}
