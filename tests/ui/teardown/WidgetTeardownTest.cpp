/*
 * Destroys the product's widgets directly, through their base classes or by closing their window,
 * and checks that each ends once and leaves nothing behind. Widgets are built on the heap and
 * wrapped for the tracker, given callbacks that hold counted tokens, and handed to the driver,
 * which destroys them. Afterwards the tracker tells how often teardown and free ran, and the token
 * counts tell whether the callbacks were let go. Later tests look at what must survive: shared
 * checkers and listeners, a knob without its label or a label without its knob, and the pulse's
 * counter.
 */
#include "ui/controls/ComboBoxWithClickCallback.h"
#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/FilmStripToggleButton.h"
#include "ui/controls/IconTextEditor.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/MultiCheckboxList.h"
#include "ui/controls/MultiIconButton.h"
#include "ui/controls/StockButtons.h"
#include "ui/controls/TextButtonMidiAware.h"
#include "ui/meters/VectorMetronomePulse.h"
#include "ui/meters/VectorVerticalMeter.h"

#include "TeardownFixture.h"

namespace
{
using namespace teardown_test;
using Corvane::test::makeToken;

// Each segment is added to the path as an outline two units thick, so a plain fill draws the cross
// without a stroke. The caller owns the icon and must keep it while a field that was given the raw
// pointer is alive.
std::unique_ptr<juce::Drawable> crossIcon()
{
    juce::Path cross;
    cross.addLineSegment({ 0.0f, 0.0f, 10.0f, 10.0f }, 2.0f);
    cross.addLineSegment({ 10.0f, 0.0f, 0.0f, 10.0f }, 2.0f);
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(cross);
    drawable->setFill(juce::Colours::white);
    return drawable;
}

// The long payload gives the request heap memory of its own, so destroying a control that holds
// the request has something real to release.
MidiLearnRequest learnTarget(int index)
{
    MidiLearnRequest request;
    request.target = index;
    request.data = Corvane::Variant("a payload long enough to live on the heap, not in the string itself");
    return request;
}

// Learn requests as they arrive; not owned by the controls that send them.
struct RecordingLearnListener : MidiLearnListener
{
    // Keeps the scope and the target only, which is enough to tell which control sent the request.
    void onMidiLearnRequest(Corvane::int32 scope, const MidiLearnRequest& request) override
    {
        requests.emplace_back(scope, request.target);
    }
    std::vector<std::pair<int, int>> requests;
};

class WidgetTeardownTest : public TeardownTest
{
protected:
    // Runs the named owner through the driver and checks that its teardown ran
    // once, that it gave its memory back once and that every token its
    // callbacks and menu held was let go.
    template <typename Owner>
    void endOnce(const std::string& name, Owner* owner, const TeardownWay<Owner>& way,
                 std::initializer_list<Token*> tokens, const TeardownUse& use = {})
    {
        // Tokens are passed by pointer because a copy in the list would itself be a holder. A
        // count of 1 then means that only the test's own variable is left.
        SCOPED_TRACE(name + " " + way.name);
        driver.run(name, owner, way, use);
        EXPECT_TRUE(driver.lastSnapshots().saved);
        expectEndedOnce(name);
        for (Token* token : tokens)
            EXPECT_EQ(token->use_count(), 1) << "a callback or menu action outlived " << name;
    }
};
} // namespace

TEST_F(WidgetTeardownTest, DeletionThroughEachPolymorphicBaseEndsTheWholeWidgetOnce)
{
    const juce::Image strip = knobStrip();
    // Copies of a JUCE image share one counted block of pixels, so the count before the first knob
    // is the mark to return to after the third.
    const int stripHolders = strip.getReferenceCount();
    const auto cross = crossIcon();
    // The tokens are used again from block to block, so a callback kept alive in one block also
    // fails later checks of the same token.
    auto menuToken = makeToken(), callbackToken = makeToken(), secondToken = makeToken();

    // Captures by reference, so the helper holds no token itself; only the menu action copies one,
    // and that copy must go with the knob.
    const auto knobWith = [&](const std::string& name) {
        auto* knob = new Tracked<FilmStripKnob>(tracker, name, strip, 16, false, juce::String(name));
        knob->setSize(48, 48);
        knob->addConfigurationMenuItem("Reset", [menuToken] {});
        // There is no listener and no preparer, so teardown meets a stored request with nobody to
        // send it to.
        knob->setMidiLearnRequest(nullptr, learnTarget(3), nullptr);
        return knob;
    };
    endOnce("knob-through-midi-control", knobWith("knob-through-midi-control"),
            TeardownWay<Tracked<FilmStripKnob>>::through<MidiConfigurableControl>("MidiConfigurableControl"),
            { &menuToken });
    endOnce("knob-through-component", knobWith("knob-through-component"),
            TeardownWay<Tracked<FilmStripKnob>>::through<juce::Component>("juce::Component"), { &menuToken });
    endOnce("knob-closing-window", knobWith("knob-closing-window"),
            TeardownWay<Tracked<FilmStripKnob>>::closingWindow(), { &menuToken });
    EXPECT_EQ(strip.getReferenceCount(), stripHolders) << "the film strip was not let go";

    {
        auto* button = new Tracked<FilmStripToggleButton>(tracker, "toggle-through-configurable-control",
                                                          knobStrip(), false, "toggle");
        button->setSize(40, 40);
        button->addConfigurationMenuItem("Tap", [menuToken] {});
        endOnce("toggle-through-configurable-control", button,
                TeardownWay<Tracked<FilmStripToggleButton>>::through<ConfigurableControl>("ConfigurableControl"),
                { &menuToken });
    }
    {
        auto* combo = new Tracked<ComboBoxWithClickCallback>(tracker, "combo-through-midi-control", "combo");
        combo->setSize(140, 28);
        combo->addItemList({ "Studio", "Chamber", "Digital" }, 1);
        // Chosen without a notification, so that setting up the combo box calls no listener.
        combo->setSelectedId(2, juce::dontSendNotification);
        combo->onClick = [callbackToken] {};
        combo->setMidiLearnRequest(nullptr, learnTarget(5), nullptr);
        endOnce("combo-through-midi-control", combo,
                TeardownWay<Tracked<ComboBoxWithClickCallback>>::through<MidiConfigurableControl>(
                    "MidiConfigurableControl"),
                { &callbackToken });
    }
    {
        // The knob is not the label's: it stays, and moving it afterwards must
        // not reach the label.
        FilmStripKnob knob(strip, 16, false, "knob");
        knob.setSize(48, 48);
        auto* label = new Tracked<KnobListeningValueLabel>(tracker, "label-through-slider-listener");
        knob.setValueLabel(label);
        label->textFromValueFunction = [callbackToken](double v) { return juce::String(v, 2) + " dB"; };
        label->setAlwaysVisible(true);
        // With no second argument JUCE notifies later, through the message loop; the change after
        // teardown asks for a synchronous call, so it has been delivered when setValue returns.
        knob.setValue(0.25);
        endOnce("label-through-slider-listener", label,
                TeardownWay<Tracked<KnobListeningValueLabel>>::through<juce::Slider::Listener>(
                    "juce::Slider::Listener"),
                { &callbackToken });
        // An empty pointer shows that the label took itself off the knob. The change and the drag
        // that follow would otherwise end in a destroyed object.
        EXPECT_EQ(knob.getValueLabel(), nullptr);
        knob.setValue(0.75, juce::sendNotificationSync);
        TeardownDriver::dragSliders(knob);
    }
    {
        auto* field = new Tracked<IconTextEditor>(tracker, "text-field-through-text-editor-listener");
        field->setSize(200, 32);
        field->setClearIcon(cross.get());
        field->setPlaceholderText("Find a model...", juce::Colours::grey);
        // Each of the two callbacks holds its own token, so both must be released for the check to
        // pass.
        field->onFocusGained = [callbackToken](juce::Component::FocusChangeType) {};
        field->onClearButtonClicked = [secondToken] {};
        field->setText("Reverb");
        endOnce("text-field-through-text-editor-listener", field,
                TeardownWay<Tracked<IconTextEditor>>::through<juce::TextEditor::Listener>(
                    "juce::TextEditor::Listener"),
                { &callbackToken, &secondToken });
    }
    {
        auto* list = new Tracked<MultiCheckboxList>(tracker, "checkbox-list-through-table-model", 3, "No tags");
        list->setSize(300, 90);
        list->setItems({ "Crunch", "Lead", "Clean", "Ambient", "Bass" });
        list->setItemChecked(1, true, false);
        list->onItemCheckedChanged = [callbackToken](juce::String, bool) {};
        list->isItemEnabled = [secondToken](const juce::String&) { return true; };
        endOnce("checkbox-list-through-table-model", list,
                TeardownWay<Tracked<MultiCheckboxList>>::through<juce::TableListBoxModel>("juce::TableListBoxModel"),
                { &callbackToken, &secondToken });
    }
}

TEST_F(WidgetTeardownTest, DerivedWidgetsAndWidgetsWithoutIconsEndExactlyAsTheirBases)
{
    // Nothing was attached to this button or to the logo below, so the token list is empty and
    // only the tracker's counts matter.
    endOnce("button-up", new Tracked<ButtonUp>(tracker, "button-up"),
            TeardownWay<Tracked<ButtonUp>>::through<IconButton>("IconButton"), {});
    endOnce("publisher-logo", new Tracked<ButtonPublisherLogo>(tracker, "publisher-logo"),
            TeardownWay<Tracked<ButtonPublisherLogo>>::through<VectorIconButton>("VectorIconButton"), {});
    auto* meter = new Tracked<VectorHorizontalMeter>(tracker, "horizontal-meter", juce::Colours::lime,
                                                     juce::Colours::darkgrey, 20, "meter");
    meter->setSize(160, 12);
    meter->setValue(0.6f);
    endOnce("horizontal-meter", meter,
            TeardownWay<Tracked<VectorHorizontalMeter>>::through<VectorVerticalMeter>("VectorVerticalMeter"), {});
    const auto cross = crossIcon();
    // One drawable serves as both icons and stays the test's own, so a bar that deleted its icons
    // would free the same object twice.
    auto* bar = new Tracked<SearchBar>(tracker, "search-bar", cross.get(), cross.get());
    bar->setSize(220, 32);
    endOnce("search-bar", bar, TeardownWay<Tracked<SearchBar>>::through<IconTextEditor>("IconTextEditor"), {});

    auto* iconless = new Tracked<MultiIconButton>(tracker, "multi-icon-without-icons", 0.8f, "multi");
    iconless->setSize(40, 40);
    // Confirms the case under test: the button really has no icons when it is destroyed.
    EXPECT_EQ(iconless->getNumIcons(), 0);
    endOnce("multi-icon-without-icons", iconless,
            TeardownWay<Tracked<MultiIconButton>>::through<MidiConfigurableControl>("MidiConfigurableControl"), {});
    auto* plainField = new Tracked<IconTextEditor>(tracker, "text-field-without-icons");
    plainField->setSize(200, 32);
    // Without icons there is no clear button, so the field's teardown has to cope with a null one.
    EXPECT_EQ(plainField->getClearButton(), nullptr);
    endOnce("text-field-without-icons", plainField, TeardownWay<Tracked<IconTextEditor>>::direct(), {});
}

TEST_F(WidgetTeardownTest, SharedCheckerLearnListenerAndPreparerOutliveTheControlsUntouched)
{
    // Held by reference, so that its address can be compared later to show that the shared object
    // was not replaced.
    const auto& checker = MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker();
    RecordingLearnListener listener;
    int preparations = 0;
    auto preparerToken = makeToken();
    // The lambda holds a copy of the token, so the token's count shows whether the preparer itself
    // has been copied or destroyed.
    const MidiConfigurableControl::RequestPreparer preparer = [&preparations, preparerToken](MidiLearnRequest& r) {
        ++preparations;
        r.tap = true;
    };

    const juce::Image strip = knobStrip();
    FilmStripKnob tempo(strip, 16, false, "tempo");
    TextButtonMidiAware tap("tap");
    auto* doomed = new Tracked<FilmStripKnob>(tracker, "knob-with-shared-checker", strip, 16, false, "doomed");
    doomed->setSize(48, 48);
    // The doomed knob comes last and gets target 2. Its entry dangles after the run, which is why
    // the survivors are listed afresh further down.
    std::vector<MidiConfigurableControl*> controls { &tempo, &tap, doomed };
    for (size_t i = 0; i < controls.size(); ++i)
    {
        controls[i]->setMidiLearnRequest(&listener, learnTarget(static_cast<int>(i)), &preparer);
        controls[i]->setConfigurationMenuItemStatusChecker(&checker);
    }
    // Taken after the controls were given the preparer's address. Had the doomed knob kept a copy
    // of its own, its end would bring the count below this number.
    const long preparerHolders = preparerToken.use_count();

    driver.run("knob-with-shared-checker", doomed,
               TeardownWay<Tracked<FilmStripKnob>>::through<MidiConfigurableControl>("MidiConfigurableControl"));
    expectEndedOnce("knob-with-shared-checker");

    EXPECT_EQ(&MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker(), &checker);
    // Asserted because the next two lines call it.
    ASSERT_TRUE(checker.isItemEnabled);
    EXPECT_FALSE(checker.isItemEnabled(1, MidiConfigurableControl::presetLearnItemText));
    EXPECT_TRUE(checker.isItemEnabled(2, MidiConfigurableControl::globalLearnItemText));
    // Both records must still be empty: requests and preparations belong to a menu choice, not to
    // the end of a control.
    EXPECT_TRUE(listener.requests.empty()) << "the listener was told of a control's end";
    EXPECT_EQ(preparations, 0);
    EXPECT_EQ(preparerToken.use_count(), preparerHolders) << "the preparer was copied or let go";

    // The others still apply the checker and still reach the listener through
    // the preparer.
    tempo.setSize(48, 48);
    TeardownDriver::showOnDesktop(tempo);
    // Modal from the moment it opens; without a window manager its own timer
    // may close it again while messages run.
    tempo.showConfigurationMenu();
    EXPECT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0)
        << "the surviving knob's menu did not open";
    juce::PopupMenu::dismissAllActiveMenus();
    // Lets the closing of the menu be dealt with before the loop below rebuilds the menu items.
    Corvane::test::runMessageLoop(50);
    // The casts give the list a single element type, as the two survivors are of different
    // classes.
    for (MidiConfigurableControl* survivor : { static_cast<MidiConfigurableControl*>(&tempo),
                                               static_cast<MidiConfigurableControl*>(&tap) })
    {
        survivor->refreshConfigurationMenuItems();
        std::map<std::string, bool> enabled;
        // Separators are skipped because they have no text and would add an empty key to the map.
        // Comparing whole maps then also catches an item that should not be there.
        for (juce::PopupMenu::MenuItemIterator it(survivor->getConfigurationMenu()); it.next();)
            if (! it.getItem().isSeparator)
                enabled[it.getItem().text.toStdString()] = it.getItem().isEnabled;
        EXPECT_EQ(enabled, (std::map<std::string, bool> { { MidiConfigurableControl::presetLearnItemText, false },
                                                           { MidiConfigurableControl::globalLearnItemText, true } }));
        // Calls the item's action directly in place of a click. An item may carry no action, so
        // that is tested before the call.
        for (juce::PopupMenu::MenuItemIterator it(survivor->getConfigurationMenu()); it.next();)
            if (it.getItem().text == MidiConfigurableControl::globalLearnItemText && it.getItem().action)
                it.getItem().action();
    }
    // Tempo has target 0 and tap has target 1, in the order of the loop. Target 2 belonged to the
    // destroyed knob and must not turn up.
    EXPECT_EQ(listener.requests, (std::vector<std::pair<int, int>> { { 1, 0 }, { 1, 1 } }));
    EXPECT_EQ(preparations, 2);
}

// A knob and its value label as members of one owner, in either order.
void showSideBySide(juce::Component& owner, FilmStripKnob& knob, KnobListeningValueLabel& label)
{
    // Added by reference: the owner shows both but does not delete them, as they are its own
    // members.
    owner.addAndMakeVisible(knob);
    owner.addAndMakeVisible(label);
    knob.setBounds(0, 0, 48, 48);
    label.setBounds(50, 12, 60, 24);
    knob.setValueLabel(&label);
    label.setAlwaysVisible(true);
}

// The flag picks the order of declaration, and C++ destroys members in the reverse of it. The
// general template has no body, so only the two specialisations below can be used.
template <bool labelDeclaredFirst>
struct KnobAndLabel;

// The label goes first here, while the knob it listens to is still alive.
template <>
struct KnobAndLabel<false> : juce::Component
{
    KnobAndLabel(LifetimeTracker& tracker, const juce::Image& strip)
        : knob(strip, 16, false, "knob"), label(tracker, "member-label")
    {
        showSideBySide(*this, knob, label);
    }
    FilmStripKnob knob;
    Tracked<KnobListeningValueLabel> label;
};

// The knob goes first here, and the label outlives it for a moment with nothing left to listen to.
template <>
struct KnobAndLabel<true> : juce::Component
{
    KnobAndLabel(LifetimeTracker& tracker, const juce::Image& strip)
        : label(tracker, "member-label"), knob(strip, 16, false, "knob")
    {
        showSideBySide(*this, knob, label);
    }
    Tracked<KnobListeningValueLabel> label;
    FilmStripKnob knob;
};

TEST_F(WidgetTeardownTest, KnobAndValueLabelGoInEitherOrderWithoutACallIntoTheLabel)
{
    const juce::Image strip = knobStrip();
    {
        // Destroyed first, the label leaves its knob; the knob then moves.
        FilmStripKnob knob(strip, 16, false, "knob");
        knob.setSize(48, 48);
        auto* label = new Tracked<KnobListeningValueLabel>(tracker, "label-first");
        knob.setValueLabel(label);
        knob.setValue(0.3, juce::sendNotificationSync);
        // The synchronous change has reached the label by now, which proves the two were connected
        // before the label is destroyed.
        EXPECT_EQ(label->getText(), "0.30");
        driver.watch(knob);
        driver.run("label-first", label, TeardownWay<Tracked<KnobListeningValueLabel>>::direct());
        knob.setValue(0.8, juce::sendNotificationSync);
        TeardownDriver::dragSliders(knob);
        EXPECT_EQ(knob.getValueLabel(), nullptr);
    }
    {
        // The knob first: the label then neither reads nor leaves it.
        KnobListeningValueLabel label;
        // The label is a local of this block, so it is still there to be questioned once the knob
        // has gone.
        auto* knob = new Tracked<FilmStripKnob>(tracker, "knob-first", strip, 16, false, "knob");
        knob->setSize(48, 48);
        knob->setValueLabel(&label);
        knob->setValue(0.6, juce::sendNotificationSync);
        juce::String textAtTeardown;
        // Takes the text as the knob's teardown begins, so the later check does not depend on what
        // the run did to the value after 0.6 was set.
        knob->atTeardown = [&](FilmStripKnob&) { textAtTeardown = label.getText(); };
        driver.run("knob-first", knob, TeardownWay<Tracked<FilmStripKnob>>::direct());
        EXPECT_EQ(label.getSlider(), nullptr);
        // With no slider to read, the update must leave the text as it was.
        label.updateFromSlider();
        EXPECT_EQ(label.getText(), textAtTeardown);
    }
    expectEndedOnce("label-first");
    expectEndedOnce("knob-first");

    // The variables are named for the order of destruction and the runs for the order of
    // declaration: the label that is declared first goes last.
    auto* labelLast = new KnobAndLabel<true>(tracker, strip);
    labelLast->setSize(120, 48);
    driver.run("knob-and-label-label-declared-first", labelLast, TeardownWay<KnobAndLabel<true>>::direct());
    auto* labelFirst = new KnobAndLabel<false>(tracker, strip);
    labelFirst->setSize(120, 48);
    driver.run("knob-and-label-knob-declared-first", labelFirst, TeardownWay<KnobAndLabel<false>>::direct());
    // The two owners are not tracked, only their labels. Both labels bear the same name, so it
    // appears twice, after the two runs above.
    EXPECT_EQ(tracker.namesOf("teardown"),
              (std::vector<std::string> { "label-first", "knob-first", "member-label", "member-label" }));
}


TEST_F(WidgetTeardownTest, PulseDestroyedMidFadeGetsNoFurtherVerticalBlank)
{
    double clock = 0.0;
    // The clock is set for the class and refers to a local variable, so it has to be taken out
    // again before this test returns.
    VectorMetronomePulse::setClock([&clock] { return clock; });
    int blanks = 0;
    auto* pulse = new Tracked<CountingPulse>(tracker, "pulse-mid-fade", blanks);
    pulse->setSize(40, 40);
    pulse->setBeatDuration(500.0, true);
    // Stays at -1 if the hook never runs, which the check for more than zero then reports.
    int blanksAtTeardown = -1;
    pulse->atTeardown = [&](CountingPulse&) { blanksAtTeardown = blanks; };
    TeardownUse use;
    use.runMs = 250;
    // A count above zero shows that the pulse was receiving vertical blanks, so their absence
    // later means something.
    use.readyForTeardown = [&] { return blanks > 0; };
    use.beforeTeardown = [&] {
        // The clock stood at 0 until now, so 200 of the 500 ms beat have passed, or 0.4 of it. The
        // alpha must then lie strictly between its two ends.
        clock = 200.0; // forty per cent into the beat: fading
        EXPECT_GT(pulse->currentFlashAlpha(), 0.0f);
        EXPECT_LT(pulse->currentFlashAlpha(), 1.0f);
    };
    driver.run("pulse-mid-fade", pulse, TeardownWay<Tracked<CountingPulse>>::direct(), use);
    VectorMetronomePulse::setClock(nullptr);
    EXPECT_GT(blanksAtTeardown, 0) << "the pulse never saw a vertical blank while showing";
    // Time for a good number of screen refreshes, so a pulse still registered for them would raise
    // the count.
    Corvane::test::runMessageLoop(200);
    EXPECT_EQ(blanks, blanksAtTeardown);
    expectEndedOnce("pulse-mid-fade");
}
