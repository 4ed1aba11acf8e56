#pragma once

#include "AmplifierViewFixture.h"
#include "views/effects/EffectsComponent.h"
#include "views/stompboxes/StompboxesComponent.h"

#include <cmath>
#include <optional>
#include <vector>

namespace SlotViewsTest
{
using Model = Praxel::Model;
using Slot = Praxel::Slot;
using Family = SlotContentComponent::Family;

// Puts the model in the slot, or empties the slot.
inline void setSlot(PraxelAudioApplication& app, Slot::Value slot, std::optional<Model::Value> model)
{
    if (! model)
    {
        app.controller.removeSlotModule(slot);
        return;
    }
    const PraxelModule* entry = app.controller.findModule(*model);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(app.controller.setSlotModule(*entry, slot, nullptr), nullptr);
}

// Stompbox 1 to 4 and Effect 1 to 3 all filled.
inline void fillEverySlot(PraxelAudioApplication& app)
{
    const Model::Value stomps[] = { Model::Zuza, Model::Comp, Model::Scream, Model::Rattus };
    for (int i = 0; i < 4; ++i)
        setSlot(app, static_cast<Slot::Value>(Slot::Stompbox1 + i), stomps[i]);
    const Model::Value effects[] = { Model::DualDelay, Model::Chorus, Model::Reverb };
    for (int i = 0; i < 3; ++i)
        setSlot(app, static_cast<Slot::Value>(Slot::Effect1 + i), effects[i]);
}

// Nearest integer, ties to even, as a scaled design unit lands on a pixel.
inline int px(double designValue, double scale)
{
    return static_cast<int>(std::nearbyint(designValue * scale));
}

inline std::vector<PraxelModuleEditor*> hostedEditors(const SlotContentComponent& content)
{
    std::vector<PraxelModuleEditor*> editors;
    for (int i = 0; i < content.getSlotCount(); ++i)
        editors.push_back(content.getHostedEditor(i));
    return editors;
}

inline PraxelModuleEditor* editorOf(PraxelAudioApplication& app, Slot::Value slot)
{
    auto* instance = app.controller.getSlotInstance(slot);
    return instance != nullptr ? instance->getEditor() : nullptr;
}

// Clipboards of both families empty, and the default settings read afresh.
class SlotViewTest : public EditorTest::MainEditorTest
{
protected:
    SlotViewTest()
    {
        SlotContentComponent::clearClipboards();
        PraxelController::DefaultModelSettingsCache::getInstance().clear();
    }
    ~SlotViewTest() override
    {
        stompboxes.reset();
        effects.reset();
        SlotContentComponent::clearClipboards();
    }

    // Views of their own on the product, hosting the slots' editors.
    StompboxesComponent& stompboxView()
    {
        if (stompboxes == nullptr)
        {
            stompboxes = std::make_unique<StompboxesComponent>(app());
            stompboxes->refreshModuleEditors();
        }
        return *stompboxes;
    }

    EffectsComponent& effectsView()
    {
        if (effects == nullptr)
        {
            effects = std::make_unique<EffectsComponent>(app());
            effects->refreshModuleEditors();
        }
        return *effects;
    }

    std::unique_ptr<StompboxesComponent> stompboxes;
    std::unique_ptr<EffectsComponent> effects;
};
} // namespace SlotViewsTest
