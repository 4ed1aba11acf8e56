#include "ui/catalogue/PraxelModel.h"

#include "cabinet/resources/PraxelResourceLoader.h"

#ifndef BRELANZA_MAKER_SITE_URL
#define BRELANZA_MAKER_SITE_URL "https://varrowen.example.com/"
#endif

namespace Praxel
{
namespace
{
constexpr const char* modelNames[Model::numModels] = {
    "Zuza", "Comp", "Scream", "Rattus", "Brelanza Tollan Overdrive", "Dual Delay", "Reverb", "Chorus"};

// Each model's picture is the "Selector.png" of the archive named after it.
// A factory per model, capturing nothing.
template <int model>
juce::Image makeSelectorImage()
{
    return PraxelResourceLoader::getInstance().getImage(Corvane::String(modelNames[model]),
                                                        Corvane::String("Selector.png"));
}

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

template <int model>
const Model::Descriptor& makeDescriptor(const char* description, const char* tags, const char* sinceVersion,
                                        std::uint64_t slotMask, bool oversampling)
{
    static const Model::Descriptor descriptor(utf8(modelNames[model]), utf8(description), utf8(tags),
                                              utf8(sinceVersion), Model::SlotMask(slotMask), oversampling,
                                              &makeSelectorImage<model>);
    return descriptor;
}
} // namespace

Model::Descriptor::Descriptor(const juce::String& nameToUse, const juce::String& descriptionToUse,
                              const juce::String& tagsText, const juce::String& sinceVersionToUse,
                              const SlotMask& slotMaskToUse, bool requiresOversamplingToUse,
                              SelectorImageFactory factory)
    : name(nameToUse),
      description(descriptionToUse),
      sinceVersion(sinceVersionToUse),
      slotMask(slotMaskToUse),
      oversampling(requiresOversamplingToUse),
      selectorImageFactory(std::move(factory))
{
    tags.addTokens(tagsText, ",", "\"");
}

bool Model::Descriptor::hasTag(const juce::String& tag) const
{
    return tags.contains(tag.trim(), true);
}

bool Model::Descriptor::hasAnyTag(const juce::StringArray& list) const
{
    for (const auto& text : list)
        if (tags.contains(text, true))
            return true;
    return false;
}

const Model::Descriptor* Model::getDescriptor(Value model)
{
    switch (model)
    {
        case Zuza:
            return &makeDescriptor<Zuza>("Based on a dual-channel boutique overdrive", "Overdrive,Distortion", "", 1, true);
        case Comp:
            return &makeDescriptor<Comp>("3 knobs guitar compressor", "Dynamics", "", 1, true);
        case Scream:
            return &makeDescriptor<Scream>("Based on a classic mid-boost overdrive", "Overdrive", "", 1, true);
        case Rattus:
            return &makeDescriptor<Rattus>("Based on a classic op-amp distortion", "Distortion", "", 1, true);
        case BrelanzaTollanOverdrive:
            return &makeDescriptor<BrelanzaTollanOverdrive>("Based on a Brelanza Tollan Overdrive",
                                                            "Modern,High-Watt,Head,Class AB,Metal,Rock",
                                                            "2024.03", 2, true);
        case DualDelay:
            return &makeDescriptor<DualDelay>("Stereo Delay with filters and modulation", "Ambience", "", 16, false);
        case Reverb:
            return &makeDescriptor<Reverb>("Multi-model reverb", "Ambience", "", 16, false);
        case Chorus:
            return &makeDescriptor<Chorus>("Multivoiced Creative Chorus", "Ambience,Modulation", "", 16, false);
    }
    return nullptr;
}

std::optional<Model::Value> Model::findByName(const juce::String& name)
{
    if (name.isEmpty())
        return std::nullopt;
    for (int model = 0; model < numModels; ++model)
        if (name == utf8(modelNames[model]))
            return static_cast<Value>(model);
    return std::nullopt;
}

bool Model::isModelName(const juce::String& name)
{
    return findByName(name).has_value();
}

Model::Value Model::fromName(const juce::String& name)
{
    return findByName(name).value_or(Zuza);
}

juce::String Model::getWebPageUrl(Value)
{
    return utf8(BRELANZA_MAKER_SITE_URL);
}
} // namespace Praxel
