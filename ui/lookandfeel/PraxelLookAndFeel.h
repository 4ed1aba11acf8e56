/*
 * Binds the product's styling to one shared instance: the constructor is private, and the
 * Singleton base is a friend so that it can still reach it.
 */
#pragma once

#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

// The process-wide look-and-feel the application makes JUCE's default.
class PraxelLookAndFeel : public PraxelLookAndFeelImpl,
                          public Corvane::Singleton<PraxelLookAndFeel>,
                          private Corvane::Uncopyable
{
    friend class Corvane::Singleton<PraxelLookAndFeel>;

public:
    ~PraxelLookAndFeel() override = default;

private:
    PraxelLookAndFeel() = default;
};
