/*
 * Gives view tests a running engine, a laid-out main view and the means to act on them as a user
 * would. Two access structs hand out references to the views' inner controls and tool state, so
 * tests can both read and set them. The fixture owns engine, look-and-feel, parent and view, and
 * its member order fixes how they are built and torn down. Free helpers build mouse events, pass
 * them to the view's handlers as complete gestures, and make a note-like take to work on.
 */
#pragma once

#include "looper/VorloAudioProcessor.h"
#include "looper/ui/AudioTrackComponent.h"
#include "looper/ui/VorloMainComponent.h"
#include "looper/ui/VorloPalette.h"
#include "support/UiPainting.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include "looper/LooperTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// Reaches the strip's children, as a user would click them.
struct AudioTrackComponentTestAccess
{
    static juce::Label& name(AudioTrackComponent& s) { return s.nameLabel; }
    static juce::TextButton& record(AudioTrackComponent& s) { return s.recordButton; }
    static juce::TextButton& mute(AudioTrackComponent& s) { return s.muteButton; }
    static juce::TextButton& solo(AudioTrackComponent& s) { return s.soloButton; }
    static juce::Slider& level(AudioTrackComponent& s) { return s.levelSlider; }
    static juce::Slider& pan(AudioTrackComponent& s) { return s.panSlider; }
    static juce::Label& levelValue(AudioTrackComponent& s) { return s.levelValueLabel; }
    static juce::Label& panValue(AudioTrackComponent& s) { return s.panValueLabel; }
    // The index is not checked: i must name a meter the strip already has.
    static LevelMeterComponent& meter(AudioTrackComponent& s, int i) { return *s.levelMeters[static_cast<size_t>(i)]; }
};

// Reaches the main view's children and tool state.
struct VorloMainComponentTestAccess
{
    using V = VorloMainComponent;
    static juce::Button& metronome(V& v) { return v.metronomeButton; }
    static juce::Button& countIn(V& v) { return v.countInButton; }
    static juce::Button& rewind(V& v) { return v.rewindButton; }
    static juce::Button& play(V& v) { return v.playButton; }
    static juce::Button& record(V& v) { return v.recordButton; }
    static juce::Button& loop(V& v) { return v.loopButton; }
    static juce::Button& tap(V& v) { return v.tapTempoButton; }
    static juce::Button& snap(V& v) { return v.snapButton; }
    static juce::Button& scissors(V& v) { return v.scissorsButton; }
    static juce::Button& zoomIn(V& v) { return v.zoomInButton; }
    static juce::Button& zoomOut(V& v) { return v.zoomOutButton; }
    static juce::Button& menu(V& v) { return v.menuButton; }
    static juce::Slider& zoom(V& v) { return v.zoomSlider; }
    static juce::Slider& metronomeLevel(V& v) { return v.metronomeLevelSlider; }
    static juce::Slider& masterLevel(V& v) { return v.masterLevelKnob; }
    static juce::ScrollBar& scrollBar(V& v) { return v.timeScrollBar; }
    static juce::Label& time(V& v) { return v.timeLabel; }
    static juce::Label& barsBeats(V& v) { return v.barsBeatsLabel; }
    static juce::Label& tempo(V& v) { return v.tempoLabel; }
    static juce::Label& signature(V& v) { return v.timeSignatureLabel; }
    static juce::Label& projectName(V& v) { return v.projectNameLabel; }
    static juce::Label& masterValue(V& v) { return v.masterLevelValueLabel; }
    static LevelMeterComponent& meterLeft(V& v) { return v.levelMeterLeft; }
    static LevelMeterComponent& meterRight(V& v) { return v.levelMeterRight; }
    // The view keeps ownership; the result is null while no window exists, and must not be kept
    // past the window's life.
    static juce::AlertWindow* progress(V& v) { return v.progressWindow.get(); }
    static RenderOptionsComponent& render(V& v) { return v.renderOptions; }
    // This accessor and those down to the pointer position return mutable references, so a test
    // can put the view into a given tool state without playing out the gesture that leads there.
    static AudioTrack::TakePtr& grabbed(V& v) { return v.grabbedTake; }
    static AudioTrack::TakePtr& anchor(V& v) { return v.anchorTake; }
    static AudioTrack::TakePtr& trimStart(V& v) { return v.trimStartTake; }
    // A reference to the pointer itself, so a test can also redirect or clear it.
    static AudioTrackComponent*& draggedTrack(V& v) { return v.draggedTrack; }
    static int& moveOffset(V& v) { return v.moveOffsetSamples; }
    static bool& cutMode(V& v) { return v.cutModeEnabled; }
    static juce::Point<int>& pointer(V& v) { return v.pointer; }
    static bool progressShown(V& v) { return v.progressShown; }
    static const juce::String& progressMessage(V& v) { return v.progressMessage; }
    // The view holds its clipboard through a pointer, so comparing the addresses returned for two
    // views tells whether they share one.
    static V::Clipboard& clipboard(V& v) { return *v.clipboard; }
};

namespace LooperViewTest
{
/** An engine and a main view in a plain 1600 x 820 parent, drawn by the
    product's look-and-feel as the application installs it. */
class ViewFixture : public testing::Test
{
protected:
    ViewFixture()
    {
        // The parent gets its size before the view is added, and the view then fills it exactly,
        // so positions in the view and in the parent coincide.
        parent.setSize(1600, 820);
        view = std::make_unique<VorloMainComponent>(*engine);
        parent.addAndMakeVisible(*view);
        view->setBounds(0, 0, 1600, 820);
    }

    ~ViewFixture() override
    {
        // The view goes first, while engine and look-and-feel still exist. The pump then delivers
        // messages left in the queue, so they do not spill into the next test.
        view.reset();
        LooperTest::pumpMessages();
    }

    // The index must belong to an existing strip, as the returned pointer is dereferenced
    // unchecked.
    AudioTrackComponent& strip(int i) { return *view->getTrackComponent(i); }
    // JUCE's triggerClick only posts a message; the button's action runs while the queue is
    // pumped, so without the pump a test would look too early.
    void click(juce::Button& b) { b.triggerClick(), LooperTest::pumpMessages(); }
    void runAudio(int samples)
    {
        LooperTest::Blocks blocks(512);
        // Feeds the engine in blocks of at most 512 samples, the last one shorter: 1000 samples
        // run as 512 and 488. Zero runs nothing.
        for (int done = 0; done < samples; done += 512)
            blocks.run(*engine, juce::jmin(512, samples - done));
    }

    // First: making it makes the process-wide message manager the look-and-feel needs.
    std::unique_ptr<VorloAudioProcessor> engine = LooperTest::makeEngine(44100.0f);
    PraxelLookAndFeelImpl lookAndFeel;
    // Declared after the look-and-feel it refers to, and so destroyed before it.
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
    juce::Component parent;
    // Held by pointer so that a test can destroy the view and make another on the same engine. A
    // replacement is neither added to the parent nor given bounds unless the test does so.
    std::unique_ptr<VorloMainComponent> view;
};

/** Mouse events as JUCE makes them for the view: positions in the view, the press where it was. */
inline juce::MouseEvent mouseEvent(juce::Component& on, juce::Point<int> at, juce::Point<int> down,
                                   juce::ModifierKeys mods = {}, bool dragged = false)
{
    // One time serves for both the press and the event, so no time passes between them.
    const auto now = juce::Time::getCurrentTime();
    // The component is both target and originator, so both positions are in its own coordinates.
    // The click count is fixed at 1, so these events never report a double click.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &on, &on, now, down.toFloat(), now, 1, dragged);
}

/** Press, drag through the given points and release, as one gesture on the view. */
inline void gesture(VorloMainComponent& view, juce::Point<int> from, std::initializer_list<juce::Point<int>> path,
                    juce::ModifierKeys mods = {}, juce::ModifierKeys releaseMods = {})
{
    // Handlers are called directly, not through JUCE's mouse dispatch, so everything they do at
    // once is finished when this function returns. Queued messages still need a pump.
    view.mouseDown(mouseEvent(view, from, from, mods));
    juce::Point<int> last = from;
    for (auto p : path)
    {
        // The press point stays at the start for all drags, so distances the view takes from it
        // are totals and not steps.
        view.mouseDrag(mouseEvent(view, p, from, mods, true));
        last = p;
    }
    // The release has modifiers of its own, none by default, so a key held during the drag counts
    // as let go unless passed again. A path that ends where it began is released as not dragged.
    view.mouseUp(mouseEvent(view, last, from, releaseMods, path.size() > 0 && last != from));
}

/** A click: press and release in one place. */
inline void clickAt(VorloMainComponent& view, juce::Point<int> at, juce::ModifierKeys mods = {})
{
    // An empty path means no drag event at all; the modifiers are passed twice so that they are
    // still held at the release.
    gesture(view, at, {}, mods, mods);
}

/** A take of a decaying sine, as a played note looks. */
inline std::shared_ptr<AudioTake> noteTake(int start, int length, float frequency, float rate = 44100.0f)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    for (int k = 0; k < length; ++k)
    {
        // The envelope falls from 1 to about 0.05 (e to the -3) over the take, whatever its
        // length.
        const float env = std::exp(-3.0f * static_cast<float>(k) / static_cast<float>(length));
        const float v = 0.8f * env * std::sin(juce::MathConstants<float>::twoPi * frequency * static_cast<float>(k) / rate);
        audio->setSample(0, k, v);
        // The right channel has 0.7 of the left's level, so peaks stay below 0.8 and 0.56 and the
        // channels can be told apart.
        audio->setSample(1, k, 0.7f * v);
    }
    // The buffer is handed over, not copied, and the take is made as a finished one, with no
    // recording involved.
    return AudioTake::finishedAt(std::move(audio), start);
}
} // namespace LooperViewTest
