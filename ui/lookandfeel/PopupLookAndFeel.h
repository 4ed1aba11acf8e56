#pragma once

#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "ui/lookandfeel/PopupLookAndFeelImpl.h"

// The one popup-style look-and-feel that popups hand to the children they
// want drawn that way, such as the pickup buttons of the input calibration.
class PopupLookAndFeel : public PopupLookAndFeelImpl,
                         public Corvane::Singleton<PopupLookAndFeel>,
                         private Corvane::Uncopyable
{
    friend class Corvane::Singleton<PopupLookAndFeel>;

public:
    ~PopupLookAndFeel() override = default;

private:
    PopupLookAndFeel() = default;
};
