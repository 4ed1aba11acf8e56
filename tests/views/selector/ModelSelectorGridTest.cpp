/*
 * Drives the model grid straight through its own calls, with no window: a test makes a grid for a
 * slot, sets filters, search, order or cells, and reads back the names, the rows and the cards.
 * Choosing a cell goes on to the controller, so those tests also read the model now in the slot.
 * The grid tells its owner to close by a change message, which waits on the message queue;
 * dispatchPending has to run before a count of them means anything. Cells are given as a row from
 * 0 and a column from 1.
 */
#include "SelectorFixture.h"

#include "views/selector/ModelSelectorTableItem.h"

namespace
{
using namespace selector_test;
using Slot = Praxel::Slot;
using SortOrder = ModelSelectorTableListBox::SortOrder;

// A grid whose visible list the test writes, for counts and names the
// catalogue does not give.
class ListedGrid : public ModelSelectorTableListBox
{
public:
    using ModelSelectorTableListBox::ModelSelectorTableListBox;

    // Writes the list the grid draws from and so passes by its filters, search and order. Repeated
    // names stay separate entries, so five times the same name makes five cards.
    void show(const juce::StringArray& modelNames)
    {
        models = std::make_unique<juce::XmlElement>("models");
        for (const auto& name : modelNames)
            models->createNewChildElement("model")->setAttribute("name", name);
    }
};

class ModelSelectorGridTest : public SelectorTest
{
};

struct GridCase
{
    const char* title;
    Slot::Value slot;
    juce::StringArray filters;
    juce::String search;
    SortOrder order;
    juce::StringArray expected;
};
} // namespace

TEST_F(ModelSelectorGridTest, ShowsTheModelsOfTheSlotFilteredSearchedAndSorted)
{
    const SortOrder latest { 1, false };
    const SortOrder byName { 0, true };
    // Two filters join their matches, while a search cuts down what the filters leave: Overdrive
    // or Dynamics gives three stompboxes, Distortion together with op-amp gives Rattus alone.
    const std::vector<GridCase> cases {
        { "effect, everything", Slot::Effect1, {}, {}, latest, names({ "Chorus", "Dual Delay", "Reverb" }) },
        { "effect, a tag searched in lower case", Slot::Effect3, {}, "ambience", latest,
          names({ "Chorus", "Dual Delay", "Reverb" }) },
        { "effect, a name searched", Slot::Effect8, {}, "delay", latest, names({ "Dual Delay" }) },
        { "stompbox, a search with blanks around it", Slot::Stompbox2, {}, " scream ", latest, names({ "Scream" }) },
        { "stompbox, either of two tags", Slot::Stompbox1, names({ "Overdrive", "Dynamics" }), {}, latest,
          names({ "Comp", "Scream", "Zuza" }) },
        { "stompbox, equal versions come A to Z", Slot::Stompbox1, {}, {}, latest,
          names({ "Comp", "Rattus", "Scream", "Zuza" }) },
        { "stompbox, by name", Slot::Stompbox4, {}, {}, byName, names({ "Comp", "Rattus", "Scream", "Zuza" }) },
        { "stompbox, a search and a filter narrow", Slot::Stompbox1, names({ "Distortion" }), "op-amp", latest,
          names({ "Rattus" }) },
        { "stompbox, a search that matches nothing", Slot::Stompbox1, {}, "theremin", latest, {} },
        { "amplifier, latest", Slot::Amplifier, {}, {}, latest, names({ "Brelanza Tollan Overdrive" }) },
        { "amplifier, by name", Slot::Amplifier, {}, {}, byName, names({ "Brelanza Tollan Overdrive" }) },
        { "cabinet", Slot::Cabinet, {}, {}, latest, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        // The effect layout serves all the slots here, since the names come from the slot and not
        // from the layout.
        ModelSelectorTableListBox grid(app(), c.slot, effectLayout());
        for (const auto& tag : c.filters)
            grid.addFilter(tag);
        grid.setSearchText(c.search);
        grid.setSortOrder(c.order);
        EXPECT_EQ(grid.getVisibleNames(), c.expected);
        // The grid keeps the text without its outer blanks: " scream " reads back as "scream".
        EXPECT_EQ(grid.getSearchText(), c.search.trim());
    }
}

TEST_F(ModelSelectorGridTest, TheAmplifierCardStandsAloneInTheFirstColumnAndTheCabinetSlotHasNoRows)
{
    ModelSelectorTableListBox amp(app(), Slot::Amplifier, amplifierLayout());
    EXPECT_EQ(amp.getNumRows(), 1);
    // The caller owns the card that comes back, hence the unique_ptr. The null last argument says
    // that the cell has no card yet to reuse.
    std::unique_ptr<juce::Component> card(amp.refreshComponentForCell(0, 1, false, nullptr));
    auto* item = dynamic_cast<ModelSelectorTableItem*>(card.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getModel(), Praxel::Model::BrelanzaTollanOverdrive);
    EXPECT_EQ(item->getNameLabel().getText(), "Brelanza Tollan Overdrive");
    EXPECT_EQ(amp.refreshComponentForCell(0, 2, false, nullptr), nullptr);
    EXPECT_EQ(amp.refreshComponentForCell(0, 3, false, nullptr), nullptr);

    ModelSelectorTableListBox cabinet(app(), Slot::Cabinet, amplifierLayout());
    EXPECT_EQ(cabinet.getNumRows(), 0);
}

TEST_F(ModelSelectorGridTest, FiltersHoldEachTagOnceAndComeOffAgain)
{
    ModelSelectorTableListBox grid(app(), Slot::Stompbox1, stompboxLayout());
    grid.addFilter("Dynamics");
    grid.addFilter("Dynamics");
    grid.addFilter("dynamics"); // compared with case: a second tag, which matches the same models
    EXPECT_EQ(grid.getFilters(), names({ "Dynamics", "dynamics" }));
    EXPECT_EQ(grid.getVisibleNames(), names({ "Comp" }));
    grid.removeFilter("Dynamics");
    grid.removeFilter("dynamics");
    EXPECT_TRUE(grid.getFilters().isEmpty());
    EXPECT_EQ(grid.getNumVisibleModels(), 4);
}

TEST_F(ModelSelectorGridTest, RowsAreTheCardsOverTheColumnsRoundedUp)
{
    const std::vector<std::pair<int, int>> cases { { 0, 0 }, { 4, 1 }, { 5, 2 }, { 8, 2 }, { 9, 3 } };
    for (const auto& [cards, rows] : cases)
    {
        SCOPED_TRACE(cards);
        // The 4 is the column count of stompboxLayout, so the static count and the grid's own rows
        // have to agree: 5 cards fill one row and start a second, 8 fill two exactly, and 0 give
        // none.
        EXPECT_EQ(ModelSelectorTableListBox::countRows(cards, 4), rows);
        ListedGrid grid(app(), Slot::Stompbox1, stompboxLayout());
        juce::StringArray list;
        for (int i = 0; i < cards; ++i)
            list.add("Zuza");
        grid.show(list);
        EXPECT_EQ(grid.getNumRows(), rows);
    }
}

TEST_F(ModelSelectorGridTest, ACellPastTheLastCardStaysEmpty)
{
    ListedGrid grid(app(), Slot::Stompbox1, stompboxLayout());
    grid.show(names({ "Zuza", "Comp", "Scream", "Rattus", "Comp" }));
    // Five cards in four columns: row 1, column 1 is entry 1 * 4 + 0 = 4, the last, and column 2
    // would be entry 5, which is past the end.
    std::unique_ptr<juce::Component> last(grid.refreshComponentForCell(1, 1, false, nullptr));
    ASSERT_NE(dynamic_cast<ModelSelectorTableItem*>(last.get()), nullptr);
    // An existing card of a cell that has become empty goes.
    auto* stale = new ModelSelectorTableItem(1, 2, Praxel::Model::Zuza, 400, 240);
    stale->addActionListener(&grid);
    // The grid takes the old card over and deletes it when it returns null, as
    // juce::TableListBoxModel requires, so stale must not be used or deleted after this call.
    EXPECT_EQ(grid.refreshComponentForCell(1, 2, false, stale), nullptr);
    EXPECT_FALSE(grid.getModelOfCell(1, 2).has_value());
}

TEST_F(ModelSelectorGridTest, ACardClickPlacesTheModelOfItsCellAndSendsOneChangeMessage)
{
    ModelSelectorTableListBox grid(app(), Slot::Effect2, effectLayout());
    ChangeCounter closes;
    grid.addChangeListener(&closes);
    grid.actionListenerCallback(ModelSelectorTableItem::makeClickMessage(0, 2));
    dispatchPending();
    EXPECT_EQ(modelIn(Slot::Effect2), "Dual Delay");
    EXPECT_EQ(closes.changes, 1);
    // The broadcaster keeps a plain pointer, and closes is destroyed before the grid, so it has to
    // be taken off first.
    grid.removeChangeListener(&closes);
}

TEST_F(ModelSelectorGridTest, ACardSendsItsCellWhenReleasedAndTheGridActsOnIt)
{
    ModelSelectorTableListBox grid(app(), Slot::Effect4, effectLayout());
    ChangeCounter closes;
    grid.addChangeListener(&closes);
    std::unique_ptr<juce::Component> card(grid.refreshComponentForCell(0, 3, false, nullptr));
    ASSERT_NE(card, nullptr);
    const auto at = card->getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // A plain click made by hand: pressed and released at the centre of the card, one click, no
    // drag.
    card->mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                   0.0f, 0.0f, 0.0f, 0.0f, 0.0f, card.get(), card.get(), now, at, now, 1, false));
    dispatchPending();
    EXPECT_EQ(modelIn(Slot::Effect4), "Reverb");
    EXPECT_EQ(closes.changes, 1);
    grid.removeChangeListener(&closes);
}

TEST_F(ModelSelectorGridTest, MalformedOrStaleClickMessagesSelectNothing)
{
    ModelSelectorTableListBox grid(app(), Slot::Effect5, effectLayout());
    ChangeCounter closes;
    grid.addChangeListener(&closes);
    const juce::String before = modelIn(Slot::Effect5);
    // Some of these are well formed but name cells without a card: there are three effects in four
    // columns, so 0#4 is past the last card, 1#1 is in a second row that does not exist, and 0#0
    // is left of the first column. The long number does not fit a 32-bit int. SomethingElse#0#1
    // names a real cell under the wrong prefix.
    for (const char* message : { "ModelSelectorTableItemClicked#", "ModelSelectorTableItemClicked#a#b",
                                 "ModelSelectorTableItemClicked#0#", "ModelSelectorTableItemClicked##1",
                                 "ModelSelectorTableItemClicked#0#1#", "ModelSelectorTableItemClicked#-1#1",
                                 "ModelSelectorTableItemClicked#0#4", "ModelSelectorTableItemClicked#0#0",
                                 "ModelSelectorTableItemClicked#1#1", "ModelSelectorTableItemClicked#0 #1",
                                 "ModelSelectorTableItemClicked#99999999999#1", "ModelSelectorTableItemClicked",
                                 "SomethingElse#0#1", "" })
    {
        SCOPED_TRACE(message);
        grid.actionListenerCallback(message);
    }
    // Without this the count would be 0 merely because a message was still waiting.
    dispatchPending();
    EXPECT_EQ(closes.changes, 0);
    EXPECT_EQ(modelIn(Slot::Effect5), before);
    grid.removeChangeListener(&closes);
}

TEST_F(ModelSelectorGridTest, TheBackgroundClosesAndAnEmptyCellDoesNothing)
{
    ModelSelectorTableListBox grid(app(), Slot::Amplifier, amplifierLayout());
    ChangeCounter closes;
    grid.addChangeListener(&closes);
    const auto at = juce::Point<float>(10.0f, 500.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &grid, &grid, now, at, now, 1, false);
    grid.cellClicked(0, 2, click);
    dispatchPending();
    EXPECT_EQ(closes.changes, 0);
    grid.backgroundClicked(click);
    dispatchPending();
    EXPECT_EQ(closes.changes, 1);
    grid.removeChangeListener(&closes);
}

TEST_F(ModelSelectorGridTest, ChoosingTheSlotsOwnModelBringsBackItsDefaultSettings)
{
    ModelSelectorTableListBox grid(app(), Slot::Amplifier, amplifierLayout());
    auto* instance = controller().getSlotInstance(Slot::Amplifier);
    ASSERT_NE(instance, nullptr);
    auto* processor = instance->getProcessor(0);
    const float original = processor->getParameterValue(0);
    // Picks a value at least 0.4 from the original, so that a reset can be told from no reset: 0.8
    // goes to 0.1, 0.3 goes to 0.9.
    const float changed = original > 0.5f ? 0.1f : 0.9f;
    ASSERT_TRUE(processor->setParameterValue(0, changed));
    ASSERT_FLOAT_EQ(processor->getParameterValue(0), changed);
    grid.selectCell(0, 1);
    EXPECT_EQ(controller().getSlotInstance(Slot::Amplifier), instance) << "the slot keeps its instance";
    EXPECT_NE(processor->getParameterValue(0), changed);
    dispatchPending();
}

TEST_F(ModelSelectorGridTest, ANameThatIsNoModelOrAModelTheSlotRefusesPlacesNothingButStillCloses)
{
    const std::vector<std::pair<Slot::Value, const char*>> cases {
        { Slot::Amplifier, "Nobody" }, // the catalogue's fallback would be a Zuza pedal
        { Slot::Amplifier, "Zuza" },
        { Slot::Stompbox1, "Reverb" },
        { Slot::Effect1, "" },
    };
    for (const auto& [slot, name] : cases)
    {
        SCOPED_TRACE(name);
        ListedGrid grid(app(), slot, amplifierLayout());
        ChangeCounter closes;
        grid.addChangeListener(&closes);
        grid.show(names({ name }));
        auto* before = controller().getSlotInstance(slot);
        const juce::String model = modelIn(slot);
        std::unique_ptr<juce::Component> card(grid.refreshComponentForCell(0, 1, false, nullptr));
        // A card depends on the name alone, not on the slot: Zuza gets a card in the amplifier
        // grid, and Nobody gets none.
        EXPECT_EQ(card == nullptr, ! Praxel::Model::isModelName(name));
        grid.selectCell(0, 1);
        dispatchPending();
        // The pointer is compared as well as the name, since a new instance of the same model
        // would leave the name unchanged.
        EXPECT_EQ(controller().getSlotInstance(slot), before);
        EXPECT_EQ(modelIn(slot), model);
        EXPECT_EQ(closes.changes, 1);
        grid.removeChangeListener(&closes);
    }
}

TEST_F(ModelSelectorGridTest, TheFadesDarkenTheTopAndBottomEdgesAndLeaveTheScrollBarClear)
{
    ModelSelectorTableListBox grid(app(), Slot::Stompbox1, stompboxLayout());
    grid.setSize(400, 200);
    juce::Image image(juce::Image::ARGB, 400, 200, true, juce::SoftwareImageType());
    {
        // The inner block ends the Graphics, and with it the drawing, before the pixels are read.
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        grid.paintOverChildren(g);
    }
    // The fades span 5 pixels at each edge of a grid 200 high.
    EXPECT_LT(image.getPixelAt(100, 0).getBrightness(), 0.15f);
    EXPECT_LT(image.getPixelAt(100, 199).getBrightness(), 0.15f);
    // Rows 0 to 4 and 195 to 199 belong to the fades, so 5 and 194 are the first clear rows at
    // either end.
    EXPECT_EQ(image.getPixelAt(100, 5), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(100, 194), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(100, 100), juce::Colours::white);
    // Five pixels from the right edge lies the scroll bar, where the fade must not reach even in
    // the top row.
    EXPECT_EQ(image.getPixelAt(395, 0), juce::Colours::white);
}
