/*
 * Draws the button classes on one sheet and saves it at single and double size, checking only that
 * the save succeeded and that the larger picture is twice as wide. The constructor does the whole
 * layout: it walks y down the page and gives every button to row or place, which show it and keep
 * it alive. paint then adds captions, column titles, icons and the frame round the menu rows,
 * using positions the constructor recorded. No pixels are compared, so a change in a button's look
 * shows only to someone who opens the picture.
 */
#include "ButtonsFixture.h"

#include "../artwork/GeneratedArchives.h"
#include "ui/controls/FilmStripIconButton.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MultiIconButton.h"
#include "ui/controls/PopupMenuEditableAndRemovableItem.h"
#include "ui/controls/StockButtons.h"
#include "ui/controls/StockIcons.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/controls/VectorIconButton.h"
#include "ui/lookandfeel/Theme.h"

#include <memory>
#include <vector>

using namespace controls_test;
using namespace buttons_test;

namespace
{
constexpr const char* product = "Brelanza Tollan OD";

// Every button class in its states, the stock buttons and icons, and a strip
// of preset-menu rows, for review at 1x and 2x.
class Sheet : public juce::Component
{
public:
    Sheet()
    {
        // The steps of y below add up to these limits: the last preset row ends at 912 and its
        // frame at 914, and the fifth column ends at 150 + 4 * 150 + 120 = 870. A new row needs a
        // taller sheet or it is cut off.
        setSize(900, 940);
        const auto footswitch = UiTest::loadGeneratedImage("Zuza", "ButtonFootswitch.png");
        const auto lamp = UiTest::loadGeneratedImage("Zuza", "IndicatorPowerRed.png");
        const auto power = UiTest::loadGeneratedImage(product, "ButtonPower.png");
        const auto close = UiTest::loadGeneratedImage(product, "IconClose.png");
        const auto next = UiTest::loadGeneratedImage(product, "IconNext.png");
        const auto prev = UiTest::loadGeneratedImage(product, "IconPrev.png");

        int y = 30;
        // Footswitches drawn at half their strip's size, as the pedals place them.
        row(y, "Footswitch", 120, 110, [&](int state) {
            // The makers capture the images by reference, which is enough because row has called
            // them for each column by the time it returns.
            auto b = std::make_unique<FilmStripToggleButton>(footswitch, false, "Footswitch");
            // Only the on column, state 1, turns the pressed drawing off, so the pressed column
            // still shows it.
            b->setDrawsPressedState(state != 1);
            b->setBackgroundColours(juce::Colours::transparentBlack, juce::Colours::white.withAlpha(0.08f), 8.0f);
            return b;
        });
        y += 140;
        row(y, "Lamp", 120, 50, [&](int) { return std::make_unique<FilmStripToggleButton>(lamp, false, "Lamp"); });
        y += 70;
        row(y, "Power", 120, 56, [&](int) { return std::make_unique<FilmStripIconButton>(power, 0.8f, false, ""); });
        y += 80;
        row(y, "Icon button", 120, 56, [&](int state) {
            auto b = std::make_unique<IconButton>(close, 0.75f, "");
            if (state == 1)
                b->setIconTint(true, Theme::getAccentColour());
            // The badge goes on the hovered and pressed columns, as the titles drawn in paint say;
            // change both together.
            if (state == 2 || state == 3)
                b->setNotificationBadgeVisible(true);
            return b;
        });
        y += 86;
        row(y, "Multi-icon", 120, 56, [&](int state) {
            auto b = std::make_unique<MultiIconButton>(0.75f, "");
            for (const auto& icon : { close, next, prev })
                b->addIcon(icon);
            b->setBackgroundColours(juce::Colour(50, 50, 52), juce::Colour(70, 70, 74), 8.0f);
            // The five columns show icons 0, 1, 2, 0, 1, so each of the three icons appears and
            // the index stays within those added.
            b->setCurrentIconIndex(state % 3);
            return b;
        });
        y += 86;
        row(y, "Text button", 120, 34, [&](int state) {
            auto b = std::make_unique<TextButtonMidiAware>(state == 1 ? "Tap" : "Bypass");
            b->setClickingTogglesState(true);
            return b;
        });
        y += 64;
        row(y, "Vector icon", 120, 40, [&](int) {
            auto b = std::make_unique<VectorIconButton>("");
            b->setIconPath(StockIcons::createMenuIconPath(), 0.65f);
            return b;
        });
        y += 70;

        // The stock buttons, with the archive's pictures where they take one.
        caption(y, "Stock buttons");
        std::vector<std::unique_ptr<juce::Button>> stock;
        stock.push_back(std::make_unique<ButtonClose>());
        stock.push_back(std::make_unique<ButtonNext>());
        stock.push_back(std::make_unique<ButtonPrev>());
        stock.push_back(std::make_unique<ButtonUp>());
        stock.push_back(std::make_unique<ButtonDown>());
        stock.push_back(std::make_unique<ButtonDelete>());
        stock.push_back(std::make_unique<ButtonRename>());
        stock.push_back(std::make_unique<ButtonMenu>());
        stock.push_back(std::make_unique<ButtonPublisherLogo>());
        // Matched by index to the first five buttons pushed above, so their order matters. Up is
        // given the prev picture and Down the next picture.
        const juce::Image pictures[] = { close, next, prev, prev, next };
        for (size_t i = 0; i < stock.size(); ++i)
        {
            // Past index 4 there is no picture to read. The cast is to a reference and throws if
            // one of the first five is not an IconButton.
            if (i < 5)
                dynamic_cast<IconButton&>(*stock[i]).setIcon(pictures[i], -1.0f);
            // The move leaves stock[i] null, so anything done to the button through this vector
            // has to come before it.
            place(std::move(stock[i]), { 150 + static_cast<int>(i) * 70, y, 56, 56 });
        }
        y += 76;

        caption(y, "Stock icons");
        icons = { StockIcons::createDeleteIconPath(), StockIcons::createRenameIconPath(),
                  StockIcons::createMenuIconPath(), StockIcons::createPublisherLogoPath() };
        iconTop = y;
        y += 80;

        // Preset-menu rows in a menu-sized strip: plain, ticked, highlighted, disabled.
        menuTop = y - 10;
        const char* names[] = { "Clean Sparkle", "Crunch Rhythm", "Lead Solo", "Factory Preset" };
        for (int i = 0; i < 4; ++i)
        {
            rows.emplace_back(new PopupMenuEditableAndRemovableItem(names[i]));
            auto& r = *rows.back();
            // Row 1 shows a tick on an enabled row and row 3 a tick on a disabled one.
            r.isTicked = i == 1 || i == 3;
            if (i == 3)
            {
                r.setEnabled(false);
                r.setDeleteButtonVisible(false);
                r.setRenameButtonVisible(false);
            }
            r.setBounds(150, menuTop + i * 28, 260, 28);
            addAndMakeVisible(r);
            // After showing, which clears the highlight as the menu does.
            r.setHighlighted(i == 2);
        }
        // A disabled, ticked row while highlighted.
        rows.emplace_back(new PopupMenuEditableAndRemovableItem("Locked, highlighted"));
        // This fifth row starts at menuTop + 112, straight below the other four, and the frame in
        // paint counts it in its height.
        rows.back()->isTicked = true;
        rows.back()->setEnabled(false);
        rows.back()->setBounds(150, menuTop + 4 * 28, 260, 28);
        addAndMakeVisible(*rows.back());
        rows.back()->setHighlighted(true);
        caption(menuTop + 10, "Preset rows");
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(Theme::getPopupBackgroundColour());
        g.setColour(Theme::getTextColour());
        g.setFont(Theme::getRegularFont().withHeight(14.0f));
        for (const auto& [y, text] : captions)
            g.drawText(text, 12, y, 130, 20, juce::Justification::centredLeft);
        g.setColour(Theme::getDimmedTextColour());
        const char* states[] = { "off", "on (icon: tinted)", "hovered (badge)", "pressed (badge)", "disabled" };
        for (int i = 0; i < 5; ++i)
            g.drawText(states[i], 150 + i * 150, 6, 120, 20, juce::Justification::centred);
        for (size_t i = 0; i < icons.size(); ++i)
        {
            // The same left edge and step of 70 as the stock buttons, so the icons line up under
            // the first four of them.
            const juce::Rectangle<float> box(150.0f + static_cast<float>(i) * 70.0f, static_cast<float>(iconTop), 56.0f, 56.0f);
            g.setColour(juce::Colours::white.withAlpha(0.06f));
            g.fillRect(box);
            g.setColour(Theme::getTextColour());
            // The path keeps its proportions and is fitted into the 44 by 44 square left inside
            // the box.
            g.fillPath(icons[i], icons[i].getTransformToScaleToFit(box.reduced(6.0f), true));
        }
        g.setColour(juce::Colours::black);
        // The outline lies 2 pixels outside the rows on each side (260 + 4 wide, 5 * 28 + 4 high),
        // because the rows are child components and paint over whatever the sheet draws beneath
        // them.
        g.drawRect(148, menuTop - 2, 264, 5 * 28 + 4);
    }

private:
    // States by column: off, on, hovered, pressed, disabled.
    void row(int y, const char* text, int width, int height, const std::function<std::unique_ptr<juce::Button>(int)>& make)
    {
        caption(y + height / 2 - 10, text);
        for (int state = 0; state < 5; ++state)
        {
            auto b = make(state);
            b->setToggleState(state == 1 || state == 3, juce::dontSendNotification);
            if (state == 4)
                b->setEnabled(false);
            auto* shown = b.get();
            // The width is capped at three times the height and centred in the 120 wide slot. A
            // text button 34 high becomes 102 wide and moves 9 to the right; a lamp 50 high keeps
            // the full 120.
            place(std::move(b), { 150 + state * 150 + (width - juce::jmin(width, height * 3)) / 2, y,
                                  juce::jmin(width, height * 3), height });
            // Set after the button is shown: JUCE works out a button's state again when its
            // visibility changes, and with no mouse over it that would put it back to normal.
            if (state == 2)
                shown->setState(juce::Button::buttonOver);
            if (state == 3)
                shown->setState(juce::Button::buttonDown);
        }
    }

    void place(std::unique_ptr<juce::Button> b, juce::Rectangle<int> bounds)
    {
        b->setBounds(bounds);
        addAndMakeVisible(*b);
        buttons.push_back(std::move(b));
    }

    void caption(int y, const char* text) { captions.emplace_back(y, text); }

    // Owns the buttons; the component tree holds only plain pointers to them. They are destroyed
    // before the Component base, and each takes itself off the sheet as it goes.
    std::vector<std::unique_ptr<juce::Button>> buttons;
    std::vector<juce::ReferenceCountedObjectPtr<PopupMenuEditableAndRemovableItem>> rows;
    std::vector<std::pair<int, juce::String>> captions;
    std::vector<juce::Path> icons;
    int iconTop = 0, menuTop = 0;
};
} // namespace

TEST_F(ControlsTest, ButtonsSheet)
{
    Sheet sheet;
    const auto shots = Corvane::test::saveSnapshots(sheet, "ui", "buttons");
    EXPECT_TRUE(shots.saved);
    EXPECT_EQ(shots.twoX.getWidth(), 2 * shots.oneX.getWidth());
}
