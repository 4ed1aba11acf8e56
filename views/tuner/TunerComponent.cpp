#include "views/tuner/TunerComponent.h"

#include "app/application/PraxelAudioApplication.h"

TunerComponent::TunerComponent(PraxelAudioApplication& application)
    : PlaceholderView(application, "TunerView", "TunerComponent", designWidth, designHeight, true)
{
}
