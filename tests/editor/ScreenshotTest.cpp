/*
 * Paints the editor into images at several scales and checks sizes, regions and hit testing,
 * leaving PNG files for a look by eye. The usual round closes the editor, writes the scaling
 * factor to the session, opens it again, ticks it and paints it. What a control draws is found by
 * painting with it shown and hidden and taking the box of differing pixels. Boxes gathered at
 * scales 1 and 2 are then compared and must double within a few pixels. Tests that need a native
 * window put the editor on the desktop and take it off again.
 */
#include "MainEditorFixture.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "support/PeerInput.h"
#include "support/UiPainting.h"
#include "framework/midi/MidiSpecialFunction.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "views/pedalboard/PedalboardProgramSelectorTableItem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <map>
#include <vector>

using namespace EditorTest;

namespace
{
// Indexed by the view number given to showView, 0 to 4, so the order here must follow those
// numbers; the names also go into the picture files and the failure texts.
const char* const viewNames[] = { "stompboxes", "amplifier", "cabinet", "equalizer", "effects" };

// More than one colour inside the rectangle of the picture.
bool holdsSeveralColours(const juce::Image& image, juce::Rectangle<int> area)
{
    // The clipped image refers to the same pixels and drops what lies outside the picture, so an
    // area running over the edge is cut to fit.
    return ! Corvane::test::isOneColour(image.getClippedImage(area));
}

// The box around every pixel that differs between two pictures of one size.
juce::Rectangle<int> differingBox(const juce::Image& a, const juce::Image& b)
{
    // Starts inside out, so the first differing pixel sets all four edges. If (3, 5) and (7, 6)
    // differ, left is 3, right 7, top 5 and bottom 6.
    int left = a.getWidth(), top = a.getHeight(), right = -1, bottom = -1;
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    // Walks the size of the first picture, so the second must be at least as large.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pa.getPixelColour(x, y) != pb.getPixelColour(x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A right edge still at -1 means that no pixel differed and gives an empty box. The edges are
    // inclusive, hence the + 1: columns 3 to 7 are 5 wide.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
}

// A coarse look at three bands of the 1600 by 900 design: rows 0 to 79, 80 to 839 and 840 to 899.
// It catches a band left blank, not a wrong picture.
void checkRegions(const juce::Image& shot, double scale, const std::string& what)
{
    // Cuts to whole pixels, as the tests do for the window's own size: at 0.55 the width is 880,
    // the top bar is 44 high and the footer starts at row 462.
    const auto s = [scale](int v) { return static_cast<int>(v * scale); };
    EXPECT_TRUE(holdsSeveralColours(shot, { 0, 0, s(1600), s(80) })) << what << ": top bar";
    EXPECT_TRUE(holdsSeveralColours(shot, { 0, s(80), s(1600), s(760) })) << what << ": view";
    EXPECT_TRUE(holdsSeveralColours(shot, { 0, s(840), s(1600), s(60) })) << what << ": footer";
}

// Starts from the component's own local bounds, so it may sit at any depth below the editor, and
// transforms on the way are taken into account.
juce::Rectangle<int> inEditor(Editor& e, const juce::Component& c)
{
    return e.getLocalArea(&c, c.getLocalBounds());
}

// The parts of a slot view, in the editor, that show beside and below an open
// selector where none of the footer's controls or meters lie.
std::vector<juce::Rectangle<int>> stripsAroundTheSelector(Editor& e, const juce::Component& view,
                                                          const juce::Component& selector)
{
    const auto area = inEditor(e, view);
    const auto bounds = inEditor(e, selector);
    // Two lower limits: the footer's view buttons for the strip below the selector, the meters for
    // the strips beside it. Beyond them the footer's own parts would add colours and take the
    // clicks.
    const int footerTop = inEditor(e, e.getFooter().getViewButton(0)).getY();
    const int meterTop = inEditor(e, e.getFooter().getMeter(FooterComponent::input1Meter)).getY();
    std::vector<juce::Rectangle<int>> around;
    // Without this test a selector reaching down to the buttons would give a strip of no height.
    if (bounds.getBottom() < std::min(area.getBottom(), footerTop))
        around.push_back(juce::Rectangle<int>::leftTopRightBottom(area.getX(), bounds.getBottom(), area.getRight(),
                                                                  std::min(area.getBottom(), footerTop)));
    // The selector is centred, so a gap on the left means one on the right and both strips are
    // added together. A selector as wide as the view adds neither.
    if (bounds.getX() > area.getX())
    {
        around.push_back(juce::Rectangle<int>::leftTopRightBottom(area.getX(), area.getY(), bounds.getX(), meterTop));
        around.push_back(juce::Rectangle<int>::leftTopRightBottom(bounds.getRight(), area.getY(), area.getRight(),
                                                                  meterTop));
    }
    return around;
}

// An open pedalboard, rack or model selector over the stompbox or effects
// view: shrunk as a whole to the part of the view the footer's level meters
// leave clear, at the top, centred, its edges and close button reached by a
// click, and the rest of the view above the editor's bottom band covered by
// the backdrop, painted in one colour and taking the clicks that would reach
// the controls beneath.
void checkOpenSelector(Editor& e, juce::Component& view, Corvane::juce_ext::AudioApplicationEditor& selector,
                       juce::Component& closeButton, const SelectorBackdrop& backdrop)
{
    // getComponentAt gives the deepest component at a point, so a hit on something inside the
    // target counts as reaching it.
    const auto reaches = [&](juce::Point<int> at, juce::Component& target) {
        juce::Component* hit = e.getComponentAt(at);
        return hit == &target || target.isParentOf(hit);
    };
    ASSERT_TRUE(selector.isShowing());
    const auto area = inEditor(e, view);
    const auto bounds = inEditor(e, selector);
    EXPECT_TRUE(area.contains(bounds)) << bounds.toString() << " in " << area.toString();
    EXPECT_EQ(bounds.getY(), area.getY()) << "at the top";
    EXPECT_NEAR(bounds.getCentreX(), area.getCentreX(), 1);
    // The tolerance of 0.01 takes up the rounding to whole pixels; a marked stretch in one
    // direction would go past it.
    EXPECT_NEAR(static_cast<double>(bounds.getWidth()) / bounds.getHeight(),
                static_cast<double>(selector.getBaseWidth()) / selector.getBaseHeight(), 0.01)
        << "shrunk as a whole";

    // The meters stand over the editor's sides, above every view.
    int clearLeft = area.getX(), clearRight = area.getRight();
    // Narrows the clear span from the side on which a meter's centre lies. In a view from 100 to
    // 1500 with meters ending at 180 and starting at 1420, 1240 pixels stay clear and the selector
    // must be 1216 to 1240 wide.
    for (int m = 0; m < FooterComponent::numMeters; ++m)
    {
        const auto meter = inEditor(e, e.getFooter().getMeter(static_cast<FooterComponent::Meter>(m)));
        EXPECT_FALSE(meter.intersects(bounds)) << "meter " << m << " at " << meter.toString() << " over "
                                               << bounds.toString();
        if (meter.getCentreX() < area.getCentreX())
            clearLeft = std::max(clearLeft, meter.getRight());
        else
            clearRight = std::min(clearRight, meter.getX());
    }
    EXPECT_LE(bounds.getWidth(), clearRight - clearLeft);
    EXPECT_GE(bounds.getWidth(), 0.98 * (clearRight - clearLeft)) << "no narrower than it must be";
    const int middle = bounds.getCentreY();
    // One pixel in from either edge; getRight() lies just past the last column, so - 2 gives the
    // last but one.
    EXPECT_TRUE(reaches({ bounds.getX() + 1, middle }, selector)) << "its left edge";
    EXPECT_TRUE(reaches({ bounds.getRight() - 2, middle }, selector)) << "its right edge";
    EXPECT_TRUE(reaches(inEditor(e, closeButton).getCentre(), closeButton)) << "its close button";

    // The editor's bottom band runs on under the footer's labels as it does
    // beside the view; above it the backdrop covers all of the view.
    ASSERT_TRUE(backdrop.isVisible());
    const auto covered = inEditor(e, backdrop);
    // The band begins at 840 of 900 design rows: in a window 495 high that is row 462.
    const int bandTop = static_cast<int>(std::lround(840.0 * e.getHeight() / 900));
    // Putting in the view's bottom edge leaves left, top and right to compare here; the bottom is
    // checked on the next line with a pixel to spare.
    EXPECT_EQ(covered.withBottom(area.getBottom()), area) << covered.toString();
    EXPECT_NEAR(covered.getBottom(), std::min(area.getBottom(), bandTop), 1) << "over the editor's bottom band";
    const auto around = stripsAroundTheSelector(e, view, selector);
    // With no strips the loop below would pass without having looked at anything.
    EXPECT_FALSE(around.empty()) << "some of the view shows beside the selector";
    const juce::Image shot = Corvane::test::paintComponent(e, 1.0f);
    for (const auto& strip : around)
    {
        // A control showing through the backdrop would bring in a second colour.
        EXPECT_TRUE(Corvane::test::isOneColour(shot.getClippedImage(strip))) << strip.toString() << " shows the view";
        EXPECT_EQ(e.getComponentAt(strip.getCentre()), &backdrop) << "a click at " << strip.getCentre().toString();
    }
}

// Counts the presses that reach a component or any component inside it.
struct PressCounter : juce::MouseListener
{
    // A listener added with the nested flag hears presses on the children as well, which is how
    // the zoom test uses this.
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

} // namespace

TEST_F(MainEditorTest, EachModuleViewAtTheDesignSize)
{
    Editor& e = openEditor();
    // Sets the design size outright instead of going through the scaling factor.
    e.setSize(1600, 900);
    for (int view = 0; view < 5; ++view)
    {
        e.showView(view);
        e.onIdle();
        const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(e, "editor", viewNames[view]);
        EXPECT_TRUE(shots.saved);
        ASSERT_EQ(shots.oneX.getBounds(), juce::Rectangle<int>(0, 0, 1600, 900));
        // The second picture has twice the pixels each way, hence the factor 2 for checkRegions,
        // which counts in pixels.
        ASSERT_EQ(shots.twoX.getBounds(), juce::Rectangle<int>(0, 0, 3200, 1800));
        checkRegions(shots.oneX, 1.0, viewNames[view]);
        checkRegions(shots.twoX, 2.0, viewNames[view]);
    }
}

TEST_F(MainEditorTest, TheDefaultViewAtTheSmallestAndLargestScale)
{
    for (const double scale : { 0.55, 2.0 })
    {
        // openEditor hands back an editor that is already open, so without this close the new
        // factor would be set but no editor made with it. When nothing is open it returns at once.
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        e.onIdle();
        const juce::Image shot = Corvane::test::paintComponent(e, 1.0f);
        // 880 by 495 at the smallest scale and 3200 by 1800 at the largest.
        ASSERT_EQ(shot.getWidth(), static_cast<int>(1600 * scale));
        ASSERT_EQ(shot.getHeight(), static_cast<int>(900 * scale));
        const juce::String name = scale < 1.0 ? "window-0.55" : "window-2";
        ASSERT_TRUE(Corvane::test::writePng(shot, Corvane::test::testArtefactsFolder().getChildFile("editor").getChildFile(name + ".png")));
        checkRegions(shot, scale, name.toStdString());
    }
}

// Hiding one control changes only pixels within its own bounds, and twice as
// far across at twice the scale.
TEST_F(MainEditorTest, EachControlPaintsOnlyWithinItsBounds)
{
    using Pick = std::function<juce::Component&(Editor&)>;
    // Functions instead of pointers, because each scale has an editor of its own and a pointer
    // into the first would dangle in the second.
    const struct
    {
        const char* name;
        Pick child;
    } controls[] = {
        { "preset selector", [](Editor& e) -> juce::Component& { return e.getPresetSelector(); } },
        { "previous", [](Editor& e) -> juce::Component& { return e.getPreviousButton(); } },
        { "next", [](Editor& e) -> juce::Component& { return e.getNextButton(); } },
        { "save", [](Editor& e) -> juce::Component& { return e.getSaveButton(); } },
        { "routing selector", [](Editor& e) -> juce::Component& { return e.getRoutingSelector(); } },
        { "routing lock", [](Editor& e) -> juce::Component& { return e.getRoutingLockButton(); } },
        { "resize", [](Editor& e) -> juce::Component& { return e.getResizeButton(); } },
        { "logo", [](Editor& e) -> juce::Component& { return e.getLogoButton(); } },
        { "settings", [](Editor& e) -> juce::Component& { return e.getSettingsButton(); } },
        { "MIDI", [](Editor& e) -> juce::Component& { return e.getMidiButton(); } },
        { "tuner", [](Editor& e) -> juce::Component& { return e.getTunerButton(); } },
        { "shown view", [](Editor& e) -> juce::Component& { return *e.getModuleView(e.getActiveView()); } },
        { "footer", [](Editor& e) -> juce::Component& { return e.getFooter(); } },
    };
    std::map<std::string, juce::Rectangle<int>> boxes[2];
    for (const double scale : { 1.0, 2.0 })
    {
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        e.onIdle();
        const juce::Image all = Corvane::test::paintComponent(e, 1.0f);
        for (const auto& c : controls)
        {
            juce::Component& child = c.child(e);
            child.setVisible(false);
            const juce::Image without = Corvane::test::paintComponent(e, 1.0f);
            // Shown again at once, so that the one full picture taken before the loop still holds
            // for the next control in the list.
            child.setVisible(true);
            const juce::Rectangle<int> box = differingBox(all, without);
            EXPECT_FALSE(box.isEmpty()) << c.name << " paints nothing at " << scale;
            // The bounds count from the child's parent and the box from the editor, so this relies
            // on the two sharing a top left corner. Two pixels of slack are given on each side.
            EXPECT_TRUE(child.getBounds().expanded(2).contains(box))
                << c.name << " at " << scale << ": " << box.toString() << " outside " << child.getBounds().toString();
            // Index 0 holds the boxes at scale 1 and index 1 those at scale 2.
            boxes[scale > 1.0 ? 1 : 0][c.name] = box;
        }
    }
    for (const auto& c : controls)
    {
        const juce::Rectangle<int> one = boxes[0][c.name], two = boxes[1][c.name];
        // Sizes alone are compared here, not positions: a control 50 wide at scale 1 may be 96 to
        // 104 wide at scale 2.
        EXPECT_NEAR(two.getWidth(), 2 * one.getWidth(), 4) << c.name;
        EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 4) << c.name;
    }
}

// The height of the caption text over a knob of the amplifier at a point of
// its design space: the rows in which its light print shows.
int captionHeight(const juce::Image& shot, juce::Rectangle<int> hosted, juce::Point<int> knob)
{
    // One factor from the height serves both directions. With the hosted editor 450 high it is
    // 0.5, and for the knob at (439, 589) the searched area runs from (204, 263) to (234, 276),
    // counted from the hosted editor's corner.
    const double s = hosted.getHeight() / 900.0;
    const auto at = [&](int x, int y) {
        return juce::Point<int>(hosted.getX() + static_cast<int>(x * s), hosted.getY() + static_cast<int>(y * s));
    };
    // Above the ring of dots around the knob, below the panel's top edge.
    const auto area = juce::Rectangle<int>(at(knob.x - 30, knob.y - 62), at(knob.x + 30, knob.y - 36));
    // Pixels brighter than 0.6 count as print, and the height of the box around them is the
    // result. The area must stay clear of other light parts, or the box would grow to take them
    // in.
    const juce::Rectangle<int> ink = Corvane::test::boundsOfPixels(
        shot.getClippedImage(area), [](juce::Colour c) { return c.getBrightness() > 0.6f; });
    return ink.getHeight();
}

// The amplifier view hosts the amplifier's own editor, which scales with the
// window: its captions readable from the default scale of 0.75 on, and the
// head clear of the footer's level meters at the editor's sides.
TEST_F(MainEditorTest, TheAmplifierViewAndItsEditorAtFourScales)
{
    // Keyed by the scale as a double; the lookups at the end find their entries because they use
    // the same literals as the loop.
    std::map<double, juce::Rectangle<int>> boxes;
    for (const double scale : { 0.55, 0.75, 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        e.showView(Editor::amplifierView);
        e.onIdle();
        auto* hosted = e.getAmplifierView().getHostedEditor();
        // Looked up anew in each round, through the editor just opened and after its view is
        // shown.
        ASSERT_NE(hosted, nullptr);
        const juce::Image all = Corvane::test::paintComponent(e, 1.0f);
        const juce::String name = "amplifier-view-" + juce::String(scale);
        ASSERT_TRUE(Corvane::test::writePng(
            all, Corvane::test::testArtefactsFolder().getChildFile("editor").getChildFile(name + ".png")));
        checkRegions(all, scale, name.toStdString());
        hosted->setVisible(false);
        const juce::Image without = Corvane::test::paintComponent(e, 1.0f);
        hosted->setVisible(true);
        const juce::Rectangle<int> box = differingBox(all, without);
        // The hosted editor's bounds count from its parent, taken here to be the amplifier view,
        // and are carried over to the editor's coordinates to match the box.
        const auto bounds = e.getLocalArea(&e.getAmplifierView(), hosted->getBounds());
        EXPECT_FALSE(box.isEmpty()) << "the amplifier's editor paints nothing";
        EXPECT_TRUE(bounds.expanded(2).contains(box)) << box.toString() << " outside " << bounds.toString();
        EXPECT_TRUE(holdsSeveralColours(all, box));
        for (int m = 0; m < FooterComponent::numMeters; ++m)
        {
            const auto meter = inEditor(e, e.getFooter().getMeter(static_cast<FooterComponent::Meter>(m)));
            // Tests the pixels that the hosted editor changed and not its bounds, so a transparent
            // margin may lie under a meter.
            EXPECT_FALSE(meter.intersects(box)) << "meter " << m << " at " << meter.toString() << " over the head "
                                                << box.toString();
        }
        if (scale >= 0.75)
        {
            for (const juce::Point<int> knob : { juce::Point<int>(439, 589), juce::Point<int>(806, 589),
                                                 juce::Point<int>(1108, 589) })
            {
                // The least height is cut to a whole number: 6 rows at 0.75, 8 at 1 and 16 at 2.
                EXPECT_GE(captionHeight(all, bounds, knob), static_cast<int>(8 * scale))
                    << "the caption over the knob at " << knob.toString();
            }
        }
        boxes[scale] = box;
    }
    const auto one = boxes[1.0], two = boxes[2.0];
    // Position and size both have to double: a left edge at 100 may land between 198 and 202.
    EXPECT_NEAR(two.getX(), 2 * one.getX(), 2);
    EXPECT_NEAR(two.getY(), 2 * one.getY(), 2);
    EXPECT_NEAR(two.getWidth(), 2 * one.getWidth(), 2);
    EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 2);
}

// The model selector open over the amplifier view, once with the amplifier's
// cards and once with the stompbox filler's ten category buttons.
TEST_F(MainEditorTest, TheModelSelectorOpenOverTheAmplifierView)
{
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        // Gives the editor a native window; the call at the end of the round takes it away again
        // before the editor is closed.
        e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        e.setVisible(true);
        e.showView(Editor::amplifierView);
        AmplifierComponent& view = e.getAmplifierView();
        const juce::String suffix = "-" + juce::String(scale) + ".png";
        const auto folder = Corvane::test::testArtefactsFolder().getChildFile("editor");

        // Calls the handler directly, so it has run when this line is done, where triggerClick
        // would post a message first.
        view.getModelButton().onClick();
        e.onIdle();
        dispatchPendingMessages();
        ASSERT_TRUE(view.getModelSelector().isVisible());
        const juce::Image amp = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(amp, folder.getChildFile("amplifier-selector" + suffix)));
        const auto s = [scale](int v) { return static_cast<int>(v * scale); };
        // Covers the left third of the width in rows 180 to 419 of the design: one card's place
        // and not the whole selector.
        EXPECT_TRUE(holdsSeveralColours(amp, { 0, s(180), s(533), s(240) })) << "the amplifier's card";
        view.getModelSelector().close();
        dispatchPendingMessages();

        // A second selector on this stack, laid out for another slot type and lent to the view for
        // one picture. It is taken out again below while it still exists.
        ModelSelectorComponent stompboxes(app(), Praxel::Slot::Stompbox1,
                                          ModelSelectorLayout::make(4, ModelSelectorLayout::stompboxCategories));
        // Added without being shown, so the bounds are set before it becomes visible.
        view.addChildComponent(stompboxes);
        stompboxes.setBounds(view.getModelSelector().getBounds());
        stompboxes.setVisible(true);
        // Ticked by hand, as the editor did not make this selector and is not ticked here.
        stompboxes.handleIdleTick(true);
        const juce::Image pedals = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(pedals, folder.getChildFile("stompbox-selector" + suffix)));
        EXPECT_TRUE(holdsSeveralColours(pedals, { s(390), s(140), s(880), s(40) })) << "the second row of buttons";
        view.removeChildComponent(&stompboxes);
        e.removeFromDesktop();
    }
}

// The pedalboard-program selector open over the stompbox view with slot
// editing unlocked, and a drag in progress with its preview.
TEST_F(MainEditorTest, ThePedalboardSelectorAndADragOverAnUnlockedStompboxView)
{
    const juce::File blocks = Corvane::juce_ext::toJuce(PluginProperties::getBlockPresetsFolder());
    const juce::File folder = blocks.getChildFile("Stompbox");
    // Presets left by an earlier test would move the cards along, and the card looked at below is
    // found by its column.
    blocks.deleteRecursively();
    ASSERT_TRUE(folder.createDirectory());
    // Writes one preset as JSON with a numbered entry per model: a single "Comp" gives {"Stompbox
    // 1": { "Model": "Comp" }}. The index plus one makes the slot number, and a comma goes before
    // every entry but the first.
    const auto write = [&](const juce::String& name, const juce::StringArray& models) {
        juce::String text = "{";
        for (int i = 0; i < models.size(); ++i)
            text << (i > 0 ? ", " : "") << "\"Stompbox " << (i + 1) << "\": { \"Model\": \"" << models[i] << "\" }";
        ASSERT_TRUE(folder.getChildFile(name + ".block").replaceWithText(text + "}"));
    };
    write("Five in a row", { "Zuza", "Comp", "Scream", "Rattus", "Comp" });
    write("Clean boost", { "Comp" });
    write("Lead", { "Zuza", "Scream", "Comp", "Rattus" });
    write("My rock board", { "Scream", "Rattus" });
    write("Squash and fuzz", { "Comp", "Rattus", "Zuza" });

    std::map<double, juce::Rectangle<int>> cards;
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        e.setVisible(true);
        e.showView(Editor::stompboxView);
        StompboxesComponent& view = e.getStompboxesView();
        view.setSlotEditingLocked(false);
        e.onIdle();
        const juce::String suffix = "-" + juce::String(scale) + ".png";
        const auto out = Corvane::test::testArtefactsFolder().getChildFile("editor");

        view.getLoadButton().onClick();
        auto& selector = view.getProgramSelector();
        ASSERT_TRUE(selector.isVisible());
        selector.handleIdleTick(true);
        const juce::Image open = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(open, out.getChildFile("pedalboard-selector" + suffix)));
        // Columns count from 1 and rows from 0, so this is the second card of the first row.
        auto* card = selector.getGrid().getCellComponent(2, 0);
        ASSERT_NE(card, nullptr);
        // Kept as a rectangle in editor coordinates, since the first round's card and editor are
        // gone by the time of the comparison.
        cards[scale] = e.getLocalArea(card->getParentComponent(), card->getBounds());
        EXPECT_TRUE(holdsSeveralColours(open, cards[scale]));
        selector.close();
        dispatchPendingMessages();

        // Stompbox 1's editor on its way to the third slot.
        SlotContentComponent& content = view.getContent();
        auto* dragged = content.getHostedEditor(0);
        ASSERT_NE(dragged, nullptr);
        // Takes a point in the content's coordinates and turns it into the dragged editor's,
        // because a mouse event carries its position relative to its component. With down false no
        // button is held, which makes it a release.
        const auto event = [&](juce::Point<int> at, bool down) {
            const auto local = dragged->getLocalPoint(&content, at).toFloat();
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local,
                                    down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                         : juce::ModifierKeys(),
                                    1.0f, 0.0f, 0.0f, 0.0f, 0.0f, dragged, dragged, now, local, now, 1, false);
        };
        // A third of a slot's width left of the middle of slot 3: for slots 300 wide, 100 pixels
        // off centre and still 50 inside the slot.
        const auto target = content.getSlotBounds(2).getCentre() - juce::Point<int>(content.getSlotBounds(0).getWidth() / 3, 0);
        // Given straight to the content and not through the window, so the picture below catches
        // the drag half done without a real pointer.
        content.mouseDown(event(dragged->getBounds().getCentre(), true));
        content.mouseDrag(event(target, true));
        const juce::Image dragging = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(dragging, out.getChildFile("pedalboard-drag" + suffix)));
        checkRegions(dragging, scale, "drag");
        // Let go over the first slot, where the drag began, and not at the target.
        content.mouseUp(event(content.getSlotBounds(0).getCentre(), false));
        view.setSlotEditingLocked(true);
        e.removeFromDesktop();
    }
    const auto one = cards[1.0], two = cards[2.0];
    EXPECT_NEAR(two.getX(), 2 * one.getX(), 2);
    EXPECT_NEAR(two.getY(), 2 * one.getY(), 2);
    EXPECT_NEAR(two.getWidth(), 2 * one.getWidth(), 2);
    EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 2);
    blocks.deleteRecursively();
}

// The pedalboard and rack selectors are designed 1600 wide, wider than the
// stompbox and effects views they open over: each shrinks as a whole to its
// view's part clear of the level meters, so its close button and every card's
// buttons can be clicked, and the rest of the view goes black.
TEST_F(MainEditorTest, ThePedalboardAndRackSelectorsFitTheirViewsAtThreeScales)
{
    const juce::File blocks = Corvane::juce_ext::toJuce(PluginProperties::getBlockPresetsFolder());
    blocks.deleteRecursively();
    // Five presets for either type: one more than the four columns counted below, so the first row
    // is full.
    for (const auto type : { Praxel::Slot::Type::Stompbox, Praxel::Slot::Type::Effect })
        for (const char* name : { "Clean boost", "Five in a row", "Lead", "My rock board", "Squash and fuzz" })
            ASSERT_TRUE(app().controller.saveBlockPreset(type, name).ok) << name;

    const struct
    {
        int view;
        const char* name;
        bool rack;
    } shown[] = { { Editor::stompboxView, "pedalboard-selector-fit", false },
                  { Editor::effectsView, "rack-selector-fit", true } };
    // Both views' Load buttons, with slot editing unlocked.
    const auto open = [](auto& v) {
        // A generic lambda, because the two views need only share these method names. It returns a
        // pointer so that either view's selector fits the one variable below.
        v.setSlotEditingLocked(false);
        v.getLoadButton().onClick();
        return &v.getProgramSelector();
    };
    // Filled in the pedalboard rounds alone and compared after the last scale.
    std::map<double, float> searchFontHeights, noResultsFontHeights, modelNoResultsFontHeights;
    for (const double scale : { 0.55, 1.0, 2.0 })
        for (const auto& s : shown)
        {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(scale));
            closeEditor();
            setSession(Text::guiScalingFactor, Corvane::Variant(scale));
            Editor& e = openEditor();
            e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
            e.setVisible(true);
            e.showView(s.view);
            // Both arms of the choice need one type, hence the casts to the common base.
            juce::Component* view = s.rack ? static_cast<juce::Component*>(&e.getEffectsView())
                                           : static_cast<juce::Component*>(&e.getStompboxesView());
            PedalboardProgramSelectorComponent* selector =
                s.rack ? open(e.getEffectsView()) : open(e.getStompboxesView());
            juce::Button& load = s.rack ? e.getEffectsView().getLoadButton() : e.getStompboxesView().getLoadButton();
            juce::Button& save = s.rack ? e.getEffectsView().getSaveButton() : e.getStompboxesView().getSaveButton();
            e.onIdle();
            dispatchPendingMessages();
            ASSERT_TRUE(selector->isVisible());
            selector->handleIdleTick(true);

            const auto area = view->getLocalBounds();
            const auto inView = [&](juce::Component& c) { return view->getLocalArea(&c, c.getLocalBounds()); };
            // Reached by a click: the editor finds it under its own centre.
            const auto clickable = [&](juce::Component& c) {
                // Stricter than the check of a selector's edges: the button itself must be hit, so
                // a component lying over it or inside it at that point fails.
                return e.getComponentAt(e.getLocalPoint(&c, c.getLocalBounds().getCentre())) == &c;
            };
            const SelectorBackdrop& backdrop =
                s.rack ? e.getEffectsView().getSelectorBackdrop() : e.getStompboxesView().getSelectorBackdrop();
            checkOpenSelector(e, *view, *selector, selector->getCloseButton(), backdrop);
            EXPECT_TRUE(selector->getBounds().contains(inView(selector->getCloseButton())));
            // They would peek out under the shrunk selector.
            EXPECT_FALSE(load.isVisible());
            EXPECT_FALSE(save.isVisible());

            auto& grid = selector->getGrid();
            int cards = 0;
            for (int column = 1; column <= grid.getLayout().columns; ++column)
            {
                auto* card = dynamic_cast<PedalboardProgramSelectorTableItem*>(grid.getCellComponent(column, 0));
                ASSERT_NE(card, nullptr) << "card " << column;
                ++cards;
                for (juce::Button* button : { &card->getRenameButton(), &card->getDeleteButton() })
                {
                    ASSERT_TRUE(button->isShowing()) << "card " << column;
                    EXPECT_TRUE(area.contains(inView(*button))) << "card " << column << ": " << inView(*button).toString();
                    EXPECT_TRUE(clickable(*button)) << "card " << column;
                }
            }
            // The loop runs to the layout's own column count, so this also pins that count to
            // four.
            EXPECT_EQ(cards, 4);
            if (! s.rack)
            {
                searchFontHeights[scale] = selector->getSearchBar().getFont().getHeight();
                noResultsFontHeights[scale] = selector->getNoResultsLabel().getFont().getHeight();
            }

            // The smallest scale is checked like the others but not written out as a picture.
            if (scale != 0.55)
            {
                const juce::Image shot = Corvane::test::paintComponent(e, 1.0f);
                ASSERT_TRUE(Corvane::test::writePng(shot, Corvane::test::testArtefactsFolder()
                                                              .getChildFile("editor")
                                                              .getChildFile(juce::String(s.name) + "-"
                                                                            + juce::String(scale) + ".png")));
            }
            selector->close();
            dispatchPendingMessages();
            // Hidden while the selector was open, the two buttons must be back once it is closed.
            EXPECT_TRUE(load.isVisible());
            EXPECT_TRUE(save.isVisible());

            // The model selector, 1600 wide as well, over the first slot.
            SlotContentComponent& content = s.rack ? static_cast<SlotContentComponent&>(e.getEffectsView().getContent())
                                                   : e.getStompboxesView().getContent();
            // Posted as a message, unlike the direct handler calls above, so the dispatch comes
            // before the look at the selector.
            content.getSlotNameButton(0).triggerClick();
            dispatchPendingMessages();
            ModelSelectorComponent& models = content.getModelSelector();
            ASSERT_TRUE(models.isVisible());
            models.handleIdleTick(true);
            {
                SCOPED_TRACE("the model selector");
                // The view's one backdrop must serve this selector as it served the other.
                checkOpenSelector(e, *view, models, models.getCloseButton(), backdrop);
            }
            EXPECT_TRUE(clickable(models.getSortButton())) << "the model selector's sort button";
            if (! s.rack)
                modelNoResultsFontHeights[scale] = models.getNoResultsLabel().getFont().getHeight();
            EXPECT_FALSE(load.isVisible()) << "over the model selector";
            EXPECT_FALSE(save.isVisible()) << "over the model selector";
            for (int column = 1; column <= models.getGrid().getLayout().columns; ++column)
            {
                // A column may have no model card, so an empty cell is passed over and the cards
                // that exist have to lie within the view.
                if (auto* card = models.getGrid().getCellComponent(column, 0))
                {
                    EXPECT_TRUE(area.contains(inView(*card))) << "model card " << column;
                }
            }
            if (scale != 0.55)
            {
                ASSERT_TRUE(Corvane::test::writePng(Corvane::test::paintComponent(e, 1.0f),
                                                    Corvane::test::testArtefactsFolder()
                                                        .getChildFile("editor")
                                                        .getChildFile(juce::String(s.name).replace("-selector", "-model-selector")
                                                                      + "-" + juce::String(scale) + ".png")));
            }
            models.close();
            dispatchPendingMessages();
            EXPECT_TRUE(load.isVisible());
            e.removeFromDesktop();
        }
    // The search text shrinks and grows with the popup, as its caption does.
    EXPECT_NEAR(searchFontHeights[2.0], 2.0f * searchFontHeights[1.0], 0.5f);
    // The tolerance is half a unit: a font 20 high at scale 1 must be 10.5 to 11.5 high here and
    // 39.5 to 40.5 at scale 2.
    EXPECT_NEAR(searchFontHeights[0.55], 0.55f * searchFontHeights[1.0], 0.5f);
    // So does the note that nothing matches, in either selector.
    for (auto* heights : { &noResultsFontHeights, &modelNoResultsFontHeights })
    {
        EXPECT_NEAR((*heights)[2.0], 2.0f * (*heights)[1.0], 0.5f);
        EXPECT_NEAR((*heights)[0.55], 0.55f * (*heights)[1.0], 0.5f);
    }
    // The presets are files outside the application, so they would still be there for the next
    // test.
    blocks.deleteRecursively();
}

// A zoom change while a selector is open lays it out again at the new size,
// still fitted to its view clear of the meters, with the backdrop over the
// rest: both selectors over both views, from one time to twice and to the
// smallest size. A click on the backdrop then closes the selector and reaches
// nothing beneath it.
TEST_F(MainEditorTest, AnOpenSelectorFitsItsViewAgainWhenTheZoomChanges)
{
    const juce::File blocks = Corvane::juce_ext::toJuce(PluginProperties::getBlockPresetsFolder());
    blocks.deleteRecursively();
    for (const auto type : { Praxel::Slot::Type::Stompbox, Praxel::Slot::Type::Effect })
        for (const char* name : { "Clean boost", "Lead", "My rock board" })
            ASSERT_TRUE(app().controller.saveBlockPreset(type, name).ok) << name;

    // Every pairing of view and selector kind: rack picks the view, models the kind.
    const struct
    {
        int view;
        const char* name;
        bool rack;
        bool models;
    } cases[] = { { Editor::stompboxView, "pedalboard-selector-zoomed", false, false },
                  { Editor::stompboxView, "pedalboard-model-selector-zoomed", false, true },
                  { Editor::effectsView, "rack-selector-zoomed", true, false },
                  { Editor::effectsView, "rack-model-selector-zoomed", true, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(1.0));
        Editor& e = openEditor();
        e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        e.setVisible(true);
        e.showView(c.view);
        StompboxesComponent& stomps = e.getStompboxesView();
        EffectsComponent& rack = e.getEffectsView();
        juce::Component& view = c.rack ? static_cast<juce::Component&>(rack) : stomps;
        SlotContentComponent& content =
            c.rack ? static_cast<SlotContentComponent&>(rack.getContent()) : stomps.getContent();
        PedalboardProgramSelectorComponent& programs = c.rack ? rack.getProgramSelector() : stomps.getProgramSelector();
        const SelectorBackdrop& backdrop = c.rack ? rack.getSelectorBackdrop() : stomps.getSelectorBackdrop();
        ModelSelectorComponent& models = content.getModelSelector();
        // checkOpenSelector needs the base width and height as well as the bounds, so both kinds
        // are passed through the base class that has them.
        Corvane::juce_ext::AudioApplicationEditor& selector =
            c.models ? static_cast<Corvane::juce_ext::AudioApplicationEditor&>(models) : programs;
        juce::Component& closeButton =
            c.models ? static_cast<juce::Component&>(models.getCloseButton()) : programs.getCloseButton();
        // The model selector opens from a slot's name button through a posted click, the others by
        // a direct handler call; the dispatch below covers both.
        if (c.models)
            content.getSlotNameButton(0).triggerClick();
        else if (c.rack)
            rack.getLoadButton().onClick();
        else
            stomps.getLoadButton().onClick();
        dispatchPendingMessages();
        ASSERT_TRUE(selector.isVisible());

        for (const double scale : { 2.0, 0.55 })
        {
            SCOPED_TRACE(scale);
            // Resizes the open editor instead of opening another, to 3200 by 1800 and then 880 by
            // 495, so the references taken above stay in use throughout.
            e.setSize(static_cast<int>(1600 * scale), static_cast<int>(900 * scale));
            e.onIdle();
            dispatchPendingMessages();
            ASSERT_TRUE(selector.isVisible());
            selector.handleIdleTick(true);
            checkOpenSelector(e, view, selector, closeButton, backdrop);
            // Three presets were saved for either type, so the first three columns have cards. The
            // model selector is left to the general check.
            if (! c.models)
                for (int column = 1; column <= 3; ++column)
                {
                    auto* card = dynamic_cast<PedalboardProgramSelectorTableItem*>(
                        programs.getGrid().getCellComponent(column, 0));
                    ASSERT_NE(card, nullptr) << "card " << column;
                    const auto rename = inEditor(e, card->getRenameButton());
                    EXPECT_TRUE(inEditor(e, programs).contains(rename)) << "card " << column << ": " << rename.toString();
                    EXPECT_EQ(e.getComponentAt(rename.getCentre()), &card->getRenameButton()) << "card " << column;
                }
            ASSERT_TRUE(Corvane::test::writePng(Corvane::test::paintComponent(e, 1.0f),
                                                Corvane::test::testArtefactsFolder()
                                                    .getChildFile("editor")
                                                    .getChildFile(juce::String(c.name) + "-" + juce::String(scale)
                                                                  + ".png")));
        }

        // Without the backdrop, the press that closes the selector would go
        // on to the module editors beneath it.
        const auto around = stripsAroundTheSelector(e, view, selector);
        // front() needs a strip to take. The window is at its smallest here, after the last round
        // of the loop, and the point is worked out at that size.
        ASSERT_FALSE(around.empty());
        const juce::Point<int> at = around.front().getCentre();
        ASSERT_EQ(e.getComponentAt(at), &backdrop) << at.toString();
        PressCounter beneath;
        // The flag makes the counter hear presses on everything inside the content. It is removed
        // again before the checks, as it lives on this stack.
        content.addMouseListener(&beneath, true);
        // Sent to the editor at a point and not to the backdrop, so the hit testing decides who
        // gets it.
        Corvane::test::clickThroughPeer(e, at);
        dispatchPendingMessages();
        content.removeMouseListener(&beneath);
        EXPECT_FALSE(selector.isVisible()) << "a click on the backdrop closes it";
        EXPECT_FALSE(selector.isCurrentlyModal());
        EXPECT_FALSE(backdrop.isVisible()) << "it goes with the selector";
        EXPECT_EQ(beneath.presses, 0) << "the click at " << at.toString() << " went on to the view";
        e.removeFromDesktop();
    }
    blocks.deleteRecursively();
}

// The cabinet view in both processing modes: both selectors, the two knob
// arcs and the blend or pan sliders paint where they stand, and twice as large
// at twice the scale.
TEST_F(MainEditorTest, TheCabinetViewInMixAndPanModeAtThreeScales)
{
    using Pick = std::function<std::vector<juce::Component*>(CabinetComponent&)>;
    // Makes a picker for one slot. The number is captured by value, because the inner function is
    // stored in the table and called long after this one has returned.
    const auto knobsOf = [](int slot) {
        return Pick([slot](CabinetComponent& v) {
            std::vector<juce::Component*> knobs;
            for (auto& knob : v.getSlot(slot).knobs)
                knobs.push_back(&knob);
            return knobs;
        });
    };
    // mix and pan tell in which mode a region is looked for: the blend slider in mix mode alone,
    // the pan sliders in pan mode alone.
    const struct
    {
        const char* name;
        bool mix, pan;
        Pick parts;
    } regions[] = {
        { "cabinet selector 1", true, true, [](CabinetComponent& v) { return std::vector<juce::Component*> { &v.getSlot(0).internalCabinetSelector }; } },
        { "cabinet selector 2", true, true, [](CabinetComponent& v) { return std::vector<juce::Component*> { &v.getSlot(1).internalCabinetSelector }; } },
        { "IR selector 1", true, true, [](CabinetComponent& v) { return std::vector<juce::Component*> { &v.getSlot(0).externalIRSelector }; } },
        { "IR selector 2", true, true, [](CabinetComponent& v) { return std::vector<juce::Component*> { &v.getSlot(1).externalIRSelector }; } },
        { "knob arc 1", true, true, knobsOf(0) },
        { "knob arc 2", true, true, knobsOf(1) },
        { "blend slider", true, false, [](CabinetComponent& v) { return std::vector<juce::Component*> { &v.getBlendSlider() }; } },
        { "pan sliders", false, true, [](CabinetComponent& v) { return std::vector<juce::Component*> { &v.getSlot(0).panSlider, &v.getSlot(1).panSlider }; } },
    };
    std::map<std::string, juce::Rectangle<int>> boxes[2];
    for (const bool mix : { true, false })
        for (const double scale : { 0.55, 1.0, 2.0 })
        {
            const std::string mode = mix ? "mix" : "pan";
            SCOPED_TRACE(mode + " at " + std::to_string(scale));
            closeEditor();
            setSession(Text::guiScalingFactor, Corvane::Variant(scale));
            // The program is set up before the editor opens, the first slot with an internal
            // cabinet and the second with an external one.
            ASSERT_TRUE(app().setProgramMetadata(Text::cab1Model, Corvane::Variant("4X12 TOLLAN 69V T12M - DYN 7")).ok);
            ASSERT_TRUE(app().setProgramMetadata(Text::cab1Type, Corvane::Variant(Text::cabTypeInternal)).ok);
            ASSERT_TRUE(app().setProgramMetadata(Text::cab2Type, Corvane::Variant(Text::cabTypeExternal)).ok);
            // Parameter 974 selects the mode, 0 for mix and 1 for pan; values given this way are
            // normalised to the range 0 to 1.
            app().getParameters()[974]->setValueNotifyingHost(mix ? 0.0f : 1.0f);
            app().getParameters()[262]->setValueNotifyingHost(0.3f);
            app().getParameters()[954]->setValueNotifyingHost(0.25f);
            Editor& e = openEditor();
            // On screen, so that the microphone positioners follow the program too.
            e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
            e.setVisible(true);
            e.showView(Editor::cabinetView);
            CabinetComponent& view = e.getCabinetView();
            // Asked for by hand before the ticks, so that the selectors follow the models set
            // above when the picture is taken.
            view.refreshCabinetSelectors();
            e.onIdle();
            view.handleIdleTick(true);

            const juce::Image all = Corvane::test::paintComponent(e, 1.0f);
            const juce::String name = "cabinet-" + juce::String(mode) + "-" + juce::String(scale);
            ASSERT_TRUE(Corvane::test::writePng(
                all, Corvane::test::testArtefactsFolder().getChildFile("editor").getChildFile(name + ".png")));
            checkRegions(all, scale, name.toStdString());

            for (const auto& region : regions)
            {
                if (! (mix ? region.mix : region.pan))
                    continue;
                const std::vector<juce::Component*> parts = region.parts(view);
                juce::Rectangle<int> bounds;
                for (juce::Component* part : parts)
                {
                    // The parts of a region are hidden together, so one more picture is enough,
                    // and the allowed area is the union of their boxes, gaps included.
                    bounds = bounds.isEmpty() ? e.getLocalArea(&view, part->getBoundsInParent())
                                              : bounds.getUnion(e.getLocalArea(&view, part->getBoundsInParent()));
                    part->setVisible(false);
                }
                const juce::Image without = Corvane::test::paintComponent(e, 1.0f);
                for (juce::Component* part : parts)
                    part->setVisible(true);
                const juce::Rectangle<int> box = differingBox(all, without);
                EXPECT_FALSE(box.isEmpty()) << region.name << " paints nothing";
                EXPECT_TRUE(bounds.expanded(2).contains(box)) << region.name << ": " << box.toString() << " outside "
                                                              << bounds.toString();
                EXPECT_TRUE(holdsSeveralColours(all, box)) << region.name;
                // Stored under names like "mix knob arc 1", so the modes do not overwrite each
                // other. The 0.55 boxes are checked on the spot and not kept.
                if (scale >= 1.0)
                    boxes[scale > 1.0 ? 1 : 0][mode + " " + region.name] = box;
            }
            e.removeFromDesktop();
        }
    // Seven regions apply in either mode, which makes 14 entries to compare.
    for (const auto& [region, one] : boxes[0])
    {
        const juce::Rectangle<int> two = boxes[1][region];
        EXPECT_NEAR(two.getX(), 2 * one.getX(), 2) << region;
        EXPECT_NEAR(two.getY(), 2 * one.getY(), 2) << region;
        EXPECT_NEAR(two.getWidth(), 2 * one.getWidth(), 2) << region;
        EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 2) << region;
    }
}

namespace
{
// The starting rig (Comp, Scream, Zuza and Rattus; Chorus, Dual Delay and
// Reverb) with its second stompbox and second effect taken out, which show empty.
void fillSlotViewsButOne(PraxelAudioApplication& app)
{
    // Removing one module leaves exactly one empty slot per view only when all were filled before,
    // and the slot view test counts on that number.
    for (int slot = 0; slot < 4; ++slot)
        ASSERT_NE(app.controller.getSlotInstance(slot), nullptr) << slot;
    for (int slot = Praxel::Slot::Effect1; slot <= Praxel::Slot::Effect3; ++slot)
        ASSERT_NE(app.controller.getSlotInstance(slot), nullptr) << slot;
    app.controller.removeSlotModule(Praxel::Slot::Stompbox2);
    app.controller.removeSlotModule(Praxel::Slot::Effect2);
}

// What hiding the control changes in the editor's picture: inside the
// control's drawn bounds, and not one colour.
juce::Rectangle<int> regionOf(Editor& e, juce::Component& control, const juce::Image& all, const std::string& what)
{
    // The picture passed in must show the control and be taken since the last change, or other
    // differences would widen the box. The control is visible again on return.
    control.setVisible(false);
    const juce::Image without = Corvane::test::paintComponent(e, 1.0f);
    control.setVisible(true);
    const juce::Rectangle<int> box = differingBox(all, without);
    // getBoundsInParent includes the control's own transform, which getBounds would leave out.
    const auto drawn = e.getLocalArea(control.getParentComponent(), control.getBoundsInParent());
    EXPECT_FALSE(box.isEmpty()) << what << " paints nothing";
    EXPECT_TRUE(drawn.expanded(2).contains(box)) << what << ": " << box.toString() << " outside " << drawn.toString();
    EXPECT_TRUE(holdsSeveralColours(all, box)) << what;
    return box;
}

void expectDoubled(const std::map<double, juce::Rectangle<int>>& boxes, const std::string& what)
{
    // at() throws when a scale was not recorded, where the map's index operator would insert an
    // empty box that passes as its own double.
    const auto one = boxes.at(1.0), two = boxes.at(2.0);
    EXPECT_NEAR(two.getX(), 2 * one.getX(), 2) << what;
    EXPECT_NEAR(two.getY(), 2 * one.getY(), 2) << what;
    EXPECT_NEAR(two.getWidth(), 2 * one.getWidth(), 2) << what;
    EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 2) << what;
}
} // namespace

// The stompbox, equaliser and effects views at the smallest, the design and
// the largest scale, each hosted editor and each equaliser control painting
// only its own region, which doubles with the scale.
TEST_F(MainEditorTest, TheSlotViewsAndTheEqualiserAtThreeScales)
{
    std::map<std::string, std::map<double, juce::Rectangle<int>>> boxes;
    for (const double scale : { 0.55, 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        closeEditor();
        // A new application for each scale: the filler below expects a full rig and would fail on
        // one whose modules were already removed. The editor goes first, as in the fixture's
        // destructor.
        application.reset();
        fillSlotViewsButOne(app());
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        // On screen where there is one, so the ticks reach the shown view and its editors.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        {
            e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
            e.setVisible(true);
        }
        const auto folder = Corvane::test::testArtefactsFolder().getChildFile("editor");
        const juce::String suffix = "-" + juce::String(scale) + ".png";

        struct Shown
        {
            int view;
            const char* name;
            SlotContentComponent* content;
        };
        // Built inside the loop because the content pointers belong to this round's editor.
        for (const Shown shown : { Shown { Editor::stompboxView, "stompbox-view", &e.getStompboxesView().getContent() },
                                   Shown { Editor::effectsView, "effects-view", &e.getEffectsView().getContent() } })
        {
            SCOPED_TRACE(shown.name);
            e.showView(shown.view);
            e.onIdle();
            const juce::Image all = Corvane::test::paintComponent(e, 1.0f);
            ASSERT_TRUE(Corvane::test::writePng(all, folder.getChildFile(shown.name + suffix)));
            checkRegions(all, scale, shown.name);
            int hosted = 0;
            for (int i = 0; i < shown.content->getSlotCount(); ++i)
            {
                auto* editor = shown.content->getHostedEditor(i);
                // The emptied slot hosts no editor; the count below makes sure that it is the only
                // one.
                if (editor == nullptr)
                    continue;
                ++hosted;
                const std::string what = std::string(shown.name) + " slot " + std::to_string(i + 1);
                boxes[what][scale] = regionOf(e, *editor, all, what);
            }
            EXPECT_EQ(hosted, shown.content->getSlotCount() - 1) << "all slots but the empty one";
        }

        e.showView(Editor::equalizerView);
        e.onIdle();
        EqualizerComponent& eq = e.getEqualizerView();
        const juce::Image all = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(all, folder.getChildFile("equalizer-view" + suffix)));
        checkRegions(all, scale, "equalizer-view");
        for (int band = 0; band < EqualizerComponent::numBands; ++band)
        {
            const std::string what = "band " + std::to_string(band + 1);
            boxes[what][scale] = regionOf(e, eq.getBandSlider(band), all, what);
        }
        boxes["master"][scale] = regionOf(e, eq.getMasterKnob(), all, "master");
        boxes["power"][scale] = regionOf(e, eq.getPowerButton(), all, "power");
        // Does nothing when the editor was not put on the desktop.
        e.removeFromDesktop();
    }
    // The boxes at 0.55 are in the map as well, but they were checked by regionOf alone.
    for (const auto& [what, byScale] : boxes)
        expectDoubled(byScale, what);
}

// A slot's settings menu as the user sees it over the stompbox view.
TEST_F(MainEditorTest, ASlotSettingsMenuOnScreen)
{
    if (! juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        GTEST_SKIP() << "needs a display";
    fillSlotViewsButOne(app());
    Editor& e = openEditor();
    e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    e.setVisible(true);
    e.showView(Editor::stompboxView);
    e.onIdle();
    auto& content = e.getStompboxesView().getContent();
    juce::PopupMenu shown = content.getSettingsMenu(0);
    // Returns at once with the menu open, so the code below can find and paint it.
    shown.showMenuAsync(juce::PopupMenu::Options()
                                                 .withTargetComponent(&content.getSettingsArea(0))
                                                 .withItemThatMustBeVisible(0)
                                                 .withMinimumWidth(128)
                                                 .withMaximumNumColumns(28));
    // Taken at once: without a window manager the menu may close at its first
    // check of which process is in front.
    juce::Component* menu = nullptr;
    // The menu's window is not handed back, so it is looked for among the desktop's visible
    // components other than the editor; if there were several, the last would be taken.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent(i); c != &e && c->isVisible())
            menu = c;
    ASSERT_NE(menu, nullptr) << "the menu did not show";
    const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(*menu, "editor", "slot-settings-menu");
    EXPECT_TRUE(shots.saved);
    EXPECT_TRUE(holdsSeveralColours(shots.oneX, shots.oneX.getBounds()));
    EXPECT_GE(menu->getWidth(), 128);
    juce::PopupMenu::dismissAllActiveMenus();
    // Gives the dismissed menu 100 ms of messages to go away before the editor leaves the desktop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    e.removeFromDesktop();
}

// The MIDI popup on both tabs with a controller, a program-change and an
// unassigned row, and the tags popup with every mandatory field marked: each
// over the dimmed editor, twice as large at twice the scale.
TEST_F(MainEditorTest, TheMidiAndTagsPopupsAtTwoScales)
{
    using Midi = Corvane::MidiMessageType;
    Corvane::MidiLearnHandler& handler = *app().getMidiLearnHandler();
    const auto bind = [&handler](int scope, int target, int type, int number, float min, float max, bool tap) {
        // A binding begins without a message, with type None and number -1, and gets both when the
        // learning is completed, so the two calls must come in this order.
        handler.startLearning(Corvane::MidiBinding(scope, target, Midi::None, -1, min, max, Corvane::Variant(), tap),
                              nullptr);
        handler.completeLearning(Corvane::MidiMessageId { type, static_cast<Corvane::uint8>(number) }, true);
    };
    bind(1, Corvane::MidiSpecialFunction::PresetNext, Midi::CC, 80, 0.0f, 1.0f, false);
    bind(1, Corvane::MidiSpecialFunction::TunerShowHide, Midi::PC, 3, 0.0f, 1.0f, false);
    // Parameters named after their module, as a guitarist binds them.
    std::vector<int> hosts;
    // Tries the first 1000 parameters and stops at four whose display name has a slash in it.
    for (int h = 0; h < 1000 && hosts.size() < 4; ++h)
        if (Corvane::juce_ext::toJuce(app().controller.getParameterDisplayName(h)).contains("/"))
            hosts.push_back(h);
    // Four are needed, since hosts[3] is used below.
    ASSERT_EQ(hosts.size(), 4u);
    bind(1, hosts[0], Midi::CC, 7, 0.1f, 0.9f, false);
    bind(1, hosts[1], Midi::PC, 12, 0.0f, 1.0f, true);
    bind(0, hosts[2], Midi::CC, 21, 0.25f, 0.75f, false);
    bind(0, hosts[3], Midi::PC, 4, 0.0f, 0.5f, false);

    const auto folder = Corvane::test::testArtefactsFolder().getChildFile("editor");
    std::map<std::string, juce::Rectangle<int>> boxes[2];
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE(scale);
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(static_cast<double>(scale)));
        Editor& e = openEditor();
        e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        e.setVisible(true);
        const juce::String suffix = "-" + juce::String(scale) + ".png";

        MidiSettingsComponent& midi = e.getMidiSettingsPopup();
        midi.setVisible(true);
        dispatchPendingMessages();
        ASSERT_TRUE(midi.isVisible());
        for (const bool global : { true, false })
        {
            if (global)
                midi.getGlobalTab().onClick();
            else
                midi.getPresetTab().onClick();
            dispatchPendingMessages();
            const juce::Image shot = Corvane::test::paintComponent(e, 1.0f);
            const juce::String name = global ? "midi-global" : "midi-preset";
            ASSERT_TRUE(Corvane::test::writePng(shot, folder.getChildFile(name + suffix)));
            const juce::Rectangle<int> table = global ? midi.getGlobalTable().getBoundsInParent()
                                                      : midi.getPresetTable().getBoundsInParent();
            // Looks at the table's area and not the whole popup, so a blank table cannot hide
            // behind a painted frame.
            EXPECT_TRUE(holdsSeveralColours(shot, e.getLocalArea(&midi, table))) << name;
            boxes[scale - 1][name.toStdString()] = midi.getBounds();
            boxes[scale - 1][name.toStdString() + " table"] = e.getLocalArea(&midi, table);
        }
        midi.getGlobalTab().onClick();
        midi.setVisible(false);

        PresetMetafieldsEditorComponent& tags = e.getPresetMetafieldsEditor();
        const Corvane::ProgramBankAggregator& banks = app().getProgramBankAggregator();
        tags.showForPreset(banks.getCurrentBankIndex(), banks.getCurrentBank().getCurrentProgramIndex());
        dispatchPendingMessages();
        ASSERT_TRUE(tags.isVisible());
        // No field has been filled in, so this save must be turned down and leave the popup open
        // with its outlines.
        tags.getSaveButton().triggerClick();
        dispatchPendingMessages();
        ASSERT_TRUE(tags.isVisible()) << "nothing chosen: the save is refused";
        const juce::Image shot = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(shot, folder.getChildFile("tags-marked" + suffix)));
        // Searches the popup's own area, so red elsewhere in the editor cannot satisfy the check.
        EXPECT_FALSE(Corvane::test::boundsOfColour(shot.getClippedImage(tags.getBounds()), juce::Colours::red, 40)
                         .isEmpty())
            << "the red outlines show";
        boxes[scale - 1]["tags"] = tags.getBounds();
        boxes[scale - 1]["tags style"] = e.getLocalArea(&tags, tags.getStyleComboBox().getBoundsInParent());
        tags.setVisible(false);
        e.removeFromDesktop();
    }
    for (const auto& [region, one] : boxes[0])
    {
        const juce::Rectangle<int> two = boxes[1][region];
        EXPECT_NEAR(two.getX(), 2 * one.getX(), 2) << region;
        EXPECT_NEAR(two.getY(), 2 * one.getY(), 2) << region;
        EXPECT_NEAR(two.getWidth(), 2 * one.getWidth(), 2) << region;
        EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 2) << region;
    }
    // Tries 4 targets, 2 types and 4 numbers, 32 calls, so it needs no record of which message
    // went with which target. The numbers are those of the four bindings made with scope 1.
    for (const int target : { 0x10000, 0x10003, hosts[0], hosts[1] })
        for (const int type : { 0, 1 })
            for (const int number : { 80, 3, 7, 12 })
                handler.removeGlobalBinding(target, { type, static_cast<Corvane::uint8>(number) });
}

namespace
{
// Runs the application's audio callback over a sine on its one input.
void playSine(PraxelAudioApplication& app, double hz, double seconds)
{
    constexpr int block = 512;
    // One channel in and one out, to match the one-channel buffer, and set before prepareToPlay.
    app.setPlayConfigDetails(1, 1, 44100.0, block);
    app.prepareToPlay(44100.0, block);
    juce::AudioBuffer<float> buffer(1, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const double step = juce::MathConstants<double>::twoPi * hz / 44100.0;
    // Whole blocks, rounded up: 0.6 seconds are 26460 samples, which takes 52 blocks or 26624
    // samples.
    for (int done = 0; done < static_cast<int>(seconds * 44100.0); done += block)
    {
        // The phase runs on from block to block, since a jump at a border would disturb the pitch.
        // The buffer is refilled each time because processBlock writes its output into it.
        for (int i = 0; i < block; ++i, phase += step)
            buffer.setSample(0, i, 0.4f * static_cast<float>(std::sin(phase)));
        app.processBlock(buffer, midi);
    }
}

void setFixedMeterLevels(PraxelAudioApplication& app)
{
    // Four different levels, so the meters can be told apart in the pictures.
    app.inputMeterLeft.setValue(1.5f);
    app.inputMeterRight.setValue(0.75f);
    app.outputMeterLeft.setValue(0.5f);
    app.outputMeterRight.setValue(0.25f);
}

juce::File editorArtefact(const juce::String& name)
{
    return Corvane::test::testArtefactsFolder().getChildFile("editor").getChildFile(name + ".png");
}
} // namespace

// The footer over the amplifier view, its meters at fixed levels; hiding each
// view button and knob changes only its own box, twice as large at twice the scale.
TEST_F(MainEditorTest, TheFooterAtThreeScales)
{
    using Pick = std::function<juce::Component&(FooterComponent&)>;
    const struct
    {
        const char* name;
        Pick control;
    } controls[] = {
        { "stompbox view", [](FooterComponent& f) -> juce::Component& { return f.getViewButton(0); } },
        { "amplifier view", [](FooterComponent& f) -> juce::Component& { return f.getViewButton(1); } },
        { "cabinet view", [](FooterComponent& f) -> juce::Component& { return f.getViewButton(2); } },
        { "equaliser view", [](FooterComponent& f) -> juce::Component& { return f.getViewButton(3); } },
        { "effects view", [](FooterComponent& f) -> juce::Component& { return f.getViewButton(4); } },
        { "input knob", [](FooterComponent& f) -> juce::Component& { return f.getInputKnob(); } },
        { "gate knob", [](FooterComponent& f) -> juce::Component& { return f.getGateKnob(); } },
        { "output knob", [](FooterComponent& f) -> juce::Component& { return f.getOutputKnob(); } },
    };
    std::map<double, std::map<std::string, juce::Rectangle<int>>> boxes;
    for (const double scale : { 0.55, 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        closeEditor();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        setSession(Text::inputLevel, Corvane::Variant(0.5));
        Editor& e = openEditor();
        e.showView(Editor::amplifierView);
        setFixedMeterLevels(app());
        // The levels have to be in place before the ticks that bring them to the footer.
        e.onIdle();
        e.getFooter().handleIdleTick(true);
        const juce::Image all = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(all, editorArtefact("footer-" + juce::String(scale))));
        checkRegions(all, scale, "footer");
        for (const auto& c : controls)
        {
            juce::Component& child = c.control(e.getFooter());
            child.setVisible(false);
            const juce::Image without = Corvane::test::paintComponent(e, 1.0f);
            child.setVisible(true);
            const juce::Rectangle<int> box = differingBox(all, without);
            EXPECT_FALSE(box.isEmpty()) << c.name;
            // The bounds count from the control's parent and the box from the editor, so this
            // relies on the two sharing a top left corner.
            EXPECT_TRUE(child.getBoundsInParent().expanded(2).contains(box))
                << c.name << ": " << box.toString() << " outside " << child.getBoundsInParent().toString();
            boxes[scale][c.name] = box;
        }
    }
    for (const auto& c : controls)
    {
        // The boxes at 0.55 were checked against their bounds above and take no part in the
        // doubling.
        const juce::Rectangle<int> one = boxes[1.0][c.name], two = boxes[2.0][c.name];
        EXPECT_NEAR(two.getX(), 2 * one.getX(), 2) << c.name;
        EXPECT_NEAR(two.getY(), 2 * one.getY(), 2) << c.name;
        EXPECT_NEAR(two.getWidth(), 2 * one.getWidth(), 2) << c.name;
        EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 2) << c.name;
    }
}

// The tuner popup over the editor, driven by the editor's own tick while a
// sine plays: in tune on A, then a third of a semitone sharp; then the mini
// tuner in its place and the tempo popup.
TEST_F(MainEditorTest, TheTunerViewsAndTheTempoPopupAtOneAndTwoTimes)
{
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        closeEditor();
        // Starts each scale without what the tuner heard in the one before; setSession then makes
        // the new application through app().
        application.reset();
        setSession(Text::guiScalingFactor, Corvane::Variant(scale));
        Editor& e = openEditor();
        // From here the editor ticks when onIdle is called and not by its timer, so the number of
        // ticks is fixed.
        e.stopTimer();
        e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        e.setVisible(true);
        e.showView(Editor::amplifierView);
        setFixedMeterLevels(app());
        const juce::String suffix = "-" + juce::String(scale);

        e.toggleTunerVisibility();
        ASSERT_TRUE(e.getTunerPopup().isShowing());
        // 449 Hz lies 12 * log2(449 / 440), about 0.35 semitones, above 440 Hz: the nearest note
        // is still A, but it must not count as in tune.
        for (const auto& [hz, name, inTune] : { std::tuple { 440.0, "tuner-in-tune", true },
                                                std::tuple { 449.0, "tuner-off-tune", false } })
        {
            e.onIdle();
            playSine(app(), hz, 0.6);
            // 120 ticks are what 3.6 seconds at the usual 30 ms would bring, run here without
            // waiting.
            for (int i = 0; i < 120; ++i)
                e.onIdle();
            EXPECT_EQ(e.getTunerPopup().getNoteLabel().getText(), "A") << hz;
            EXPECT_EQ(e.getTunerPopup().getNeedleMeter().showsInTuneImage(), inTune) << hz;
            ASSERT_TRUE(Corvane::test::writePng(Corvane::test::paintComponent(e, 1.0f), editorArtefact(name + suffix)));
        }
        // The second toggle hides the popup again before the mini tuner takes its place.
        e.toggleTunerVisibility();

        setSession(Text::tunerMiniVisibility, Corvane::Variant(true));
        for (int i = 0; i < 60; ++i)
            e.onIdle();
        ASSERT_TRUE(e.getMiniTuner().isShowing());
        // No new sine was played, so this is the A of the last one, at 449 Hz.
        EXPECT_EQ(e.getMiniTuner().getNoteLabel().getText(), "A");
        const juce::Image mini = Corvane::test::paintComponent(e, 1.0f);
        ASSERT_TRUE(Corvane::test::writePng(mini, editorArtefact("tuner-mini" + suffix)));
        EXPECT_TRUE(holdsSeveralColours(mini, e.getMiniTuner().getBounds()));
        // Switched off in the session before the tempo popup opens, and the tick below comes after
        // both changes.
        setSession(Text::tunerMiniVisibility, Corvane::Variant(false));

        e.getTempoPopup().setVisible(true);
        e.onIdle();
        ASSERT_TRUE(Corvane::test::writePng(Corvane::test::paintComponent(e, 1.0f), editorArtefact("tempo" + suffix)));
        e.getTempoPopup().setVisible(false);
        e.removeFromDesktop();
        // Pairs with the prepareToPlay calls in playSine.
        app().releaseResources();
    }
}
