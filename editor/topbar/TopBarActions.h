#pragma once

#include "core/misc/IntTypes.h"
#include "editor/topbar/PresetSelectorMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class PraxelAudioApplicationEditor;

// What the main editor's top bar does: the preset selector, previous, next
// and save, the routing lock and selector, the MIDI and tuner toggles, the
// settings menu, the logo, the zoom steps, the tap button and the tempo
// field. The editor owns one and hands it the clicks; message thread only.
class TopBarActions
{
public:
    static constexpr double zoomSteps[] = { 0.55, 0.75, 1.0, 1.5, 2.0 };
    static constexpr double defaultTempo = 120.0;
    static constexpr double minimumTempo = 2.0;
    static constexpr double maximumTempo = 960.0;

    using Clock = std::function<Corvane::int64()>;

    explicit TopBarActions(PraxelAudioApplicationEditor& editor);

    // Installs the click, text and learn callbacks on the editor's controls.
    void install();

    void buttonClicked(juce::Button* button);
    void comboBoxChanged(juce::ComboBox* box);
    void refreshPresetSelector(bool textOnly);

    // Previous (-1) or next (+1) preset of the current bank, wrapping.
    void stepPreset(int direction);
    void routingLockChanged(bool locked);
    void prepareRoutingSelector();
    void routingChosen();
    void tap();
    void enterTempo(const juce::String& text);
    void zoomToNextStep();

    // The settings menu for the standalone program (with its input-mute dot)
    // or a plug-in.
    juce::PopupMenu buildSettingsMenu(bool standalone, bool inputMuted) const;
    // Where and how it opens: at the mouse, item 0 kept visible.
    static juce::PopupMenu::Options settingsMenuOptions(juce::Point<int> mouse);
    static void showStandaloneAudioSettingsDialog();
    // In the browser, or else the address in an alert over parent.
    static void openWebsite(juce::Component* parent);
    static void openUserManual(juce::Component* parent);

    PresetSelectorMenu& getPresetMenu() noexcept { return presetMenu; }

    // The zoom step after scale: the next larger one (wrapping past the
    // largest) that fits, else that next one.
    static double nextZoomStep(double scale, const std::function<bool(int width, int height)>& fits);

    // A typed tempo: a number in the classic locale taking the whole text,
    // leading white space allowed, within the tempo limits; nothing otherwise.
    static std::optional<double> parseTempo(const juce::String& text);
    // A tempo with one decimal and a point, whatever the process locale.
    static juce::String formatTempo(double bpm);

    // The tap button's clock (TapTempo::nowMs unless replaced); an empty
    // function restores it. Answers the one replaced.
    static Clock setTapClock(Clock clock);

private:
    PraxelAudioApplicationEditor& editor;
    PresetSelectorMenu presetMenu;
};
