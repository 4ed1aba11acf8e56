#pragma once

#include "ui/controls/ComboBoxWithClickCallback.h"
#include "ui/controls/IconButton.h"
#include "ui/popups/BasePopupComponent.h"

// Selects the item whose text is the given one, unless it is selected already
// (false) or no item has it (false). A box whose last choice still waits for
// its change notification keeps that choice unless forced (true, nothing
// selected). A quiet selection leaves nothing pending.
bool selectComboItemByText(juce::ComboBox& comboBox, const juce::String& text, juce::NotificationType notification,
                           bool force);

// The popup "Transpose Settings": the transposer's algorithm and shift mode,
// with what the algorithms' codes mean. It keeps nothing itself: it shows the
// application's session values on every refresh and writes each choice there.
// Built and tested, but no view of the product opens it yet.
class TransposeSettingsComponent : public BasePopupComponent
{
public:
    static constexpr int designWidth = 798;
    static constexpr int designHeight = 360;

    explicit TransposeSettingsComponent(Corvane::juce_ext::AudioApplication& application);
    ~TransposeSettingsComponent() override;

    void onIdle() override;
    void layout() override;

    ComboBoxWithClickCallback& getAlgorithmComboBox() noexcept { return algorithmComboBox; }
    ComboBoxWithClickCallback& getShiftModeComboBox() noexcept { return shiftModeComboBox; }
    ComboBoxWithClickCallback& getPositionComboBox() noexcept { return positionComboBox; }
    IconButton& getCloseButton() noexcept { return closeButton; }

private:
    juce::Label titleLabel;
    IconButton closeButton;
    juce::Label descriptionLabel;
    ComboBoxWithClickCallback algorithmComboBox { {} };
    // Kept and refreshed but never shown: the position is not the user's to choose here.
    ComboBoxWithClickCallback positionComboBox { {} };
    ComboBoxWithClickCallback shiftModeComboBox { {} };
    juce::Label algorithmLabel;
    juce::Label positionLabel;
    juce::Label shiftModeLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TransposeSettingsComponent)
};
