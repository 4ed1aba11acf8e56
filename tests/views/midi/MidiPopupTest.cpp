/*
 * Drives the MIDI settings popup on screen: its tabs, layout and painting, and the import and
 * export of global bindings. An import or export case sets the file the chooser will answer with,
 * calls the popup's method and dispatches the messages it left. It then compares up to three
 * things: the alert shown, the bindings the handler holds, and the file on disk. Cases that must
 * change nothing first bind controller 31 to parameter 10 and look for it again afterwards.
 */
#include "MidiPopupFixture.h"

#include "framework/midi/MidiSpecialFunction.h"
#include "support/UiPainting.h"
#include "ui/lookandfeel/Theme.h"

using namespace midi_popup_test;
using Corvane::MidiMessageType;
using Special = Corvane::MidiSpecialFunction;

namespace
{
class MidiPopup : public MidiPopupTest
{
protected:
    // A skip in SetUp() also keeps the test's body from running, so the cases can count on a host
    // that is on screen.
    void SetUp() override
    {
        if (! displayReady())
            GTEST_SKIP() << "the popup is modal and its alerts are windows: both need a display";
        openHost(true);
    }

    void show()
    {
        popup().setVisible(true);
        dispatchPending();
    }

    // The one alert shown since the last look, closed.
    AlertContent takeAlert()
    {
        // Callers dispatch pending messages first, so that the alert is already a child of the
        // host.
        const std::vector<juce::AlertWindow*> shown = alerts();
        EXPECT_EQ(shown.size(), 1u);
        // The expectation above does not stop the function, so the empty list has to be caught
        // before front() is used.
        if (shown.empty())
            return {};
        // Copied out before closeAlerts(), after which the window may no longer exist.
        const AlertContent content = contentOf(*shown.front());
        EXPECT_TRUE(shown.front()->isCurrentlyModal());
        closeAlerts();
        return content;
    }

    // Puts the file beside the global bindings file and notes it for removal by the destructor.
    juce::File writeFile(const juce::String& name, const juce::String& text)
    {
        const juce::File file = globalFile().getSiblingFile(name);
        EXPECT_TRUE(file.replaceWithText(text));
        written.push_back(file);
        return file;
    }

    // Runs before the base fixture's destructor. Entries can be folders as well as files, since
    // one case exports onto a folder.
    ~MidiPopup() override
    {
        for (const juce::File& file : written)
            file.isDirectory() ? file.deleteRecursively() : file.deleteFile();
    }

    std::vector<juce::File> written;
};

struct TabState
{
    const char* name;
    bool globalOn;
};

// One flag decides the whole state: the global tab goes with the special and global tables and a
// usable menu button, the preset tab with its own table and the note. The menu button stays
// visible but dimmed on the preset tab.
void expectTabState(MidiSettingsComponent& p, bool globalOn)
{
    EXPECT_EQ(p.getGlobalTab().getToggleState(), globalOn);
    EXPECT_EQ(p.getPresetTab().getToggleState(), ! globalOn);
    // getInterceptsMouseClicks() overwrites both variables; the starting values carry no meaning.
    bool self = true, children = true;
    p.getGlobalTab().getInterceptsMouseClicks(self, children);
    EXPECT_EQ(self, ! globalOn) << "the selected tab ignores clicks";
    EXPECT_TRUE(children);
    p.getPresetTab().getInterceptsMouseClicks(self, children);
    EXPECT_EQ(self, globalOn);
    EXPECT_EQ(p.getBindingsMenuButton().isEnabled(), globalOn);
    EXPECT_NEAR(p.getBindingsMenuButton().getAlpha(), globalOn ? 1.0f : 0.4f, 0.01f);
    EXPECT_EQ(p.getSpecialTable().isVisible(), globalOn);
    EXPECT_EQ(p.getGlobalTable().isVisible(), globalOn);
    EXPECT_EQ(p.getPresetTable().isVisible(), ! globalOn);
    EXPECT_EQ(p.getNote().isVisible(), ! globalOn);
}
} // namespace

TEST_F(MidiPopup, TheTabsSwitchTablesNoteAndMenuAndTheSelectedOneChangesNothing)
{
    show();
    MidiSettingsComponent& p = popup();
    EXPECT_EQ(p.getName(), "MidiSettingsView");
    const struct
    {
        const char* click;
        bool globalOn;
    } steps[] = {
        { "nothing", true }, { "global", true }, { "preset", false }, { "preset", false }, { "global", true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "after a click on " << step.click);
        // Calling onClick directly gets past the selected tab's refusal of mouse clicks. The
        // repeated "preset" step therefore checks that the handler itself changes nothing when its
        // tab is already selected.
        if (juce::String(step.click) == "global")
            p.getGlobalTab().onClick();
        else if (juce::String(step.click) == "preset")
            p.getPresetTab().onClick();
        expectTabState(p, step.globalOn);
    }
    EXPECT_EQ(p.getNote().getText(), "* Save the current Preset to persist the MIDI Bindings");
}

TEST_F(MidiPopup, EscapeHidesItAndShowingAgainFindsTheSameTab)
{
    show();
    popup().getPresetTab().onClick();
    ASSERT_TRUE(popup().isVisible());
    // The key goes through the display server and not to a method of the popup, so the window has
    // to be on screen. Hiding does not destroy the popup, which is how the preset tab can still be
    // selected later.
    strikeEscapeThroughDisplay(popup());
    dispatchPending();
    EXPECT_FALSE(popup().isVisible());
    show();
    expectTabState(popup(), false);
}

TEST_F(MidiPopup, ShowingListsEveryTablesBindingsWhicheverTabIsSelected)
{
    // Selected while the popup is still hidden, so the special and global tables are not the ones
    // on view when it is shown. They must be filled all the same.
    popup().getPresetTab().onClick();
    bind(1, Special::MetronomeOnOff, MidiMessageType::CC, 30);
    bind(1, 10, MidiMessageType::CC, 31);
    bind(0, 11, MidiMessageType::PC, 32);
    // Taken after the bindings are made, so the difference counts the refreshes of the showing
    // alone: exactly one for the three tables.
    const int before = popup().getTableRefreshes();
    show();
    EXPECT_EQ(popup().getTableRefreshes(), before + 1);
    // The metronome binding adds a row here: with the tuner alone bound, as in the import that
    // cannot be kept, this table has four. The binding to parameter 10 is listed in the global
    // table and the one with scope 0 in the preset table.
    EXPECT_EQ(popup().getSpecialTable().getNumRows(), 5);
    EXPECT_EQ(popup().getGlobalTable().getNumRows(), 1);
    EXPECT_EQ(popup().getPresetTable().getNumRows(), 1);
}

TEST_F(MidiPopup, TheTabBandIsOutlinedInGreyAndTheChildrenSitWhereTheyBelong)
{
    // The grey is derived from the theme. This pins it to the value the pixel checks further down
    // use.
    EXPECT_EQ(Theme::getDimmedTextColour().darker(0.6f).withAlpha(1.0f), juce::Colour(111, 111, 111));
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        popup().setSize(900 * scale, 780 * scale);
        const struct
        {
            juce::Component* child;
            juce::Rectangle<int> design;
        } layout[] = {
            { &popup().getGlobalTab(), { 30, 50, 420, 48 } },
            { &popup().getPresetTab(), { 450, 50, 420, 48 } },
            { &popup().getBindingsMenuButton(), { 406, 62, 24, 24 } },
            { &popup().getCloseButton(), { 866, 6, 28, 28 } },
            { &popup().getSpecialTable(), { 20, 120, 860, 280 } },
            { &popup().getGlobalTable(), { 20, 420, 860, 320 } },
            { &popup().getPresetTable(), { 20, 120, 860, 620 } },
            { &popup().getNote(), { 16, 742, 868, 36 } },
        };
        // Bounds must scale exactly, without a tolerance: at scale 2 the close button's 866, 6,
        // 28, 28 becomes 1732, 12, 56, 56.
        for (const auto& entry : layout)
            EXPECT_EQ(entry.child->getBounds(), entry.design * scale) << entry.child->getName();
    }

    // The popup's own painting at 1x: the band's top edge, seen where the
    // tabs meet, is the grey laid over the popup's ground.
    popup().setSize(900, 780);
    // Calling paint() directly leaves the children out; otherwise the tabs, which cover the band,
    // would hide its edge.
    const juce::Image image = Corvane::test::paintInto(900, 780, [&](juce::Graphics& g) { popup().paint(g); });
    const juce::Colour ground = Theme::getPopupBackgroundColour();
    const juce::Colour grey(111, 111, 111);
    int found = 0;
    for (const int x : { 200, 450, 700 })
    {
        juce::Colour edge = image.getPixelAt(x, 50);
        // The outline may fall on the row above or below the boundary at y 50, so the row that
        // differs more from the ground is taken.
        if (std::abs(edge.getRed() - ground.getRed()) < std::abs(image.getPixelAt(x, 49).getRed() - ground.getRed()))
            edge = image.getPixelAt(x, 49);
        // How much of the grey is mixed into the ground, worked out from red. Green and blue must
        // then show the same share: with a coverage of 0.5 each lies half way between ground and
        // grey, give or take 3. The floor of 0.2 rules out a line too faint to count.
        const float coverage = static_cast<float>(edge.getRed() - ground.getRed())
                               / static_cast<float>(grey.getRed() - ground.getRed());
        EXPECT_GT(coverage, 0.2f) << "x " << x;
        for (const auto channel : { &juce::Colour::getGreen, &juce::Colour::getBlue })
            EXPECT_NEAR((edge.*channel)(), (ground.*channel)() + coverage * ((grey.*channel)() - (ground.*channel)()), 3)
                << "x " << x;
        ++found;
    }
    EXPECT_EQ(found, 3);
    // The tabs end at y 98, so y 100 is just past the band.
    EXPECT_EQ(image.getPixelAt(450, 100), ground) << "nothing below the band";
}

TEST_F(MidiPopup, TheBindingsMenuImportsAndExports)
{
    juce::StringArray items;
    // The menu is built without being opened, so its items can be read with no window and no modal
    // loop.
    const juce::PopupMenu menu = MidiSettingsComponent::makeBindingsMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.add(it.getItem().text);
    EXPECT_EQ(items, juce::StringArray({ "Import...", "Export..." }));
}

TEST_F(MidiPopup, CancellingEitherChooserChangesAndShowsNothing)
{
    bind(1, 10, MidiMessageType::CC, 31);
    show();
    const juce::String before = globalFile().loadFileAsString();
    // An empty File is the chooser's answer to a cancel, for the import and for the export.
    answer = juce::File();
    popup().importGlobalBindings();
    popup().exportGlobalBindings();
    dispatchPending();
    // An assertion, since the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, "Select a Global MIDI Bindings file to import...");
    EXPECT_EQ(requests[0].mode, FileChooserService::Mode::open);
    EXPECT_EQ(requests[1].title, "Save Global MIDI Bindings to file...");
    EXPECT_EQ(requests[1].mode, FileChooserService::Mode::save);
    for (const auto& request : requests)
    {
        EXPECT_EQ(request.filePatterns, "*.vrwmb");
        EXPECT_EQ(request.startLocation, globalFile().getParentDirectory());
    }
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, 10, 31).isEmpty());
    EXPECT_EQ(globalFile().loadFileAsString(), before);
}

TEST_F(MidiPopup, AFileThatHoldsNoBindingsIsRefusedInOneErrorAlertAndChangesNothing)
{
    bind(1, 10, MidiMessageType::CC, 31);
    show();
    const juce::String saved = globalFile().loadFileAsString();
    const juce::String invalid = "The selected file doesn't contain valid MIDI bindings data";
    const juce::File missing = globalFile().getSiblingFile("missing.vrwmb");
    const juce::File huge = globalFile().getSiblingFile("huge.vrwmb");
    {
        // Valid JSON with a proper "CC" array, so its size is the one reason to refuse it: 17
        // blocks of 1 MiB pass the 16 MB limit. The scope closes the stream, and so writes out its
        // buffer, before an import reads the file.
        juce::FileOutputStream out(huge);
        ASSERT_TRUE(out.openedOk());
        const juce::String start = "{ \"CC\" : [ ], \"Pad\" : \"";
        out << start;
        juce::MemoryBlock block(1024 * 1024, true);
        block.fillWith('x');
        for (int i = 0; i < 17; ++i)
            out.write(block.getData(), block.getSize());
        out << "\" }";
    }
    written.push_back(huge);
    // A missing file has a message that names it; the others, whether unreadable, wrongly shaped
    // or too large, share one text.
    const struct
    {
        const char* name;
        juce::File file;
        juce::String message;
    } cases[] = {
        { "missing", missing, "File does not exist: " + missing.getFullPathName() },
        { "not JSON", writeFile("text.vrwmb", "CC 31 = Gain"), invalid },
        { "no CC or PC", writeFile("empty.vrwmb", "{ \"Bindings\" : [ ] }"), invalid },
        { "CC not an array", writeFile("ccobject.vrwmb", "{ \"CC\" : { \"31\" : \"Gain\" } }"), invalid },
        { "PC not an array", writeFile("pctext.vrwmb", "{ \"PC\" : \"Gain\" }"), invalid },
        { "an array", writeFile("array.vrwmb", "[ { \"CC\" : [ ] } ]"), invalid },
        { "over 16 MB", huge, invalid },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        answer = c.file;
        // Counted per case: a refused import must not refresh the tables, even with unchanged
        // contents.
        const int refreshes = popup().getTableRefreshes();
        popup().importGlobalBindings();
        dispatchPending();
        // Closing the alert here lets the next case again expect exactly one.
        const AlertContent alert = takeAlert();
        EXPECT_EQ(alert.title, "Error");
        EXPECT_EQ(alert.message, c.message);
        EXPECT_EQ(alert.buttons, juce::StringArray("OK"));
        EXPECT_EQ(alert.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, 10, 31).isEmpty());
        EXPECT_EQ(popup().getTableRefreshes(), refreshes);
        EXPECT_EQ(globalFile().loadFileAsString(), saved);
        EXPECT_TRUE(popup().isVisible()) << "the popup stays open";
    }
}

TEST_F(MidiPopup, AnImportShowsAtOnceAndIsKeptForTheNextStart)
{
    bind(1, 10, MidiMessageType::CC, 31);
    show();
    // Unusable entries are skipped; the rest import.
    answer = writeFile("import.vrwmb",
                       "{ \"CC\" : [ { \"12\" : \"Tuner - Show/Hide\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false },"
                       "            { \"200\" : \"Tuner - Show/Hide\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false },"
                       "            { \"13\" : \"No Such Parameter\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false },"
                       "            { \"14\" : \"Metronome - On/Off\", \"Min\" : \"low\", \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ],"
                       "  \"PC\" : [ { \"5\" : \"Metronome - On/Off\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ] }");
    // Two of the five entries survive: controller 12 for the tuner and program 5 for the
    // metronome. The others fail for one reason each: 200 is above MIDI's highest controller
    // number, 127; the parameter name is unknown; and "low" is not a number. None of them raises
    // an alert.
    popup().importGlobalBindings();
    dispatchPending();
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(handler().findBinding(1, MidiMessageType::CC, 10, 31).isEmpty()) << "the import replaces";
    MidiSettingsSpecialBindingsTableListBox& special = popup().getSpecialTable();
    ASSERT_EQ(special.getNumRows(), 5);
    // The metronome's row comes first and the tuner's last, with unassigned rows between. A
    // failure also prints the names from column 1.
    EXPECT_EQ(columnTexts(special, 2).joinIntoString("|"), "PC # 5|Assign...|Assign...|Assign...|CC # 12")
        << columnTexts(special, 1).joinIntoString("|");
    EXPECT_EQ(popup().getGlobalTable().getNumRows(), 0);

    // What the next start reads.
    Corvane::MidiLearnHandler next(handler().getPrototype(), handler().getGlobalBindingsFile(),
                                   handler().getPresetBindingsKey());
    // This second handler shares no memory with the first, so what it finds must have come from
    // the file.
    EXPECT_FALSE(next.findBinding(1, MidiMessageType::CC, Special::TunerShowHide, 12).isEmpty());
    EXPECT_FALSE(next.findBinding(1, MidiMessageType::PC, Special::MetronomeOnOff, 5).isEmpty());
    EXPECT_TRUE(next.findBinding(1, MidiMessageType::CC, 10, 31).isEmpty());
}

TEST_F(MidiPopup, AnImportThatCannotBeKeptSaysSo)
{
    show();
    // Done after the popup is shown, so that the import's own save is what meets the folder. The
    // fixture removes the folder at the end.
    removeGlobalFile();
    ASSERT_TRUE(globalFile().createDirectory()) << "a folder stands where the file goes";
    answer = writeFile("import.vrwmb",
                       "{ \"CC\" : [ { \"12\" : \"Tuner - Show/Hide\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ] }");
    popup().importGlobalBindings();
    dispatchPending();
    const AlertContent alert = takeAlert();
    EXPECT_EQ(alert.title, "Error");
    // Only the beginning is compared, because the text may go on after the path.
    EXPECT_TRUE(alert.message.startsWith("Error writing file: " + globalFile().getFullPathName())) << alert.message;
    // A failed save does not undo the import: the handler and the table have the new binding even
    // though the file does not.
    EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, Special::TunerShowHide, 12).isEmpty())
        << "the bindings work for this session";
    EXPECT_EQ(columnTexts(popup().getSpecialTable(), 2).joinIntoString("|"), "Assign...|Assign...|Assign...|CC # 12");
}

TEST_F(MidiPopup, AnExportImportsBackAsTheSameBindings)
{
    // Between them these bindings carry a narrowed range, a tap flag and a special function, the
    // details an export could lose.
    bind(1, 10, MidiMessageType::CC, 31, 0.25f, 0.75f);
    bind(1, 12, MidiMessageType::PC, 3, 0.0f, 1.0f, Corvane::Variant(), true);
    bind(1, Special::TunerShowHide, MidiMessageType::CC, 64);
    show();
    const juce::File exported = globalFile().getSiblingFile("exported.vrwmb");
    written.push_back(exported);
    // The same answer serves both dialogs: the export writes this file and the import below reads
    // it.
    answer = exported;
    popup().exportGlobalBindings();
    dispatchPending();
    EXPECT_TRUE(alerts().empty()) << "a successful export says nothing";
    ASSERT_TRUE(exported.existsAsFile());

    // The handler is moved away from the exported state in both directions, two bindings removed
    // and one added, so the import has to restore the first and drop the second.
    handler().removeGlobalBinding(10, { MidiMessageType::CC, 31 });
    handler().removeGlobalBinding(Special::TunerShowHide, { MidiMessageType::CC, 64 });
    bind(1, 11, MidiMessageType::CC, 40);
    popup().importGlobalBindings();
    dispatchPending();
    EXPECT_TRUE(alerts().empty());
    const Corvane::MidiBinding range = handler().findBinding(1, MidiMessageType::CC, 10, 31);
    EXPECT_FLOAT_EQ(range.min, 0.25f);
    EXPECT_FLOAT_EQ(range.max, 0.75f);
    EXPECT_TRUE(handler().findBinding(1, MidiMessageType::PC, 12, 3).tap);
    EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, Special::TunerShowHide, 64).isEmpty());
    EXPECT_TRUE(handler().findBinding(1, MidiMessageType::CC, 11, 40).isEmpty());
}

TEST_F(MidiPopup, AnExportThatCannotBeWrittenSaysWhereInAnErrorAlert)
{
    bind(1, 10, MidiMessageType::CC, 31);
    show();
    // A folder under the chosen name makes the write fail without touching permissions.
    const juce::File folder = globalFile().getSiblingFile("a folder.vrwmb");
    ASSERT_TRUE(folder.createDirectory());
    written.push_back(folder);
    answer = folder;
    popup().exportGlobalBindings();
    dispatchPending();
    const AlertContent alert = takeAlert();
    EXPECT_EQ(alert.title, "Error");
    EXPECT_EQ(alert.buttons, juce::StringArray("OK"));
    // The handler names the file and the system's reason.
    const Corvane::Result expected = handler().saveGlobalBindingsToFile(Corvane::juce_ext::fromJuce(folder));
    // Repeating the save on the handler gives the expected text, so the system's own wording need
    // not be spelled out here.
    EXPECT_EQ(alert.message, Corvane::juce_ext::toJuce(expected.message));
    EXPECT_TRUE(alert.message.startsWith("Error writing file: " + folder.getFullPathName() + "\n")) << alert.message;
    // The failed export must not have replaced the folder with a file.
    EXPECT_TRUE(folder.isDirectory());
}
