#pragma once

#include "ui/controls/IconButton.h"
#include "ui/controls/VectorIconButton.h"

// The kit's buttons with a fixed icon. The bitmap ones take the product
// archive's picture (and its size) when made; the vector ones set no size.
class ButtonClose : public IconButton
{
public:
    ButtonClose();
};

class ButtonNext : public IconButton
{
public:
    ButtonNext();
};

class ButtonPrev : public IconButton
{
public:
    ButtonPrev();
};

// ButtonPrev's picture turned a quarter turn clockwise.
class ButtonUp : public ButtonPrev
{
public:
    void paint(juce::Graphics& g) override;
};

// ButtonNext's picture turned a quarter turn clockwise.
class ButtonDown : public ButtonNext
{
public:
    void paint(juce::Graphics& g) override;
};

class ButtonDelete : public VectorIconButton
{
public:
    ButtonDelete();
};

class ButtonRename : public VectorIconButton
{
public:
    ButtonRename();
};

class ButtonMenu : public VectorIconButton
{
public:
    ButtonMenu();
};

class ButtonPublisherLogo : public VectorIconButton
{
public:
    ButtonPublisherLogo();
};
