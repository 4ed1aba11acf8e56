/*
 * Finds pictures by file name and wraps them as images or drawables. Product and model pictures
 * come from the shared resource loader, which is given an archive name and a file name;
 * application icons are decoded from bytes compiled into the program.
 */
#include "ui/images/ImageHelper.h"

#include "cabinet/resources/PraxelResourceLoader.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/images/AppIconData.h"

#include <cstring>

namespace ImageHelper
{
juce::Image getImage(const juce::String& name)
{
    auto& loader = PraxelResourceLoader::getInstance();
    return loader.getImage(getProductArchiveName(), Corvane::juce_ext::fromJuce(name));
}

juce::Image getModelImage(const juce::String& name, Praxel::Model::Value model)
{
    // A damaged module program can carry any number; it gets no picture.
    const auto* descriptor = Praxel::Model::getDescriptor(model);
    if (descriptor == nullptr)
        return {};
    auto& loader = PraxelResourceLoader::getInstance();
    return loader.getImage(Corvane::juce_ext::fromJuce(descriptor->getName()), Corvane::juce_ext::fromJuce(name));
}

std::unique_ptr<juce::Drawable> createDrawableImage(const juce::String& name)
{
    auto drawable = std::make_unique<juce::DrawableImage>();
    // The caller gets a drawable, never null, whatever getImage returned.
    drawable->setImage(getImage(name));
    return drawable;
}

std::unique_ptr<juce::Drawable> createAppIconDrawable(const juce::String& fileName)
{
    for (int i = 0; i < AppIconData::namedResourceListSize; ++i)
    {
        // Matches the source file name; the index found then picks the resource name from the
        // parallel table.
        if (fileName != juce::String::fromUTF8(AppIconData::originalFilenames[i]))
            continue;
        int size = 0;
        const char* data = AppIconData::getNamedResource(AppIconData::namedResourceList[i], size);
        if (data == nullptr || size <= 0)
            return nullptr;
        // Null as well when JUCE cannot decode the bytes.
        return juce::Drawable::createFromImageData(data, static_cast<size_t>(size));
    }
    return nullptr;
}

const juce::AffineTransform& getHalfScaleTransform()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const juce::AffineTransform halfScale = juce::AffineTransform::scale(0.5f);
    return halfScale;
}

Corvane::String getProductArchiveName()
{
    // The returned instance is not used; the call only has to come before the static getter below.
    PluginProperties::getInstance();
    return PluginProperties::getResourceArchiveFile().getFileName(false);
}
} // namespace ImageHelper
