#pragma once

#include "core/text/String.h"
#include "ui/catalogue/PraxelModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The one road to the user interface's pictures: entries of the product's
// image archive or of a model's own archive, and the two compiled-in
// application icons. A missing picture is a null image, never an error.
namespace ImageHelper
{
// The entry of the product archive.
juce::Image getImage(const juce::String& name);

// The entry of the archive named after the model; a null image for a value
// that names no model.
juce::Image getModelImage(const juce::String& name, Praxel::Model::Value model);

// A drawable showing getImage (name); without content when the entry is missing.
std::unique_ptr<juce::Drawable> createDrawableImage(const juce::String& name);

// The compiled-in icon of that exact file name ("Vrw_Icon_Mac_512x512.png",
// "Vrw_Icon_Win_256x256.png"); null for any other name.
std::unique_ptr<juce::Drawable> createAppIconDrawable(const juce::String& fileName);

// A uniform scale by 0.5, the same object at every call.
const juce::AffineTransform& getHalfScaleTransform();

// The product archive's file name without its extension.
Corvane::String getProductArchiveName();
} // namespace ImageHelper
