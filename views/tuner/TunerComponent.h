#pragma once

#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The tuner popup.
// Shows its outline and name until the view itself is built.
class TunerComponent : public PlaceholderView
{
public:
    static constexpr int designWidth = 880;
    static constexpr int designHeight = 419;

    explicit TunerComponent(PraxelAudioApplication& application);
};
