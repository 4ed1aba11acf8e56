#include "views/tuner/TunerMiniComponent.h"

#include "app/application/PraxelAudioApplication.h"

TunerMiniComponent::TunerMiniComponent(PraxelAudioApplication& application)
    : PlaceholderView(application, "TunerMiniView", "TunerMiniComponent", designWidth, designHeight, true)
{
    setCaption({ 36.0f, 52.0f, 9.0f });
    setInterceptsMouseClicks(false, false);
}
