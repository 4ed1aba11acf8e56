#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VorloUI
{
/** A text button that fills a vector icon over the ordinary button painting,
    in its own "on" text colour in every state. The icon square is the smaller
    side times the scale, centred, shifted right by the offset. */
class VectorIconButtonBase : public juce::TextButton
{
public:
    VectorIconButtonBase(float iconScale, float iconOffsetX);

    void paint(juce::Graphics& g) override;
    virtual juce::Path getIconPath() const = 0;

    float getIconScale() const noexcept { return iconScale; }
    float getIconOffsetX() const noexcept { return iconOffsetX; }
    /** Where the icon's square lies in the button. */
    juce::Rectangle<float> getIconArea() const;

private:
    float iconScale;
    float iconOffsetX;
};

#define VORLO_ICON_BUTTON(Name)                                                                                       \
    class Name : public VectorIconButtonBase                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        Name();                                                                                                        \
        juce::Path getIconPath() const override;                                                                       \
    };

VORLO_ICON_BUTTON(ButtonMetronome)
VORLO_ICON_BUTTON(ButtonCountIn)
VORLO_ICON_BUTTON(ButtonRewind)
VORLO_ICON_BUTTON(ButtonPlay)
VORLO_ICON_BUTTON(ButtonRecord)
VORLO_ICON_BUTTON(ButtonLoop)
VORLO_ICON_BUTTON(ButtonSnap)
VORLO_ICON_BUTTON(ButtonScissors)
VORLO_ICON_BUTTON(ButtonZoomIn)
VORLO_ICON_BUTTON(ButtonZoomOut)
VORLO_ICON_BUTTON(ButtonMenu)
VORLO_ICON_BUTTON(ButtonClose)

#undef VORLO_ICON_BUTTON
} // namespace VorloUI
