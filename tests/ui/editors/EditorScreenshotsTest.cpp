/*
 * Paints module editors off screen and checks the pixels. Both tests go through one table of
 * models, build a module through the model's factory and run an idle tick, which carries the
 * processors' values into the controls, before they take a picture. One test saves each editor at
 * two sizes; the other compares pairs of pictures between which only a knob's value or a value
 * label has changed.
 */
#include "EditorsFixture.h"

#include "app/factories/PraxelModelFactories.h"
#include "app/factories/PraxelModelProcessors.h"
#include "app/modules/PraxelModule.h"
#include "support/UiPainting.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/KnobListeningValueLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace editors_test;

namespace
{
struct Shot
{
    Praxel::Model::Value model;
    // Becomes part of the picture's file name, so two rows with one name would write to the same
    // files.
    const char* name;
    int designWidth, designHeight;
    std::vector<std::pair<int, float>> settings; // a few values away from the defaults
};

const std::vector<Shot>& shots()
{
    static const std::vector<Shot> all = {
        {Praxel::Model::Zuza, "zuza", 800, 800, {{1, 0.8f}, {2, 0.3f}, {4, 0.65f}, {8, 0.0f}, {9, 0.2f}, {12, 1.0f}}},
        {Praxel::Model::Comp, "comp", 800, 800, {{1, 0.35f}, {2, 0.7f}, {5, 0.6f}}},
        {Praxel::Model::Scream, "scream", 800, 800, {{0, 0.0f}, {1, 0.9f}, {2, 0.4f}, {3, 0.55f}}},
        {Praxel::Model::Rattus, "rattus", 800, 800, {{1, 1.0f}, {2, 0.25f}, {3, 0.7f}}},
        {Praxel::Model::BrelanzaTollanOverdrive, "amplifier", 1600, 900,
         {{1, 1.0f}, {3, 1.0f}, {4, 0.7f}, {5, 0.4f}, {7, 0.6f}, {8, 0.35f}, {9, 0.8f}, {13, 0.2f}, {14, 0.9f}}},
    };
    return all;
}

std::unique_ptr<PraxelModule::Instance> makeModule(Praxel::Model::Value model)
{
    // The unique_ptr takes over the raw pointer the factory returns. The factory is called
    // unchecked, so the model must have one.
    return std::unique_ptr<PraxelModule::Instance>(
        PraxelModelFactories::getFactory(model)(PraxelModelProcessors::getModelName(model)));
}

// The first bound knob of an editor, in child order.
FilmStripKnob* firstKnob(PraxelModuleEditor& editor)
{
    // A negative index marks a knob bound to no parameter; such a knob is passed over.
    for (juce::Component* child : editor.getChildren())
        if (auto* knob = dynamic_cast<FilmStripKnob*>(child); knob != nullptr && editor.getBoundParameterIndex(knob) >= 0)
            return knob;
    return nullptr;
}

// Each editor bound to its real processors, at its design size and at 0.55 of
// it, at 1x and 2x, left in test-artefacts/ui for review.
TEST(EditorScreenshots, EveryEditorAtItsDesignSizeAndAtTheSmallestScale)
{
    for (const Shot& shot : shots())
    {
        SCOPED_TRACE(shot.name);
        auto module = makeModule(shot.model);
        PraxelModuleEditor& editor = *module->getEditor();
        for (const auto& [index, value] : shot.settings)
            for (int p = 0; p < 2; ++p)
                module->getProcessor(p)->setParameterValue(index, value);
        // Without this tick the pictures would show the controls as they stood before the settings
        // reached the processors.
        editor.handleIdleTick(false);

        struct Size
        {
            const char* suffix;
            double scale;
        };
        for (const Size size : {Size {"design", 1.0}, Size {"small", 0.55}})
        {
            // At 0.55 an 800 by 800 editor becomes 440 by 440, and the 1600 by 900 one 880 by 495.
            editor.setSize(juce::roundToInt(shot.designWidth * size.scale), juce::roundToInt(shot.designHeight * size.scale));
            const auto snapshots = Corvane::test::saveSnapshots(editor, "ui", std::string("editor-") + shot.name + "-" + size.suffix);
            EXPECT_TRUE(snapshots.saved);
            EXPECT_FALSE(Corvane::test::isOneColour(snapshots.oneX));
            EXPECT_EQ(snapshots.twoX.getWidth(), 2 * editor.getWidth());
        }
    }
}

// A knob's pixels follow its value, and a value label shows while it is open.
TEST(EditorScreenshots, KnobPixelsFollowTheValueAndAnOpenLabelShows)
{
    for (const Shot& shot : shots())
    {
        SCOPED_TRACE(shot.name);
        auto module = makeModule(shot.model);
        PraxelModuleEditor& editor = *module->getEditor();
        editor.handleIdleTick(false);
        FilmStripKnob* knob = firstKnob(editor);
        ASSERT_NE(knob, nullptr);
        // In the editor's coordinates, because the snapshot is taken of the editor and so includes
        // what it paints beneath the knob.
        const juce::Rectangle<int> area = knob->getBoundsInParent();
        // The synchronous notification runs the knob's listeners before the call returns, so the
        // snapshot already sees their effect.
        knob->setValue(0.1, juce::sendNotificationSync);
        const juce::Image low = editor.createComponentSnapshot(area, true, 1.0f);
        knob->setValue(0.9, juce::sendNotificationSync);
        const juce::Image high = editor.createComponentSnapshot(area, true, 1.0f);
        int differing = 0;
        for (int y = 0; y < low.getHeight(); ++y)
            for (int x = 0; x < low.getWidth(); ++x)
                if (! Corvane::test::coloursMatch(low.getPixelAt(x, y), high.getPixelAt(x, y), 8))
                    ++differing;
        // More than a fiftieth of the area must change: for a knob of 100 by 100 pixels, at least
        // 201 pixels.
        EXPECT_GT(differing, low.getWidth() * low.getHeight() / 50);
    }

    // The Zuza's Gain A read-out, as while the knob is turned.
    auto module = makeModule(Praxel::Model::Zuza);
    PraxelModuleEditor& editor = *module->getEditor();
    editor.handleIdleTick(false);
    FilmStripKnob* knob = firstKnob(editor);
    ASSERT_NE(knob, nullptr);
    KnobListeningValueLabel* label = knob->getValueLabel();
    ASSERT_NE(label, nullptr);
    knob->setValue(0.73, juce::sendNotificationSync);
    // Painted after the value is set but before the label opens, so that the label accounts for
    // the difference from the next picture.
    const juce::Image closed = Corvane::test::paintComponent(editor);
    label->setVisible(true);
    const auto open = Corvane::test::saveSnapshots(editor, "ui", "editor-zuza-label-open");
    EXPECT_TRUE(open.saved);
    EXPECT_EQ(label->getText(), "7.3");
    // Bounds are relative to the label's parent; they index the editor's picture directly because
    // the label is taken to be a child of the editor.
    const juce::Rectangle<int> at = label->getBounds();
    int differing = 0;
    for (int y = at.getY(); y < at.getBottom(); ++y)
        for (int x = at.getX(); x < at.getRight(); ++x)
            if (closed.getPixelAt(x, y) != open.oneX.getPixelAt(x, y))
                ++differing;
    EXPECT_GT(differing, 20);
}
} // namespace
