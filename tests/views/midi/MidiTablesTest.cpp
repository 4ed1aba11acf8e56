/*
 * Drives the MIDI tables for special functions and for host parameters, and checks them from two
 * sides. Bindings go in through bind, a table is built over them, and its cells, header or buttons
 * are then read or operated; the outcome is looked up both in the column texts and in the
 * handler's stored bindings. Button clicks and header sorts take effect through queued messages,
 * so these have to be dispatched before a result is read. A binding changed directly on the
 * handler shows in an existing table only after refreshTable.
 */
#include "MidiPopupFixture.h"

#include "core/values/JSON.h"
#include "framework/midi/MidiBindingChangeListener.h"
#include "framework/midi/MidiSpecialFunction.h"

using namespace midi_popup_test;
using namespace MidiSettingsTableCommons;
using Corvane::MidiMessageType;
using Special = Corvane::MidiSpecialFunction;

namespace
{
class MidiTablesTest : public MidiPopupTest
{
protected:
    // Builds a fresh table on each call and dispatches what construction and showing have queued,
    // so the caller reads settled rows. Bindings that should be listed from the start have to be
    // made before this call.
    MidiSettingsSpecialBindingsTableListBox& specialTable(bool global = true)
    {
        special = std::make_unique<MidiSettingsSpecialBindingsTableListBox>(*application, global, 860, 280);
        special->setVisible(true);
        dispatchPending();
        return *special;
    }
    // Works as specialTable does, for the host parameter bindings of one scope: true gives the
    // global table, false the preset one.
    MidiSettingsTableListBox& parameterTable(bool global = true)
    {
        parameters = std::make_unique<MidiSettingsTableListBox>(*application, global, 860, 320);
        parameters->setVisible(true);
        dispatchPending();
        return *parameters;
    }
    // The row whose first column reads name.
    static int rowNamed(juce::TableListBox& table, const juce::String& name)
    {
        // Gives -1 when no row has the name, and the first match when several rows share it. Tests
        // that bind two messages to one parameter therefore look the row up by its message text in
        // column 2 instead.
        return columnTexts(table, 1).indexOf(name);
    }
    // A failed assertion leaves just this helper, not the calling test, so callers check the row
    // index themselves before they click.
    void click(juce::TableListBox& table, int columnId, int row)
    {
        dispatchPending();
        auto* button = dynamic_cast<juce::Button*>(table.getCellComponent(columnId, row));
        ASSERT_NE(button, nullptr);
        // triggerClick only posts the click. The dispatch after it runs the button's handler and
        // any table rebuild that follows, so pointers to cells taken before the click should not
        // be used afterwards.
        button->triggerClick();
        dispatchPending();
    }
    // Host parameters whose display name is "Module/Parameter", in index order.
    std::vector<int> moduleParameters(int count)
    {
        std::vector<int> found;
        // The bound of 1000 ends the search when too few names hold a slash. The result can then
        // be shorter than count, which is why callers compare the size or use at(0), which throws
        // on an empty vector.
        for (int h = 0; h < 1000 && static_cast<int>(found.size()) < count; ++h)
            if (Corvane::juce_ext::toJuce(application->controller.getParameterDisplayName(h)).contains("/"))
                found.push_back(h);
        return found;
    }
    // Gives the text that a table row shows for the parameter: a display name "Amp/Gain" becomes
    // "Amp: Gain".
    juce::String shownName(int h)
    {
        return Corvane::juce_ext::toJuce(application->controller.getParameterDisplayName(h)).replace("/", ": ");
    }

    // Owns the table that specialTable returns by reference. The next call replaces it, and
    // references from earlier calls dangle from then on; the same holds for parameters below.
    std::unique_ptr<MidiSettingsSpecialBindingsTableListBox> special;
    std::unique_ptr<MidiSettingsTableListBox> parameters;
};

// Counts what reaches the handler's listeners.
struct ChangeCounter : Corvane::MidiBindingChangeListener
{
    // Both callbacks add to one total, so a test that wants to know the scope of a change has to
    // look the binding up.
    void onPresetMidiBindingChanged(Corvane::MidiBindingChangeBroadcaster*, const Corvane::MidiBinding&,
                                    Corvane::MidiBindingChangeType::Value) override
    {
        ++changes;
    }
    void onGlobalMidiBindingChanged(Corvane::MidiBindingChangeBroadcaster*, const Corvane::MidiBinding&,
                                    Corvane::MidiBindingChangeType::Value) override
    {
        ++changes;
    }
    int changes = 0;
};
} // namespace

TEST(MidiMessageText, NamesTheKindAndNumberOfARow)
{
    // For a CC row, 128 and 255 both read as unassigned, because MIDI data values end at 127. Kind
    // none has no prefix, which leaves the leading blank in " # 5", and a kind outside the known
    // ones, here 4, reads "N.A.".
    const struct
    {
        int kind;
        int number;
        const char* text;
    } cases[] = {
        { MessageKind::cc, 255, "Assign..." }, { MessageKind::cc, 128, "Assign..." }, { MessageKind::cc, 7, "CC # 7" },
        { MessageKind::pc, 0, "PC # 0" },       { MessageKind::expression, 5, "EXP # 5" },
        { MessageKind::none, 5, " # 5" },       { 4, 5, "N.A." },
    };
    for (const auto& c : cases)
    {
        DataEntry entry;
        entry.messageKind = c.kind;
        // The number is stored in eight bits, so the cases have to stay within 0 to 255 or they
        // would wrap to a different number.
        entry.messageNumber = static_cast<Corvane::uint8>(c.number);
        EXPECT_EQ(Corvane::juce_ext::toJuce(entry.getMidiMessageText()), juce::String(c.text))
            << "kind " << c.kind << " number " << c.number;
    }
}

TEST_F(MidiTablesTest, TheGlobalSpecialTableOffersTheFourEverydayFunctionsUnassigned)
{
    MidiSettingsSpecialBindingsTableListBox& table = specialTable();
    EXPECT_EQ(columnTexts(table, 1),
              juce::StringArray({ "Preset - Next", "Preset - Previous", "Tap Tempo", "Tuner - Show/Hide" }));
    EXPECT_EQ(columnTexts(table, 2), juce::StringArray({ "Assign...", "Assign...", "Assign...", "Assign..." }));
    EXPECT_EQ(columnTexts(table, 3), juce::StringArray({ " -", " -", " -", " -" }));
    // A row without a binding has nothing to remove, so its button is disabled and drawn at half
    // strength. The tolerance is needed because JUCE keeps a component's alpha in eight bits, and
    // 0.5 does not come back exactly.
    for (int row = 0; row < 4; ++row)
    {
        auto* remove = dynamic_cast<MidiBindingActionIconButton*>(table.getCellComponent(4, row));
        ASSERT_NE(remove, nullptr);
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_NEAR(remove->getAlpha(), 0.5f, 0.01f);
    }
    // This call destroys the global table, so the reference above must not be used after it.
    EXPECT_EQ(specialTable(false).getNumRows(), 0) << "the preset scope lists only what is bound";
}

TEST_F(MidiTablesTest, BindingTheMetronomeAddsItsRowAndRemovingItTakesTheRowAway)
{
    // The first argument is the scope: 1 is global, 0 is the preset. The metronome is not among
    // the four functions that are listed without a binding, so its row exists only through this
    // one and the count goes from 4 to 5.
    bind(1, Special::MetronomeOnOff, MidiMessageType::CC, 30);
    MidiSettingsSpecialBindingsTableListBox& table = specialTable();
    ASSERT_EQ(table.getNumRows(), 5);
    const int row = rowNamed(table, "Metronome - On/Off");
    ASSERT_GE(row, 0);
    EXPECT_EQ(columnTexts(table, 2)[row], "CC # 30");
    auto* remove = dynamic_cast<juce::Button*>(table.getCellComponent(4, row));
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isEnabled());

    // Column 4 holds the remove button. No refreshTable follows, so the checks below also show
    // that the table rebuilds itself after a removal.
    click(table, 4, row);
    EXPECT_TRUE(handler().findBinding(1, MidiMessageType::CC, Special::MetronomeOnOff, 30).isEmpty());
    EXPECT_EQ(table.getNumRows(), 4);
    EXPECT_EQ(rowNamed(table, "Metronome - On/Off"), -1);
}

TEST_F(MidiTablesTest, AUserSelectedPresetShowsItsBankAndPresetWhenBothAreTexts)
{
    // The content column shows "Bank : Preset" only if the data is an object with both members as
    // strings. A missing member, a number, a null, an array or a null document falls back to " -".
    const struct
    {
        const char* data;
        const char* content;
    } cases[] = {
        { "{ \"Bank\" : \"B\", \"Preset\" : \"P\" }", "B : P" },
        { "{ \"Bank\" : \"B\" }", " -" },
        { "{ \"Preset\" : \"P\" }", " -" },
        { "{ \"Bank\" : \"B\", \"Preset\" : 5 }", " -" },
        { "{ \"Bank\" : null, \"Preset\" : \"P\" }", " -" },
        { "[ \"B\", \"P\" ]", " -" },
        { "null", " -" },
    };
    MidiSettingsSpecialBindingsTableListBox& table = specialTable();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data);
        Corvane::Variant document;
        // The case's text is wrapped as the member "Data" of an object, so that a bare null or an
        // array can be parsed in the same way as the objects.
        ASSERT_TRUE(Corvane::JSON::parse(("{ \"Data\" : " + std::string(c.data) + " }").c_str(), document).ok);
        const Corvane::Variant data = *Corvane::getMember(document.getObjectMembers(), "Data");
        bind(1, Special::PresetUserSelected, MidiMessageType::PC, 40, 0.0f, 1.0f, data);
        // The binding was made after the table was built, so the row appears only once the table
        // is refreshed.
        table.refreshTable();
        const int row = rowNamed(table, "Preset - User selected");
        ASSERT_GE(row, 0);
        EXPECT_EQ(columnTexts(table, 3)[row], c.content);
        // Each case binds the same message, PC 40, so the binding is taken out again to keep one
        // case's data from reaching the next.
        handler().removeGlobalBinding(Special::PresetUserSelected, { MidiMessageType::PC, 40 });
    }
}

TEST_F(MidiTablesTest, SortingByMessageComparesTheTextsAndASecondClickReverses)
{
    bind(1, Special::PresetNext, MidiMessageType::CC, 10);
    bind(1, Special::PresetPrevious, MidiMessageType::CC, 2);
    MidiSettingsSpecialBindingsTableListBox& table = specialTable();
    EXPECT_EQ(columnTexts(table, 1)[0], "Preset - Next") << "by name at first";

    table.getHeader().setSortColumnId(2, true);
    dispatchPending();
    // The order is that of the texts and not of the numbers: "CC # 10" stands before "CC # 2"
    // because '1' sorts before '2', and "Assign..." comes first because 'A' sorts before 'C'.
    // Descending order is the exact reverse.
    EXPECT_EQ(columnTexts(table, 2), juce::StringArray({ "Assign...", "Assign...", "CC # 10", "CC # 2" }));
    table.getHeader().setSortColumnId(2, false);
    dispatchPending();
    EXPECT_EQ(columnTexts(table, 2), juce::StringArray({ "CC # 2", "CC # 10", "Assign...", "Assign..." }));
    table.getHeader().setSortColumnId(1, true);
    dispatchPending();
    EXPECT_EQ(columnTexts(table, 1),
              juce::StringArray({ "Preset - Next", "Preset - Previous", "Tap Tempo", "Tuner - Show/Hide" }));
}

TEST_F(MidiTablesTest, ALearnFromAnUnassignedRowReplacesNoMessage)
{
    // A bystander: host parameter 3 has a message of its own, which must survive when a different
    // row learns.
    bind(1, 3, MidiMessageType::CC, 5);
    MidiSettingsSpecialBindingsTableListBox& table = specialTable();
    const int row = rowNamed(table, "Tap Tempo");
    ASSERT_GE(row, 0);
    auto* learn = dynamic_cast<MidiBindingActionTextButton*>(table.getCellComponent(2, row));
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(learn->getTooltip(), "Click to bind a different MIDI message");
    // The button carries the message that its learn would replace. For an unassigned row that is
    // kind none with number 255, which lies outside the MIDI data range and so matches no real
    // binding.
    EXPECT_EQ(learn->messageKind, MessageKind::none);
    EXPECT_EQ(learn->messageNumber, 255);

    click(table, 2, row);
    ASSERT_TRUE(handler().isLearning());
    // Plays the part of an incoming CC 6. The learn started by the click ends here, and the
    // handler stores the new binding without the table taking part, hence the refresh further
    // down.
    handler().completeLearning({ MidiMessageType::CC, 6 }, true);
    EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, Special::TapTempo, 6).isEmpty());
    EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, 3, 5).isEmpty()) << "nothing else was replaced";
    table.refreshTable();
    EXPECT_EQ(columnTexts(table, 2)[rowNamed(table, "Tap Tempo")], "CC # 6");
}

TEST_F(MidiTablesTest, ParameterRowsReadModuleColonParameterAndTapsDriveNoRange)
{
    const std::vector<int> hosts = moduleParameters(2);
    ASSERT_EQ(hosts.size(), 2u) << "no host parameter is named after its module";
    bind(1, hosts[0], MidiMessageType::CC, 3, 0.25f, 0.75f);
    // The last argument marks a tap binding. Its row gets the suffix " [TAP]" and shows "-" in
    // both range columns, where a plain binding has sliders.
    bind(1, hosts[1], MidiMessageType::PC, 4, 0.0f, 1.0f, Corvane::Variant(), true);
    bind(1, Special::TunerShowHide, MidiMessageType::CC, 9);
    // Uses the same parameter as the tap binding but in the preset scope, so it must be absent
    // from the global table and be the single row of the preset table at the end.
    bind(0, hosts[1], MidiMessageType::CC, 11);

    MidiSettingsTableListBox& table = parameterTable();
    ASSERT_EQ(table.getNumRows(), 2) << "special functions and preset bindings are not listed";
    const int plain = rowNamed(table, shownName(hosts[0]));
    const int tap = rowNamed(table, shownName(hosts[1]) + " [TAP]");
    ASSERT_GE(plain, 0) << columnTexts(table, 1).joinIntoString("|");
    ASSERT_GE(tap, 0) << columnTexts(table, 1).joinIntoString("|");
    EXPECT_FALSE(shownName(hosts[0]).contains("/"));
    EXPECT_EQ(columnTexts(table, 2)[plain], "CC # 3");
    EXPECT_EQ(columnTexts(table, 2)[tap], "PC # 4");
    EXPECT_EQ(columnTexts(table, 3)[plain], "slider 0.25");
    EXPECT_EQ(columnTexts(table, 4)[plain], "slider 0.75");
    EXPECT_EQ(columnTexts(table, 3)[tap], "-");
    EXPECT_EQ(columnTexts(table, 4)[tap], "-");

    EXPECT_EQ(parameterTable(false).getNumRows(), 1);
}

TEST_F(MidiTablesTest, HeaderClicksLeaveTheParametersInNameOrder)
{
    const std::vector<int> hosts = moduleParameters(4);
    ASSERT_EQ(hosts.size(), 4u);
    // The bindings are made in reverse index order, with hosts[3] on CC 20 and hosts[0] on CC 23,
    // so that the order of binding does not simply follow the order of the parameters.
    for (int i = 0; i < 4; ++i)
        bind(1, hosts[static_cast<size_t>(3 - i)], MidiMessageType::CC, 20 + i);
    MidiSettingsTableListBox& table = parameterTable();
    juce::StringArray sorted = columnTexts(table, 1);
    juce::StringArray expected = sorted;
    expected.sortNatural();
    std::vector<std::string> bytes, byteSorted;
    for (const auto& s : sorted)
        bytes.push_back(s.toStdString());
    // std::string compares byte by byte, so upper-case letters sort before lower-case ones. This
    // is the order the table has to keep.
    byteSorted = bytes;
    std::sort(byteSorted.begin(), byteSorted.end());
    EXPECT_EQ(bytes, byteSorted) << "ascending by name";
    // Runs through each column in both directions, including column 1 descending: the rows of this
    // table must not move for any of them.
    for (const int column : { 1, 2, 3, 4 })
        for (const bool forwards : { false, true })
        {
            table.getHeader().setSortColumnId(column, forwards);
            dispatchPending();
            EXPECT_EQ(columnTexts(table, 1), sorted) << "column " << column;
        }
}

TEST_F(MidiTablesTest, ARangeDragIsStoredOnceWhenItEnds)
{
    const int h = moduleParameters(1).at(0);
    bind(1, h, MidiMessageType::CC, 12);
    MidiSettingsTableListBox& table = parameterTable();
    auto* maximum = dynamic_cast<MidiValueSlider*>(table.getCellComponent(4, 0));
    ASSERT_NE(maximum, nullptr);
    EXPECT_TRUE(maximum->isMaximum);
    EXPECT_EQ(maximum->getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ(dynamic_cast<MidiValueSlider*>(table.getCellComponent(3, 0))->getTextBoxPosition(),
              juce::Slider::TextBoxLeft);

    // The handler is given a pointer to this local object, so it has to be removed before the test
    // returns. Only non-fatal checks stand in between, so that a failure cannot skip the removal.
    ChangeCounter counter;
    handler().addListener(&counter);
    {
        // Sends the drag start when constructed and the drag end when destroyed, so the closing
        // brace of this block is the moment the mouse is let go.
        const juce::Slider::ScopedDragNotification drag(*maximum);
        // Each value is sent to the listeners at once. Three values pass, yet the stored maximum
        // stays at 1.0 until the drag ends, and then 0.5 is stored as a single change.
        for (const double value : { 0.9, 0.7, 0.5 })
            maximum->setValue(value, juce::sendNotificationSync);
        EXPECT_EQ(counter.changes, 0) << "nothing is stored during the drag";
        EXPECT_EQ(handler().findBinding(1, MidiMessageType::CC, h, 12).max, 1.0f);
    }
    EXPECT_EQ(counter.changes, 1);
    EXPECT_FLOAT_EQ(handler().findBinding(1, MidiMessageType::CC, h, 12).max, 0.5f);
    EXPECT_TRUE(globalFile().loadFileAsString().contains("0.5")) << "global edits are saved";
    handler().removeListener(&counter);
}

TEST_F(MidiTablesTest, ARangeEditReachesTheBindingOfItsRowWhenAParameterHasTwoMessages)
{
    const int h = moduleParameters(1).at(0);
    // The global bindings of the first pass stay in place during the second, so the preset pass
    // also shows that an edit goes to the scope of its table.
    for (const int scope : { 1, 0 })
    {
        SCOPED_TRACE(scope == 1 ? "global" : "preset");
        bind(scope, h, MidiMessageType::CC, 1);
        bind(scope, h, MidiMessageType::CC, 2);
        MidiSettingsTableListBox& table = parameterTable(scope == 1);
        // Both rows have the same parameter name, so only the message text tells them apart.
        const int row = columnTexts(table, 2).indexOf("CC # 2");
        ASSERT_GE(row, 0);
        auto* maximum = dynamic_cast<MidiValueSlider*>(table.getCellComponent(4, row));
        ASSERT_NE(maximum, nullptr);
        {
            const juce::Slider::ScopedDragNotification drag(*maximum);
            maximum->setValue(0.3, juce::sendNotificationSync);
        }
        // Only the maximum of CC 2 may move to 0.3; CC 1 on the same parameter keeps its 1.0. A
        // lookup by parameter alone could hit the wrong one of the two.
        EXPECT_FLOAT_EQ(handler().findBinding(scope, MidiMessageType::CC, h, 2).max, 0.3f);
        EXPECT_FLOAT_EQ(handler().findBinding(scope, MidiMessageType::CC, h, 1).max, 1.0f);
        table.refreshTable();
        EXPECT_EQ(columnTexts(table, 4)[columnTexts(table, 2).indexOf("CC # 2")], "slider 0.30");
        EXPECT_EQ(columnTexts(table, 4)[columnTexts(table, 2).indexOf("CC # 1")], "slider 1.00");
    }
}

TEST_F(MidiTablesTest, ALearnFromAParameterRowMovesThatRowsBindingToTheNewMessage)
{
    const int h = moduleParameters(1).at(0);
    // The range of 0.2 to 0.6 differs from the default, so the checks below can tell a binding
    // that was moved from one that was created anew.
    bind(1, h, MidiMessageType::CC, 1, 0.2f, 0.6f);
    bind(1, h, MidiMessageType::CC, 2);
    MidiSettingsTableListBox& table = parameterTable();
    const int row = columnTexts(table, 2).indexOf("CC # 1");
    ASSERT_GE(row, 0);
    click(table, 2, row);
    ASSERT_TRUE(handler().isLearning());
    handler().completeLearning({ MidiMessageType::CC, 3 }, true);
    EXPECT_TRUE(handler().findBinding(1, MidiMessageType::CC, h, 1).isEmpty());
    EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, h, 2).isEmpty());
    const Corvane::MidiBinding moved = handler().findBinding(1, MidiMessageType::CC, h, 3);
    EXPECT_FLOAT_EQ(moved.min, 0.2f) << "the range comes along";
    EXPECT_FLOAT_EQ(moved.max, 0.6f);

    // A row whose binding went since the rows were built starts nothing.
    table.refreshTable();
    // The row index is taken while the binding still exists. The binding is then removed behind
    // the table's back, so the click lands on a row that no longer stands for anything; after the
    // rebuild only the CC 3 row is left.
    const int stale = columnTexts(table, 2).indexOf("CC # 2");
    handler().removeGlobalBinding(h, { MidiMessageType::CC, 2 });
    click(table, 2, stale);
    EXPECT_FALSE(handler().isLearning());
    EXPECT_EQ(table.getNumRows(), 1) << "the table is rebuilt all the same";
}
