/*
 * Draws the generated artwork as contact sheets and saves them as screenshots for people to look
 * at. Each table row names an archive and its entries; the first test loads an entry, cuts chosen
 * frames out of its vertical strip and wraps them in tiles. A ContactSheet works out every tile's
 * place in its constructor, so paint only draws. save then writes the sheet at two scales and
 * checks the result. The application icons take the same path with a single tile.
 */
#include "support/UiPainting.h"
#include "ui/artwork/GeneratedArchives.h"
#include "ui/images/ImageHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>


namespace
{
struct Sheet
{
    const char* archive;
    std::vector<std::pair<const char*, int>> entries; // name and frame count
};

// The counts must match the strips, because the test divides an image's height by them. They also
// choose what is shown: three positions of 129 frames, both of 2, otherwise the first alone.
const Sheet sheets[] = {
    {"Brelanza Tollan OD",
     {{"KnobDefault.png", 129}, {"KnobMicrophone.png", 129}, {"ButtonPower.png", 2}, {"Speaker.png", 1},
      {"IconClose.png", 1}, {"IconNext.png", 1}, {"IconPrev.png", 1}, {"Background.png", 1}, {"IconResize.png", 1},
      {"IconSave.png", 1}, {"IconGear.png", 1}, {"IconMidi.png", 1}, {"IconTuner.png", 1}, {"ButtonLock.png", 2}}},
    {"Zuza",
     {{"Knob.png", 129}, {"ButtonFootswitch.png", 2}, {"IndicatorPowerRed.png", 2}, {"IndicatorPowerYellow.png", 2},
      {"Background.png", 1}, {"Selector.png", 1}}},
    {"Comp", {{"Knob.png", 129}, {"ButtonFootswitch.png", 2}, {"IndicatorPower.png", 2}, {"Background.png", 1}, {"Selector.png", 1}}},
    {"Scream", {{"Knob.png", 129}, {"ButtonFootswitch.png", 2}, {"IndicatorPower.png", 2}, {"Background.png", 1}, {"Selector.png", 1}}},
    {"Rattus", {{"Knob.png", 129}, {"ButtonFootswitch.png", 2}, {"IndicatorPower.png", 2}, {"Background.png", 1}, {"Selector.png", 1}}},
    {"Brelanza Tollan Overdrive",
     {{"KnobL1.png", 129}, {"KnobL2.png", 129}, {"KnobC1.png", 129}, {"KnobR1.png", 129}, {"KnobR2.png", 129},
      {"ButtonSmall.png", 2}, {"ButtonBig.png", 2}, {"IndicatorStatus.png", 2}, {"Background.png", 1}, {"Selector.png", 1}}},
    {"Dual Delay", {{"Knob.png", 129}, {"ButtonPower.png", 2}, {"BackgroundRim.png", 2}, {"Background.png", 1}, {"Selector.png", 1}}},
    {"Reverb", {{"Knob.png", 129}, {"ButtonPower.png", 2}, {"BackgroundRim.png", 2}, {"Background.png", 1}, {"Selector.png", 1}}},
    {"Chorus", {{"Knob.png", 129}, {"ButtonPower.png", 2}, {"BackgroundRim.png", 2}, {"Background.png", 1}, {"Selector.png", 1}}},
};

struct Tile
{
    juce::Image picture;
    juce::String caption;
    // Takes two cells of a row instead of one.
    bool wide;
};

// The pictures of one archive side by side, on the program's dark ground.
class ContactSheet : public juce::Component
{
public:
    explicit ContactSheet(std::vector<Tile> tilesToShow)
        : tiles(std::move(tilesToShow)), columns(juce::jmin(6, static_cast<int>(tiles.size())))
    {
        // Fills rows from the left and wraps when the next tile would pass the right edge. With
        // six columns that edge is at 1080: after five single tiles x is 900, so a wide tile of
        // 360 moves to x = 0, y = 200.
        int x = 0, y = 0, rowHeight = 0;
        for (const auto& tile : tiles)
        {
            const int w = tile.wide ? 2 * cell : cell;
            if (x + w > columns * cell)
            {
                x = 0;
                y += rowHeight;
            }
            places.push_back({x, y, w, cell + captionHeight});
            x += w;
            rowHeight = cell + captionHeight;
        }
        // y is still the top of the last row, so that row's height is added.
        setSize(columns * cell, y + rowHeight);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(30, 30, 30));
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            // A single cell of 180 by 200 shrinks to 168 by 188; without the caption strip 168 by
            // 168 remain, and the picture gets 160 by 160 of these.
            const auto place = places[i].reduced(6);
            const auto pictureArea = place.withTrimmedBottom(captionHeight).toFloat();
            g.setColour(juce::Colour(9, 9, 9));
            g.fillRect(pictureArea);
            // The picture is scaled to fit with its proportions kept, so a wide one leaves dark
            // ground above and below.
            g.drawImage(tiles[i].picture, pictureArea.reduced(4), juce::RectanglePlacement::centred);
            g.setColour(juce::Colour(224, 224, 224));
            g.setFont(12.0f);
            g.drawText(tiles[i].caption, place.withTop(place.getBottom() - captionHeight), juce::Justification::centred);
        }
    }

private:
    static constexpr int cell = 180, captionHeight = 20;
    // Must stay declared before columns: members are initialised in this order, and columns is
    // computed from tiles after the constructor's parameter has been moved from.
    std::vector<Tile> tiles;
    int columns;
    std::vector<juce::Rectangle<int>> places;
};

void save(juce::Component& component, const juce::String& name)
{
    const auto shots = Corvane::test::saveSnapshots(component, "ui", name.toStdString());
    EXPECT_TRUE(shots.saved) << name;
    EXPECT_EQ(shots.twoX.getWidth(), 2 * shots.oneX.getWidth()) << name;
    EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX)) << name;
}
} // namespace

TEST(ArtworkScreenshots, ContactSheetOfEveryArchive)
{
    for (const auto& sheet : sheets)
    {
        std::vector<Tile> tiles;
        for (const auto& [name, frames] : sheet.entries)
        {
            const juce::Image image = UiTest::loadGeneratedImage(sheet.archive, name);
            ASSERT_TRUE(image.isValid()) << sheet.archive << " / " << name;
            // Frames are stacked from top to bottom at equal height.
            const int frameHeight = image.getHeight() / frames;
            const std::vector<int> shown = frames == 129 ? std::vector<int>{0, 64, 128}
                                         : frames == 2   ? std::vector<int>{0, 1}
                                                         : std::vector<int>{0};
            for (int index : shown)
            {
                const juce::Image frame = image.getClippedImage({0, index * frameHeight, image.getWidth(), frameHeight});
                const juce::String caption = juce::String(name).upToLastOccurrenceOf(".", false, false)
                                           + (frames > 1 ? " " + juce::String(index) : juce::String());
                // Compares with the height of one frame, not of the strip: a frame of 2480 by 608
                // is wide, as 2480 exceeds 1216.
                tiles.push_back({frame, caption, image.getWidth() > 2 * frameHeight});
            }
        }
        ContactSheet component(std::move(tiles));
        // Spaces become hyphens in the file name, so "Dual Delay" is saved as
        // artwork-Dual-Delay-1x.png and -2x.png.
        save(component, "artwork-" + juce::String(sheet.archive).replaceCharacter(' ', '-'));
    }
}

TEST(ArtworkScreenshots, ApplicationIcons)
{
    for (const char* name : {"Vrw_Icon_Mac_512x512.png", "Vrw_Icon_Win_256x256.png"})
    {
        auto icon = ImageHelper::createAppIconDrawable(name);
        ASSERT_NE(icon, nullptr);
        // The picture can only be taken from a DrawableImage, so another kind of drawable fails
        // the test here.
        auto* drawable = dynamic_cast<juce::DrawableImage*>(icon.get());
        ASSERT_NE(drawable, nullptr);
        ContactSheet component({{drawable->getImage(), name, false}});
        save(component, juce::String("artwork-icon-") + juce::String(name).upToLastOccurrenceOf(".", false, false));
    }
}
