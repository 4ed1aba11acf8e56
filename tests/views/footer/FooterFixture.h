#pragma once

#include "ViewFixture.h"
#include "framework/juce_ext/JuceConversions.h"
#include "views/footer/FooterComponent.h"

namespace bar_views_test
{
// Stands in for the main editor: a module view under the footer layer, and
// the view switching the footer's buttons ask for.
class FooterHost : public juce::Component, public FooterViewHost
{
public:
    explicit FooterHost(PraxelAudioApplication& app) : footer(app, "Footer")
    {
        addAndMakeVisible(moduleView);
        addAndMakeVisible(footer);
        setSize(1600, 900);
    }
    void resized() override
    {
        moduleView.setBounds(getLocalBounds());
        footer.setBounds(getLocalBounds());
    }
    void showView(int index) override
    {
        activeView = index;
        ++shown;
    }
    int getActiveView() const override { return activeView; }

    juce::Component moduleView;
    FooterComponent footer;
    int activeView = 1;
    int shown = 0;
};

class FooterTest : public ProductTest
{
protected:
    FooterTest() : host(std::make_unique<FooterHost>(app())) {}
    ~FooterTest() override { host.reset(); }

    FooterComponent& footer() { return host->footer; }
    void tick() { footer().handleIdleTick(true); }
    // A click as the user makes it: the button toggles, then its listeners run.
    void click(juce::Button& button)
    {
        button.triggerClick();
        dispatchPending();
    }

    std::unique_ptr<FooterHost> host;
};
} // namespace bar_views_test
