#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"
#include "support/UiPainting.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The SPILLOVER toggle as its look draws it, in one state.
juce::Image paintToggle(juce::TextButton& button, bool on, bool hovered)
{
    button.setToggleState(on, juce::dontSendNotification);
    auto& lf = button.getLookAndFeel();
    return Corvane::test::paintInto(button.getWidth(), button.getHeight(), [&](juce::Graphics& g) {
        lf.drawButtonBackground(g, button, button.findColour(juce::TextButton::buttonColourId), hovered, false);
        lf.drawButtonText(g, button, hovered, false);
    });
}

// The SPILLOVER toggles of the Dual Delay and the reverb, made by the
// product's factories: grey text when off and red when on, on nothing, so
// that off reads as a switch that is off rather than as a label; the mouse
// over it brightens the text and leaves the background clear.
TEST(SpilloverToggles, AreGreyWhenOffRedWhenOnOnATransparentBackground)
{
    const juce::Colour grey(128, 128, 128), red(219, 39, 39);
    for (const auto model : {Praxel::Model::DualDelay, Praxel::Model::Reverb})
    {
        const std::unique_ptr<PraxelModule::Instance> instance(
            PraxelModelFactories::getFactory(model)(PraxelModelProcessors::getModelName(model)));
        juce::TextButton* spillover = nullptr;
        for (auto* child : instance->getEditor()->getChildren())
            if (auto* button = dynamic_cast<TextButtonMidiAware*>(child); button != nullptr
                && button->getButtonText() == "SPILLOVER")
                spillover = button;
        ASSERT_NE(spillover, nullptr) << PraxelModelProcessors::getModelName(model).toStdString();
        // Drawn as the editor shows it at its design size.
        ASSERT_EQ(spillover->getHeight(), 18);

        const struct
        {
            bool on, hovered;
            juce::Colour text;
        } cases[] = {{false, false, grey},
                     {true, false, red},
                     {false, true, grey.withBrightness(1.0f)},
                     {true, true, red.withBrightness(1.0f)}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << PraxelModelProcessors::getModelName(model).toStdString()
                                            << (c.on ? " on" : " off") << (c.hovered ? ", hovered" : ""));
            const juce::Image image = paintToggle(*spillover, c.on, c.hovered);
            // No fill and no outline: the corners and the middle of the top edge stay clear.
            EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0);
            EXPECT_EQ(image.getPixelAt(image.getWidth() / 2, 1).getAlpha(), 0);
            EXPECT_EQ(image.getPixelAt(image.getWidth() - 2, image.getHeight() - 2).getAlpha(), 0);
            const int textPixels = Corvane::test::countPixels(
                image, [&](juce::Colour p) { return Corvane::test::coloursMatch(p, c.text, 2); });
            EXPECT_GT(textPixels, 20);
            // Every pixel drawn at more than half coverage is the text's colour.
            const int otherPixels = Corvane::test::countPixels(image, [&](juce::Colour p) {
                return p.getAlpha() > 128 && ! Corvane::test::coloursMatch(p.withAlpha(juce::uint8(255)), c.text, 3);
            });
            EXPECT_EQ(otherPixels, 0);
        }
    }
}
} // namespace
