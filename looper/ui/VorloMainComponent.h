#pragma once

#include "looper/AudioTrack.h"
#include "looper/ui/AudioTrackComponent.h"
#include "looper/ui/LevelMeterComponent.h"
#include "looper/ui/RenderOptionsComponent.h"
#include "looper/ui/VectorIconButtons.h"
#include "ui/popups/HoverTooltips.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VorloAudioProcessor;

/** The looper's main view: eight track rows over a timeline, a transport bar
    (metronome and its level, tap tempo, count-in, rewind, play, record, loop,
    tempo and signature fields, bar/beat and time read-outs) and a header
    (project name and menu, snap, cut and zoom tools, the time scroll bar,
    master level and output meters). A 60 Hz timer follows the play head.

    All project state lives in the engine; the view keeps only its tools and
    the state of gestures in progress. */
class VorloMainComponent : public juce::Component,
                           public juce::Button::Listener,
                           public juce::Slider::Listener,
                           public juce::ScrollBar::Listener,
                           public juce::ActionListener,
                           public juce::ActionBroadcaster,
                           public juce::KeyListener,
                           public juce::FileDragAndDropTarget,
                           public juce::Timer
{
public:
    /** The timeline's geometry: where time and rows lie in the view. */
    struct TimelineLayout
    {
        int leftMargin = 4;
        int rightMargin = 4;
        int tracksTop = 72;
        int bottomBarHeight = 96;
        int rulerHeight = 24;
        int timelineWidth = 0;
        double pixelsPerSecond = 0.0;
        double viewLengthSeconds = 20.0;
        VorloMainComponent* owner = nullptr;

        void recompute();
        /** max(256, a tenth of the view's width). */
        double getHeaderWidth() const;
        /** The timeline's left edge, X0. */
        int getTimelineX() const;
        /** The height of the eight rows together, and of one. */
        int getRowsHeight() const;
        int getRowHeight() const;
        /** x in the view of a timeline sample. */
        double sampleToX(double sampleIndex) const;
        /** The timeline sample at an x in the view. */
        int xToSample(float x) const;
        juce::Rectangle<int> getTimelineArea(bool withRuler) const;
        /** In a strip's own coordinates; the short form ends where the meters begin. */
        juce::Rectangle<int> getTrackHeaderArea(bool full) const;
        int getSnappedX(int x) const;
    };


    /** The size the main editor gives the view in its design coordinates. */
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 820;

    explicit VorloMainComponent(VorloAudioProcessor& processor);
    ~VorloMainComponent() override;

    /** The take clipboard, one for all views of the process: copies of takes
        and the rate their audio is at. */
    struct Clipboard
    {
        std::vector<AudioTrack::TakePtr> takes;
        double sampleRate = 0.0;
    };

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    juce::MouseCursor getMouseCursor() override;
    /** Where a take move in progress shows its takes; empty when none runs. */
    juce::RectangleList<int> getMovePreviewArea() const;
    /** The cursor for the pointer where the last mouse event left it. */
    juce::MouseCursor::StandardCursorType getCursorType() const;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;
    void actionListenerCallback(const juce::String& message) override;

    // The key-listener overload, beside the component's own one.
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    void refreshTransportButtons();
    void refreshReadouts();
    /** After a project load, save or render: everything from the engine. */
    void refreshAfterProject();
    void repaintPlayHeadArea();
    void jumpToLoopStart(bool reveal);
    void setViewLengthSeconds(float seconds, bool repaintView);
    void updateMasterLevelText();

    // Project commands.
    void openFileBrowserForProjectSave();
    void openFileBrowserForProjectLoad();
    /** The project menu as the menu button shows it, and where and how it shows. */
    juce::PopupMenu createProjectMenu();
    juce::PopupMenu::Options getProjectMenuOptions() const;
    /** From a project operation's claim or started event to its ended event:
        the commands and take editing are refused. */
    bool isProjectBusy() const;
    /** Where both project choosers of every view open next; the documents folder at first. */
    static juce::File getLastProjectFolder();
    static void setLastProjectFolder(const juce::File& folder);

    double getViewOffsetSeconds() const;
    double getViewLengthSeconds() const;
    const TimelineLayout& getLayout() const noexcept { return layout; }
    VorloAudioProcessor& getProcessor() const noexcept { return processor; }
    int getNumTrackComponents() const noexcept { return trackComponents.size(); }
    AudioTrackComponent* getTrackComponent(int index) const noexcept { return trackComponents[index]; }

    /** The highlighted strip, or none. */
    AudioTrackComponent* getSelectedTrack() const noexcept { return selectedTrack; }
    void setSelectedTrack(AudioTrackComponent* strip);
    bool isTakeSelected(const AudioTake* take) const noexcept;
    void setSelectedTakes(std::vector<AudioTrack::TakePtr> takes);
    const std::vector<AudioTrack::TakePtr>& getSelectedTakes() const noexcept { return selectedTakes; }
    /** True between a project load's start and end: take gestures are ignored. */
    bool isProjectLoading() const noexcept { return projectLoading; }

    /** Where tap tempo reads its milliseconds; a monotonic clock by default. */
    void setTapClock(std::function<double()> clock);

    /** "1:05.250": minutes, seconds and milliseconds of a time; from an hour on
        "26:40:00.000", with the hours first. */
    static juce::String formatTime(double seconds);
    /** "2.1.00": bar, beat and hundredths of a beat, the beat being a note of the signature's value. */
    static juce::String formatBarsBeats(double position, double beatLengthSamples, int numerator);

private:
    friend struct VorloMainComponentTestAccess;

    void setupButton(juce::Button& button, bool toggles, juce::Colour onColour, const juce::KeyPress& shortcut,
                     const juce::String& tooltip);
    void tapTempo();
    void tempoEdited();
    void signatureEdited();
    void setViewOffset(double seconds);
    void clearSelectionAndGestures();
    void showProgress(bool show, const juce::String& message);
    void launchProjectChooser(bool save);

    // Timeline geometry of the editing gestures.
    float secondsAt(float x) const;
    int sampleAt(float x) const;
    int rowAt(int y) const;
    bool inTimelineArea(juce::Point<int> p) const;
    bool inRowsArea(juce::Point<int> p) const;
    bool inHeaderColumn(juce::Point<int> p) const;
    juce::Rectangle<int> getTakeRectangle(const AudioTake& take) const;
    juce::Rectangle<int> getLoopBar() const;
    juce::Rectangle<int> getLoopStartHandle() const;
    juce::Rectangle<int> getLoopEndHandle() const;
    AudioTrack::TakePtr takeAt(juce::Point<int> p) const;
    int getMoveRowShift() const;
    int rowUnderPointer() const;

    // Take edits: each replaces records in a track's published list and the view's references with them.
    bool isListed(const AudioTrack::TakePtr& take) const;
    void pruneStaleReferences();
    void replaceReferences(const AudioTake* old, const AudioTrack::TakePtr& replacement);
    void replaceTakeRecord(const AudioTrack::TakePtr& old, std::shared_ptr<AudioTake> replacement);
    void trimDrag(const AudioTrack::TakePtr& take, int delta, bool start);
    void finishMove(bool copy);
    void reorderTrack(int from, int to);
    void repaintLoopColumns(int oldStart, int oldEnd);
    void repaintArea(const juce::RectangleList<int>& area);
    void repaintStripsOf(const std::vector<AudioTrack::TakePtr>& takes);

    // Keys, clipboard and drop.
    void copySelectedTakes();
    void deleteSelectedTakes();
    void pasteTakes();
    void dropFiles(const juce::StringArray& files, int x, int y);

    // Painting over the strips.
    void paintCutLine(juce::Graphics& g, juce::Rectangle<int> clip);
    void paintRuler(juce::Graphics& g, juce::Rectangle<int> clip);
    void paintLoopRange(juce::Graphics& g, juce::Rectangle<int> clip, float lastStripBottom);
    void paintPlayHead(juce::Graphics& g, juce::Rectangle<int> clip, float lastStripBottom);
    void paintMovePreview(juce::Graphics& g, juce::Rectangle<int> clip);
    std::vector<juce::Rectangle<int>> getMovePreviewRectangles() const;
    void paintTrackDrag(juce::Graphics& g);

    VorloAudioProcessor& processor;
    juce::OwnedArray<AudioTrackComponent> trackComponents;
    int moveOffsetSamples = 0;
    bool fileDragOver = false;
    std::vector<AudioTrack::TakePtr> selectedTakes;
    AudioTrackComponent* selectedTrack = nullptr;
    AudioTrack::TakePtr grabbedTake;
    TimelineLayout layout;
    juce::ScrollBar timeScrollBar { false };
    RenderOptionsComponent renderOptions;
    VorloUI::ButtonMetronome metronomeButton;
    VorloUI::ButtonCountIn countInButton;
    VorloUI::ButtonRewind rewindButton;
    VorloUI::ButtonPlay playButton;
    VorloUI::ButtonRecord recordButton;
    VorloUI::ButtonLoop loopButton;
    juce::TextButton tapTempoButton { "TAP" };
    VorloUI::ButtonSnap snapButton;
    VorloUI::ButtonScissors scissorsButton;
    VorloUI::ButtonZoomIn zoomInButton;
    VorloUI::ButtonZoomOut zoomOutButton;
    juce::Slider zoomSlider;
    juce::Slider metronomeLevelSlider;
    juce::Slider masterLevelKnob;
    VorloUI::ButtonMenu menuButton;
    juce::Label timeLabel;
    juce::Label barsBeatsLabel;
    juce::Label tempoLabel;
    juce::Label timeSignatureLabel;
    juce::Label projectNameLabel;
    juce::Label masterLevelValueLabel;
    LevelMeterComponent levelMeterLeft;
    LevelMeterComponent levelMeterRight;
    bool cutModeEnabled = false;
    AudioTrack::TakePtr anchorTake;
    AudioTrack::TakePtr trimStartTake, trimEndTake;
    AudioTrackComponent* draggedTrack = nullptr;
    int trimStartOrigin = 0, trimEndOrigin = 0;
    float loopDragAnchorSeconds = -1.0f;
    bool creatingLoop = false, draggingLoopStart = false, draggingLoopEnd = false;
    bool projectLoading = false;
    // Started events seen whose ended event has not come yet.
    int projectEventsOpen = 0;
    // The pointer as the last mouse or drag event left it, in the view's coordinates.
    juce::Point<int> pointer;
    juce::SharedResourcePointer<Clipboard> clipboard;
    // Made on its first showing: an alert window measures itself against a screen.
    std::unique_ptr<juce::AlertWindow> progressWindow;
    double progressValue = 100.0;
    bool progressShown = false;
    juce::String progressMessage;
    HoverTooltips tooltips;
    std::function<double()> tapClock;
    double lastTapMs = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VorloMainComponent)
};
