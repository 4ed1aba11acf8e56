#pragma once

#include "views/support/PlaceholderView.h"

class PraxelAudioApplication;

// The small tuner over the tuner button; every click goes through it.
// Shows its outline and name until the view itself is built.
class TunerMiniComponent : public PlaceholderView
{
public:
    static constexpr int designWidth = 72;
    static constexpr int designHeight = 104;

    explicit TunerMiniComponent(PraxelAudioApplication& application);
};
