/*
 * Builds the catalogue's descriptors from the rows of ModelTable and looks models up by name. A
 * descriptor request turns the run-time value into a compile-time one through an array of
 * functions, each holding the static descriptor of one model. Name lookups read the rows directly
 * and make no descriptor; isModelName and fromName both rest on findByName.
 */
#include "ui/catalogue/PraxelModel.h"

#include "cabinet/resources/PraxelResourceLoader.h"

#include <utility>

#ifndef BRELANZA_MAKER_SITE_URL
#define BRELANZA_MAKER_SITE_URL "https://varrowen.example.com/"
#endif

namespace Praxel
{
namespace
{
const ModelTable::Row& rowOf(int model)
{
    // There is no range check here: the index comes from template arguments below numModels.
    return ModelTable::rows[model];
}

// Each model's picture is the "Selector.png" of the archive named after it.
// A factory per model, capturing nothing.
template <int model>
juce::Image makeSelectorImage()
{
    return PraxelResourceLoader::getInstance().getImage(Corvane::String(rowOf(model).archiveName()),
                                                        Corvane::String("Selector.png"));
}

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// One function-local static per model, made on its first request.
template <int model>
const Model::Descriptor& descriptorOf()
{
    const ModelTable::Row& row = rowOf(model);
    // The language makes this initialisation happen once even when threads race for it. Only the
    // address of the image function is stored, so no picture is loaded until the factory is
    // called.
    static const Model::Descriptor descriptor(utf8(row.name), utf8(row.description), utf8(row.tagsText),
                                              utf8(row.sinceVersion), Model::SlotMask(row.slotMaskBits()),
                                              row.oversampling, &makeSelectorImage<model>);
    return descriptor;
}

template <std::size_t... models>
const Model::Descriptor* findDescriptor(int model, std::index_sequence<models...>)
{
    using Maker = const Model::Descriptor& (*)();
    // Entry i is descriptorOf<i>, in the order of the index sequence, so a model's value is its
    // place in the array.
    static constexpr Maker makers[] = {&descriptorOf<static_cast<int>(models)>...};
    // The table lookup must come first, since it keeps the index within the array: 7 calls the
    // last maker, while 8 or -1 gives null.
    return ModelTable::find(model) != nullptr ? &makers[model]() : nullptr;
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
    // Parts are not trimmed, whereas hasTag trims what it is asked for. A space after a comma in a
    // row's text would stay in the tag and keep it from matching.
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
    return findDescriptor(model, std::make_index_sequence<numModels>());
}

std::optional<Model::Value> Model::findByName(const juce::String& name)
{
    if (name.isEmpty())
        return std::nullopt;
    for (const ModelTable::Row& row : ModelTable::rows)
        if (name == utf8(row.name))
            return row.value;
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
