/*
 * Checks the popup that edits a preset's tags: what it shows for stored metadata, when it refuses
 * to save or open, and what a save writes. SetUp() stores a bank of three presets and puts the
 * popup into a host editor. A test sets a preset's "Metafields", calls showFor(), changes the
 * controls and calls clickSave(), then reads the result from the preset with tags() or from the
 * bank file with storedTags(). A save reaches the file only if the recorder has a manager, since
 * the recorder answers the popup's message with it.
 */
#include "app/application/PraxelAudioApplication.h"
#include "app/presets/PraxelPresetManager.h"
#include "core/values/JSON.h"
#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "framework/programs/ProgramBank.h"
#include "views/presets/PresetMetafieldsEditorComponent.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Last: Xlib defines names that other headers use.
#include "support/DisplayInput.h"

namespace juce
{
// JUCE defines this function but has no public header for it, hence the declaration here.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
// Runs queued messages until none is waiting. The limit of 1000 ends the loop even if handlers
// keep posting new ones.
void dispatchPending()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Wraps the text in an object with the one member M and returns a copy of that member, so a test
// can pass any kind of JSON value, such as "Metal" or ["Pop"]. The text has to be valid, as the
// member is dereferenced either way.
Corvane::Variant parse(const std::string& text)
{
    Corvane::Variant document;
    EXPECT_TRUE(Corvane::JSON::parse(("{ \"M\" : " + text + " }").c_str(), document).ok) << text;
    return *Corvane::getMember(document.getObjectMembers(), "M");
}

// The editor the popup sits in.
class Host : public Corvane::juce_ext::AudioApplicationEditor
{
public:
    Host(PraxelAudioApplication& application, PresetMetafieldsEditorComponentMode mode)
        : AudioApplicationEditor(application, Corvane::String("TagsHost")), popup(application, mode)
    {
        // Added without being made visible, so that the popup only shows when showForPreset()
        // opens it.
        addChildComponent(popup);
        setBaseSize(1600, 900);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void layout() override
    {
        if (auto* helper = getResizeHelper())
            helper->setCentrePosition(popup, 800, 450);
    }
    PresetMetafieldsEditorComponent popup;
};

// What the popup broadcasts; in mode 0 the editor saves the preset on it.
struct SaveRecorder : Corvane::MessageListener
{
    void onMessage(Corvane::MessageBroadcaster*, const Corvane::Message& message) override
    {
        types.push_back(message.type);
        senders.push_back(message.sender);
        // The payload is untyped; the cast holds because the recorder listens to this popup alone.
        // The message is copied, as the tests read it after the callback has returned.
        if (message.payload != nullptr)
            saved.push_back(*static_cast<const PresetMetafieldsEditorComponent::SaveMessage*>(message.payload));
        // Saves within the callback, so the bank file is up to date once clickSave() returns.
        // Without a manager the message is only recorded.
        if (manager != nullptr && message.payload != nullptr)
            manager->savePreset(saved.back().bankIndex, saved.back().presetIndex);
    }
    PraxelPresetManager* manager = nullptr;
    std::vector<int> types;
    std::vector<juce::String> senders;
    std::vector<PresetMetafieldsEditorComponent::SaveMessage> saved;
};

// A writable bank "Tags" of the presets "A", "B" and "C", stored, with "A" current.
class PresetTagsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "the popup is modal and its alerts are windows: both need a display";
        Corvane::ProgramBankAggregator& banks = application.getProgramBankAggregator();
        // Copied before the banks are removed, since the prototype belongs to bank 0.
        const Corvane::Program prototype(banks.getBank(0).getPrototype());
        banks.removeAllBanks();
        std::unique_ptr<Corvane::ProgramBank> bank;
        for (const char* name : { "A", "B", "C" })
        {
            Corvane::Program preset = Corvane::Program::createCopyNamed(name, prototype);
            preset.markAsSaved();
            // A bank is constructed with its first preset, so A creates it and B and C are added.
            if (bank == nullptr)
                bank = std::make_unique<Corvane::ProgramBank>("Tags", preset, banks.getApplicationDescriptor());
            else
                bank->addProgram(preset, false);
        }
        bank->setCurrentProgramIndex(0);
        banks.addBank(*bank, false);
        // Makes A the current preset; B and C then serve for edits of a preset that is not
        // current.
        application.setCurrentBankAndProgram(0, 0, true);
        ASSERT_TRUE(bankFile().getParentDirectory().createDirectory());
        // The bank needs its file before a test begins, as tests compare or search its text.
        ASSERT_TRUE(application.getProgramBankPersistenceManager()
                        ->save(Corvane::juce_ext::fromJuce(bankFile()), banks.getBank(0))
                        .ok);
        manager = std::make_unique<PraxelPresetManager>(application, application.getProgramBankPersistenceManager(),
                                                        application.getBackwardCompatibilityHandler());
        open(PresetMetafieldsEditorComponentMode::preset);
    }
    void TearDown() override
    {
        // Also runs after a skip, when host and manager are still null. The alerts are children of
        // the host, so they are closed while it exists.
        closeAlerts();
        if (host != nullptr)
        {
            host->popup.removeListener(&recorder);
            host->removeFromDesktop();
        }
        host.reset();
        dispatchPending();
        manager.reset();
        bankFile().deleteFile();
    }

    // SetUp() opens the first host, and a test may call this again for another mode. The new host
    // is built before the assignment destroys the old one, so two exist for a moment.
    void open(PresetMetafieldsEditorComponentMode mode)
    {
        if (host != nullptr)
            host->popup.removeListener(&recorder);
        host = std::make_unique<Host>(application, mode);
        host->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host->setVisible(true);
        host->popup.addListener(&recorder);
    }

    static juce::File bankFile()
    {
        return Corvane::juce_ext::toJuce(PluginProperties::getPresetsFolder()).getChildFile("Tags.bank");
    }
    PresetMetafieldsEditorComponent& popup() { return host->popup; }
    Corvane::Program& preset(int index) { return application.getProgramBankAggregator().getBank(0).getProgram(index); }
    const Corvane::Variant& tags(int index) { return preset(index).getMetadataValue("Metafields"); }

    // Looks among the host's direct children, where the popup puts its alerts.
    std::vector<juce::AlertWindow*> alerts() const
    {
        std::vector<juce::AlertWindow*> found;
        for (auto* child : host->getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(child))
                found.push_back(alert);
        return found;
    }
    void closeAlerts()
    {
        if (host == nullptr)
            return;
        for (auto* alert : alerts())
            alert->exitModalState(0);
        // Leaving the modal state takes effect through the queue, so the alerts are gone only
        // after this.
        dispatchPending();
    }

    // Gives the checked genres in the order of the list, not in the order of storing: ["Jazz",
    // "Pop"] comes out as Pop|Jazz.
    juce::StringArray checkedGenres()
    {
        juce::StringArray checked;
        for (const auto& item : popup().getGenreList().getItems())
            if (item.checked)
                checked.add(item.text);
        return checked;
    }
    void showFor(int index)
    {
        popup().showForPreset(0, index);
        dispatchPending();
    }
    void clickSave()
    {
        // triggerClick() only posts the click; the save runs in the dispatch below.
        popup().getSaveButton().triggerClick();
        dispatchPending();
    }
    // The preset's "Metafields" as the bank file holds them.
    Corvane::Variant storedTags(const char* name)
    {
        Corvane::Variant bank;
        EXPECT_TRUE(Corvane::JSON::parse(Corvane::juce_ext::fromJuce(bankFile().loadFileAsString()), bank).ok);
        Corvane::Variant found;
        // Walks the whole document, so it needs no knowledge of how the bank file nests its
        // programs. An object counts as the preset when its Name is the one sought and its
        // Metadata is an object. The function object is needed for the recursion; with no match
        // the result stays null.
        std::function<void(const Corvane::Variant&)> search = [&](const Corvane::Variant& value) {
            if (value.isObject())
            {
                const auto& members = value.getObjectMembers();
                const Corvane::Variant* programName = Corvane::getMember(members, "Name");
                const Corvane::Variant* metadata = Corvane::getMember(members, "Metadata");
                if (programName->isString() && programName->getStringReference() == Corvane::String(name)
                    && metadata->isObject())
                    found = *Corvane::getMember(metadata->getObjectMembers(), "Metafields");
                for (int i = 0; i < members.size(); ++i)
                    search(Corvane::getMemberValue(members, i));
            }
            else if (value.isArray())
                for (const Corvane::Variant& element : value.getArrayElements())
                    search(element);
        };
        search(bank);
        return found;
    }

    // Must come first: it starts JUCE before the application and the host are made and shuts it
    // down after they are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication application;
    std::unique_ptr<PraxelPresetManager> manager;
    std::unique_ptr<Host> host;
    SaveRecorder recorder;
};
} // namespace

TEST_F(PresetTagsTest, OpeningShowsWhatThePresetHoldsAndWhatIsValidOfOddShapes)
{
    const struct
    {
        const char* stored; // null: no "Metafields"
        const char* genres;
        // The stored "Hi Gain" and "Lo Gain" show as "High Gain" and "Low Gain"; a text that
        // matches no choice, such as "Very Loud", leaves the box empty.
        const char* style;
        const char* instrument;
        const char* pickup;
        const char* notes;
        // One alert for each genre beyond three: of five stored ones Pop, Metal and Jazz stay,
        // while Country and Folk raise an alert each, which makes 2.
        int alerts;
    } cases[] = {
        { nullptr, "", "", "", "", "", 0 },
        { R"({ "Genre" : "Metal" })", "Metal", "", "", "", "", 0 },
        { R"j({ "Genre" : ["Jazz", "Pop"], "Style" : "Hi Gain", "Instrument" : "Electric Bass",
               "Pickup" : "Single Coil (Pas.)", "Notes" : "Neck pickup" })j",
          "Pop|Jazz", "High Gain", "Electric Bass", "Single Coil (Pas.)", "Neck pickup", 0 },
        { R"({ "Style" : "Lo Gain" })", "", "Low Gain", "", "", "", 0 },
        { R"({ "Style" : "Very Loud", "Instrument" : "Banjo" })", "", "", "", "", "", 0 },
        { R"({ "Genre" : ["Pop", "Metal", "Jazz", "Country", "Folk"] })", "Pop|Metal|Jazz", "", "", "", "", 2 },
        // Odd shapes: what is valid shows, the rest as nothing chosen.
        { R"({ "Genre" : 5 })", "", "", "", "", "", 0 },
        { R"({ "Genre" : { "Pop" : true } })", "", "", "", "", "", 0 },
        { R"({ "Genre" : [1, null, ["Pop"], "Folk"] })", "Folk", "", "", "", "", 0 },
        { R"({ "Genre" : ["Rock"], "Style" : 5, "Notes" : ["x"] })", "", "", "", "", "", 0 },
        { R"({ "Pickup" : null, "Notes" : null, "Instrument" : "Synthesizer" })", "", "", "Synthesizer", "", "", 0 },
        { R"("Metal")", "", "", "", "", "", 0 },
        { R"([ "Metal" ])", "", "", "", "", "", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored == nullptr ? "none" : c.stored);
        // Replaces the whole value each round, so nothing of the case before is left; a null value
        // stands for no tags.
        preset(1).setMetadataValue("Metafields", c.stored == nullptr ? Corvane::Variant() : parse(c.stored));
        showFor(1);
        ASSERT_TRUE(popup().isVisible());
        EXPECT_EQ(checkedGenres().joinIntoString("|"), c.genres);
        EXPECT_EQ(popup().getStyleComboBox().getText(), c.style);
        EXPECT_EQ(popup().getInstrumentComboBox().getText(), c.instrument);
        EXPECT_EQ(popup().getPickupComboBox().getText(), c.pickup);
        EXPECT_EQ(popup().getNotesEditor().getText(), c.notes);
        EXPECT_EQ(static_cast<int>(alerts().size()), c.alerts);
        for (auto* alert : alerts())
            EXPECT_EQ(alert->getName(), "Error");
        // Alerts left open would be counted again in the next round.
        closeAlerts();
        EXPECT_FALSE(PresetMetafieldsEditorComponent::isMarked(popup().getStyleComboBox()));
        // An open popup ignores showForPreset(), so without this the next case would still see the
        // controls of this one.
        popup().setVisible(false);
    }
}

TEST_F(PresetTagsTest, ASaveWithMissingFieldsMarksExactlyThemAndWritesNothing)
{
    // Each case leaves out at least one mandatory field. With all three chosen the save would go
    // through and close the popup.
    const struct
    {
        bool genre, style, instrument;
    } cases[] = {
        { false, false, false }, { true, false, false }, { false, true, false },
        { false, false, true },  { true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "genre " << c.genre << " style " << c.style << " instrument "
                                        << c.instrument);
        // Refused saves leave preset 1 without tags, so each round opens with nothing chosen.
        showFor(1);
        if (c.genre)
            popup().getGenreList().setItemChecked("Metal", true, true);
        if (c.style)
            popup().getStyleComboBox().setSelectedId(2, juce::sendNotificationSync);
        if (c.instrument)
            popup().getInstrumentComboBox().setSelectedId(1, juce::sendNotificationSync);
        clickSave();
        EXPECT_EQ(PresetMetafieldsEditorComponent::isMarked(popup().getGenreList()), ! c.genre);
        EXPECT_EQ(PresetMetafieldsEditorComponent::isMarked(popup().getStyleComboBox()), ! c.style);
        EXPECT_EQ(PresetMetafieldsEditorComponent::isMarked(popup().getInstrumentComboBox()), ! c.instrument);
        EXPECT_TRUE(popup().isVisible()) << "the popup stays open";
        EXPECT_TRUE(tags(1).isNull()) << "nothing is written";
        EXPECT_FALSE(preset(1).isModified());
        EXPECT_TRUE(recorder.types.empty());
        popup().setVisible(false);
    }

    // A choice clears its own mark only.
    showFor(1);
    clickSave();
    popup().getStyleComboBox().setSelectedId(1, juce::sendNotificationSync);
    EXPECT_FALSE(PresetMetafieldsEditorComponent::isMarked(popup().getStyleComboBox()));
    EXPECT_TRUE(PresetMetafieldsEditorComponent::isMarked(popup().getInstrumentComboBox()));
    EXPECT_TRUE(PresetMetafieldsEditorComponent::isMarked(popup().getGenreList()));
    popup().getGenreList().setItemChecked("Pop", true, true);
    EXPECT_FALSE(PresetMetafieldsEditorComponent::isMarked(popup().getGenreList()));
    EXPECT_TRUE(PresetMetafieldsEditorComponent::isMarked(popup().getInstrumentComboBox()));
    // Opening again starts unmarked.
    popup().setVisible(false);
    showFor(1);
    // Of the three fields only the instrument was still marked when the popup closed, so it is the
    // one that can show the reset.
    EXPECT_FALSE(PresetMetafieldsEditorComponent::isMarked(popup().getInstrumentComboBox()));
}

TEST_F(PresetTagsTest, AFourthGenreIsUncheckedAgainWithAnAlert)
{
    showFor(1);
    // Metal is the fourth and goes past the limit of three; the first three stay as they were.
    for (const char* genre : { "Pop", "Jazz", "Folk", "Metal" })
        popup().getGenreList().setItemChecked(genre, true, true);
    EXPECT_EQ(checkedGenres().joinIntoString("|"), "Pop|Jazz|Folk");
    ASSERT_EQ(alerts().size(), 1u);
    juce::AlertWindow& alert = *alerts().front();
    EXPECT_EQ(alert.getName(), "Error");
    EXPECT_EQ(alert.getAlertType(), juce::MessageBoxIconType::WarningIcon);
    juce::StringArray texts;
    for (auto* child : alert.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child))
            texts.add(label->getText());
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
        {
            EXPECT_EQ(button->getButtonText(), "Close");
        }
    }
    EXPECT_TRUE(texts.joinIntoString("|").contains("You can select up to 3 values for Genre"));
}

TEST_F(PresetTagsTest, ASaveWritesTheTagsInTheirOrderIntoThePresetAndItsBankFile)
{
    recorder.manager = manager.get();
    // A single text instead of an array: the popup reads it as one checked genre, and the save
    // below writes it back as part of the array ["Metal", "Folk"].
    preset(1).setMetadataValue("Metafields", parse(R"({ "Genre" : "Metal" })"));
    preset(1).markAsSaved();
    showFor(1);
    popup().getGenreList().setItemChecked("Folk", true, true);
    // Id 3 is "Mid Gain" here and "Acoustic Guitar" in the next box, as the expected tags below
    // spell out.
    popup().getStyleComboBox().setSelectedId(3, juce::sendNotificationSync);
    popup().getInstrumentComboBox().setSelectedId(3, juce::sendNotificationSync);
    // Nothing but white space, which has to be stored as an empty text.
    popup().getNotesEditor().setText("  \n\t ");
    clickSave();

    EXPECT_FALSE(popup().isVisible());
    ASSERT_EQ(recorder.types.size(), 1u) << "one save message";
    EXPECT_EQ(recorder.types[0], 0);
    EXPECT_EQ(recorder.senders[0], "PresetMetafieldsEditorComponent");
    ASSERT_EQ(recorder.saved.size(), 1u);
    EXPECT_EQ(recorder.saved[0].bankIndex, 0);
    EXPECT_EQ(recorder.saved[0].presetIndex, 1);

    const Corvane::Variant stored = storedTags("B");
    ASSERT_TRUE(stored.isObject()) << bankFile().loadFileAsString();
    const auto& members = stored.getObjectMembers();
    ASSERT_EQ(members.size(), 5);
    const char* order[] = { "Genre", "Style", "Instrument", "Pickup", "Notes" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Corvane::juce_ext::toJuce(Corvane::getMemberName(members, i)), juce::String(order[i]));
    EXPECT_EQ(stored, parse(R"({ "Genre" : ["Metal", "Folk"], "Style" : "Mid Gain", "Instrument" : "Acoustic Guitar",
                                 "Pickup" : "", "Notes" : "" })"));
    for (const char* text : { "Pickup", "Notes" })
    {
        EXPECT_TRUE(Corvane::getMember(members, text)->isString()) << text << " is an empty text, not null";
        EXPECT_TRUE(Corvane::getMember(tags(1).getObjectMembers(), text)->isString()) << text;
    }
    EXPECT_FALSE(preset(1).isModified()) << "saved into its bank file";

    // Notes keep their inner text, trimmed.
    showFor(1);
    EXPECT_EQ(checkedGenres().joinIntoString("|"), "Metal|Folk");
    popup().getNotesEditor().setText("  Bridge pickup, \n  tone 7  ");
    popup().getPickupComboBox().setSelectedId(2, juce::sendNotificationSync);
    clickSave();
    EXPECT_EQ(*Corvane::getMember(storedTags("B").getObjectMembers(), "Notes"), Corvane::Variant("Bridge pickup, \n  tone 7"));
    EXPECT_EQ(*Corvane::getMember(storedTags("B").getObjectMembers(), "Pickup"), Corvane::Variant("Humbucker (Pas.)"));
}

TEST_F(PresetTagsTest, TheCurrentPresetTakesItsTagsAsAnUndoableChangeAnotherIsMarkedModified)
{
    const Corvane::Variant before = parse(R"({ "Genre" : ["Jazz"], "Style" : "Clean", "Instrument" : "Synthesizer",
                                               "Pickup" : "", "Notes" : "old" })");
    application.setProgramMetadata("Metafields", before);
    preset(0).markAsSaved();
    showFor(0);
    popup().getStyleComboBox().setSelectedId(4, juce::sendNotificationSync);
    clickSave();
    EXPECT_EQ(*Corvane::getMember(tags(0).getObjectMembers(), "Style"), Corvane::Variant("High Gain"));
    ASSERT_TRUE(application.getUndoRedoHandler().canUndo());
    // A single step back has to restore all five fields.
    application.getUndoRedoHandler().undo();
    EXPECT_EQ(tags(0), before) << "undo brings the old tags back";

    // Preset 2 is not current, and no manager is set on the recorder, so the change stays in
    // memory and the preset stays modified.
    showFor(2);
    popup().getGenreList().setItemChecked("Pop", true, true);
    popup().getStyleComboBox().setSelectedId(1, juce::sendNotificationSync);
    popup().getInstrumentComboBox().setSelectedId(1, juce::sendNotificationSync);
    popup().getSaveButton().triggerClick();
    dispatchPending();
    EXPECT_TRUE(preset(2).isModified()) << "no saving listener here";
    EXPECT_EQ(*Corvane::getMember(tags(2).getObjectMembers(), "Genre"), parse(R"(["Pop"])"));
}

TEST_F(PresetTagsTest, AnotherModeWritesTheTagsButAsksForNoSave)
{
    open(static_cast<PresetMetafieldsEditorComponentMode>(1));
    // The manager is set so that a save message, if one came, would reach the file and show in the
    // last comparison.
    recorder.manager = manager.get();
    const juce::String file = bankFile().loadFileAsString();
    showFor(1);
    popup().getGenreList().setItemChecked("Pop", true, true);
    popup().getStyleComboBox().setSelectedId(1, juce::sendNotificationSync);
    popup().getInstrumentComboBox().setSelectedId(1, juce::sendNotificationSync);
    clickSave();
    EXPECT_FALSE(popup().isVisible());
    EXPECT_TRUE(recorder.types.empty());
    EXPECT_TRUE(tags(1).isObject());
    EXPECT_EQ(bankFile().loadFileAsString(), file);
}

TEST_F(PresetTagsTest, ItOpensOnlyWhenClosedAndOnlyForAStoredPreset)
{
    // Different styles let the combo box tell which preset is being edited.
    preset(1).setMetadataValue("Metafields", parse(R"({ "Style" : "Clean" })"));
    preset(2).setMetadataValue("Metafields", parse(R"({ "Style" : "Mid Gain" })"));
    showFor(1);
    popup().showForPreset(0, 2);
    dispatchPending();
    EXPECT_EQ(popup().getPresetIndex(), 1) << "the edited preset cannot change under the user";
    EXPECT_EQ(popup().getStyleComboBox().getText(), "Clean");
    popup().setVisible(false);

    // A temporary preset would reach its bank file through the save.
    preset(2).setTemporary(true);
    // The popup was closed above, so it is the temporary flag that keeps it shut, not its being
    // open already.
    showFor(2);
    EXPECT_FALSE(popup().isVisible());
    // The only bank is 0 and has presets 0 to 2: the pairs are one past the last preset, one past
    // the last bank, and a negative index for each.
    for (const auto& [bank, index] : std::vector<std::pair<int, int>> { { 0, 3 }, { 1, 0 }, { -1, 0 }, { 0, -1 } })
    {
        popup().showForPreset(bank, index);
        EXPECT_FALSE(popup().isVisible()) << bank << ", " << index;
    }

    // Escape closes without saving.
    showFor(1);
    // Leaves an unsaved choice in the box, so that Escape has something to discard.
    popup().getStyleComboBox().setSelectedId(4, juce::dontSendNotification);
    Corvane::test::strikeEscapeThroughDisplay(popup());
    EXPECT_FALSE(popup().isVisible());
    EXPECT_EQ(*Corvane::getMember(tags(1).getObjectMembers(), "Style"), Corvane::Variant("Clean"));
}

TEST_F(PresetTagsTest, EveryOpeningKeepsTheMandatoryCaptionsStarred)
{
    // Finds a label by its component name. A missing one records a failure and gives an empty
    // text, so the comparison fails too.
    const auto captionOf = [this](const juce::String& name) {
        for (auto* child : popup().getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->getName() == name)
                return label->getText();
        ADD_FAILURE() << "no label " << name;
        return juce::String();
    };
    const std::pair<const char*, const char*> captions[] = {
        { "labelGenre", "Genre *" }, { "labelStyle", "Style *" }, { "labelInstrument", "Instrument *" },
        { "labelPickup", "Pickup" }, { "labelNotes", "Notes" },   { "labelMandatory", "* Mandatory field" },
    };
    preset(2).setMetadataValue("Metafields", parse(R"({ "Genre" : ["Pop"], "Style" : "Clean" })"));
    // Preset 1 has no tags and preset 2 has some. Going from one to the other and back shows a
    // star that gets lost or is added twice on a later opening.
    for (const int index : { 1, 2, 1 })
    {
        showFor(index);
        ASSERT_TRUE(popup().isVisible());
        for (const auto& [name, text] : captions)
            EXPECT_EQ(captionOf(name), text) << name << " at the opening for preset " << index;
        popup().setVisible(false);
    }
}
