/*
 * Checks the menus of the two cabinet selectors and what a choice from them writes into the
 * program. A menu is turned into one line of text, so that a whole tree with its ids, ticks and
 * disabled items is compared as one string. The tests build a catalogue, hand it to the view,
 * rebuild or refresh the menus, and then read the selectors or the keys. An entry's id is 1000
 * plus its place in the catalogue; id 1 is the resistive load, which is stored as null.
 */
#include "CabinetViewFixture.h"

#include "app/declarations/PraxelText.h"
#include "framework/juce_ext/JuceConversions.h"

using namespace cabinet_view_test;
namespace Text = Praxel::Text;

namespace
{
// A menu as one line: "text=id" for an item, "text{...}" for a sub-menu, "-"
// for a separator; "*" marks a tick and "!" a disabled item.
std::string describe(const juce::PopupMenu& menu)
{
    // Sub-menus go through this same function, so nesting comes out as nested braces. A cabinet A
    // holding X and a ticked Y reads "A{X=1000 Y=1001*}*", where the last mark is the tick of the
    // sub-menu's own entry.
    std::string line;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (! line.empty())
            line += " ";
        if (item.isSeparator)
        {
            line += "-";
            continue;
        }
        line += item.text.toStdString();
        if (item.subMenu != nullptr)
        {
            line += '{';
            line += describe(*item.subMenu);
            line += '}';
        }
        else
        {
            line += '=';
            line += std::to_string(item.itemID);
        }
        // The marks follow the id or the closing brace, the tick first, so an entry that is both
        // ticked and disabled ends in "*!".
        if (item.isTicked)
            line += "*";
        if (! item.isEnabled)
            line += "!";
    }
    return line;
}

// Shows the menu as it was last built: a changed catalogue state does not appear here until the
// view rebuilds.
std::string describe(ComboBoxWithClickCallback& box)
{
    return describe(*box.getRootMenu());
}

// The parentheses give 150 copies of the letter; braces would be read as a list of characters.
const std::string longCabinet(150, 'L');
const std::string longMicrophone(60, 'M');
} // namespace

TEST_F(CabinetRefreshTest, TheCabinetMenusGroupTheCatalogueByCabinet)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, Kind>> catalogue;
        Corvane::Variant model1, model2;
        // Both menus come from the same catalogue, so in these cases the two texts differ in
        // nothing but their ticks.
        std::string menu1, menu2;
        int selected1, selected2;
    };
    // The dash after the sub-menus is the separator, while the one in "DISCONNECTED - RESISTIVE
    // LOAD" belongs to that item's text; an empty catalogue has no separator. A name splits at its
    // first " - ", so "C - P - Q" becomes "P - Q" under C. Disabled entries keep their numbers, so
    // Good stays 1002 behind two failures. The literal is broken before "ber" because b and e are
    // hex digits and would be drawn into the escape.
    const Case cases[] {
        { "one sub-menu per cabinet, ids in catalogue order",
          { { "A - X", loadable }, { "A - Y", loadable }, { "B - X", loadable } },
          text("A - Y"), Corvane::Variant(),
          "A{X=1000 Y=1001*}* B{X=1002} - DISCONNECTED - RESISTIVE LOAD=1",
          "A{X=1000 Y=1001} B{X=1002} - DISCONNECTED - RESISTIVE LOAD=1", 1001, 1 },
        { "names that do not split or assemble back are left out",
          { { "C - P - Q", loadable }, { "D  -  Z", loadable }, { "NoSeparator", loadable } },
          text("C - P - Q"), text("D  -  Z"),
          "C{P - Q=1000*}* - DISCONNECTED - RESISTIVE LOAD=1",
          "C{P - Q=1000} - DISCONNECTED - RESISTIVE LOAD=1", 1000, 1 },
        { "failed cabinets are disabled, never-loaded ones are not",
          { { "A - Broken", notACabinet }, { "A - Gone", removedAfterScan }, { "A - Good", loadable } },
          Corvane::Variant(), Corvane::Variant(),
          "A{Broken=1000! Gone=1001! Good=1002} - DISCONNECTED - RESISTIVE LOAD=1",
          "A{Broken=1000! Gone=1001! Good=1002} - DISCONNECTED - RESISTIVE LOAD=1", 1, 1 },
        { "one cabinet in both slots is ticked in both",
          { { "A - X", loadable }, { "B - X", loadable } },
          text("B - X"), text("B - X"),
          "A{X=1000} B{X=1001*}* - DISCONNECTED - RESISTIVE LOAD=1",
          "A{X=1000} B{X=1001*}* - DISCONNECTED - RESISTIVE LOAD=1", 1001, 1001 },
        { "an empty catalogue", {}, text("A - X"), Corvane::Variant(),
          "DISCONNECTED - RESISTIVE LOAD=1", "DISCONNECTED - RESISTIVE LOAD=1", 1, 1 },
        { "a name not in the catalogue, or differing in case, ticks nothing",
          { { "A - X", loadable } }, text("Gone - X"), text("a - x"),
          "A{X=1000} - DISCONNECTED - RESISTIVE LOAD=1", "A{X=1000} - DISCONNECTED - RESISTIVE LOAD=1", 1, 1 },
        { "long and non-ASCII names",
          { { longCabinet + " - " + longMicrophone, loadable }, { "\xc3\x9c" "ber - M\xc3\xafk", loadable } },
          text("\xc3\x9c" "ber - M\xc3\xafk"), Corvane::Variant(),
          longCabinet + "{" + longMicrophone + "=1000} \xc3\x9c" "ber{M\xc3\xafk=1001*}* - DISCONNECTED - RESISTIVE LOAD=1",
          longCabinet + "{" + longMicrophone + "=1000} \xc3\x9c" "ber{M\xc3\xafk=1001} - DISCONNECTED - RESISTIVE LOAD=1",
          1001, 1 },
    };
    for (const Case& c : cases)
    {
        Catalogue catalogue(c.catalogue);
        // The failures are recorded and the keys set before the rebuild, which reads both at that
        // moment.
        catalogue.failTheBrokenOnes();
        useCatalogue(*catalogue.manager);
        setKey(Text::cab1Model, c.model1);
        setKey(Text::cab2Model, c.model2);
        view->rebuildInternalCabinetMenus();
        auto& s1 = view->getSlot(0);
        auto& s2 = view->getSlot(1);
        EXPECT_EQ(describe(s1.internalCabinetSelector), c.menu1) << c.what;
        EXPECT_EQ(describe(s2.internalCabinetSelector), c.menu2) << c.what;
        EXPECT_EQ(s1.internalCabinetSelector.getSelectedId(), c.selected1) << c.what;
        EXPECT_EQ(s2.internalCabinetSelector.getSelectedId(), c.selected2) << c.what;
        // The rebuild chooses nothing by itself.
        EXPECT_FALSE(s1.internalCabinetSelector.isChangePending()) << c.what;
        // A name without a menu entry, such as "D  -  Z" or "a - x", shows as id 1, yet the key
        // must keep its text: showing a program must not alter it.
        EXPECT_TRUE(same(key(Text::cab2Model), c.model2)) << c.what;
    }
}

TEST_F(CabinetRefreshTest, ClickingASelectorRebuildsBothWithTheLatestStates)
{
    Catalogue catalogue({ { "A - Broken", notACabinet }, { "A - Good", loadable } });
    useCatalogue(*catalogue.manager);
    view->refreshCabinetSelectors();
    EXPECT_EQ(describe(view->getSlot(1).internalCabinetSelector),
              "A{Broken=1000 Good=1001} - DISCONNECTED - RESISTIVE LOAD=1");
    // The state changes behind the menu's back. The click on the first slot's selector must then
    // bring the second slot's menu up to date, which is why the other slot is read.
    catalogue.failTheBrokenOnes();
    view->getSlot(0).internalCabinetSelector.onClick();
    EXPECT_EQ(describe(view->getSlot(1).internalCabinetSelector),
              "A{Broken=1000! Good=1001} - DISCONNECTED - RESISTIVE LOAD=1");
}

TEST_F(CabinetRefreshTest, ChoosingAnEntryWritesTheCatalogueNameOrNull)
{
    Catalogue catalogue({ { "A - X", loadable }, { "A - Y", loadable }, { "B - X", loadable } });
    useCatalogue(*catalogue.manager);
    for (int slot = 0; slot < 2; ++slot)
    {
        const char* model = slot == 0 ? Text::cab1Model : Text::cab2Model;
        const char* other = slot == 0 ? Text::cab2Model : Text::cab1Model;
        setKey(other, text("A - X"));
        view->rebuildInternalCabinetMenus();
        ComboBoxWithClickCallback& selector = view->getSlot(slot).internalCabinetSelector;
        // JUCE sends no notification for an id that is already selected, so the ids differ from
        // one step to the next. The synchronous notification runs the handler before the call
        // returns, so the key can be read right after it: 1002 writes entry 2, "B - X".
        for (const int id : { 1002, 1001 })
        {
            selector.setSelectedId(id, juce::sendNotificationSync);
            ASSERT_TRUE(key(model).isString()) << id;
            EXPECT_EQ(key(model).getString(), catalogue.manager->getName(id - 1000));
        }
        selector.setSelectedId(1, juce::sendNotificationSync);
        EXPECT_TRUE(key(model).isNull()) << "the resistive load is null, not an empty name";
        EXPECT_EQ(key(other).getString(), Corvane::String("A - X")) << "the other slot keeps its cabinet";
    }
}

TEST_F(CabinetRefreshTest, CabinetKeysOfTheWrongKindShowAsDisconnectedNotFoundOffOrExternal)
{
    Catalogue catalogue({ { "A - X", loadable } });
    useCatalogue(*catalogue.manager);
    // The first slot gets a proper type so that its bad model can raise the warning. The bad type
    // goes to the second slot, which must fall back to the external source, as it does for a null
    // type.
    setKey(Text::cab1Type, text(Text::cabTypeInternal));
    storeKey(Text::cab1Model, Corvane::Variant(42));
    storeKey(Text::cabsLinkLevel, text("true"));
    storeKey(Text::cab2Type, Corvane::Variant(Corvane::Variant::Type::Object));
    storeKey(Text::cab2IRPath, Corvane::Variant(3.5));
    view->refreshCabinetSelectors();
    refresh();

    auto& s1 = view->getSlot(0);
    auto& s2 = view->getSlot(1);
    EXPECT_EQ(s1.internalCabinetSelector.getSelectedId(), 1) << "a number names no cabinet";
    EXPECT_TRUE(s1.cabinetWarningIcon.isVisible()) << "and is flagged as not found";
    EXPECT_FALSE(view->getLinkButton(CabinetComponent::level).getToggleState()) << "a text is no link";
    EXPECT_FALSE(s2.internalCabinetPowerButton.getToggleState()) << "an object is no internal type";
    EXPECT_TRUE(s2.externalIRPowerButton.getToggleState());
    // 0 is the id a ComboBox reports when nothing is selected.
    EXPECT_EQ(s2.externalIRSelector.getSelectedId(), 0) << "a number names no file";
    EXPECT_FALSE(s2.irWarningIcon.isVisible());

    // Knobs of a slot with a wrong-kind link stay apart.
    parameter(261).setValueNotifyingHost(0.2f);
    s1.knobs[CabinetComponent::level].setValue(0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(parameter(261).getValue(), 0.2f);
    // Stepping from a number starts at the first entry.
    s1.nextMicrophoneButton.onClick();
    EXPECT_EQ(key(Text::cab1Model).getString(), Corvane::String("A - X"));
    s2.nextIRButton.onClick();
    EXPECT_EQ(key(Text::cab2IRPath).toDouble(), 3.5) << "no file to step from";
}
