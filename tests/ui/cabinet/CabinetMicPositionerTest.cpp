/*
 * Drives the microphone positioner with hand-made mouse events, host automation and idle ticks,
 * then checks the host parameters, the recorded host events, the undo steps and the listener calls
 * that result. A plain left drag moves X and Y, while ctrl or the right button turns vertical
 * movement into distance or angle. The usual path is to build a bound positioner, set values as
 * the host would, run an idle tick so that the pointer shows them, and press, drag and release
 * from the pointer's centre. Expected places are worked out in design units on a square of 525 and
 * multiplied by the scale.
 */
#include "CabinetFixture.h"

#include "ui/cabinet/CabinetMicPositionerComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace cabinet_test;
using controls_test::mouseEvent;
namespace flags = controls_test::flags;

namespace
{
// Z carries the distance: the ctrl drags below are expected to change this index and to leave X, Y
// and the angle alone.
constexpr int cab1X = HostIndices::cabinets[0].micX, cab1Y = HostIndices::cabinets[0].micY,
              cab1Z = HostIndices::cabinets[0].micZ, cab1Angle = HostIndices::cabinets[0].micAngle;

// Builds the text that expected host events are compared with, so event("begin", 7) gives "begin
// 7".
std::string event(const char* what, int index)
{
    return std::string(what) + " " + std::to_string(index);
}
// A button that selects no drag mode, which separates a press that hits the microphone from a
// press that starts a drag.
constexpr int middle = juce::ModifierKeys::middleButtonModifier;

// Keeps the callbacks in order of arrival, so a test can compare the whole sequence or count one
// kind. The positioner gets a plain pointer to it; as a fixture member it outlives the positioners
// that the test bodies own.
struct RecordingListener : CabinetMicPositionerComponent::MicPositionListener
{
    void micPositionChanged(CabinetMicPositionerComponent*) override { calls.push_back("changed"); }
    void micPositionDragStarted(CabinetMicPositionerComponent*) override { calls.push_back("started"); }
    void micPositionDragEnded(CabinetMicPositionerComponent*) override { calls.push_back("ended"); }
    int count(const char* call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    std::vector<std::string> calls;
};

class PositionerTest : public CabinetTest
{
protected:
    // A positioner of cabinet 1 at a scale, bound as the cabinet view binds it, after its first idle tick.
    std::unique_ptr<CabinetMicPositionerComponent> make(double scale = 1.0, bool bind = true)
    {
        auto p = std::make_unique<CabinetMicPositionerComponent>(application(), "CabinetMicPositionerView");
        // The loop relies on X, Y, distance and angle having consecutive host indices in that
        // order, matching the positioner's local numbers 0 to 3.
        if (bind)
            for (int local = 0; local < 4; ++local)
                p->bindParameter(cab1X + local, local);
        p->addMicPositionListener(&listener);
        // The size is set before the tick because the tick is what gives the pointer its final
        // size and place. Tests that read pointerCentre() straight after make() depend on this
        // order.
        resize(*p, scale);
        p->handleIdleTick(true);
        return p;
    }

    static void resize(juce::Component& c, double scale)
    {
        // Rounds to whole pixels: 525 at scale 2 is 1050, and at scale 0.55 the 288.75 becomes
        // 289.
        const int side = juce::roundToInt(525.0 * scale);
        c.setSize(side, side);
    }

    float value(int index) { return application().parameter(index).getValue(); }
    // Plays the part of the host. The drawn pointer follows at the next idle tick, so tests that
    // press on it afterwards run one first. No undo step is added: the double-click test makes
    // four of these calls and still ends with just the four steps of the reset.
    void set(int index, float v) { application().automate(index, v); }

    static juce::Point<float> pointerCentre(CabinetMicPositionerComponent& p)
    {
        // Given in the positioner's own coordinates, which are the ones the mouse events use.
        return p.getPointer().getBoundsInParent().toFloat().getCentre();
    }

    // Press at a point, drag through the offsets from it, release at the last.
    static void drag(CabinetMicPositionerComponent& p, int rawFlags, juce::Point<float> from,
                     std::initializer_list<juce::Point<float>> offsets)
    {
        p.mouseDown(mouseEvent(p, from, rawFlags, from));
        juce::Point<float> at = from;
        for (const auto& offset : offsets)
        {
            at = from + offset;
            // The press point goes along with every step, so an offset is a distance from the
            // press and not from the step before.
            p.mouseDrag(mouseEvent(p, at, rawFlags, from, 1, true));
        }
        // With no offsets the release is not marked as dragged and stays at the press point, which
        // makes the call a plain click.
        p.mouseUp(mouseEvent(p, at, rawFlags, from, 1, offsets.size() > 0));
    }

    RecordingListener listener;
};

// A point beyond the unit disc moved onto its rim along the line from the
// centre: normalised instead of through angles.
juce::Point<double> rimPoint(double x, double y)
{
    // Maps 0..1 to -1..1 around the centre. The corner (1, 1) becomes X = Y = 1 with length 1.414,
    // and so ends at 0.5 + 0.5 / 1.414 = 0.854 on both axes.
    const double X = 2.0 * x - 1.0, Y = 2.0 * y - 1.0;
    const double length = std::sqrt(X * X + Y * Y);
    // Points on or inside the rim stay as they are. This also keeps the centre, whose length is 0,
    // away from the division below.
    if (length <= 1.0)
        return { x, y };
    return { 0.5 + 0.5 * X / length, 0.5 + 0.5 * Y / length };
}
} // namespace

// Moving down raises the distance but lowers the angle. 40 of the 80 units are half the range, so
// a distance of 0.2 becomes 0.7 and an angle of 0.8 becomes 0.3. Longer drags stop at 0 or 1. The
// last row shows that the right button wins over ctrl when both are held.
TEST_F(PositionerTest, VerticalDragsMoveDistanceAndAngleByEightyDesignUnitsForTheWholeRange)
{
    const struct
    {
        const char* what;
        int flags;
        float designDy; // design units down
        float startDistance, startAngle;
        float distance, angle; // expected
    } rows[] = {
        { "ctrl, half down", flags::left | flags::ctrl, 40.0f, 0.2f, 0.6f, 0.7f, 0.6f },
        { "ctrl, full down", flags::left | flags::ctrl, 80.0f, 0.2f, 0.6f, 1.0f, 0.6f },
        { "ctrl, beyond down", flags::left | flags::ctrl, 200.0f, 0.2f, 0.6f, 1.0f, 0.6f },
        { "ctrl, half up", flags::left | flags::ctrl, -40.0f, 0.7f, 0.6f, 0.2f, 0.6f },
        { "ctrl, full up", flags::left | flags::ctrl, -80.0f, 0.7f, 0.6f, 0.0f, 0.6f },
        { "ctrl, beyond up", flags::left | flags::ctrl, -300.0f, 0.7f, 0.6f, 0.0f, 0.6f },
        { "right, half down", flags::right, 40.0f, 0.3f, 0.8f, 0.3f, 0.3f },
        { "right, full down", flags::right, 80.0f, 0.3f, 0.8f, 0.3f, 0.0f },
        { "right, half up", flags::right, -40.0f, 0.3f, 0.2f, 0.3f, 0.7f },
        { "right, beyond up", flags::right, -120.0f, 0.3f, 0.2f, 0.3f, 1.0f },
        { "left, ctrl and right", flags::left | flags::ctrl | flags::right, 40.0f, 0.3f, 0.8f, 0.3f, 0.3f },
    };
    // At scale 2 the same row moves twice as many pixels and must give the same values, so the 80
    // units grow with the component.
    for (const double scale : { 1.0, 2.0 })
        for (const auto& row : rows)
        {
            SCOPED_TRACE(testing::Message() << row.what << " at scale " << scale);
            auto p = make(scale);
            set(cab1X, 0.4f);
            set(cab1Y, 0.55f);
            set(cab1Z, row.startDistance);
            set(cab1Angle, row.startAngle);
            // Moves the pointer to the automated X and Y, so that the press below starts from
            // where it is now drawn.
            p->handleIdleTick(true);
            const auto dy = static_cast<float>(row.designDy * scale);
            // Two steps show that a value comes from the total offset: 20 and then 40 units add
            // 0.5, not 0.25 + 0.5. The 3 pixels sideways must have no effect.
            drag(*p, row.flags, pointerCentre(*p), { { 0.0f, dy / 2.0f }, { 3.0f, dy } });
            EXPECT_NEAR(value(cab1Z), row.distance, 1e-6);
            EXPECT_NEAR(value(cab1Angle), row.angle, 1e-6);
            // A drag for distance or angle must leave the position alone.
            EXPECT_FLOAT_EQ(value(cab1X), 0.4f);
            EXPECT_FLOAT_EQ(value(cab1Y), 0.55f);
        }
}

// The listener calls and the drag mode are separate: "started" needs a hit on the microphone,
// while "ended" follows a release in both cases here. A listener must therefore cope with an end
// that had no start.
TEST_F(PositionerTest, PressesThatChooseNoDragCallStartAndEndButWriteNothing)
{
    auto p = make();
    set(cab1Z, 0.3f);
    p->handleIdleTick(true);
    // Created after the automation above, so an empty list at the end speaks for the mouse events
    // alone.
    HostRecorder host(application());

    // The middle button on the microphone: started and ended, no mode.
    p->mouseDown(mouseEvent(*p, pointerCentre(*p), middle, pointerCentre(*p)));
    EXPECT_FALSE(p->isDragging());
    // The full comparison also shows that neither the automation nor the idle ticks before it
    // reported "changed".
    EXPECT_EQ(listener.calls, (std::vector<std::string> { "started" }));
    p->mouseDrag(mouseEvent(*p, pointerCentre(*p) + juce::Point<float>(30, 60), middle, pointerCentre(*p), 1, true));
    p->mouseUp(mouseEvent(*p, pointerCentre(*p) + juce::Point<float>(30, 60), middle, pointerCentre(*p), 1, true));
    EXPECT_EQ(listener.calls, (std::vector<std::string> { "started", "ended" }));

    // Beside the microphone: nothing starts, yet the release still ends.
    listener.calls.clear();
    // Well away from the pointer, which sits around (262, 262) and is little more than 100 pixels
    // wide at this distance.
    const juce::Point<float> corner(12.0f, 12.0f);
    p->mouseDown(mouseEvent(*p, corner, flags::left, corner));
    EXPECT_FALSE(p->isDragging());
    p->mouseDrag(mouseEvent(*p, corner + juce::Point<float>(200, 200), flags::left, corner, 1, true));
    p->mouseUp(mouseEvent(*p, corner + juce::Point<float>(200, 200), flags::left, corner, 1, true));
    EXPECT_EQ(listener.calls, (std::vector<std::string> { "ended" }));

    EXPECT_TRUE(host.events.empty());
    EXPECT_FLOAT_EQ(value(cab1Z), 0.3f);
}

// The hit area is the pointer's whole rectangle, corners included, with the left and top edges
// inside and the right and bottom edges outside. For a left edge at 100 and a width of 96, x = 195
// hits and x = 196 does not.
TEST_F(PositionerTest, PointerBoundsDecideWhatAPressHits)
{
    auto p = make();
    const juce::Rectangle<int> b = p->getPointer().getBoundsInParent();
    const struct
    {
        juce::Point<int> at;
        bool hits;
    } rows[] = {
        { b.getTopLeft(), true },
        { b.getBottomRight() - juce::Point<int>(1, 1), true },
        { { b.getRight(), b.getCentreY() }, false },
        { { b.getCentreX(), b.getBottom() }, false },
        { b.getTopLeft() - juce::Point<int>(1, 0), false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.at.x << "," << row.at.y);
        const auto at = row.at.toFloat();
        p->mouseDown(mouseEvent(*p, at, flags::left, at));
        EXPECT_EQ(p->isDragging(), row.hits);
        // Ends the press before the next row, so a mode left over from a hit cannot make a miss
        // look like one.
        p->mouseUp(mouseEvent(*p, at, flags::left, at));
        EXPECT_FALSE(p->isDragging());
    }
}

// The pointer goes where the mouse is, limited first to the square of travel and then to the disc
// inside it. The rows end in the disc, between disc and square, and outside both.
TEST_F(PositionerTest, PositionDragsFollowTheMouseAndStayOnTheDisc)
{
    const struct
    {
        const char* what;
        double designX, designY; // where the mouse ends, in design units
    } rows[] = {
        { "inside the disc", 300.0, 200.0 },
        { "inside the square, outside the disc", 450.0, 450.0 },
        { "beyond the square to the right", 600.0, 100.0 },
        { "far beyond the upper left", -4000.0, -900.0 },
        { "straight below", 262.0, 1000.0 },
    };
    for (const double scale : { 1.0, 2.0 })
        for (const auto& row : rows)
        {
            SCOPED_TRACE(testing::Message() << row.what << " at scale " << scale);
            auto p = make(scale);
            const auto from = pointerCentre(*p);
            // Whole pixels, as the mouse delivers them.
            const juce::Point<float> to(static_cast<float>(std::round(row.designX * scale)),
                                        static_cast<float>(std::round(row.designY * scale)));
            // The halfway step must leave no trace: the expected values depend on the last mouse
            // position alone.
            drag(*p, flags::left, from, { (from + to) / 2.0f - from, to - from });

            const double px = std::round(row.designX * scale) / scale, py = std::round(row.designY * scale) / scale;
            // The travel starts 52.5 units in and is 420 long. For 450 this gives (450 - 52.5) /
            // 420 = 0.946 on both axes, which lies outside the disc and is pulled back to 0.854.
            // Limiting comes before the pull to the rim; the other order would change the
            // direction for a mouse outside the square.
            const double x = juce::jlimit(0.0, 1.0, (px - 52.5) / 420.0), y = juce::jlimit(0.0, 1.0, (py - 52.5) / 420.0);
            const auto expected = rimPoint(x, y);
            EXPECT_NEAR(value(cab1X), expected.x, 1e-5);
            EXPECT_NEAR(value(cab1Y), expected.y, 1e-5);
            const double X = 2.0 * value(cab1X) - 1.0, Y = 2.0 * value(cab1Y) - 1.0;
            // Checks the rule itself, apart from the expected point: the stored pair lies on the
            // disc but for float rounding.
            EXPECT_LE(std::sqrt(X * X + Y * Y), 1.0 + 1e-5);
        }
}

// Values must stay finite and within 0..1 for huge and NaN coordinates, and when the component
// changes size between two steps of one drag.
TEST_F(PositionerTest, HostileMousePositionsAndResizesMidDragGiveValuesInRange)
{
    auto p = make(1.0);
    const auto from = pointerCentre(*p);
    const float huge = 1.0e9f, nan = std::numeric_limits<float>::quiet_NaN();
    const juce::Point<float> positions[] = { { -huge, -huge }, { huge, -3.0f }, { 5.0f, huge }, { nan, 10.0f },
                                             { -1.0e6f, 1.0e6f }, { 0.0f, 0.0f } };
    for (const int mode : { flags::left, flags::left | flags::ctrl, flags::right })
    {
        p->mouseDown(mouseEvent(*p, from, mode, from));
        double scale = 1.0;
        for (const auto& at : positions)
        {
            p->mouseDrag(mouseEvent(*p, at, mode, from, 1, true));
            // Steps through 1, 0.55, 2 and back to 1. The exact comparisons hold because scale is
            // assigned from these same literals and is not computed.
            scale = scale == 1.0 ? 0.55 : (scale == 0.55 ? 2.0 : 1.0);
            resize(*p, scale);
            // All four are read after both the drag step and the resize, so a bad write from
            // either would show.
            for (const int index : { cab1X, cab1Y, cab1Z, cab1Angle })
            {
                EXPECT_TRUE(std::isfinite(value(index)));
                EXPECT_GE(value(index), 0.0f);
                EXPECT_LE(value(index), 1.0f);
            }
        }
        p->mouseUp(mouseEvent(*p, from, mode, from, 1, true));
        resize(*p, 1.0);
        p->handleIdleTick(true);
    }

    // A positioner squeezed to nothing mid-drag writes nothing rather than dividing by zero.
    p->mouseDown(mouseEvent(*p, pointerCentre(*p), flags::left | flags::ctrl, pointerCentre(*p)));
    p->setSize(0, 0);
    // Read after the shrink and before the drag, so the comparison covers just the step made at
    // size 0.
    const float before = value(cab1Z);
    p->mouseDrag(mouseEvent(*p, { 0.0f, 40.0f }, flags::left | flags::ctrl, { 0.0f, 0.0f }, 1, true));
    EXPECT_EQ(value(cab1Z), before);
    p->mouseUp(mouseEvent(*p, { 0.0f, 40.0f }, flags::left | flags::ctrl, { 0.0f, 0.0f }, 1, true));
}

// A gesture opens with the first change of a parameter and closes at the release, however many
// steps lie between. The blocks share one positioner and one undo history, so the undo counts run
// on from block to block.
TEST_F(PositionerTest, ADragIsOneGesturePerMovedParameterAndOneUndoStepEach)
{
    auto p = make();
    auto& undo = application().getUndoRedoHandler();
    // The counts below are absolute and need an empty history to start from.
    ASSERT_EQ(undo.getNumActions(), 0);

    {
        HostRecorder host(application());
        const auto from = pointerCentre(*p);
        // X and Y both change in all four steps, which gives four value events for either one.
        drag(*p, flags::left, from, { { 10, 5 }, { 20, 12 }, { 30, 20 }, { 41, 33 } });
        const std::vector<std::string> expected {
            // The first step opens both.
            event("begin", cab1X), event("value", cab1X), event("begin", cab1Y), event("value", cab1Y),
            event("value", cab1X), event("value", cab1Y), event("value", cab1X), event("value", cab1Y),
            event("value", cab1X), event("value", cab1Y),
            // The release closes them.
            event("end", cab1X), event("end", cab1Y),
        };
        EXPECT_EQ(host.events, expected);
        // One call per step, not per parameter: eight value events but four notifications.
        EXPECT_EQ(listener.count("changed"), 4);
        EXPECT_EQ(undo.getNumActions(), 2);
    }
    {
        HostRecorder host(application());
        // 10, 20 and 30 of 80 units set the distance to 0.125, 0.25 and 0.375.
        drag(*p, flags::left | flags::ctrl, pointerCentre(*p), { { 0, 10 }, { 0, 20 }, { 0, 30 } });
        const std::vector<std::string> expected { event("begin", cab1Z), event("value", cab1Z), event("value", cab1Z),
                                                  event("value", cab1Z), event("end", cab1Z) };
        EXPECT_EQ(host.events, expected);
        EXPECT_EQ(undo.getNumActions(), 3);
    }
    {
        // A press and release without a drag, and a drag that moves nothing.
        HostRecorder host(application());
        set(cab1Angle, 0.0f);
        // Drops whatever the automation above recorded, leaving the list to the two mouse actions.
        host.events.clear();
        drag(*p, flags::left, pointerCentre(*p), {});
        // The angle does not react to sideways movement, and the vertical offset stays below one
        // pixel, so no value changes and no gesture may open.
        drag(*p, flags::right, pointerCentre(*p), { { 0, 0 }, { 5, -0.2f } });
        EXPECT_TRUE(host.events.empty());
        EXPECT_EQ(undo.getNumActions(), 3);
    }
    // The drag's undo steps bring back the values from before it, one parameter each.
    ASSERT_TRUE(undo.undo());
    // Undo runs backwards, so the distance from the second drag returns first. It goes to 0, not
    // to the 0.25 of the step before the last.
    EXPECT_FLOAT_EQ(value(cab1Z), 0.0f);
    ASSERT_TRUE(undo.undo());
    ASSERT_TRUE(undo.undo());
    // Compared after both remaining steps, so the order in which X and Y return does not matter.
    EXPECT_FLOAT_EQ(value(cab1X), 0.5f);
    EXPECT_FLOAT_EQ(value(cab1Y), 0.5f);
}

// The reset writes the parameters one after the other, each with its own begin, value and end, so
// each can be undone alone. The listener hears of it once, and without a start or an end.
TEST_F(PositionerTest, DoubleClickOnTheMicrophoneResetsAllFourAsFourGestures)
{
    auto p = make();
    set(cab1X, 0.3f);
    set(cab1Y, 0.6f);
    set(cab1Z, 0.7f);
    set(cab1Angle, 0.9f);
    p->handleIdleTick(true);
    HostRecorder host(application());
    const auto at = pointerCentre(*p);
    // The double-click is sent alone, without the presses and releases that come with a real one,
    // so the events below are those of the reset.
    p->mouseDoubleClick(mouseEvent(*p, at, flags::left, at, 2));
    std::vector<std::string> expected;
    for (const int index : { cab1X, cab1Y, cab1Z, cab1Angle })
        for (const char* what : { "begin", "value", "end" })
            expected.push_back(event(what, index));
    EXPECT_EQ(host.events, expected);
    // The defaults are the middle for X and Y and 0 for distance and angle.
    EXPECT_EQ(host.values, (std::vector<float> { 0.5f, 0.5f, 0.0f, 0.0f }));
    EXPECT_EQ(listener.calls, (std::vector<std::string> { "changed" }));
    EXPECT_EQ(application().getUndoRedoHandler().getNumActions(), 4);

    // Beside the microphone a double-click does nothing.
    host.events.clear();
    p->mouseDoubleClick(mouseEvent(*p, { 5, 5 }, flags::left, { 5, 5 }, 2));
    EXPECT_TRUE(host.events.empty());
}

// Covers the states between the steps: the press alone sets the flag, movement keeps it and the
// release clears it.
TEST_F(PositionerTest, DraggingHoldsFromAPressWithAModeToItsRelease)
{
    auto p = make();
    const auto at = pointerCentre(*p);
    EXPECT_FALSE(p->isDragging());
    p->mouseDown(mouseEvent(*p, at, flags::left, at));
    EXPECT_TRUE(p->isDragging());
    p->mouseDrag(mouseEvent(*p, at + juce::Point<float>(4, 4), flags::left, at, 1, true));
    EXPECT_TRUE(p->isDragging());
    p->mouseUp(mouseEvent(*p, at + juce::Point<float>(4, 4), flags::left, at, 1, true));
    EXPECT_FALSE(p->isDragging());
}

// Construction and layout place the pointer without reading the host; the idle tick brings in the
// values. The drawn width is 192 units times 0.5 at distance 0, 0.625 at 0.5 and 0.75 at 1, which
// gives 96, 120 and 144.
TEST_F(PositionerTest, PointerStartsCentredAndTakesItsSizeAndPlaceOnTheIdleTick)
{
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        // The application is shared by both scales, and the first pass leaves automated values
        // behind, so they are put back here.
        for (const int index : { cab1X, cab1Y, cab1Z, cab1Angle })
            set(index, defaultOf(index));
        CabinetMicPositionerComponent p(application(), "CabinetMicPositionerView");
        // Before any binding, and before any idle tick: the centre, at the design size.
        EXPECT_EQ(p.getPointer().getName(), "PointerComponent");
        // 166 + 192 / 2 = 262, the middle of 525 cut to a whole unit.
        EXPECT_EQ(p.getPointer().getBoundsInParent(), juce::Rectangle<int>(166, 166, 192, 192));
        resize(p, scale);
        for (int local = 0; local < 4; ++local)
            p.bindParameter(cab1X + local, local);
        EXPECT_TRUE(p.getPointer().getTransform().isIdentity());

        // The first tick applies distance 0: 96 design units wide.
        p.handleIdleTick(true);
        auto bounds = p.getPointer().getBoundsInParent().toDouble();
        EXPECT_NEAR(bounds.getWidth(), 96.0 * scale, 1.0);
        EXPECT_NEAR(bounds.getCentreX(), 262.0 * scale, 1.0);
        EXPECT_NEAR(bounds.getCentreY(), 262.0 * scale, 1.0);

        // Automation shows at the next tick, not before; along the disc projection.
        set(cab1Z, 1.0f);
        set(cab1X, 1.0f);
        set(cab1Y, 1.0f);
        set(cab1Angle, 0.5f);
        // Still the width for distance 0, although the host already holds 1.
        EXPECT_NEAR(p.getPointer().getBoundsInParent().getWidth(), 96.0 * scale, 1.0);
        p.handleIdleTick(true);
        bounds = p.getPointer().getBoundsInParent().toDouble();
        EXPECT_NEAR(bounds.getWidth(), 144.0 * scale, 1.0);
        const auto rim = rimPoint(1.0, 1.0);
        // X = Y = 1 is drawn on the rim: 52.5 + 420 x 0.854 = 410.99, cut to 410 before scaling,
        // so 820 at scale 2.
        EXPECT_NEAR(bounds.getCentreX(), std::trunc(52.5 + 420.0 * rim.x) * scale, 1.0);
        EXPECT_NEAR(bounds.getCentreY(), std::trunc(52.5 + 420.0 * rim.y) * scale, 1.0);
        EXPECT_EQ(p.getPointer().getKnob().frameForValue(), 64); // trunc (129 x 0.5)

        // Host values at the ends of their range keep it on the disc.
        set(cab1X, 0.0f);
        set(cab1Y, 0.5f);
        p.handleIdleTick(true);
        // (0, 0.5) lies exactly on the rim and is not moved: 52.5 is cut to 52.
        EXPECT_NEAR(p.getPointer().getBoundsInParent().toDouble().getCentreX(), 52.0 * scale, 1.0);
    }
}

// A parameter that is not bound, or bound to an index that does not exist, must not stop the
// others from working.
TEST_F(PositionerTest, UnboundOrMissingParametersReadAsTheMiddleAndTakeNoWrites)
{
    {
        // Distance unbound: a ctrl drag writes nothing (a debug build would assert in the binder).
        CabinetMicPositionerComponent p(application(), "CabinetMicPositionerView");
        p.bindParameter(cab1X, 0);
        p.bindParameter(cab1Y, 1);
        p.bindParameter(cab1Angle, 3);
        // The component keeps the size it was constructed with, so the pixel widths below are
        // design units.
        p.handleIdleTick(true);
        HostRecorder host(application());
        const auto at = pointerCentre(p);
        drag(p, flags::left | flags::ctrl, at, { { 0, 20 }, { 0, 40 } });
        EXPECT_TRUE(host.events.empty());
        // The distance reads as 0.5: the pointer is drawn 0.625 times its design size.
        EXPECT_NEAR(p.getPointer().getBoundsInParent().getWidth(), 120.0, 1.0);
        p.mouseDoubleClick(mouseEvent(p, at, flags::left, at, 2));
        // Three events for each of the three bound parameters. The ctrl drag before it left the
        // list empty, so all nine belong to the reset.
        EXPECT_EQ(host.events.size(), 9u); // X, Y and the angle
    }
    {
        // X and Y unbound: layout centres the pointer whatever the host holds.
        set(cab1X, 0.9f);
        CabinetMicPositionerComponent p(application(), "CabinetMicPositionerView");
        p.bindParameter(cab1Z, 2);
        p.bindParameter(cab1Angle, 3);
        resize(p, 2.0);
        // No idle tick runs here; the resize alone places the pointer, at 262 x 2 = 524.
        EXPECT_EQ(p.getPointer().getBoundsInParent().getCentre(), juce::Point<int>(524, 524));
    }
    {
        // X bound beyond the application's parameters: reads 0.5, writes nothing.
        CabinetMicPositionerComponent p(application(), "CabinetMicPositionerView");
        p.bindParameter(5000, 0);
        p.bindParameter(cab1Y, 1);
        p.bindParameter(cab1Z, 2);
        p.bindParameter(cab1Angle, 3);
        set(cab1Y, 0.5f);
        p.handleIdleTick(true);
        EXPECT_NEAR(pointerCentre(p).x, 262.0f, 1.0f);
        HostRecorder host(application());
        // The mouse moves on both axes, yet just Y may open a gesture.
        drag(p, flags::left, pointerCentre(p), { { 60, 60 } });
        EXPECT_EQ(host.events,
                  (std::vector<std::string> { event("begin", cab1Y), event("value", cab1Y), event("end", cab1Y) }));
    }
}

// Saves pictures of three settings and checks a few pixels, enough to notice an empty or
// single-coloured drawing but not a wrong detail.
TEST_F(PositionerTest, Screenshots)
{
    const struct
    {
        const char* name;
        float x, y, distance, angle;
    } shots[] = {
        { "cabinet-mic-centre", 0.5f, 0.5f, 0.0f, 0.0f },
        { "cabinet-mic-rim-far", 1.0f, 0.5f, 1.0f, 0.0f },
        { "cabinet-mic-turned", 0.3f, 0.35f, 0.4f, 0.7f },
    };
    for (const auto& shot : shots)
    {
        SCOPED_TRACE(shot.name);
        auto p = make();
        set(cab1X, shot.x);
        set(cab1Y, shot.y);
        set(cab1Z, shot.distance);
        set(cab1Angle, shot.angle);
        // make() ran its tick before the values were set, so the picture needs another one to show
        // them.
        p->handleIdleTick(true);
        const auto pictures = Corvane::test::saveSnapshots(*p, "ui", shot.name);
        EXPECT_TRUE(pictures.saved);
        EXPECT_FALSE(Corvane::test::isOneColour(pictures.oneX));
        // The speaker fills the middle; the corners outside it stay clear.
        EXPECT_EQ(pictures.oneX.getPixelAt(2, 2).getAlpha(), 0);
        // The double-size picture has its middle row at 525, so this point lies near the left edge
        // at mid-height, where the speaker must be opaque.
        EXPECT_EQ(pictures.twoX.getPixelAt(100, 525).getAlpha(), 255);
    }
}
