/*
 * Feeds awkward texts to the drawing methods of the look-and-feel, from empty to 10 000
 * characters, and expects every call to return. Where the result can be measured, the ink or the
 * wrap width is also held to a limit. The widgets are drawn into off-screen pictures and need no
 * window on the desktop; the alerts are tested apart, because they need a display.
 */
#include "LookAndFeelFixture.h"

#include <cmath>

#include "support/TestDisplay.h"
#include "ui/lookandfeel/DigitalMonitorLookAndFeelImpl.h"

using lookandfeel_test::inkBounds;
using lookandfeel_test::LookAndFeelTest;

namespace
{
struct Text
{
    const char* name;
    juce::String text;
};

// The two long texts have the same length, 2000 x 5 = 10 000, but the first offers no place to
// break a line and the second offers one after each word.
std::vector<Text> hostileTexts()
{
    juce::String longWord, longWords;
    for (int i = 0; i < 10000; ++i)
        longWord << "W";
    for (int i = 0; i < 2000; ++i)
        longWords << "gain ";
    // Characters beyond ASCII are written as escaped UTF-8 bytes, so they do not depend on the
    // encoding the compiler assumes for the source.
    return {
        { "empty", {} },
        { "10 000 characters", longWord },
        { "10 000 characters in words", longWords },
        { "only line breaks", "\n\n\n\n\r\n\n" },
        { "outside the font", juce::String::fromUTF8("\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x8e\xb8 \xd7\xa9\xd7\x9c") },
        { "signs of the product", juce::String::fromUTF8("Brelanza\xc2\xae Tollan\xe2\x84\xa2 \xc2\xa9 2026") },
    };
}
} // namespace

TEST_F(LookAndFeelTest, WidgetsDrawAnyTextWithinTheirBounds)
{
    DigitalMonitorLookAndFeelImpl monitor;
    for (const auto& t : hostileTexts())
    {
        SCOPED_TRACE(t.name);

        juce::TextButton button(t.text);
        button.setSize(100, 30);
        const auto buttonText = Corvane::test::paintInto(100, 30, [&](juce::Graphics& g) {
            lookAndFeel.drawButtonText(g, button, false, false);
        });
        // Fitted into (8, 4, 84, 22), with an ellipsis where it does not fit.
        const auto ink = inkBounds(buttonText);
        // Smaller than the picture on purpose: ink outside the picture is cut off and cannot be
        // seen, so text that runs over shows up in the margin of 6 pixels at the sides or 2 at the
        // top and bottom. Text without visible glyphs leaves nothing, which is accepted.
        EXPECT_TRUE(ink.isEmpty() || juce::Rectangle<int>(6, 2, 88, 26).contains(ink)) << ink.toString();
        // Colours and fonts that the drawing looks up through the button now come from the second
        // look-and-feel too.
        button.setLookAndFeel(&monitor);
        Corvane::test::paintInto(100, 30, [&](juce::Graphics& g) { monitor.drawButtonText(g, button, true, false); });
        button.setLookAndFeel(nullptr);

        juce::Label label("label", t.text);
        label.setSize(120, 20);
        const auto labelText = Corvane::test::paintInto(120, 20, [&](juce::Graphics& g) { lookAndFeel.drawLabel(g, label); });
        EXPECT_LE(inkBounds(labelText).getHeight(), 20);

        // Active, highlighted, ticked and with a submenu, so the text shares its row with all the
        // extras, and the same text is the shortcut as well.
        Corvane::test::paintInto(200, 24, [&](juce::Graphics& g) {
            lookAndFeel.drawPopupMenuItem(g, { 0, 0, 200, 24 }, false, true, true, true, true, t.text, t.text, nullptr,
                                          nullptr);
            lookAndFeel.drawPopupMenuSectionHeader(g, { 0, 0, 200, 20 }, t.text);
        });
        Corvane::test::paintInto(300, 60, [&](juce::Graphics& g) { lookAndFeel.drawTooltip(g, t.text, 300, 60); });

        juce::TableHeaderComponent header;
        Corvane::test::paintInto(100, 30, [&](juce::Graphics& g) {
            lookAndFeel.drawTableHeaderColumn(g, header, t.text, 1, 100, 30, true, false,
                                              juce::TableHeaderComponent::sortedForwards);
        });

        // The last argument keeps the window off the desktop.
        juce::DocumentWindow window(t.text, juce::Colours::black, juce::DocumentWindow::allButtons, false);
        const auto title = Corvane::test::paintInto(300, 26, [&](juce::Graphics& g) {
            lookAndFeel.drawDocumentWindowTitleBar(window, g, 300, 26, 0, 200, nullptr, true);
        });
        // Holds for the empty title too, so the bar itself has to leave ink.
        EXPECT_FALSE(inkBounds(title).isEmpty());
    }
}

TEST_F(LookAndFeelTest, AlertsDrawAnyTextWithinTheirBounds)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "alert windows need a display";
    for (const auto& t : hostileTexts())
    {
        SCOPED_TRACE(t.name);
        juce::AlertWindow alert(t.text, t.text, juce::MessageBoxIconType::WarningIcon);
        alert.setSize(500, 300);
        juce::TextLayout unused;
        // The text area and the layout are empty, so the alert is the only argument that carries
        // the text.
        Corvane::test::paintInto(500, 300, [&](juce::Graphics& g) { lookAndFeel.drawAlertBox(g, alert, {}, unused); });
        // The root is 1264.9, cut to 1264, so the limit is 2 x 1264 + 300 = 2828 pixels. On one
        // line, 10 000 letters would exceed it even at one pixel each.
        EXPECT_LE(lookAndFeel.getAlertWrapWidth(alert, PraxelLookAndFeelImpl::getAlertMessage(alert)),
                  2 * (int) std::sqrt(16.0f * 100000.0f) + 300);
    }
}
