/*
 * Checks where the cabinet view puts its controls and separator lines, at the design size of 1600
 * by 900 and at other sizes, and that the view paints at all. One table pairs controls with their
 * centres on the design canvas: the first test measures against its coordinates, while the
 * relayout test uses the same table merely as a list of controls in a fixed order. Separators are
 * checked twice, as the rows the view reports and as grey pixels found in a render. Bounds are
 * read after a resize, never before it, because they describe the current layout.
 */
#include "CabinetViewFixture.h"

#include "support/UiPainting.h"
#include "ui/lookandfeel/Theme.h"

using namespace cabinet_view_test;

namespace
{
// The half width and half height are cut to whole pixels: a box 37 wide at x = 10 gives 28, where
// the true centre is 28.5. The tests allow one pixel for that. getBoundsInParent takes in a
// component's transform, which matters for controls drawn scaled down; getBounds would give their
// unscaled box.
juce::Point<int> centreInParent(const juce::Component& c)
{
    const auto b = c.getBoundsInParent();
    return { b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2 };
}

// A row of the table: the label printed when a check fails, the control, and its expected centre
// in design pixels. The pointer is borrowed from the view, so a row must not outlive it.
struct Placed
{
    const char* what;
    juce::Component* control;
    int x, y;
};

// The coordinates belong to the 1600 by 900 canvas and do not scale with the view. The slots
// mirror each other about x = 800: the pan sliders at 710 and 890 add up to 1600, the selectors at
// 383 and 1216 to 1599. Left and right keep their sense, so "previous" of one slot mirrors "next"
// of the other (203 and 1396). The row order is free but must be the same on both calls of the
// relayout test, which pairs them by index.
std::vector<Placed> designCentres(CabinetComponent& v)
{
    auto& s1 = v.getSlot(0);
    auto& s2 = v.getSlot(1);
    // Some controls share a centre on purpose: a selector and its name label, a caption and the
    // link toggle of its row, and a slot's blend share and pan value, which are shown in different
    // modes. Caption numbers do not run from top to bottom: 5 is the third row (406) and 2 the
    // fifth (573).
    std::vector<Placed> all {
        { "cabinet selector 1", &s1.internalCabinetSelector, 383, 160 },
        { "cabinet selector 2", &s2.internalCabinetSelector, 1216, 160 },
        { "cabinet name 2", &s2.cabinetNameLabel, 1216, 160 },
        { "previous microphone 1", &s1.previousMicrophoneButton, 203, 160 },
        { "next microphone 2", &s2.nextMicrophoneButton, 1396, 160 },
        { "cabinet power 1", &s1.internalCabinetPowerButton, 154, 160 },
        { "cabinet warning 2", &s2.cabinetWarningIcon, 1486, 160 },
        { "cabinet title 1", &s1.internalCabinetTitleLabel, 320, 194 },
        { "equaliser button 2", &s2.equalizerButton, 1458, 259 },
        { "positioner 1", &s1.micPositioner, 383, 452 },
        { "equaliser panel 2", &s2.equalizerPanel, 1216, 590 },
        { "IR title 2", &s2.externalIRTitleLabel, 1280, 704 },
        { "IR selector 1", &s1.externalIRSelector, 383, 740 },
        { "previous IR 2", &s2.previousIRButton, 1036, 740 },
        { "IR power 2", &s2.externalIRPowerButton, 1446, 740 },
        { "IR warning 1", &s1.irWarningIcon, 114, 740 },
        { "IR info 2", &s2.irInfoIcon, 990, 740 },
        { "phase 1", &s1.phaseButton, 638, 739 },
        { "blend share 2", &s2.blendShareLabel, 984, 160 },
        { "pan value 1", &s1.panValueLabel, 616, 160 },
        { "pan left 2", &s2.panLeftLabel, 814, 160 },
        { "pan slider 1", &s1.panSlider, 710, 160 },
        { "pan right 1", &s1.panRightLabel, 786, 160 },
        { "blend slider", &v.getBlendSlider(), 800, 160 },
        { "processing mode", &v.getProcessingModeButton(), 800, 116 },
        { "distance 1", &s1.knobs[CabinetComponent::distance], 671, 240 },
        { "distance 2", &s2.knobs[CabinetComponent::distance], 929, 240 },
        { "distance value 1", &s1.valueLabels[CabinetComponent::distance], 601, 240 },
        { "angle 2", &s2.knobs[CabinetComponent::angle], 906, 323 },
        { "angle value 2", &s2.valueLabels[CabinetComponent::angle], 976, 323 },
        { "room 1", &s1.knobs[CabinetComponent::room], 704, 406 },
        { "level 2", &s2.knobs[CabinetComponent::level], 896, 489 },
        { "level value 1", &s1.valueLabels[CabinetComponent::level], 634, 489 },
        { "high pass 1", &s1.knobs[CabinetComponent::highPass], 694, 573 },
        { "low pass 2", &s2.knobs[CabinetComponent::lowPass], 929, 656 },
        { "low pass value 2", &s2.valueLabels[CabinetComponent::lowPass], 999, 656 },
        { "MIC DISTANCE", &v.getCaptionLabel(0), 800, 240 },
        { "ROOM", &v.getCaptionLabel(5), 800, 406 },
        { "HI PASS", &v.getCaptionLabel(2), 800, 573 },
        { "PHASE", &v.getCaptionLabel(6), 800, 739 },
        // Each link toggle sits in the row of the parameter it links.
        { "link distance", &v.getLinkButton(CabinetComponent::distance), 800, 240 },
        { "link room", &v.getLinkButton(CabinetComponent::room), 800, 406 },
        { "link level", &v.getLinkButton(CabinetComponent::level), 800, 489 },
        { "link high pass", &v.getLinkButton(CabinetComponent::highPass), 800, 573 },
        { "link low pass", &v.getLinkButton(CabinetComponent::lowPass), 800, 656 },
        { "link angle", &v.getLinkButton(CabinetComponent::angle), 800, 323 },
        { "cabinet name 1", &s1.cabinetNameLabel, 383, 160 },
        { "next microphone 1", &s1.nextMicrophoneButton, 563, 160 },
        { "previous microphone 2", &s2.previousMicrophoneButton, 1036, 160 },
        { "cabinet power 2", &s2.internalCabinetPowerButton, 1446, 160 },
        { "cabinet warning 1", &s1.cabinetWarningIcon, 114, 160 },
        { "cabinet title 2", &s2.internalCabinetTitleLabel, 1280, 194 },
        { "equaliser button 1", &s1.equalizerButton, 141, 259 },
        { "positioner 2", &s2.micPositioner, 1216, 452 },
        { "equaliser panel 1", &s1.equalizerPanel, 383, 590 },
        { "IR title 1", &s1.externalIRTitleLabel, 320, 704 },
        { "IR selector 2", &s2.externalIRSelector, 1216, 740 },
        { "previous IR 1", &s1.previousIRButton, 203, 740 },
        { "next IR 1", &s1.nextIRButton, 563, 740 },
        { "next IR 2", &s2.nextIRButton, 1396, 740 },
        { "IR power 1", &s1.externalIRPowerButton, 154, 740 },
        { "IR warning 2", &s2.irWarningIcon, 1486, 740 },
        { "IR info 1", &s1.irInfoIcon, 609, 740 },
        { "phase 2", &s2.phaseButton, 962, 739 },
        { "blend share 1", &s1.blendShareLabel, 616, 160 },
        { "pan value 2", &s2.panValueLabel, 984, 160 },
        { "pan left 1", &s1.panLeftLabel, 636, 160 },
        { "pan slider 2", &s2.panSlider, 890, 160 },
        { "pan right 2", &s2.panRightLabel, 964, 160 },
        { "angle 1", &s1.knobs[CabinetComponent::angle], 694, 323 },
        { "angle value 1", &s1.valueLabels[CabinetComponent::angle], 624, 323 },
        { "distance value 2", &s2.valueLabels[CabinetComponent::distance], 999, 240 },
        { "room 2", &s2.knobs[CabinetComponent::room], 896, 406 },
        { "room value 1", &s1.valueLabels[CabinetComponent::room], 634, 406 },
        { "room value 2", &s2.valueLabels[CabinetComponent::room], 966, 406 },
        { "level 1", &s1.knobs[CabinetComponent::level], 704, 489 },
        { "level value 2", &s2.valueLabels[CabinetComponent::level], 966, 489 },
        { "high pass 2", &s2.knobs[CabinetComponent::highPass], 906, 573 },
        { "high pass value 1", &s1.valueLabels[CabinetComponent::highPass], 624, 573 },
        { "high pass value 2", &s2.valueLabels[CabinetComponent::highPass], 976, 573 },
        { "low pass 1", &s1.knobs[CabinetComponent::lowPass], 671, 656 },
        { "low pass value 1", &s1.valueLabels[CabinetComponent::lowPass], 601, 656 },
        { "MIC ANGLE", &v.getCaptionLabel(1), 800, 323 },
        { "LO PASS", &v.getCaptionLabel(3), 800, 656 },
        { "LEVEL", &v.getCaptionLabel(4), 800, 489 },
    };
    return all;
}

// The rows where a render holds the separators' grey, looked for in the
// middle column between the captions and the knobs.
std::vector<int> greyRows(const juce::Image& image, int x)
{
    const juce::Colour grey = Theme::getGreyColour();
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const juce::Colour c = image.getPixelAt(x, y);
        // The neighbour is the pixel at y - 1, the row above on the screen, since y grows
        // downwards. Row 0 has none and is compared with the default colour, transparent black,
        // which fails the brightness test, so a line touching the top edge still counts.
        const juce::Colour below = y > 0 ? image.getPixelAt(x, y - 1) : juce::Colour();
        // Grey means red and blue less than 12 apart and a brightness above 0.16, about 41 of 255,
        // but below the theme's grey. The upper limit is strict, so a pixel in the full theme grey
        // is not counted.
        auto greyish = [&](juce::Colour p) {
            return p.getBrightness() > 0.16f && std::abs(p.getRed() - p.getBlue()) < 12 && p.getBrightness() < grey.getBrightness();
        };
        // A run of grey rows gives one entry, its top row: a line covering rows 281 and 282 is
        // reported as 281.
        if (greyish(c) && ! greyish(below))
            rows.push_back(y);
    }
    return rows;
}
} // namespace

TEST_F(CabinetViewTest, AtTheDesignSizeEveryControlSitsOnItsCentre)
{
    // The view is not resized here, so the test relies on the fixture having laid it out at the
    // design size.
    for (const Placed& p : designCentres(*view))
    {
        const auto c = centreInParent(*p.control);
        EXPECT_NEAR(c.x, p.x, 1) << p.what;
        EXPECT_NEAR(c.y, p.y, 1) << p.what;
    }
    auto& s1 = view->getSlot(0);
    EXPECT_EQ(s1.internalCabinetSelector.getBounds().getWidth(), 400);
    EXPECT_EQ(s1.internalCabinetSelector.getBounds().getHeight(), 36);
    // The knobs and the blend slider are drawn at a fraction of their pictures.
    EXPECT_NEAR(s1.knobs[0].getBoundsInParent().getWidth(), s1.knobs[0].getWidth() / 2, 1);
    // The slider's picture is taken as 1320 wide and shown at a quarter, so about 330 pixels are
    // expected.
    EXPECT_NEAR(view->getBlendSlider().getBoundsInParent().getWidth(), 1320 / 4, 1);
}

TEST_F(CabinetViewTest, AtHalfHeightTheSelectorIsHalvedAndLayingOutAgainChangesNothing)
{
    // Half the design size both ways, so 400 by 36 becomes 200 by 18. setSize lays the view out
    // before it returns, so the bounds can be read at once.
    view->setSize(800, 450);
    const auto& selector = view->getSlot(0).internalCabinetSelector;
    EXPECT_EQ(selector.getWidth(), 200);
    EXPECT_EQ(selector.getHeight(), 18);
    // A centre of (191.5, 80) on whole pixels.
    EXPECT_NEAR(selector.getBounds().toFloat().getCentreX(), 191.5f, 1.0f);
    EXPECT_NEAR(selector.getBounds().toFloat().getCentreY(), 80.0f, 1.0f);

    std::vector<juce::Rectangle<int>> before;
    for (const Placed& p : designCentres(*view))
        before.push_back(p.control->getBoundsInParent());
    // A layout has to start from the design figures and not from the bounds it finds. If it scaled
    // those, two more passes would take the selector from 200 to 100 and then to 50 wide. The
    // second pass also catches a result that drifts by a rounding step.
    view->layout();
    view->layout();
    const auto after = designCentres(*view);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].control->getBoundsInParent(), before[i]) << after[i].what;
}

TEST_F(CabinetViewTest, SeparatorLinesLieMidwayBetweenTheKnobRows)
{
    int rows[CabinetComponent::numKnobs];
    view->getSeparatorRows(rows);
    // The midpoints of neighbouring rows in the table: 240 and 323 give 281.5, 656 and 739 give
    // 697.5. The tolerance of one pixel takes up the halves.
    const int expected[] { 282, 365, 448, 531, 614, 697 };
    for (int i = 0; i < CabinetComponent::numKnobs; ++i)
        EXPECT_NEAR(rows[i], expected[i], 1) << i;

    for (const double scale : { 0.55, 1.0, 2.0 })
    {
        view->setSize(juce::roundToInt(1600 * scale), juce::roundToInt(900 * scale));
        // The snapshot is taken at a factor of 1, so a pixel row in the image is also a y
        // coordinate of the view and can be compared with the knobs' positions.
        const juce::Image image = view->createComponentSnapshot(view->getLocalBounds(), true, 1.0f);
        // Just right of the middle: on the lines, clear of the caption texts' middles.
        const std::vector<int> found = greyRows(image, view->getWidth() / 2 + juce::roundToInt(30 * scale));
        auto& s1 = view->getSlot(0);
        const auto knobCentre = [&](Knob k) { return s1.knobs[k].getBoundsInParent().getCentreY(); };
        // Seven rows for six lines, because line i lies between rows i and i + 1; the phase button
        // closes the list. The entries must stay in their order from top to bottom.
        const int knobRows[] { knobCentre(CabinetComponent::distance), knobCentre(CabinetComponent::angle),
                               knobCentre(CabinetComponent::room), knobCentre(CabinetComponent::level),
                               knobCentre(CabinetComponent::highPass), knobCentre(CabinetComponent::lowPass),
                               s1.phaseButton.getBoundsInParent().getCentreY() };
        for (int i = 0; i < CabinetComponent::numKnobs; ++i)
        {
            const int midway = (knobRows[i] + knobRows[i + 1]) / 2;
            // At scale 2 the rows 480 and 646 put the line near 563 with 4 pixels allowed; at 0.55
            // the floor of 2 pixels applies. Other grey rows in the column do no harm, since one
            // match is enough.
            const bool near = std::any_of(found.begin(), found.end(),
                                          [&](int y) { return std::abs(y - midway) <= juce::jmax(2, juce::roundToInt(2 * scale)); });
            EXPECT_TRUE(near) << "line " << i << " at scale " << scale << " near " << midway;
        }
    }
}

TEST_F(CabinetViewTest, PaintsAtOneAndTwoTimes)
{
    view->handleIdleTick(true);
    const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(*view, "views", "cabinet");
    EXPECT_TRUE(shots.saved);
    // A view that drew nothing could still be saved as a picture, so the image must also hold more
    // than one colour.
    EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
}
