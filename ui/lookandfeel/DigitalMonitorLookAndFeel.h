#pragma once

#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "ui/lookandfeel/DigitalMonitorLookAndFeelImpl.h"

// The one red read-out look of the effect editors. Editors give it to single
// labels and buttons, never to a whole editor, and never make it the default;
// it outlives every editor, so they need not take it back from their children.
class DigitalMonitorLookAndFeel : public DigitalMonitorLookAndFeelImpl,
                                  public Corvane::Singleton<DigitalMonitorLookAndFeel>,
                                  private Corvane::Uncopyable
{
    friend class Corvane::Singleton<DigitalMonitorLookAndFeel>;

public:
    ~DigitalMonitorLookAndFeel() override = default;

private:
    DigitalMonitorLookAndFeel() = default;
};
