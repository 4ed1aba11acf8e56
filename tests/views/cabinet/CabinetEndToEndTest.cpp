/*
 * Follows one cabinet choice from the selector's menu to the stored key, the catalogue, the load
 * record in the processor and the name on screen, and then back again through undo. The view is
 * brought up to date by an explicit refresh() after the model has changed, so label checks must
 * come after that call. It needs the two named cabinets in the product's catalogue and stops early
 * without them.
 */
#include "CabinetViewFixture.h"

#include "app/declarations/PraxelText.h"
#include "framework/juce_ext/JuceConversions.h"

using namespace cabinet_view_test;
namespace Text = Praxel::Text;

namespace
{
const char* const cabinetTitle = "4X12 TOLLAN 69V T12M";

// The id of a microphone's item in a cabinet's sub-menu, or 0.
int itemId(juce::ComboBox& selector, const juce::String& cabinet, const juce::String& microphone)
{
    for (juce::PopupMenu::MenuItemIterator it(*selector.getRootMenu()); it.next();)
        if (it.getItem().text == cabinet && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub(*it.getItem().subMenu); sub.next();)
                if (sub.getItem().text == microphone)
                    return sub.getItem().itemID;
    return 0;
}

// Compares exactly, without a tolerance, because the record should be a copy of the catalogue's
// values and not a new calculation.
bool sameLoad(const Corvane::LoadRecord& record, const double* values)
{
    for (int i = 0; i < Corvane::LoadRecord::numValues; ++i)
        if (record[i] != values[i])
            return false;
    return true;
}
} // namespace

TEST_F(CabinetRefreshTest, AChosenCabinetIsLoadedShownAndUndone)
{
    PraxelCabinetManager& catalogue = PraxelCabinetManager::getInstance();
    const int dyn = catalogue.indexOf(Corvane::String(cabinetTitle) + Corvane::String(" - DYN 7"));
    const int rib = catalogue.indexOf(Corvane::String(cabinetTitle) + Corvane::String(" - RIB 12"));
    ASSERT_GE(dyn, 0) << "the product's catalogue was scanned before its cabinets were put in place";
    ASSERT_GE(rib, 0);

    // Puts slot 0 on its internal cabinet before the menu is opened.
    setKey(Text::cab1Type, text(Text::cabTypeInternal));
    auto& s = view->getSlot(0);
    s.internalCabinetSelector.onClick();
    const int ribId = itemId(s.internalCabinetSelector, cabinetTitle, "RIB 12");
    const int dynId = itemId(s.internalCabinetSelector, cabinetTitle, "DYN 7");
    // Menu ids are the catalogue index plus 1000, so index 5 would have id 1005.
    ASSERT_EQ(ribId, 1000 + rib);
    ASSERT_EQ(dynId, 1000 + dyn);

    // Two choices are made, so that undoing the second has a known cabinet, RIB 12, to return to.
    s.internalCabinetSelector.setSelectedId(ribId, juce::sendNotificationSync);
    s.internalCabinetSelector.onClick();
    s.internalCabinetSelector.setSelectedId(dynId, juce::sendNotificationSync);
    ASSERT_TRUE(key(Text::cab1Model).isString());
    EXPECT_EQ(key(Text::cab1Model).getString(), catalogue.getName(dyn));
    EXPECT_EQ(catalogue.getState(dyn), PraxelCabinetManager::loaded) << "the top processor loads the chosen cabinet";
    EXPECT_TRUE(sameLoad(application->topProcessor.getCabinetSection().getLoadRecord(0), catalogue.getCabinet(dyn)->getLoadRecord()))
        << "and loads the amplifier with it";

    refresh();
    EXPECT_EQ(Corvane::juce_ext::fromJuce(s.cabinetNameLabel.getText()), catalogue.getName(dyn));
    // A loaded cabinet shows no warning and a name at full opacity.
    EXPECT_FALSE(s.cabinetWarningIcon.isVisible());
    EXPECT_FLOAT_EQ(s.cabinetNameLabel.getAlpha(), 1.0f);

    // One undo step must bring back both the key and the load record, before the view is
    // refreshed.
    ASSERT_TRUE(application->getUndoRedoHandler().undo());
    EXPECT_EQ(key(Text::cab1Model).getString(), catalogue.getName(rib));
    EXPECT_TRUE(sameLoad(application->topProcessor.getCabinetSection().getLoadRecord(0), catalogue.getCabinet(rib)->getLoadRecord()));
    refresh();
    EXPECT_EQ(Corvane::juce_ext::fromJuce(s.cabinetNameLabel.getText()), catalogue.getName(rib));
    s.internalCabinetSelector.onClick();
    EXPECT_EQ(s.internalCabinetSelector.getSelectedId(), ribId) << "the reopened menu ticks the restored cabinet";
}
