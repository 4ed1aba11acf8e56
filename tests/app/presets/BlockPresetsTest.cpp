/*
 * Tests presets for one section of the rig, each a .block file in its section's folder, through
 * the controller's save, load, list, rename and delete calls. Saving turns the section's slots
 * into a JSON object keyed by slot name; loading parses the file and sets those slots, leaving the
 * others alone. Fixture helpers place models in slots, read the rig back as names and open the
 * files directly, so memory and disk are checked apart. Tests start with empty product folders and
 * empty slots. Failed calls must change neither rig nor files.
 */
#include "PresetsFixture.h"

#include "../../support/FileSizeLimit.h"
#include "core/values/JSON.h"
#include "framework/juce_ext/JuceConversions.h"

#include <map>

using namespace AppTest;
using namespace PresetsTest;
using Slot = Praxel::Slot;
using Section = Praxel::Slot::Type;
using Corvane::String;

namespace
{
Praxel::Model::Value model(const char* name)
{
    return Praxel::Model::fromName(name);
}

Corvane::File sectionFolder(const char* section)
{
    return PluginProperties::getBlockPresetsFolder().getChildFile(section);
}

Corvane::File presetFile(const char* section, const char* name)
{
    // The extension is added here, so callers pass the bare preset name as the controller calls
    // do.
    return sectionFolder(section).getChildFile(String(name) + ".block");
}

// Every file below the product's root with its contents.
std::map<std::string, std::string> allFiles()
{
    // Contents are kept along with the paths, so comparing two maps also notices a file that was
    // rewritten in place.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ProductFolders::path()))
        if (entry.is_regular_file())
            files[entry.path().string()] = readBytes(Corvane::File(String(entry.path().string())));
    return files;
}

std::vector<std::string> memberNames(const Corvane::Variant& object)
{
    std::vector<std::string> names;
    for (int i = 0; i < object.getObjectMembers().size(); ++i)
        names.emplace_back(Corvane::getMemberName(object.getObjectMembers(), i).toUTF8());
    return names;
}

class BlockPresetsTest : public testing::Test
{
protected:
    // Member order matters: JUCE has to be initialised before app is built and shut down after it
    // is gone.
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelAudioApplication app;
    PraxelController& controller = app.controller;

    void SetUp() override
    {
        emptyProductFolders();
        // Empties the slots a new application may already fill, so each test places its own rig.
        for (int slot = 0; slot < Slot::numSlots; ++slot)
            controller.removeSlotModule(static_cast<Slot::Value>(slot));
    }

    PraxelModule::Instance* place(const char* name, Slot::Value slot)
    {
        PraxelModule::Instance* instance = controller.setSlotModel(model(name), slot);
        EXPECT_NE(instance, nullptr) << name;
        return instance;
    }
    // The model in each slot, "-" for none.
    std::vector<std::string> slotModels()
    {
        std::vector<std::string> models;
        for (int slot = 0; slot < Slot::numSlots; ++slot)
        {
            const PraxelModule::Instance* instance = controller.getSlotInstance(slot);
            models.emplace_back(instance == nullptr ? "-" : instance->getProcessor(0)->getName().toUTF8());
        }
        return models;
    }
    Corvane::Variant readPreset(const char* section, const char* name)
    {
        Corvane::Variant root;
        EXPECT_TRUE(Corvane::JSON::parse(String(readBytes(presetFile(section, name))), root).ok);
        return root;
    }
    Corvane::Program& currentProgram() { return app.getProgramBankAggregator().getCurrentBank().getCurrentProgram(); }
};

TEST_F(BlockPresetsTest, TheAmplifierSectionIsRefusedBeforeAnythingIsWritten)
{
    place("Comp", Slot::Stompbox1);
    // Blanks the slot's metadata, so anything a save writes there before refusing would be seen.
    app.setProgramMetadata("Stompbox 1", Corvane::Variant());
    // 4 and -1, forced into the enum by the cast, are refused with the same message as the
    // amplifier.
    for (const int section : {static_cast<int>(Section::Amplifier), 4, -1})
    {
        const Corvane::Result refused = controller.saveBlockPreset(static_cast<Section::Value>(section), "Lead");
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message, String("KO"));
    }
    EXPECT_TRUE(app.getProgramMetadata("Stompbox 1").isNull()); // the slots were not written
    // is_empty throws for a path that does not exist, so the folder itself has to be there, with
    // nothing in it.
    EXPECT_TRUE(std::filesystem::is_empty(PluginProperties::getBlockPresetsFolder().getFullPathName().toUTF8()));
}

TEST_F(BlockPresetsTest, TheStompboxSectionKeepsEmptySlotsAndLoadsThemBack)
{
    PraxelModule::Instance* first = place("Comp", Slot::Stompbox1);
    // Stompbox 3 stays empty and Stompbox 5 lies past the four slots this section covers.
    place("Zuza", Slot::Stompbox2);
    place("Rattus", Slot::Stompbox4);
    place("Scream", Slot::Stompbox5);
    const int threshold = first->getProcessor(0)->getProgram().indexOfParameter("Threshold");
    first->getProcessor(0)->setParameterValue(threshold, 0.8f);
    first->getProcessor(1)->setParameterValue(threshold, 0.8f);

    const Corvane::Result saved = controller.saveBlockPreset(Section::Stompbox, "Lead");
    ASSERT_TRUE(saved.ok) << saved.message.toUTF8();
    EXPECT_TRUE(controller.blockPresetExists(Section::Stompbox, "Lead"));

    const std::string text = readBytes(presetFile("Stompbox", "Lead"));
    // rfind from position 0 matches only at the very start, so this says the file has no UTF-8
    // byte order mark.
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // Each line feed needs a carriage return before it; at > 0 keeps the look back inside the
    // string.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "bare line feed at " << at;
    const Corvane::Variant root = readPreset("Stompbox", "Lead");
    EXPECT_EQ(memberNames(root),
              (std::vector<std::string>{"Stompbox 1", "Stompbox 2", "Stompbox 3", "Stompbox 4"}));
    EXPECT_TRUE(Corvane::getMember(root.getObjectMembers(), "Stompbox 3")->isNull());
    EXPECT_EQ(Corvane::getMember(Corvane::getMember(root.getObjectMembers(), "Stompbox 1")->getObjectMembers(), "Model")
                  ->getString(),
              String("Comp"));

    // Change the rig, then load: the section comes back, the slots after it stay.
    controller.removeSlotModule(Slot::Stompbox2);
    place("Scream", Slot::Stompbox3);
    first->getProcessor(0)->setParameterValue(threshold, 0.1f);
    place("Comp", Slot::Stompbox6);
    // The expected rig is the changed one with only the section put back: Comp, -, Scream, Rattus,
    // Scream, Comp becomes Comp, Zuza, -, Rattus, Scream, Comp for the six stompbox slots.
    std::vector<std::string> expected = slotModels();
    expected[1] = "Zuza";
    expected[2] = "-";
    // Marked as saved first, so the modified flag checked at the end can come only from the load.
    currentProgram().markAsSaved();

    const Corvane::Result loaded = controller.loadBlockPreset(Section::Stompbox, "Lead");
    ASSERT_TRUE(loaded.ok) << loaded.message.toUTF8();
    EXPECT_EQ(loaded.message, String("OK"));
    EXPECT_EQ(slotModels(), expected);
    EXPECT_FLOAT_EQ(controller.getSlotInstance(Slot::Stompbox1)->getProcessor(1)->getParameterValue(threshold), 0.8f);
    EXPECT_TRUE(app.getProgramMetadata("Stompbox 3").isNull());
    EXPECT_TRUE(currentProgram().isModified());
}

TEST_F(BlockPresetsTest, TheEffectSectionHoldsItsFirstThreeSlotsOnly)
{
    place("Chorus", Slot::Effect1);
    place("Reverb", Slot::Effect3);
    place("Dual Delay", Slot::Effect4);
    ASSERT_TRUE(controller.saveBlockPreset(Section::Effect, "Ambience").ok);
    const Corvane::Variant root = readPreset("Effect", "Ambience");
    EXPECT_EQ(memberNames(root), (std::vector<std::string>{"Effect 1", "Effect 2", "Effect 3"}));
    // Chorus and Reverb count; the null of Effect 2 gives no model and Dual Delay sits in the
    // fourth slot, which is not saved.
    EXPECT_EQ(controller.getBlockPresetModels(Section::Effect, "Ambience").size(), 2);
}

TEST_F(BlockPresetsTest, TheCabinetSectionHoldsOnlyNullAndLoadingItChangesNoSlot)
{
    place("Comp", Slot::Stompbox1);
    place("Reverb", Slot::Effect1);
    ASSERT_TRUE(controller.saveBlockPreset(Section::Cabinet, "Nothing").ok);
    std::string text = readBytes(presetFile("Cabinet", "Nothing"));
    std::string compact;
    for (const char c : text)
        if (c != ' ' && c != '\r' && c != '\n')
            compact.push_back(c);
    EXPECT_EQ(compact, "{\"Cabinet\":null}");

    const std::vector<std::string> before = slotModels();
    ASSERT_TRUE(controller.loadBlockPreset(Section::Cabinet, "Nothing").ok);
    EXPECT_EQ(slotModels(), before);
}

TEST_F(BlockPresetsTest, AMemberRemovedByHandEmptiesItsSlot)
{
    place("Comp", Slot::Stompbox1);
    place("Zuza", Slot::Stompbox4);
    // Four ways to have no module: null, a number, a text, and Stompbox 4 missing altogether. Comp
    // in slot 1 and Zuza in slot 4 have to go, since a load replaces the section as a whole.
    writeBytes(presetFile("Stompbox", "Edited"), "{\"Stompbox 1\": null, \"Stompbox 2\": 5, \"Stompbox 3\": \"Comp\"}");
    ASSERT_TRUE(controller.loadBlockPreset(Section::Stompbox, "Edited").ok);
    for (const int slot : {0, 1, 2, 3})
    {
        EXPECT_EQ(controller.getSlotInstance(slot), nullptr) << slot;
        EXPECT_TRUE(app.getProgramMetadata(Slot::getName(slot)).isNull()) << slot;
    }
}

TEST_F(BlockPresetsTest, ListingMatchesTheExtensionIgnoringCaseAndSortsIgnoringCase)
{
    EXPECT_EQ(controller.getBlockPresetNames(Section::Effect).size(), 0); // no folder yet
    writeBytes(presetFile("Stompbox", "lead"), "{}");
    // The extension matches in any case, but it has to be the last part of the name:
    // Lead.block.bak and Lead.json are not listed, nor is a preset of the Effect folder.
    writeBytes(sectionFolder("Stompbox").getChildFile("Crunch.BLOCK"), "{}");
    writeBytes(sectionFolder("Stompbox").getChildFile("alpha.Block"), "{}");
    writeBytes(sectionFolder("Stompbox").getChildFile("Lead.json"), "{}");
    writeBytes(sectionFolder("Stompbox").getChildFile("Lead.block.bak"), "{}");
    writeBytes(presetFile("Effect", "Elsewhere"), "{}");
    const Corvane::Array<String> names = controller.getBlockPresetNames(Section::Stompbox);
    std::vector<std::string> listed;
    for (const String& name : names)
        listed.emplace_back(name.toUTF8());
    // A plain byte order would put Crunch first, since capitals come before small letters in
    // ASCII.
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "Crunch", "lead"}));
}

TEST_F(BlockPresetsTest, FailuresSayWhatWentWrongAndChangeNothing)
{
    place("Comp", Slot::Stompbox1);
    const std::vector<std::string> rig = slotModels();
    const String slotOne = Corvane::JSON::toString(app.getProgramMetadata("Stompbox 1"));

    struct Case
    {
        const char* what;
        // No value means the file is removed, which separates a missing file from one that is
        // there but holds no preset.
        std::optional<std::string> file;
    };
    // Valid JSON is not enough: an array or a text at the root is reported like a syntax error,
    // because the root has to be an object.
    const Case cases[] = {{"missing", std::nullopt},
                          {"not JSON", "{\"Stompbox 1\": "},
                          {"an array", "[{\"Stompbox 1\": null}]"},
                          {"empty", ""},
                          {"a text", "\"Stompbox 1\""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.file.has_value())
            writeBytes(presetFile("Stompbox", "Broken"), *c.file);
        else
            std::filesystem::remove(presetFile("Stompbox", "Broken").getFullPathName().toUTF8());
        const FileSnapshot before(presetFile("Stompbox", "Broken"));
        const Corvane::Result failed = controller.loadBlockPreset(Section::Stompbox, "Broken");
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.message, String(c.file.has_value() ? "Error parsing file, data may be corrupted" : "File not found"));
        EXPECT_EQ(slotModels(), rig);
        EXPECT_EQ(Corvane::JSON::toString(app.getProgramMetadata("Stompbox 1")), slotOne);
        EXPECT_TRUE(FileSnapshot(presetFile("Stompbox", "Broken")) == before);
        // Reading the models has no result to report through, so a bad file gives an empty list.
        EXPECT_EQ(controller.getBlockPresetModels(Section::Stompbox, "Broken").size(), 0);
    }

    const Corvane::Result vanished = controller.deleteBlockPreset(Section::Stompbox, "Gone");
    EXPECT_FALSE(vanished.ok);
    EXPECT_EQ(vanished.message,
              String("The selected file does not exist, it may have been deleted by another instance."));

    const Corvane::Result missing = controller.renameBlockPreset(Section::Stompbox, "Gone", "Other", false);
    EXPECT_EQ(missing.message, String("File named Gone does not exist."));
}

TEST_F(BlockPresetsTest, RenamingMovesTheFileAndRefusesToOverwriteUnasked)
{
    // The two files differ in content, so the bytes show which preset ended up under which name.
    writeBytes(presetFile("Stompbox", "A"), "{\"Stompbox 1\": null}");
    writeBytes(presetFile("Stompbox", "B"), "{\"Stompbox 2\": null}");
    const FileSnapshot a(presetFile("Stompbox", "A"));
    const FileSnapshot b(presetFile("Stompbox", "B"));
    const Corvane::Result refused = controller.renameBlockPreset(Section::Stompbox, "A", "B", false);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, String("File named B already exists."));
    EXPECT_TRUE(FileSnapshot(presetFile("Stompbox", "A")) == a);
    EXPECT_TRUE(FileSnapshot(presetFile("Stompbox", "B")) == b);

    ASSERT_TRUE(controller.renameBlockPreset(Section::Stompbox, "A", "C", false).ok);
    EXPECT_FALSE(presetFile("Stompbox", "A").exists());
    EXPECT_EQ(readBytes(presetFile("Stompbox", "C")), a.bytes);

    ASSERT_TRUE(controller.renameBlockPreset(Section::Stompbox, "C", "B", true).ok);
    EXPECT_FALSE(presetFile("Stompbox", "C").exists());
    EXPECT_EQ(readBytes(presetFile("Stompbox", "B")), a.bytes);

    ASSERT_TRUE(controller.deleteBlockPreset(Section::Stompbox, "B").ok);
    EXPECT_FALSE(presetFile("Stompbox", "B").exists());
}

TEST_F(BlockPresetsTest, RenamingOntoItselfOrOntoAFolderKeepsThePreset)
{
    writeBytes(presetFile("Stompbox", "Lead"), "{\"Stompbox 1\": null}");
    const FileSnapshot before(presetFile("Stompbox", "Lead"));
    // Overwriting is allowed, and source and target are the same file: removing the target first
    // would destroy the only copy, so this has to succeed without touching it.
    const Corvane::Result itself = controller.renameBlockPreset(Section::Stompbox, "Lead", "Lead", true);
    EXPECT_TRUE(itself.ok);
    EXPECT_EQ(itself.message, String("OK"));
    EXPECT_TRUE(FileSnapshot(presetFile("Stompbox", "Lead")) == before);

    // The target name Taken.block is occupied by a folder. The overwrite flag covers files only,
    // and the folder must survive.
    std::filesystem::create_directories(presetFile("Stompbox", "Taken").getFullPathName().toUTF8());
    EXPECT_FALSE(controller.renameBlockPreset(Section::Stompbox, "Lead", "Taken", true).ok);
    EXPECT_TRUE(FileSnapshot(presetFile("Stompbox", "Lead")) == before);
    EXPECT_TRUE(presetFile("Stompbox", "Taken").isDirectory());
}

TEST_F(BlockPresetsTest, PresetNamesMustBeOneFileNameOfTheSectionFolder)
{
    place("Comp", Slot::Stompbox1);
    // Names with a space and a digit are good in these calls; this shows the refusals below come
    // from the names and not from the calls.
    ASSERT_TRUE(controller.saveBlockPreset(Section::Stompbox, "Lead").ok);
    ASSERT_TRUE(controller.saveBlockPreset(Section::Stompbox, "Lead 2").ok);
    EXPECT_TRUE(controller.renameBlockPreset(Section::Stompbox, "Lead 2", "Lead 3", false).ok);
    EXPECT_TRUE(controller.loadBlockPreset(Section::Stompbox, "Lead 3").ok);
    EXPECT_TRUE(controller.deleteBlockPreset(Section::Stompbox, "Lead 3").ok);

    // Where "../x" and ".." would lead from the section folder.
    writeBytes(PluginProperties::getBlockPresetsFolder().getChildFile("x.block"), "{\"Stompbox 1\": null}");
    writeBytes(PluginProperties::getBlockPresetsFolder().getChildFile("Stompbox.block"), "{\"Stompbox 1\": null}");
    const std::map<std::string, std::string> before = allFiles();
    const std::vector<std::string> rig = slotModels();

    // One byte over the longest name accepted; 200 passes at the end of the test.
    const std::string tooLong(201, 'a');
    for (const std::string& name : {std::string(), std::string("   "), std::string("a/b"), std::string(".."),
                                    std::string("../x"), std::string("a\\b"), std::string("tab\there"), tooLong})
    {
        SCOPED_TRACE("name \"" + name + "\"");
        const String bad(name);
        EXPECT_FALSE(controller.saveBlockPreset(Section::Stompbox, bad).ok);
        EXPECT_FALSE(controller.blockPresetExists(Section::Stompbox, bad));
        EXPECT_FALSE(controller.loadBlockPreset(Section::Stompbox, bad).ok);
        EXPECT_FALSE(controller.deleteBlockPreset(Section::Stompbox, bad).ok);
        // The bad name is tried as source and as target. With overwriting allowed, Lead would be
        // at risk in both, so allFiles has to match afterwards.
        const Corvane::Result from = controller.renameBlockPreset(Section::Stompbox, bad, "Lead", true);
        const Corvane::Result to = controller.renameBlockPreset(Section::Stompbox, "Lead", bad, true);
        EXPECT_FALSE(from.ok);
        EXPECT_FALSE(to.ok);
        EXPECT_FALSE(to.message.isEmpty());
        EXPECT_EQ(controller.getBlockPresetModels(Section::Stompbox, bad).size(), 0);
        EXPECT_EQ(slotModels(), rig);
        EXPECT_EQ(allFiles(), before);
    }
    // 200 bytes is still a name.
    EXPECT_TRUE(controller.saveBlockPreset(Section::Stompbox, String(std::string(200, 'a'))).ok);
}

TEST_F(BlockPresetsTest, TheModelsOfAPresetComeInFileOrder)
{
    // Only Stompbox 3 and Stompbox 1 yield a model, in the order they stand in the file and not by
    // slot number. Null, a Model that is a number, an unknown name and an array are passed over,
    // and so is the Tuner row although Comp is a known model.
    writeBytes(presetFile("Stompbox", "Rows"),
               "{\"Stompbox 3\": {\"Model\": \"Zuza\"}, \"Stompbox 2\": null, \"Stompbox 1\": {\"Model\": \"Comp\"},"
               " \"Tuner\": {\"Model\": \"Comp\"}, \"Stompbox 4\": {\"Model\": 5}, \"Effect 1\": {\"Model\": \"Nope\"},"
               " \"Stompbox 5\": [{\"Model\": \"Comp\"}]}");
    const FileSnapshot before(presetFile("Stompbox", "Rows"));
    const Corvane::Array<Praxel::Model::Value> models = controller.getBlockPresetModels(Section::Stompbox, "Rows");
    std::vector<int> values;
    for (const Praxel::Model::Value value : models)
        values.push_back(static_cast<int>(value));
    // "Nope" names no model: it is left out, not shown as the first model.
    EXPECT_EQ(values, (std::vector<int>{static_cast<int>(model("Zuza")), static_cast<int>(model("Comp"))}));
    // Zuza being 0 is what makes the unknown name worth checking: a fallback to 0 would add a
    // second Zuza to the list.
    EXPECT_EQ(static_cast<int>(model("Zuza")), 0);
    EXPECT_EQ(static_cast<int>(model("Comp")), 1);
    EXPECT_TRUE(FileSnapshot(presetFile("Stompbox", "Rows")) == before);
}
} // namespace

namespace
{
TEST_F(BlockPresetsTest, AFailedSaveKeepsTheOldPresetWhole)
{
    // With all slots empty this file holds only nulls, so the preset with Reverb in it is bound to
    // be longer.
    ASSERT_TRUE(controller.saveBlockPreset(Section::Effect, "Wide").ok);
    const FileSnapshot before(presetFile("Effect", "Wide"));
    place("Reverb", Slot::Effect1);
    {
        // The limit is the old file's size, so the longer text cannot be written in full. Writing
        // straight into the old file would have damaged it, and the snapshot below would differ.
        const Corvane::test::ScopedFileSizeLimit limit(static_cast<rlim_t>(before.bytes.size()));
        const Corvane::Result failed = controller.saveBlockPreset(Section::Effect, "Wide");
        EXPECT_FALSE(failed.ok);
        EXPECT_TRUE(failed.message.startsWith("Error writing file")) << failed.message.toUTF8();
    }
    EXPECT_TRUE(FileSnapshot(presetFile("Effect", "Wide")) == before);
}
} // namespace
