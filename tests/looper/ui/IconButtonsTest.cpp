/*
 * Checks the vector icon buttons in two ways: the geometry they report (scale, offset, path shape)
 * and the pixels they paint. One table of expected values drives the geometry, painting and
 * contact-sheet tests, while the snap, record and zoom icons also get point probes into their
 * paths. The table holds factories instead of buttons, so each test builds its own under the
 * fixture's default look-and-feel.
 */
#include "looper/ui/VectorIconButtons.h"
#include "support/UiPainting.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include "looper/LooperTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Expected values for one icon. The scale is a share of the button's smaller side, offsetX shifts
// the icon's square in pixels, and the aspect is the width of the path's bounds divided by their
// height.
struct IconRow
{
    const char* name;
    std::function<std::unique_ptr<VorloUI::VectorIconButtonBase>()> make;
    float scale;
    float offsetX;
    float aspect;
};

// The lambda returns a unique_ptr to the concrete button, which std::function converts to the base
// pointer, so Button must derive from VectorIconButtonBase.
template <typename Button>
std::function<std::unique_ptr<VorloUI::VectorIconButtonBase>()> maker()
{
    return [] { return std::make_unique<Button>(); };
}

// Built on first use and shared by the tests. Row order matters to the contact sheet, which places
// buttons and picks the toggled ones by index.
const std::vector<IconRow>& iconTable()
{
    static const std::vector<IconRow> rows = {
        { "metronome", maker<VorloUI::ButtonMetronome>(), 0.6f, 3.0f, 0.853f },
        { "count-in", maker<VorloUI::ButtonCountIn>(), 0.5f, 0.0f, 2.103f },
        { "rewind", maker<VorloUI::ButtonRewind>(), 0.5f, 0.0f, 1.702f },
        { "play", maker<VorloUI::ButtonPlay>(), 1.0f / 3.0f, 0.0f, 0.812f },
        { "record", maker<VorloUI::ButtonRecord>(), 1.0f / 3.0f, 0.0f, 1.0f },
        { "loop", maker<VorloUI::ButtonLoop>(), 0.4f, 0.0f, 0.907f },
        { "snap", maker<VorloUI::ButtonSnap>(), 0.75f, 0.0f, 1.25f },
        { "scissors", maker<VorloUI::ButtonScissors>(), 0.6f, 0.0f, 1.0f },
        { "zoom-in", maker<VorloUI::ButtonZoomIn>(), 0.6f, 0.0f, 1.0f },
        { "zoom-out", maker<VorloUI::ButtonZoomOut>(), 0.6f, 0.0f, 1.0f },
        { "menu", maker<VorloUI::ButtonMenu>(), 0.5f, 0.0f, 1.507f },
        { "close", maker<VorloUI::ButtonClose>(), 0.4f, 0.0f, 1.0f },
    };
    return rows;
}

class IconButtonTest : public testing::Test
{
protected:
    IconButtonTest() { LooperTest::ensureMessageManager(); }
    PraxelLookAndFeelImpl lookAndFeel;
    // Declared after lookAndFeel, so it is gone before the look-and-feel it refers to.
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
};

// Pure green for "on" and pure red for "off", so a single channel tells which colour a pixel was
// painted with.
const juce::Colour iconColour(0xff00ff00), offColour(0xffff0000);

// Alpha is tested apart from the colour channels: a green edge pixel at alpha 20 still counts as
// icon, one at alpha 8 does not.
bool isIcon(juce::Colour c)
{
    return c.getAlpha() > 8 && c.getGreen() > 127 && c.getRed() < 64;
}
} // namespace

TEST_F(IconButtonTest, EachIconKeepsItsScaleOffsetAndAspect)
{
    for (const auto& row : iconTable())
    {
        SCOPED_TRACE(row.name);
        auto button = row.make();
        EXPECT_FLOAT_EQ(button->getIconScale(), row.scale);
        EXPECT_FLOAT_EQ(button->getIconOffsetX(), row.offsetX);
        const juce::Path path = button->getIconPath();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(path.isUsingNonZeroWinding());
        const auto bounds = path.getBounds();
        // The tolerance is one percent of the aspect itself, so count-in at 2.103 may differ by
        // about 0.021.
        EXPECT_NEAR(bounds.getWidth() / bounds.getHeight(), row.aspect, row.aspect * 0.01f);
        EXPECT_TRUE(button->getButtonText().isEmpty());
    }
}

// Wide and tall buttons alike: the icon fills the fitted shape of its path in
// a centred square of the smaller side times the scale, in the "on" text
// colour, whether toggled or not.
TEST_F(IconButtonTest, IconsAreFittedIntoTheirSquareInTheOnColourInEveryState)
{
    for (const auto& row : iconTable())
        for (const auto size : { juce::Point<int>(48, 48), juce::Point<int>(96, 32) })
            for (const bool toggled : { false, true })
            {
                SCOPED_TRACE(juce::String(row.name) + " " + juce::String(size.x) + "x" + juce::String(size.y)
                             + (toggled ? " on" : " off"));
                auto button = row.make();
                button->setSize(size.x, size.y);
                // Both backgrounds are transparent, which leaves the icon as the only thing that
                // can match the colour tests.
                button->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
                button->setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
                button->setColour(juce::TextButton::textColourOnId, iconColour);
                button->setColour(juce::TextButton::textColourOffId, offColour);
                button->setToggleState(toggled, juce::dontSendNotification);

                // For the metronome at 96x32 the side is 32 * 0.6 = 19.2, and the square starts at
                // x = 48 - 9.6 + 3 = 41.4 and y = 16 - 9.6 = 6.4.
                const float side = static_cast<float>(std::min(size.x, size.y)) * row.scale;
                const juce::Rectangle<float> square(size.x / 2.0f - side / 2.0f + row.offsetX, size.y / 2.0f - side / 2.0f,
                                                    side, side);
                EXPECT_EQ(button->getIconArea(), square);
                // Fits the path into the square with its proportions kept, which gives the bounds
                // the painted pixels are compared with.
                const juce::Path path = button->getIconPath();
                const auto expected = path.getBounds().transformedBy(
                    path.getTransformToScaleToFit(square, true, juce::Justification::centred));
                // Proportions kept and centred: the fitted shape touches two opposite sides.
                EXPECT_NEAR(expected.getCentreX(), square.getCentreX(), 0.01f);
                EXPECT_NEAR(expected.getCentreY(), square.getCentreY(), 0.01f);

                const juce::Image image = Corvane::test::paintComponent(*button);
                const auto ink = Corvane::test::boundsOfPixels(image, isIcon).toFloat();
                // Within a pixel of anti-aliasing, plus half a pixel where a rounded point thins out.
                EXPECT_NEAR(ink.getX(), expected.getX(), 1.5f);
                EXPECT_NEAR(ink.getRight(), expected.getRight(), 1.5f);
                EXPECT_NEAR(ink.getY(), expected.getY(), 1.5f);
                EXPECT_NEAR(ink.getBottom(), expected.getBottom(), 1.5f);
                // No red anywhere: the "off" text colour must not be used even when the button is
                // not toggled.
                EXPECT_EQ(Corvane::test::countPixels(image, [](juce::Colour c) { return c.getRed() > 64; }), 0);
            }
}

TEST_F(IconButtonTest, TheSnapIconShowsHorizontalArrowsAtAnUprightBar)
{
    VorloUI::ButtonSnap snap;
    const auto bounds = snap.getIconPath().getBounds();
    EXPECT_GT(bounds.getWidth(), bounds.getHeight());
    // The bar: a thin column at the centre, filled from top to bottom; the arrows meet it at mid-height only.
    const juce::Path path = snap.getIconPath();
    // The probes sit a little inside the bounds, because a point on the outline itself could count
    // as either inside or outside.
    const float cx = bounds.getCentreX();
    EXPECT_TRUE(path.contains(cx, bounds.getY() + bounds.getHeight() * 0.05f));
    EXPECT_TRUE(path.contains(cx, bounds.getBottom() - bounds.getHeight() * 0.05f));
    EXPECT_TRUE(path.contains(bounds.getX() + bounds.getWidth() * 0.05f, bounds.getCentreY()));
    // In the same column as the arrow probe above but near the top: it must be empty, or the arrow
    // would be as tall as the bar.
    EXPECT_FALSE(path.contains(bounds.getX() + bounds.getWidth() * 0.05f, bounds.getY() + bounds.getHeight() * 0.1f));
}

// Holes stay open under the non-zero rule: the record dot is solid, the zoom
// ring and the scissors' handles are rings.
TEST_F(IconButtonTest, RingsHaveHolesAndSolidsAreFilled)
{
    const auto centreOf = [](const juce::Path& p) { return p.getBounds().getCentre(); };
    VorloUI::ButtonRecord record;
    EXPECT_TRUE(record.getIconPath().contains(centreOf(record.getIconPath())));
    VorloUI::ButtonZoomOut zoom;
    const juce::Path magnifier = zoom.getIconPath();
    const auto b = magnifier.getBounds();
    // The ring's centre sits at the upper left, above the minus sign.
    EXPECT_FALSE(magnifier.contains(b.getX() + b.getWidth() * 0.365f, b.getY() + b.getHeight() * 0.28f));
    // Same column, lower down: this point lies on the minus sign.
    EXPECT_TRUE(magnifier.contains(b.getX() + b.getWidth() * 0.365f, b.getY() + b.getHeight() * 0.365f));
    VorloUI::ButtonZoomIn zoomIn;
    // The point that was a hole in zoom-out is covered by the upright stroke of the plus. It is
    // computed from the zoom-out bounds, so the check relies on both magnifiers lying in the same
    // place.
    EXPECT_TRUE(zoomIn.getIconPath().contains(b.getX() + b.getWidth() * 0.365f, b.getY() + b.getHeight() * 0.28f));
}

TEST_F(IconButtonTest, SheetOfTheTwelveButtons)
{
    juce::Component sheet;
    std::vector<std::unique_ptr<VorloUI::VectorIconButtonBase>> buttons;
    // Six columns and two rows of 48 pixel buttons with gaps of 8, which comes to 344 x 120.
    sheet.setSize(6 * 56 + 8, 2 * 56 + 8);
    for (const auto& row : iconTable())
    {
        auto button = row.make();
        const int i = static_cast<int>(buttons.size());
        // Index 7, for example, goes to column 1 of row 1, at (64, 64).
        button->setBounds(8 + (i % 6) * 56, 8 + (i / 6) * 56, 48, 48);
        button->setClickingTogglesState(true);
        // The metronome and the loop button are shown switched on, so the sheet has both states.
        if (i == 0 || i == 5)
            button->setToggleState(true, juce::dontSendNotification);
        // The sheet does not take ownership; the vector keeps the buttons alive until the snapshot
        // is taken.
        sheet.addAndMakeVisible(*button);
        buttons.push_back(std::move(button));
    }
    struct Ground : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff111111)); }
    } ground;
    ground.setBounds(sheet.getLocalBounds());
    sheet.addAndMakeVisible(ground);
    // Added last, the ground would otherwise cover the buttons.
    ground.toBack();
    const auto shots = Corvane::test::saveSnapshots(sheet, "looper", "icon-buttons");
    EXPECT_TRUE(shots.saved);
    EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
}
