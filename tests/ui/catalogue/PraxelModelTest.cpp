/*
 * Checks the model catalogue against a table written out by hand: names, slot masks, flags,
 * versions, tags and the lookups by name and by index. The tests ask Model for a descriptor and
 * compare it with the matching row, then try values and names outside the catalogue. Descriptors
 * are shared objects, one per model, which the pointer comparisons and the test with several
 * threads rely on.
 */
#include "ui/catalogue/PraxelModel.h"

#include "support/RunTogether.h"

#include <gtest/gtest.h>

#include <vector>

using Praxel::Model;

namespace
{
// What the catalogue must report for one model. In slotMask 1 stands for stompbox slots, 2 for the
// amplifier and 16 for effects; an empty sinceVersion means that the descriptor gives none.
struct ModelRow
{
    Model::Value value;
    const char* name;
    std::uint64_t slotMask;
    bool oversampling;
    const char* sinceVersion;
};

// Keep one row per model, in index order: the thread test reads modelRows[model] for every index
// below Model::numModels.
const ModelRow modelRows[] = {
    {Model::Zuza, "Zuza", 1, true, ""},
    {Model::Comp, "Comp", 1, true, ""},
    {Model::Scream, "Scream", 1, true, ""},
    {Model::Rattus, "Rattus", 1, true, ""},
    {Model::BrelanzaTollanOverdrive, "Brelanza Tollan Overdrive", 2, true, "2024.03"},
    {Model::DualDelay, "Dual Delay", 16, false, ""},
    {Model::Reverb, "Reverb", 16, false, ""},
    {Model::Chorus, "Chorus", 16, false, ""},
};
} // namespace

TEST(PraxelModel, EveryRowOfTheCatalogue)
{
    for (const auto& row : modelRows)
    {
        SCOPED_TRACE(row.name);
        const auto* descriptor = Model::getDescriptor(row.value);
        // Stops the test here, since the lines below use the pointer.
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->getName(), juce::String(row.name));
        EXPECT_FALSE(descriptor->getDescription().isEmpty());
        EXPECT_FALSE(descriptor->getTags().isEmpty());
        EXPECT_EQ(descriptor->getSlotMask().getBits(), row.slotMask);
        EXPECT_EQ(descriptor->requiresOversampling(), row.oversampling);
        EXPECT_EQ(descriptor->getSinceVersion(), juce::String(row.sinceVersion));
        // Tells that a factory is set, without running it.
        EXPECT_TRUE(static_cast<bool>(descriptor->getSelectorImageFactory()));
        EXPECT_EQ(Model::getDescriptor(row.value), descriptor) << "a second request makes a new descriptor";

        // The exact name, both name lookups and the index must all lead back to the same value.
        EXPECT_TRUE(Model::isModelName(row.name));
        EXPECT_EQ(Model::fromName(row.name), row.value);
        EXPECT_EQ(Model::findByName(row.name), row.value);
        EXPECT_EQ(Model::fromIndex(static_cast<int>(row.value)), row.value);
    }
}

// 8 is the first index after the eight models. fromIndex() must accept any int, up to both limits,
// and the result must then have no descriptor.
TEST(PraxelModel, ValuesOutsideTheCatalogueHaveNoDescriptor)
{
    for (int value : {8, -1, 9, 100, -100, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        EXPECT_EQ(Model::getDescriptor(Model::fromIndex(value)), nullptr) << value;
}

// Names match as a whole and exactly: a change of case, an outer or doubled space, a missing part
// or a trailing no-break space (the bytes c2 a0) is enough to fail.
TEST(PraxelModel, NamesThatMatchNoModel)
{
    const juce::String unmatched[] = {
        "chorus", "", " Chorus", "Chorus ", "CHORUS", "Dual  Delay", "DualDelay", "Brelanza Tollan",
        juce::String::repeatedString("Zuza", 250), juce::String::fromUTF8("Zuza\xc2\xa0"),
    };
    for (const auto& name : unmatched)
    {
        SCOPED_TRACE(name.quoted().toStdString());
        EXPECT_FALSE(Model::isModelName(name));
        // An unknown name gives the same result as "Zuza" itself. Code that must tell them apart
        // needs isModelName() or findByName().
        EXPECT_EQ(Model::fromName(name), Model::Zuza) << "the unchecked lookup keeps its default";
        EXPECT_FALSE(Model::findByName(name).has_value());
    }
}

// Compares the hyphen and the leading digit literally, so text altered on its way into the
// descriptor shows up.
TEST(PraxelModel, DescriptionsKeepTheirSigns)
{
    EXPECT_EQ(Model::getDescriptor(Model::Reverb)->getDescription(), juce::String("Multi-model reverb"));
    EXPECT_EQ(Model::getDescriptor(Model::Comp)->getDescription(), juce::String("3 knobs guitar compressor"));
}

// The order of the tags counts too, because the lists are compared as a whole.
TEST(PraxelModel, TagsAreSplitAtCommasKeepingCaseAndInnerSpaces)
{
    const juce::StringArray amplifier = Model::getDescriptor(Model::BrelanzaTollanOverdrive)->getTags();
    EXPECT_EQ(amplifier, juce::StringArray({"Modern", "High-Watt", "Head", "Class AB", "Metal", "Rock"}));
    EXPECT_EQ(Model::getDescriptor(Model::Chorus)->getTags(), juce::StringArray({"Ambience", "Modulation"}));
    EXPECT_EQ(Model::getDescriptor(Model::Zuza)->getTags(), juce::StringArray({"Overdrive", "Distortion"}));
}

TEST(PraxelModel, QuotedCommasDoNotSplitATag)
{
    // The quoted part holds a comma of its own. Splitting at every comma would give four tags
    // instead of three and move "Four" to index 3.
    const Model::Descriptor descriptor("X", "", "One,\"Two, Three\",Four", "", Model::SlotMask(1), false, {});
    EXPECT_EQ(descriptor.getTags().size(), 3);
    EXPECT_EQ(descriptor.getTags()[0], juce::String("One"));
    EXPECT_EQ(descriptor.getTags()[2], juce::String("Four"));
    // The empty braces passed as the last argument leave the factory unset, and it then tests as
    // false.
    EXPECT_FALSE(static_cast<bool>(descriptor.getSelectorImageFactory()));
}

// Both lookups ignore case and compare whole tags, so "Class" does not find "Class AB". They
// differ in outer spaces: hasTag() accepts "  rock", while hasAnyTag() does not.
TEST(PraxelModel, TagLookups)
{
    const auto* amplifier = Model::getDescriptor(Model::BrelanzaTollanOverdrive);
    struct Case
    {
        const char* tag;
        bool hasTag;
        bool hasAnyTag; // the same text alone in a list
    };
    const Case cases[] = {
        {"Rock", true, true},     {"  rock", true, false},  {"metal", true, true},
        {" Metal ", true, false}, {"class ab", true, true}, {"Class", false, false},
        {"ClassAB", false, false}, {"", false, false},      {"Ambience", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(amplifier->hasTag(c.tag), c.hasTag);
        EXPECT_EQ(amplifier->hasAnyTag(juce::StringArray(c.tag)), c.hasAnyTag);
    }
    // An empty list matches nothing, even for a model that has tags.
    EXPECT_FALSE(amplifier->hasAnyTag({}));
    // "HEAD" makes this true; "  rock" alone would not, as the table shows.
    EXPECT_TRUE(amplifier->hasAnyTag({"Ambience", "  rock", "HEAD"})) << "any text of the list is enough";
}

// A model fits a slot when their masks share a bit. Dual Delay has 16, so 16 & 1 is empty and 16 &
// 16 is not.
TEST(PraxelModel, SlotMasksTellWhichSlotsTakeAModel)
{
    const Model::SlotMask stompbox(1), amplifier(2), cabinet(4), effect(16);
    const auto delay = Model::getDescriptor(Model::DualDelay)->getSlotMask();
    EXPECT_TRUE((delay & stompbox).isEmpty());
    EXPECT_FALSE((delay & effect).isEmpty());
    EXPECT_TRUE(Model::getDescriptor(Model::BrelanzaTollanOverdrive)->getSlotMask().intersects(amplifier.getBits()));
    // No model of the catalogue goes into the cabinet slot.
    for (const auto& row : modelRows)
        EXPECT_TRUE((Model::getDescriptor(row.value)->getSlotMask() & cabinet).isEmpty()) << row.name;
}

// Takes the address of one model as the reference, so the test does not depend on the address
// itself beyond its scheme.
TEST(PraxelModel, WebPageIsTheSameSecureAddressForEveryModel)
{
    const juce::String site = Model::getWebPageUrl(Model::Zuza);
    EXPECT_TRUE(site.startsWith("https://"));
    for (const auto& row : modelRows)
        EXPECT_EQ(Model::getWebPageUrl(row.value), site);
}

TEST(PraxelModel, FirstUseFromManyThreadsGivesOneDescriptorPerModel)
{
    constexpr int numThreads = 8;
    // Sized before the threads start. Each thread then writes to its own inner vector alone, so no
    // lock is needed.
    std::vector<std::vector<const Model::Descriptor*>> seen(numThreads);
    Corvane::test::runTogether(numThreads, [&](int t) {
        // Each thread walks the models from a different start, so first uses collide.
        seen[t].resize(Model::numModels);
        for (int i = 0; i < Model::numModels; ++i)
        {
            // Thread 3 begins at model 3 and wraps round: at i = 6 it asks for (6 + 3) % 8 = 1.
            // Every thread still visits all models.
            const int model = (i + t) % Model::numModels;
            seen[t][model] = Model::getDescriptor(Model::fromIndex(model));
        }
    });
    for (int model = 0; model < Model::numModels; ++model)
        for (int t = 0; t < numThreads; ++t)
        {
            ASSERT_NE(seen[t][model], nullptr);
            // All threads must have got the pointer that a later request returns, not a copy with
            // equal contents.
            EXPECT_EQ(seen[t][model], Model::getDescriptor(Model::fromIndex(model)));
            EXPECT_EQ(seen[t][model]->getName(), juce::String(modelRows[model].name));
        }
}
