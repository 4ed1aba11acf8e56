/*
 * Draws a fixed sheet of JUCE widgets with one look-and-feel and saves it as images at two sizes.
 * Sheet builds its widgets in the constructor and lets JUCE paint the visible ones as children,
 * while paint draws the buttons, a popup menu and two tooltips by hand. Each test passes its
 * look-and-feel to saveAndCheck, which checks that saving worked, that one image is twice the size
 * of the other and that neither is a single colour. The look-and-feel must outlive the sheet,
 * which keeps a reference to it.
 */
#include "LookAndFeelFixture.h"

#include "support/TestDisplay.h"
#include "ui/lookandfeel/DigitalMonitorLookAndFeelImpl.h"
#include "ui/lookandfeel/LookAndFeelProperties.h"
#include "ui/lookandfeel/PopupLookAndFeelImpl.h"

namespace
{
// Every standard widget in its states, drawn by one look-and-feel, for review.
class Sheet : public juce::Component
{
public:
    explicit Sheet(juce::LookAndFeel& lookAndFeelToShow) : lnf(lookAndFeelToShow)
    {
        // Children without a look-and-feel of their own find this one through their parent, so it
        // is set once for the whole sheet.
        setLookAndFeel(&lnf);
        setSize(1320, 720);

        const char* captions[] = { "Off", "On", "Hovered", "Pressed", "Disabled", "Pill", "Connected" };
        for (int i = 0; i < 8; ++i)
        {
            auto& b = *buttons.add(new juce::TextButton(i < 7 ? captions[i] : "Pair"));
            b.setClickingTogglesState(true);
            // The first six buttons are 110 wide on a step of 120, which leaves gaps of 10. Button
            // 6 starts at 20 + 6 * 120 = 740 and is 100 wide, and button 7 starts at 840, so the
            // two touch along their connected edges.
            b.setBounds(20 + juce::jmin(i, 6) * 120 + (i == 7 ? 100 : 0), 40, i >= 6 ? 100 : 110, 30);
            // Added without being made visible: JUCE then does not paint the buttons itself, and
            // paint can draw them with hover and press flags that need no mouse.
            addChildComponent(b);
        }
        buttons[1]->setToggleState(true, juce::dontSendNotification);
        buttons[4]->setEnabled(false);
        buttons[5]->getProperties().set(LookAndFeelProperties::buttonsFullyRounded, true);
        buttons[6]->setConnectedEdges(juce::Button::ConnectedOnRight);
        buttons[7]->setConnectedEdges(juce::Button::ConnectedOnLeft);
        buttons[7]->setToggleState(true, juce::dontSendNotification);

        ticked.setToggleState(true, juce::dontSendNotification);
        ticked.setBounds(20, 100, 120, 24);
        unticked.setBounds(150, 100, 120, 24);
        for (auto* c : std::initializer_list<juce::Component*> { &ticked, &unticked })
            addAndMakeVisible(c);

        combo.addItemList({ "Clean", "Crunch", "Lead" }, 1);
        combo.setSelectedId(2, juce::dontSendNotification);
        combo.setBounds(290, 98, 160, 28);
        prompt.setTextWhenNothingSelected("Choose a model");
        prompt.setBounds(470, 98, 160, 28);
        label.setText("Preset name", juce::dontSendNotification);
        label.setBounds(650, 100, 140, 24);
        editor.setText("Crunch rhythm");
        editor.setBounds(800, 98, 180, 28);
        for (auto* c : std::initializer_list<juce::Component*> { &combo, &prompt, &label, &editor })
            addAndMakeVisible(c);

        // The style is set first because isTwoValue reads it to choose between one value and a
        // pair. For the two-value slider the value argument is ignored and the thumbs stand at 0.2
        // and 0.7.
        const auto slider = [this](juce::Slider& s, juce::Slider::SliderStyle style, juce::Rectangle<int> bounds,
                                   double value) {
            s.setSliderStyle(style);
            s.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
            s.setRange(0.0, 1.0);
            if (s.isTwoValue())
                s.setMinAndMaxValues(0.2, 0.7, juce::dontSendNotification);
            else
                s.setValue(value, juce::dontSendNotification);
            s.setBounds(bounds);
            addAndMakeVisible(s);
        };
        slider(rotaryLow, juce::Slider::RotaryHorizontalVerticalDrag, { 20, 160, 80, 80 }, 0.0);
        slider(rotaryHigh, juce::Slider::RotaryHorizontalVerticalDrag, { 110, 160, 80, 80 }, 0.7);
        slider(horizontal, juce::Slider::LinearHorizontal, { 210, 165, 200, 24 }, 0.4);
        slider(twoValue, juce::Slider::TwoValueHorizontal, { 210, 210, 200, 24 }, 0.0);
        slider(vertical, juce::Slider::LinearVertical, { 430, 150, 24, 110 }, 0.6);
        slider(bar, juce::Slider::LinearBar, { 480, 170, 160, 20 }, 0.35);
        slider(verticalBar, juce::Slider::LinearBarVertical, { 660, 150, 20, 110 }, 0.75);

        header.addColumn("Name", 1, 160);
        header.addColumn("Bank", 2, 100);
        header.addColumn("Rating", 3, 100);
        header.setSortColumnId(1, true);
        header.setBounds(290, 350, 360, 28);
        addAndMakeVisible(header);

        linear.setBounds(290, 400, 200, 20);
        filled.setBounds(290, 430, 200, 20);
        filled.getProperties().set(LookAndFeelProperties::progressBarsFillBackground, true);
        circular.setBounds(510, 395, 56, 56);
        for (auto* c : std::initializer_list<juce::Component*> { &linear, &filled, &circular })
            addAndMakeVisible(c);

        window.setTitleBarHeight(30);
        window.setBounds(20, 560, 640, 140);
        addAndMakeVisible(window);

        // An AlertWindow goes on the desktop as it is built, so it is made only where a display
        // can take windows. Elsewhere alert stays null and only its caption is drawn.
        if (Corvane::test::displayReadyForWindows)
        {
            // The caller owns the returned window, so alert takes it over. The 1 is the number of
            // buttons, which leaves the two empty button texts unused.
            alert.reset(lnf.createAlertWindow(
                "Preset not saved",
                "The preset \"Crunch rhythm\" could not be written to the bank, because the presets folder is "
                "read-only. Choose another folder in the settings, or save the preset under a new name in a bank "
                "of your own.",
                "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, nullptr));
            // Shown as a child here, at the size it chose for its text.
            // Not opaque here, so the sheet shows through the corners it leaves.
            alert->removeFromDesktop();
            alert->setOpaque(false);
            alert->setTopLeftPosition(680, 290);
            addAndMakeVisible(*alert);
        }
    }

    ~Sheet() override
    {
        // The look-and-feel is let go before the widgets are destroyed, since JUCE expects no
        // component to be using a look-and-feel when that is deleted.
        if (alert != nullptr)
            alert->setLookAndFeel(nullptr);
        setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(Theme::getSurfaceColour());
        g.setColour(Theme::getDimmedTextColour());
        g.setFont(juce::Font(12.0f));
        g.drawText("Buttons: off, on, hovered, pressed, disabled, pill, connected", 20, 12, 800, 20,
                   juce::Justification::left);
        g.drawText("Popup menu", 20, 270, 240, 16, juce::Justification::left);
        g.drawText("Tooltip, sorted header, progress bars", 290, 270, 300, 16, juce::Justification::left);
        g.drawText("Alert", 680, 270, 200, 16, juce::Justification::left);
        g.drawText("Title bar", 20, 540, 200, 16, juce::Justification::left);

        for (int i = 0; i < buttons.size(); ++i)
        {
            auto& b = *buttons[i];
            const bool over = i == 2, down = i == 3;
            // setOrigin moves relative to the current origin, so the state is restored after each
            // button; otherwise the offsets would add up.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(b.getPosition());
            lnf.drawButtonBackground(g, b, b.findColour(juce::TextButton::buttonColourId), over, down);
            lnf.drawButtonText(g, b, over, down);
        }

        {
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(20, 290);
            g.reduceClipRegion(0, 0, 240, 232);
            lnf.drawPopupMenuBackground(g, 240, 232);
            struct Item
            {
                const char* text;
                bool separator, active, highlighted, ticked, subMenu;
                const char* shortcut;
            };
            const Item items[] = {
                { "Load preset", false, true, false, false, false, "" },
                { "Favourite", false, true, false, true, false, "" },
                { "Save", false, true, true, false, false, "Ctrl+S" },
                { "Rename", false, false, false, false, false, "" },
                { "", true, true, false, false, false, "" },
                { "Bank", false, true, false, false, true, "" },
                { "Undo", false, true, false, false, false, "Ctrl+Z" },
            };
            // Rows stack downwards from 4. The header takes 22, so the first item starts at 26,
            // and six items of 28 with one separator of 10 end at 204 in the 232 high box.
            int y = 4;
            lnf.drawPopupMenuSectionHeader(g, { 0, y, 240, 22 }, "Factory");
            y += 22;
            for (const auto& item : items)
            {
                const int h = item.separator ? 10 : 28;
                lnf.drawPopupMenuItem(g, { 0, y, 240, h }, item.separator, item.active, item.highlighted, item.ticked,
                                      item.subMenu, item.text, item.shortcut, nullptr, nullptr);
                y += h;
            }
        }

        int x = 290;
        for (const char* tip : { "Input gain", "A longer tip that wraps over two balanced lines of text" })
        {
            // Only the size of these bounds is used. The position comes from x, which moves on by
            // the width plus 20 to put the second tooltip beside the first.
            const auto bounds = lnf.getTooltipBounds(tip, {}, { 0, 0, 400, 400 });
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(x, 295);
            lnf.drawTooltip(g, tip, bounds.getWidth(), bounds.getHeight());
            x += bounds.getWidth() + 20;
        }
    }

private:
    juce::LookAndFeel& lnf;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::ToggleButton ticked { "Tuner" }, unticked { "Bypass" };
    juce::ComboBox combo, prompt;
    juce::Label label;
    juce::TextEditor editor;
    juce::Slider rotaryLow, rotaryHigh, horizontal, twoValue, vertical, bar, verticalBar;
    juce::TableHeaderComponent header;
    // Declared before the bars, which keep references to these values and read them while being
    // built. linear and circular share progress.
    double progress = 0.6, lowProgress = 0.3;
    juce::ProgressBar linear { progress }, filled { lowProgress }, circular { progress };
    // The last argument, false, keeps the window off the desktop, so it needs no display and can
    // be a child of the sheet.
    juce::DocumentWindow window { "Brelanza Tollan OD", Theme::getPopupBackgroundColour(),
                                  juce::DocumentWindow::allButtons, false };
    std::unique_ptr<juce::AlertWindow> alert;
};

class LookAndFeelSheet : public testing::Test
{
protected:
    // A failed save ends the checks at once, as the images would mean nothing. The sheet is
    // destroyed on return, before the caller's look-and-feel goes.
    void saveAndCheck(juce::LookAndFeel& lookAndFeel, const std::string& name)
    {
        auto sheet = std::make_unique<Sheet>(lookAndFeel);
        const auto shots = Corvane::test::saveSnapshots(*sheet, "ui", "lookandfeel-" + name);
        ASSERT_TRUE(shots.saved);
        EXPECT_EQ(shots.twoX.getWidth(), 2 * shots.oneX.getWidth());
        EXPECT_EQ(shots.twoX.getHeight(), 2 * shots.oneX.getHeight());
        EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
        EXPECT_FALSE(Corvane::test::isOneColour(shots.twoX));
    }

    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F(LookAndFeelSheet, Main)
{
    Corvane::test::ScopedDefaultLookAndFeel asDefault(PraxelLookAndFeel::getInstance());
    saveAndCheck(PraxelLookAndFeel::getInstance(), "main");
}

TEST_F(LookAndFeelSheet, DigitalMonitor)
{
    // Locals are destroyed in reverse order: monitor first, then the scoped default, then main,
    // which the scoped default was given.
    PraxelLookAndFeelImpl main;
    Corvane::test::ScopedDefaultLookAndFeel asDefault(main);
    DigitalMonitorLookAndFeelImpl monitor;
    saveAndCheck(monitor, "digital-monitor");
}

TEST_F(LookAndFeelSheet, Popup)
{
    PraxelLookAndFeelImpl main;
    Corvane::test::ScopedDefaultLookAndFeel asDefault(main);
    PopupLookAndFeelImpl popup;
    saveAndCheck(popup, "popup");
}
