/*
 * Exercises a cabinet's three-band equalizer panel against a test application that holds the host
 * parameters. The helpers turn a cabinet, a knob kind and a band into a host index, and the
 * fixture builds the panel and reads or automates those parameters. Values travel both ways: a
 * gesture on a control writes to the host, while a change made on the host side shows on the panel
 * only after handleIdleTick. Tests therefore tick between setting a parameter and looking at a
 * knob, label or button. The helpers count cabinets and bands from 0, the host names from 1.
 */
#include "CabinetFixture.h"

#include "framework/midi/MidiMessageType.h"
#include "support/MessageLoop.h"
#include "ui/cabinet/CabinetEqualizerComponent.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace cabinet_test;
using controls_test::choose;
using controls_test::mouseEvent;
namespace flags = controls_test::flags;
using Kind = CabinetEqualizerComponent::KnobKind;

namespace
{
// The read-out test depends on this order: its expected texts list three frequencies, then three
// gains, then three widths.
constexpr Kind kinds[] = { CabinetEqualizerComponent::frequency, CabinetEqualizerComponent::gain,
                           CabinetEqualizerComponent::width };

// The host parameters of a cabinet's bands, from the shared table (cabinet 0 is "Cab1").
int peak(int cabinet, Kind kind, int band)
{
    // Parameters are grouped by kind first and by band second, so the enumerators must run 0, 1, 2
    // as frequency, gain, width. With three bands, the gain of band index 1 lies 3 * 1 + 1 = 4
    // places past firstPeakBand.
    return HostIndices::cabinets[cabinet].firstPeakBand + HostIndices::numCabinetPeakBands * kind + band;
}

int status(int cabinet, int band)
{
    return HostIndices::cabinets[cabinet].firstPeakStatus + band;
}

std::string event(const char* what, int index)
{
    // Tests compare whole strings, so this has to give the same form as the recorder's entries: a
    // word, one space and the index.
    return std::string(what) + " " + std::to_string(index);
}

class PanelTest : public CabinetTest
{
protected:
    // The number is the panel's own, counted from 1, unlike the index from 0 that peak and status
    // take. Scale multiplies the 564 by 200 design size, so 0.55 gives 310 by 110. The closing
    // tick brings the controls up to the host values, so parameters set before this call already
    // show on the returned panel.
    std::unique_ptr<CabinetEqualizerComponent> make(int cabinet = 1, double scale = 1.0)
    {
        auto panel = std::make_unique<CabinetEqualizerComponent>(application(), cabinet, "CabinetEqualizer");
        panel->setSize(juce::roundToInt(564.0 * scale), juce::roundToInt(200.0 * scale));
        panel->handleIdleTick(true);
        return panel;
    }

    // Reads the host's side, not the knob's, so it proves that a gesture really arrived there.
    float value(int index) { return application().parameter(index).getValue(); }
    void set(int index, float v) { application().automate(index, v); }
};

std::vector<juce::String> menuTexts(const juce::PopupMenu& menu)
{
    // Separators become "-" so that a comparison covers their place in the menu too. The iterator
    // stays at the top level and does not enter submenus.
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        texts.push_back(it.getItem().isSeparator ? juce::String("-") : it.getItem().text);
    return texts;
}

// Every control of a panel with the host parameter the shared table gives it
// for the cabinet (counted from 0), and that parameter's host name.
struct Bound
{
    // Both pointers refer to the same control, once as a component and once as something that can
    // learn MIDI. They point into the panel, so a Bound must not outlive it.
    juce::Component* control;
    MidiConfigurableControl* learnable;
    int hostIndex;
    std::string hostName;
};

std::vector<Bound> controlsOf(CabinetEqualizerComponent& panel, int cabinet)
{
    // The expected name is put together from the numbers, independently of the host index, so a
    // wrong index shows up as a title that differs. Cabinet 1, width, band 2 gives "Cab2 Peak BW
    // 3".
    const std::string prefix = "Cab" + std::to_string(cabinet + 1) + " Peak ";
    const char* const kindNames[] = { "Freq ", "Gain ", "BW " };
    // Three power buttons come first, then nine knobs grouped by kind: twelve entries in all.
    std::vector<Bound> all;
    for (int band = 0; band < 3; ++band)
        all.push_back({ &panel.getPowerButton(band), &panel.getPowerButton(band), status(cabinet, band),
                        prefix + "Status " + std::to_string(band + 1) });
    for (const Kind kind : kinds)
        for (int band = 0; band < 3; ++band)
            all.push_back({ &panel.getKnob(kind, band), &panel.getKnob(kind, band), peak(cabinet, kind, band),
                            prefix + kindNames[kind] + std::to_string(band + 1) });
    return all;
}
} // namespace

// The panel takes the cabinet's number (1 the first, any other the second) and
// its controls reach the host parameters that the shared table names for that
// cabinet (the application's tests tie the table to the host names).
TEST_F(PanelTest, EachCabinetBindsItsOwnTwelveHostParameters)
{
    const struct
    {
        // The value handed to the panel's constructor; 0, 3 and -1 check that anything but 1 falls
        // to the second cabinet.
        int number;
        int cabinet; // counted from 0, as the table counts them
    } rows[] = { { 1, 0 }, { 2, 1 }, { 0, 1 }, { 3, 1 }, { -1, 1 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.number);
        auto panel = make(row.number);
        EXPECT_EQ(panel->getCabinet(), row.cabinet);
        for (const auto& bound : controlsOf(*panel, row.cabinet))
        {
            // The binding titles a control after its host parameter.
            EXPECT_EQ(bound.control->getTitle().toStdString(), bound.hostName);
            EXPECT_EQ(bound.learnable->getMidiLearnTarget().target, bound.hostIndex);
            EXPECT_EQ(bound.control->getParentComponent(), panel.get());
            EXPECT_TRUE(bound.control->isVisible());
        }
        // A click writes the bound parameter, as one gesture.
        const int band2 = status(row.cabinet, 1);
        // Recording starts once the panel is built and ticked, so the list holds only what the
        // click causes.
        HostRecorder host(application());
        // triggerClick only posts a message. Without running the loop for a moment the click would
        // not have happened yet and the event list would be empty.
        panel->getPowerButton(1).triggerClick();
        Corvane::test::runMessageLoop(20);
        EXPECT_EQ(host.events, (std::vector<std::string> { event("begin", band2), event("value", band2),
                                                           event("end", band2) }));
        // The status starts at its default of 1, so the click takes it to 0. It is set back to 1
        // afterwards because four of the five rows use the second cabinet of the same application;
        // left at 0, the next click would switch the band on and this check would read 1.
        EXPECT_EQ(value(band2), 0.0f);
        set(band2, 1.0f);
    }
}

TEST_F(PanelTest, ReadOutsShowTheBandsInTheirUnits)
{
    // The values go in before the panel exists, so the tick inside make is what shows them.
    for (const Kind kind : kinds)
        for (int band = 0; band < 3; ++band)
            set(peak(0, kind, band), 0.5f);
    auto panel = make();
    char width[32];
    // The midpoint is 0.1 + 0.5 * 19.9 = 10.05, which lies on the edge between two one-decimal
    // texts. Formatting it here avoids a literal that would have to guess how the binary value
    // rounds.
    std::snprintf(width, sizeof width, "%.1f Q", 0.1 + 0.5 * (20.0 - 0.1));
    // The core's number text writes an exact zero as "0", whatever the decimals.
    const std::vector<std::string> expected { "2020 Hz", "5.5 KHz", "13.0 KHz", "0 dB", "0 dB",
                                              "0 dB",    width,     width,      width };
    std::vector<std::string> shown;
    for (const Kind kind : kinds)
        for (int band = 0; band < 3; ++band)
        {
            shown.push_back(panel->getValueLabel(kind, band).getText().toStdString());
            EXPECT_TRUE(panel->getValueLabel(kind, band).isVisible());
            EXPECT_EQ(panel->getValueLabel(kind, band).getSlider(), &panel->getKnob(kind, band));
        }
    EXPECT_EQ(shown, expected);

    set(peak(0, CabinetEqualizerComponent::frequency, 0), 0.0f);
    set(peak(0, CabinetEqualizerComponent::frequency, 1), 1.0f);
    set(peak(0, CabinetEqualizerComponent::gain, 2), 0.25f);
    // The ends confirm the ranges behind the midpoints: band 1 runs from 40 Hz to 4000 Hz, whose
    // middle is the 2020 Hz above. For gain, 0.25 giving -9 dB and 0.5 giving 0 dB fit a straight
    // line from -18 to 18 dB.
    panel->handleIdleTick(true);
    EXPECT_EQ(panel->getValueLabel(CabinetEqualizerComponent::frequency, 0).getText(), "40 Hz");
    EXPECT_EQ(panel->getValueLabel(CabinetEqualizerComponent::frequency, 1).getText(), "10.0 KHz");
    EXPECT_EQ(panel->getValueLabel(CabinetEqualizerComponent::gain, 2).getText(), "-9.0 dB");
}

TEST_F(PanelTest, ABandSwitchedOffIsDimmedButKeepsWorking)
{
    const struct
    {
        // The rows 0.5 and 0.49 pin the switching point: a status of 0.5 or more counts as on.
        float status;
        bool on;
    } rows[] = { { 1.0f, true }, { 0.5f, true }, { 0.49f, false }, { 0.0f, false } };
    auto panel = make();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.status);
        set(status(0, 1), row.status);
        panel->handleIdleTick(true);
        for (int band = 0; band < 3; ++band)
        {
            // Only band index 1 is automated. The other two keep their default status of 1, so
            // they must stay lit, which catches dimming applied to the wrong band.
            const bool on = band == 1 ? row.on : true;
            EXPECT_EQ(panel->getPowerButton(band).getToggleState(), on);
            // The button itself stays at full opacity, even when its band is off; only the knobs
            // and read-outs fade.
            EXPECT_EQ(panel->getPowerButton(band).getAlpha(), 1.0f);
            for (const Kind kind : kinds)
            {
                EXPECT_FLOAT_EQ(panel->getKnob(kind, band).getAlpha(), on ? 1.0f : 0.4f);
                EXPECT_FLOAT_EQ(panel->getValueLabel(kind, band).getAlpha(), on ? 1.0f : 0.4f);
                // Dimming is done through opacity alone; a disabled knob would ignore the drag
                // made below.
                EXPECT_TRUE(panel->getKnob(kind, band).isEnabled());
            }
        }
    }
    // Off, its knobs still set the host.
    HostRecorder host(application());
    // The last row left the band off. A negative y moves the mouse up, which raises the value; the
    // default here is 0.2 + 0.05 * 4 = 0.4, so there is room to rise.
    controls_test::pressDragRelease(panel->getKnob(CabinetEqualizerComponent::gain, 1), flags::left, 0.0f, -25.0f);
    const int gain2 = peak(0, CabinetEqualizerComponent::gain, 1);
    EXPECT_GT(value(gain2), defaultOf(gain2));
    EXPECT_EQ(host.events.front(), event("begin", gain2));
    EXPECT_EQ(host.events.back(), event("end", gain2));
}

TEST_F(PanelTest, HostChangesShowAtTheNextIdleTickExceptInALabelBeingEdited)
{
    auto panel = make();
    auto& frequency1 = panel->getKnob(CabinetEqualizerComponent::frequency, 0);
    auto& gain2Label = panel->getValueLabel(CabinetEqualizerComponent::gain, 1);
    const juce::String gain2Before = gain2Label.getText();

    // Automation, a MIDI binding and a preset change all reach the host parameters.
    const int frequency1Index = peak(0, CabinetEqualizerComponent::frequency, 0);
    set(frequency1Index, 1.0f);
    set(peak(0, CabinetEqualizerComponent::gain, 1), 0.75f);
    set(status(0, 2), 0.0f);
    // No tick has run since the changes, so the knob still holds the default of 0.2 and the button
    // below is still on.
    EXPECT_DOUBLE_EQ(frequency1.getValue(), static_cast<double>(defaultOf(frequency1Index)));
    EXPECT_TRUE(panel->getPowerButton(2).getToggleState());

    // The editor opens before the tick, so the same tick has to move the knob to 0.75 and yet
    // leave this label's editor open.
    gain2Label.showEditor();
    ASSERT_TRUE(gain2Label.isBeingEdited());
    panel->handleIdleTick(true);
    EXPECT_DOUBLE_EQ(frequency1.getValue(), 1.0);
    EXPECT_EQ(panel->getValueLabel(CabinetEqualizerComponent::frequency, 0).getText(), "4000 Hz");
    EXPECT_FALSE(panel->getPowerButton(2).getToggleState());
    EXPECT_DOUBLE_EQ(panel->getKnob(CabinetEqualizerComponent::gain, 1).getValue(), 0.75);
    EXPECT_TRUE(gain2Label.isBeingEdited());

    // Passing true discards the editor's text, so nothing typed is written to the host. The next
    // tick then replaces the old read-out with the one for 0.75: -18 + 36 * 0.75 = 9 dB.
    gain2Label.hideEditor(true);
    panel->handleIdleTick(true);
    EXPECT_NE(gain2Label.getText(), gain2Before);
    EXPECT_EQ(gain2Label.getText(), "9.0 dB");

    // Loading a program moves everything the same way.
    application().current().setParameterValue(peak(0, CabinetEqualizerComponent::frequency, 2), 0.0f);
    // The line above changes the stored program, not the host parameter. Reloading carries the
    // value across, and the tick then shows it.
    application().reloadCurrentProgram();
    panel->handleIdleTick(true);
    EXPECT_EQ(panel->getValueLabel(CabinetEqualizerComponent::frequency, 2).getText(), "4.0 KHz");
}

TEST_F(PanelTest, KnobsBracketOneGesturePerDragAndResetToTheHostDefault)
{
    auto panel = make();
    auto& knob = panel->getKnob(CabinetEqualizerComponent::width, 2);
    const int index = peak(0, CabinetEqualizerComponent::width, 2);
    {
        // This parameter's default is 0.2 + 0.05 * 8 = 0.6, so the drag should end near 0.8.
        // Subtracting two converted points cancels the knob's position and leaves only the scaling
        // of its transform. The block ends this recorder before the reset checks start their own.
        HostRecorder host(application());
        // 50 of the panel's pixels up, a fifth of the 250 a full drag takes at scale 1,
        // whatever the knob's drawing transform makes of them in its own coordinates.
        const float up = knob.getLocalPoint(panel.get(), juce::Point<float>(0.0f, -50.0f)).y
                         - knob.getLocalPoint(panel.get(), juce::Point<float>()).y;
        controls_test::pressDragRelease(knob, flags::left, 0.0f, up);
        // Stops the test here if the drag produced too little, since front and back on an empty
        // list would be undefined.
        ASSERT_GE(host.events.size(), 3u);
        EXPECT_EQ(host.events.front(), event("begin", index));
        EXPECT_EQ(host.events.back(), event("end", index));
        for (std::size_t i = 1; i + 1 < host.events.size(); ++i)
            EXPECT_EQ(host.events[i], event("value", index));
        // Within the rounding of the drag distance to whole knob pixels.
        EXPECT_NEAR(value(index), defaultOf(index) + 0.2f, 1e-3);
    }
    for (const bool doubleClick : { true, false })
    {
        SCOPED_TRACE(doubleClick ? "double-click" : "alt+click");
        set(index, 0.9f);
        // The knob has to take over 0.9 first, so that the reset is a real change, from 0.9 back
        // to 0.6.
        panel->handleIdleTick(true);
        HostRecorder host(application());
        if (doubleClick)
            controls_test::doubleClick(knob, flags::left);
        else
            controls_test::pressDragRelease(knob, flags::left | flags::alt, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(value(index), defaultOf(index));
        ASSERT_FALSE(host.events.empty());
        EXPECT_EQ(host.events.front(), event("begin", index));
        EXPECT_EQ(host.events.back(), event("end", index));
    }
}

TEST_F(PanelTest, EveryControlOffersMidiLearnInBothScopes)
{
    auto panel = make(2);
    auto* handler = application().getMidiLearnHandler();
    ASSERT_NE(handler, nullptr);
    // Goes up with each completed learn, so twelve controls in two scopes use the controller
    // numbers 1 to 24 and no message is learned twice.
    int number = 1;
    for (const auto& bound : controlsOf(*panel, 1))
    {
        SCOPED_TRACE(bound.hostIndex);
        const auto& menu = bound.learnable->getConfigurationMenu();
        EXPECT_EQ(menuTexts(menu), (std::vector<juce::String> { "MIDI Learn - Preset", "MIDI Learn - Global", "-" }));
        EXPECT_EQ(bound.learnable->getMidiLearnListener(), &application());
        // Scope 0 is the preset and 1 is global, matching the value that the finished binding
        // reports in its global field.
        for (const int scope : { 0, 1 })
        {
            ASSERT_TRUE(choose(menu, scope == 0 ? "MIDI Learn - Preset" : "MIDI Learn - Global"));
            ASSERT_TRUE(handler->isLearning());
            // Stands in for an incoming controller message: it ends the learning that the menu
            // choice began and returns the resulting binding.
            const MidiBinding learned = handler->completeLearning(
                MidiMessageId { MidiMessageType::CC, static_cast<uint8>(number++) }, true);
            EXPECT_EQ(learned.target, bound.hostIndex);
            EXPECT_EQ(learned.global, scope);
            EXPECT_EQ(learned.min, 0.0f);
            EXPECT_EQ(learned.max, 1.0f);
            EXPECT_TRUE(learned.data.isNull());
            EXPECT_FALSE(learned.tap);
            EXPECT_FALSE(handler->isLearning());
        }
    }
}

TEST_F(PanelTest, PanelIsATranslucentRoundedFillThatLetsPressesThrough)
{
    auto panel = make();
    // The panel's own drawing, without its controls.
    const juce::Image body = Corvane::test::paintInto(564, 200, [&](juce::Graphics& g) { panel->paint(g); });
    // An alpha of 217 out of 255 is about 85 percent. The tolerance of 1 allows for the rounding
    // of colour channels stored multiplied by alpha.
    EXPECT_TRUE(Corvane::test::coloursMatch(body.getPixelAt(10, 100), juce::Colour(25, 25, 25).withAlpha(juce::uint8(217)), 1))
        << lookandfeel_test::rgba(body.getPixelAt(10, 100));
    EXPECT_EQ(body.getPixelAt(0, 0).getAlpha(), 0);      // the rounded corner
    EXPECT_GT(body.getPixelAt(6, 0).getAlpha(), 200);    // where the corner's curve has ended
    EXPECT_EQ(body.getPixelAt(563, 199).getAlpha(), 0);

    juce::Component parent;
    parent.setSize(700, 300);
    // A plain juce::Component starts out invisible, and getComponentAt finds nothing in an
    // invisible one.
    parent.setVisible(true);
    PatternedBackground behind;
    behind.setBounds(parent.getLocalBounds());
    parent.addAndMakeVisible(behind);
    parent.addAndMakeVisible(*panel);
    panel->setTopLeftPosition(50, 50);
    // The panel was added last and lies on top, yet its bare body at (10, 100) must give way to
    // the component behind it. The checks below make sure the controls do not let presses through
    // as well.
    EXPECT_EQ(parent.getComponentAt(50 + 10, 50 + 100), &behind);
    auto& knob = panel->getKnob(CabinetEqualizerComponent::gain, 1);
    // Bounds in the parent include the knob's transform, and adding (50, 50) moves them from the
    // panel's coordinates to the parent's.
    const auto knobCentre = knob.getBoundsInParent().getCentre() + juce::Point<int>(50, 50);
    EXPECT_EQ(parent.getComponentAt(knobCentre), &knob);
    const auto buttonCentre = panel->getPowerButton(0).getBounds().getCentre() + juce::Point<int>(50, 50);
    EXPECT_EQ(parent.getComponentAt(buttonCentre), &panel->getPowerButton(0));
}

TEST_F(PanelTest, ControlsSitAtTheirDesignCentresAtEveryScale)
{
    for (const double scale : { 0.55, 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        auto panel = make(1, scale);
        // Takes the design position and width at scale 1 and multiplies them itself. For the last
        // band's power button at 0.55, x is (42 + 360) * 0.55 = 221.1 and the width 32 * 0.55 =
        // 17.6. Centres may be one pixel off because layout works in whole pixels.
        const auto near = [&](juce::Component& c, int x, int y, double w) {
            const auto b = c.getBoundsInParent().toDouble();
            EXPECT_NEAR(b.getCentreX(), x * scale, 1.0);
            EXPECT_NEAR(b.getCentreY(), y * scale, 1.0);
            EXPECT_NEAR(b.getWidth(), w * scale, 2.0); // transformed bounds enclose whole pixels
        };
        for (int band = 0; band < 3; ++band)
        {
            // Bands repeat every 180 design pixels, so one set of coordinates serves all three.
            near(panel->getPowerButton(band), 42 + 180 * band, 174, 32);
            near(panel->getKnob(CabinetEqualizerComponent::frequency, band), 62 + 180 * band, 70, 128 * 0.3);
            near(panel->getKnob(CabinetEqualizerComponent::gain, band), 102 + 180 * band, 120, 128 * 0.4);
            near(panel->getKnob(CabinetEqualizerComponent::width, band), 142 + 180 * band, 70, 128 * 0.3);
            near(panel->getValueLabel(CabinetEqualizerComponent::frequency, band), 62 + 180 * band, 24, 78);
            near(panel->getValueLabel(CabinetEqualizerComponent::gain, band), 102 + 180 * band, 174, 78);
            near(panel->getValueLabel(CabinetEqualizerComponent::width, band), 142 + 180 * band, 24, 78);
        }
    }
}

TEST_F(PanelTest, Screenshots)
{
    for (const bool band2Off : { false, true })
    {
        SCOPED_TRACE(band2Off);
        set(status(0, 1), band2Off ? 0.0f : 1.0f);
        set(peak(0, CabinetEqualizerComponent::frequency, 1), 0.7f);
        set(peak(0, CabinetEqualizerComponent::gain, 1), 0.8f);
        // Declared before its children, so the panel and background are destroyed first and leave
        // the stage while it still exists.
        juce::Component stage;
        // The panel's 564 by 200 plus a margin of 20 on each side.
        stage.setSize(604, 240);
        PatternedBackground behind;
        behind.setBounds(stage.getLocalBounds());
        stage.addAndMakeVisible(behind);
        auto panel = make();
        stage.addAndMakeVisible(*panel);
        panel->setTopLeftPosition(20, 20);
        panel->handleIdleTick(true);
        const auto pictures = Corvane::test::saveSnapshots(stage, "ui", band2Off ? "cabinet-eq-band2-off" : "cabinet-eq-all-on");
        EXPECT_TRUE(pictures.saved);
        // The pattern shows through the panel, darkened.
        const juce::Colour a = pictures.oneX.getPixelAt(20 + 10, 20 + 100);
        // The two samples lie 20 pixels apart, one tile of the pattern: stage point (30, 120)
        // falls on a blue tile and (50, 120) on a yellow one. An opaque panel would give both the
        // same colour.
        const juce::Colour b = pictures.oneX.getPixelAt(20 + 30, 20 + 100);
        EXPECT_NE(a, b);
        // The blue tile's strongest channel, 190, becomes about 25 * 0.85 + 190 * 0.15 = 50 under
        // the panel, a brightness near 0.2. Uncovered it would be about 0.75.
        EXPECT_LT(a.getBrightness(), 0.4f);
    }
}
