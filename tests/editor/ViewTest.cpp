/*
 * Checks which module view the editor shows, how that choice is kept in the session as text, and
 * which of its components are visible once it is built. The view tests compare the visibility of
 * all five module views with a list that has at most one set, so a view left showing by mistake
 * fails as well as a missing one. The stored view is read when an editor opens, so tests that
 * change it close the editor, set the session and open a new one.
 */
#include "MainEditorFixture.h"

#include "framework/juce_ext/JuceConversions.h"

#include <functional>

using namespace EditorTest;

namespace
{
std::string activeViewText(PraxelAudioApplication& app)
{
    const Corvane::Variant& v = app.getSessionMetadata(Text::activeView);
    // The placeholder turns a value of another type into a readable mismatch instead of a
    // conversion.
    return v.isString() ? v.getString().toStdString() : "(not a string)";
}

// Entry i belongs to the view that showView(i) shows, the same order as in the list built by
// only().
std::vector<bool> moduleViewsShown(Editor& e)
{
    std::vector<bool> shown;
    for (int i = 0; i < 5; ++i)
        shown.push_back(e.getModuleView(i)->isVisible());
    return shown;
}

// An index outside 0 to 4 gives a list with nothing set, which is what the tests expect after
// showView(7) or showView(-1).
std::vector<bool> only(int index)
{
    std::vector<bool> shown(5, false);
    if (index >= 0 && index < 5)
        shown[static_cast<size_t>(index)] = true;
    return shown;
}
} // namespace

// The text must match exactly, so "stomps" falls back to the amplifier, view 1. So do "Equalizer"
// and "Looper", which are not restored, and values that are not text: the number 2 is not taken as
// the index of the cabinet view. After opening, the session holds the text of the view shown, so a
// value that was not understood is replaced.
TEST_F(MainEditorTest, TheStoredViewIsOpenedAgain)
{
    const struct
    {
        const char* what;
        Corvane::Variant stored;
        int view;
    } cases[] = {
        { "Stomps", Corvane::Variant("Stomps"), 0 },
        { "Amp", Corvane::Variant("Amp"), 1 },
        { "Cab", Corvane::Variant("Cab"), 2 },
        { "Effects", Corvane::Variant("Effects"), 4 },
        { "wrong case", Corvane::Variant("stomps"), 1 },
        { "Equalizer", Corvane::Variant("Equalizer"), 1 },
        { "Looper", Corvane::Variant("Looper"), 1 },
        { "empty", Corvane::Variant(""), 1 },
        { "null", Corvane::Variant(), 1 },
        { "a number", Corvane::Variant(2), 1 },
    };
    for (const auto& c : cases)
    {
        // The old editor goes first: the stored value takes effect as an editor opens, and showing
        // a view writes the same entry.
        closeEditor();
        setSession(Text::activeView, c.stored);
        Editor& e = openEditor();
        EXPECT_EQ(e.getActiveView(), c.view) << c.what;
        EXPECT_EQ(moduleViewsShown(e), only(c.view)) << c.what;
        // Written back as the view's own text.
        EXPECT_EQ(activeViewText(app()), Editor::sessionTextOfView(c.view)) << c.what;
    }
}

// View 3, the equaliser, shows itself but is stored as "Amp". The indices 7 and -1 show no module
// view at all and are stored as "Amp" too. One editor goes through every case, so each step also
// checks that the view before it was hidden.
TEST_F(MainEditorTest, ShowingAViewStoresItsText)
{
    Editor& e = openEditor();
    const struct
    {
        int index;
        const char* stored;
    } cases[] = {
        { 0, "Stomps" }, { 1, "Amp" }, { 2, "Cab" }, { 3, "Amp" }, { 4, "Effects" }, { 7, "Amp" }, { -1, "Amp" },
    };
    for (const auto& c : cases)
    {
        e.showView(c.index);
        EXPECT_EQ(moduleViewsShown(e), only(c.index)) << c.index;
        EXPECT_EQ(activeViewText(app()), c.stored) << c.index;
    }

    // The equaliser is stored as the amplifier: a new editor shows that.
    e.showView(Editor::equalizerView);
    // A new editor is needed to see what is restored; the open one still shows the equaliser.
    closeEditor();
    EXPECT_EQ(openEditor().getActiveView(), Editor::amplifierView);
    EXPECT_EQ(moduleViewsShown(*editor), only(Editor::amplifierView));
}

TEST_F(MainEditorTest, WhatShowsAfterConstructionInThePlugInAndTheStandalone)
{
    using Pick = std::function<juce::Component&(Editor&)>;
    // Each row picks its component through a function, because the editor is built anew for each
    // mode and a reference to a component would not outlive it. The two flags are the visibility
    // expected in the plug-in and in the standalone. They differ for the TAP button and the tempo
    // field alone, which the plug-in hides.
    const struct
    {
        const char* name;
        Pick child;
        bool plugIn, standalone;
    } members[] = {
        { "preset selector", [](Editor& e) -> juce::Component& { return e.getPresetSelector(); }, true, true },
        { "previous", [](Editor& e) -> juce::Component& { return e.getPreviousButton(); }, true, true },
        { "next", [](Editor& e) -> juce::Component& { return e.getNextButton(); }, true, true },
        { "resize", [](Editor& e) -> juce::Component& { return e.getResizeButton(); }, true, true },
        { "save", [](Editor& e) -> juce::Component& { return e.getSaveButton(); }, true, true },
        { "logo", [](Editor& e) -> juce::Component& { return e.getLogoButton(); }, true, true },
        { "settings", [](Editor& e) -> juce::Component& { return e.getSettingsButton(); }, true, true },
        { "MIDI", [](Editor& e) -> juce::Component& { return e.getMidiButton(); }, true, true },
        { "tuner button", [](Editor& e) -> juce::Component& { return e.getTunerButton(); }, true, true },
        { "TAP", [](Editor& e) -> juce::Component& { return e.getTapButton(); }, false, true },
        { "routing lock", [](Editor& e) -> juce::Component& { return e.getRoutingLockButton(); }, true, true },
        { "tempo field", [](Editor& e) -> juce::Component& { return e.getTempoField(); }, false, true },
        { "version", [](Editor& e) -> juce::Component& { return e.getVersionLabel(); }, true, true },
        { "developer", [](Editor& e) -> juce::Component& { return e.getDeveloperLabel(); }, true, true },
        { "routing selector", [](Editor& e) -> juce::Component& { return e.getRoutingSelector(); }, true, true },
        { "stompbox view", [](Editor& e) -> juce::Component& { return e.getStompboxesView(); }, false, false },
        { "amplifier view", [](Editor& e) -> juce::Component& { return e.getAmplifierView(); }, true, true },
        { "cabinet view", [](Editor& e) -> juce::Component& { return e.getCabinetView(); }, false, false },
        { "equaliser view", [](Editor& e) -> juce::Component& { return e.getEqualizerView(); }, false, false },
        { "effects view", [](Editor& e) -> juce::Component& { return e.getEffectsView(); }, false, false },
        { "looper view", [](Editor& e) -> juce::Component& { return e.getLooperView(); }, false, false },
        { "MIDI popup", [](Editor& e) -> juce::Component& { return e.getMidiSettingsPopup(); }, false, false },
        { "tempo popup", [](Editor& e) -> juce::Component& { return e.getTempoPopup(); }, false, false },
        { "tuner popup", [](Editor& e) -> juce::Component& { return e.getTunerPopup(); }, false, false },
        { "mini tuner", [](Editor& e) -> juce::Component& { return e.getMiniTuner(); }, false, false },
        { "tags editor", [](Editor& e) -> juce::Component& { return e.getPresetMetafieldsEditor(); }, false, false },
        { "footer", [](Editor& e) -> juce::Component& { return e.getFooter(); }, true, true },
        { "update view", [](Editor& e) -> juce::Component& { return e.getSoftwareUpdateView(); }, false, false },
        { "resize corner", [](Editor& e) -> juce::Component& { return e.getResizeCorner(); }, true, true },
        { "busy indicator", [](Editor& e) -> juce::Component& { return e.getBusyIndicator(); }, false, false },
    };
    for (const bool standalone : { false, true })
    {
        closeEditor();
        application.reset();
        // Made after the old application is gone and before the editor opens, so that the new
        // editor is built wholly in the chosen mode. For the plug-in the pointer is null and no
        // scope is entered.
        std::unique_ptr<StandaloneScope> scope = standalone ? std::make_unique<StandaloneScope>() : nullptr;
        Editor& e = openEditor();
        for (const auto& m : members)
            EXPECT_EQ(m.child(e).isVisible(), standalone ? m.standalone : m.plugIn)
                << m.name << (standalone ? " in the standalone" : " in the plug-in");
        EXPECT_EQ(e.getMidiLearnAlert(), nullptr) << "the MIDI-learn alert waits for the first learn";
        closeEditor();
        // Drops the application while the scope is still alive, so nothing built as a standalone
        // is carried into what runs next.
        application.reset();
    }
}

// Pins the texts, titles and numbers that the top bar has as soon as the editor opens, so a change
// to one of them has to be made here as well.
TEST_F(MainEditorTest, TheTopBarCarriesItsTexts)
{
    Editor& e = openEditor();
    EXPECT_EQ(e.getVersionLabel().getText(), "v1.0.0");
    EXPECT_EQ(e.getDeveloperLabel().getText(), "DEVELOPED BY VARROWEN");
    EXPECT_EQ(e.getTapButton().getButtonText(), "TAP");
    EXPECT_EQ(e.getMidiButton().getTooltip(), "MIDI bindings");
    EXPECT_EQ(e.getMidiButton().getTitle(), "MIDI Assignments");
    EXPECT_EQ(e.getSettingsButton().getTitle(), "Input/Output Audio and MIDI settings");
    EXPECT_EQ(e.getTempoField().getTitle(), "Global Tempo BPM (double click to edit)");
    ASSERT_EQ(e.getRoutingSelector().getNumItems(), 3);
    EXPECT_EQ(e.getRoutingSelector().getItemText(0), "MONO");
    EXPECT_EQ(e.getRoutingSelector().getItemText(1), "MONO/STEREO");
    EXPECT_EQ(e.getRoutingSelector().getItemText(2), "STEREO");
    // Item ids count from 1 while indices count from 0, so the third item has id 3. A combo box
    // keeps id 0 for no selection.
    EXPECT_EQ(e.getRoutingSelector().getItemId(2), 3);
    // The expected name is read from the current program rather than written out, so the check
    // holds whichever preset the application starts with.
    EXPECT_EQ(e.getPresetSelector().getText(),
              Corvane::juce_ext::toJuce(app().getProgramBankAggregator().getCurrentBank().getCurrentProgram().getName()));
    // The learn targets of the top bar's special functions.
    EXPECT_EQ(e.getTunerButton().getMidiLearnTarget().target, 0x10003);
    // The targets are compared as plain numbers, so renumbering them fails here. The five checked
    // are all different, and 0x10004 is not among them.
    EXPECT_EQ(e.getTapButton().getMidiLearnTarget().target, 0x10005);
    EXPECT_EQ(e.getNextButton().getMidiLearnTarget().target, 0x10000);
    EXPECT_EQ(e.getPreviousButton().getMidiLearnTarget().target, 0x10001);
    EXPECT_EQ(e.getPresetSelector().getMidiLearnTarget().target, 0x10002);
}
